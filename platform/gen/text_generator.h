#pragma once
// The text output of a report: each page laid on a character grid, sixteen
// columns to the inch, one line per row of text; lines, boxes and shaded
// areas drawn with the configured strings. The file is UTF-8.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gen/report_generator.h"

namespace tv::gen {

class TextReportGenerator : public ReportGenerator {
 public:
  // Lines a page fills (shorter pages are padded, longer ones run on); 0
  // writes pages one after another with one empty line between them.
  std::int32_t PAGELEN = 72;

  std::string DisplayName() const override { return "Text"; }
  std::string DisplayIcon() const override { return "text.ico"; }
  std::string_view Extension() const override { return ".txt"; }

  void SetPagesAsSeparateFiles(bool on) { separate_files_ = on; }
  // In characters (left, right) and lines (top, bottom).
  void SetMargins(int left, int top, int right, int bottom);
  void SetPageLength(std::int32_t lines) { PAGELEN = lines; }
  void SetCheckBoxStrings(std::string_view ticked, std::string_view not_ticked);
  void SetRadioButtonStrings(std::string_view on, std::string_view off);
  // Windows-1252 text; bytes 0xB0-0xDF are the code page 437 drawing characters.
  void SetLineStrings(std::string_view left, std::string_view right, std::string_view top,
                      std::string_view bottom, std::string_view top_left, std::string_view top_right,
                      std::string_view bottom_left, std::string_view bottom_right);
  // Lightest to darkest; the first is used for white.
  void SetFillStrings(std::string_view s0, std::string_view s1, std::string_view s2, std::string_view s3,
                      std::string_view s4);
  void SetOmitGraphics(bool on) { omit_graphics_ = on; }

 protected:
  std::vector<std::filesystem::path> Write(const PageSource& pages,
                                           const std::filesystem::path& file) override;

 private:
  std::vector<std::string> RenderPage(const struct GridPage& page,
                                      const std::vector<struct GridRow>& rows) const;

  bool separate_files_ = false, omit_graphics_ = false;
  int margin_left_ = 0, margin_top_ = 0, margin_right_ = 0, margin_bottom_ = 0;
  // Each a UTF-8 character string.
  std::string check_on_ = "[X]", check_off_ = "[ ]", radio_on_ = "(*)", radio_off_ = "( )";
  std::string vleft_ = "|", vright_ = "|", htop_ = "-", hbottom_ = "-", tl_ = "+", tr_ = "+", bl_ = "+",
              br_ = "+";
  std::array<std::string, 5> fills_ = {" ", "\u2591", "\u2592", "\u2593", "\u2588"};
};

}  // namespace tv::gen
