#pragma once
// The word-processor output of the component module. The automation object
// no longer drives a word processor: it stands for the document the
// generator writes as a .docx file, and its start and new-document calls
// succeed once started. The document holds a page for every page of the
// report: each row of text a paragraph with its texts at their places, in
// Arial 8 unless the page's text is another size, its pictures embedded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gen/report_generator.h"

namespace tv::component {

class oiWord {
 public:
  virtual ~oiWord() = default;
  // Answers true when started; a second Init is harmless.
  virtual bool Init(std::int32_t a = 0, std::int32_t b = 0);
  virtual void Kill(std::int32_t a = 0);
  virtual void TakeEvent(std::string_view a = {}, std::string_view b = {}, std::int32_t c = 0,
                         std::int32_t d = 0, std::int32_t e = 0) {
    (void)a, (void)b, (void)c, (void)d, (void)e;
  }
  // Window positions belong to a word processor's window: nothing to keep.
  void TakeSnapshotOfWindowPos() {}
  void RestoreSnapshotOfWindowPos() {}
  // A new, empty document (no template); false when not started.
  bool NewDoc(std::string_view template_file = {});
  // The text defaults of the document that follows.
  void SetFontName(std::string_view name) { font_name_ = std::string(name); }
  void SetFontSize(std::int32_t points) { font_size_ = points; }

  bool Started() const { return started_; }
  std::int32_t Documents() const { return documents_; }
  const std::string& FontName() const { return font_name_; }
  std::int32_t FontSize() const { return font_size_; }

 private:
  bool started_ = false;
  std::int32_t documents_ = 0;
  std::string font_name_ = "Arial";
  std::int32_t font_size_ = 8;
};

class oiWordRepGen : public gen::ReportGenerator {
 public:
  // The report the pages come from (the procedure's); the generator reads
  // its pages, not the report.
  const void* REPORT = nullptr;
  std::int32_t INCLUDEHEADER = 2;
  std::int32_t INCLUDEFOOTER = 2;
  oiWord* THISOIOBJECT = nullptr;
  // The file last written (with its extension).
  std::string WORDFILENAME;

  std::string DisplayName() const override { return "Word"; }
  std::string DisplayIcon() const override { return "word.ico"; }
  std::string_view Extension() const override { return ".docx"; }

  // Around the writing of the pages: InitOffice starts the document,
  // KillOffice completes the file; ProcessImage is told of each picture
  // placed. None of them throws: a document that cannot be written is left
  // out (nothing is put under its name) and Output fails with the reason
  // after KillOffice has run.
  virtual void InitOffice() {}
  virtual void KillOffice();
  virtual void ProcessImage(std::string_view image_name) { (void)image_name; }
  bool Written() const { return written_; }
  const std::string& Failure() const { return failure_; }

 protected:
  std::vector<std::filesystem::path> Write(const gen::PageSource& pages,
                                           const std::filesystem::path& file) override;

 private:
  std::filesystem::path target_, staged_;
  std::string failure_;
  bool written_ = false;
};

}  // namespace tv::component
