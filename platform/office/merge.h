#pragma once
// The word processor of the quote letters' mail merge. `IWordProcessor` is the
// sequence the merge drives (start, open the document, name the data source,
// turn placeholders into merge fields, finish the fields, merge, close);
// `MSWORDCLASS` performs it on .docx documents itself: every placeholder of
// the document's body, also when the word processor split it over several
// runs of a paragraph, becomes the row's value, one section per row of the
// dBase table, written to "<name> merged.docx" in the documents folder and
// handed to the desktop as "open". Nothing in the document is ever run
// (macro-enabled and binary .doc/.dot documents are refused). Every
// operation is recorded in the session's transcript.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tv::office {

class IWordProcessor {
 public:
  virtual ~IWordProcessor() = default;
  // 1: host the word processor in `control` of `window`.
  virtual void Start(long window, int control, int a, int b, int c) = 0;
  // 2: open the merge document.
  virtual void OpenDocument(std::string_view path, int mode) = 0;
  // 3: the dBase table of the rows.
  virtual void SetDataSource(std::string_view table) = 0;
  // 4: every occurrence of `placeholder` becomes the merge field `field`.
  virtual void InsertMergeField(std::string_view placeholder, std::string_view field, int a, int b, int c,
                                int d, int e) = 0;
  // 5: the fields are in place.
  virtual void FieldsDone(int a, int b) = 0;
  // 6: merge the rows first to last (1-based, last beyond the end is the end).
  virtual void Merge(long first, long last) = 0;
  // 7: release the document.
  virtual void Finish(int a, int b) = 0;
};

// One placeholder replacement pass over a WordprocessingML part: the text of
// each paragraph's <w:t> runs is read as one text, every placeholder found
// there (as the document shows it, e.g. "<Spec>") is replaced by its value
// (UTF-8; escaped here), and the runs are written back. Text outside
// placeholders keeps its run and formatting.
std::string ReplacePlaceholders(std::string_view xml,
                                const std::map<std::string, std::string, std::less<>>& values);

class MSWORDCLASS : public IWordProcessor {
 public:
  // `output_folder`: where the merged document goes (the documents folder
  // when empty).
  explicit MSWORDCLASS(std::string output_folder = {});

  void Start(long window, int control, int a, int b, int c) override;
  void OpenDocument(std::string_view path, int mode) override;
  void SetDataSource(std::string_view table) override;
  void InsertMergeField(std::string_view placeholder, std::string_view field, int a, int b, int c, int d,
                        int e) override;
  void FieldsDone(int a, int b) override;
  void Merge(long first, long last) override;
  void Finish(int a, int b) override;

  // The merged document of the last merge ("" when none was written) and the
  // one-line reason of the last failure ("" when none).
  const std::string& MergedPath() const { return merged_; }
  const std::string& LastError() const { return error_; }

 private:
  void Record(const std::string& line);
  void Fail(const std::string& text);

  std::string output_folder_;
  std::string document_;
  std::string table_;
  std::vector<std::pair<std::string, std::string>> fields_;  // placeholder, field name
  std::string merged_;
  std::string error_;
};

}  // namespace tv::office
