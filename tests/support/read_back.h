#pragma once
// Reading back what a run wrote: whole files, the output of the tools that
// read our PDFs and workbooks (started with an argument vector, never
// through a shell), and small text checks the read-back tests share.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv::testing {

// The whole file; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& p);

struct ToolResult {
  int status = -1;  // the exit status, -1 when the tool did not run or was killed
  std::string out;  // standard output, with standard error when asked
};

// Runs argv[0] (looked up in PATH) with the arguments as they are.
ToolResult RunTool(std::vector<std::string> argv, bool with_errors = false);

// Standard output and error of a tool run, as one text.
inline std::string Capture(std::vector<std::string> argv) { return RunTool(std::move(argv), true).out; }

// The text of a PDF as pdftotext lays it out.
std::string PdfText(const std::filesystem::path& pdf);

inline bool Has(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// How often `what` occurs in `text`, overlapping occurrences included.
int Count(std::string_view text, std::string_view what);

// Newline-ended lines of `text`.
int CountLines(std::string_view text);

// `text` with each run of blanks squeezed to one (a PDF's text as pdftotext
// spaces it out).
inline std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// The words of `all` that start a line of `text`, in the order the lines
// stand (a listing's codes, to compare with the order sqlite3 gives).
std::vector<std::string> LineStarts(std::string_view text, const std::vector<std::string>& all);

// A number in hundredths as the reports print it, with or without the pound sign.
inline std::string Money(long long hundredths, bool pounds = true) {
  const bool negative = hundredths < 0;
  if (negative) hundredths = -hundredths;
  std::string whole = std::to_string(hundredths / 100);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
    whole.insert(static_cast<std::size_t>(i), ",");
  const long long cents = hundredths % 100;
  return std::string(negative ? "-" : "") + (pounds ? "\xC2\xA3" : "") + whole + "." +
         (cents < 10 ? "0" : "") + std::to_string(cents);
}

}  // namespace tv::testing
