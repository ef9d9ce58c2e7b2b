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

inline bool Has(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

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

}  // namespace tv::testing
