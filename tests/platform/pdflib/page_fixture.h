/*
 * Writes page files with known text and reads finished PDFs back through QPDF, or through
 * pdftotext and pdfinfo run as programs, so that tests judge a PDF by other readers than the code
 * that made it.
 */
#pragma once
// Page files and PDFs made in code for the PDF tests.
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

#include "platform/wmf/writer.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::pdftest {

using tv::wmf::testing::RunProgram;
using tv::wmf::testing::ScratchDir;

// A Letter page (1440 units per inch) with one text per line, from the top.
inline std::filesystem::path MakePage(const std::filesystem::path& file,
                                      const std::vector<std::string>& texts, std::int32_t width = 12240,
                                      std::int32_t height = 15840) {
  wmf::PageWriter w;
  w.BeginPage(wmf::PageInfo{width, height, 1440});
  wmf::Font font;
  font.face = "Arial";
  font.height = -200;
  // At 1440 units per inch 720 is half an inch, so the texts start at 720, 1120, 1520 and so on
  // down the page.
  std::int32_t y = 720;
  for (const auto& t : texts) {
    w.Text(720, y, t, font, 0, wmf::TextAlign::Left, nullptr);
    y += 400;
  }
  w.EndPage();
  w.Save(file);
  return file;
}

inline int PdfPages(const std::filesystem::path& pdf, const char* password = nullptr) {
  QPDF q;
  q.setSuppressWarnings(true);
  // QPDF throws when it cannot open the file, for example on a wrong password, and that fails the
  // calling test.
  q.processFile(pdf.c_str(), password);
  return static_cast<int>(q.getAllPages().size());
}

inline std::string PdfText(const std::filesystem::path& pdf, const std::filesystem::path& scratch,
                           const std::string& password = {}) {
  std::vector<std::string> args{"pdftotext"};
  // The password is passed as the owner's here, but as the user's in PdfInfo.
  if (!password.empty()) args.insert(args.end(), {"-opw", password});
  args.insert(args.end(), {"-layout", pdf.string(), "-"});
  return RunProgram(args, scratch);
}

inline std::string PdfInfo(const std::filesystem::path& pdf, const std::filesystem::path& scratch,
                           const std::string& password = {}) {
  std::vector<std::string> args{"pdfinfo"};
  if (!password.empty()) args.insert(args.end(), {"-upw", password});
  args.push_back(pdf.string());
  return RunProgram(args, scratch);
}

}  // namespace tv::pdftest
