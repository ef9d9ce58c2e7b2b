// tolvan pdf OUT PAGE... [--title T] [--split N] [--encrypt OWNER:USER]
//                        [--bookmark-marker TEXT] [--watermark TEXT]
// Page files (kept by run --keep-pages) into a PDF written by the library's
// PDF writer with the documents' settings.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/output_paths.h"
#include "host/session.h"
#include "platform/core/cp1252.h"
#include "platform/os/os.h"

namespace tv::host {

int Session::Pdf(const ReportLibrary& lib) {
  const auto* e = lib.Find("PDF$PAGES");
  if (e == nullptr) {
    std::fprintf(stderr, "tolvan: the report library has no PDF writer\n");
    return 1;
  }
  // Without --split the document is one file.
  std::string out, pages, title, split = "0", encrypt, marker, watermark;
  const std::pair<std::string_view, std::string*> valued[] = {{"--title", &title},
                                                              {"--split", &split},
                                                              {"--encrypt", &encrypt},
                                                              {"--bookmark-marker", &marker},
                                                              {"--watermark", &watermark}};
  const auto& args = options_.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool matched = false;
    for (const auto& [name, target] : valued) {
      if (a != name) continue;
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        std::fprintf(stderr, "tolvan: pdf: %.*s needs a value\n", static_cast<int>(name.size()), name.data());
        return 1;
      }
      *target = args[++i];
      matched = true;
    }
    if (matched) continue;
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::fprintf(stderr, "tolvan: pdf: unknown option %s\n", a.c_str());
      return 1;
    }
    if (out.empty())
      out = a;
    else
      pages += a + "\n";
  }
  if (out.empty() || pages.empty()) {
    std::fprintf(stderr, "tolvan: pdf needs an output file and at least one page file\n");
    return 1;
  }
  {
    // The writer never replaces what it reads, the database or the host's files.
    // The names were converted for the library; the checks ask the system.
    std::vector<std::filesystem::path> kept = kept_;
    for (std::size_t from = 0, to; from < pages.size(); from = to + 1) {
      to = pages.find('\n', from);
      kept.emplace_back(os::SystemPath(pages.substr(from, to - from)));
    }
    if (const std::string refused = CheckOutputFile("pdf", os::SystemPath(out), kept); !refused.empty()) {
      std::fprintf(stderr, "tolvan: %s\n", refused.c_str());
      return 1;
    }
  }
  if (!encrypt.empty() && (encrypt.front() == ':' || encrypt.find(':') == 0)) {
    std::fprintf(stderr, "tolvan: pdf: --encrypt needs an owner password (OWNER:USER)\n");
    return 1;
  }
  {
    // Read here, where the command line is: the library would refuse it without a word to this command.
    std::int32_t n = 0;
    const auto [end, ec] = std::from_chars(split.data(), split.data() + split.size(), n);
    if (ec != std::errc{} || end != split.data() + split.size()) {
      std::fprintf(stderr, "tolvan: pdf: --split needs a whole number, not %s\n", split.c_str());
      return 1;
    }
  }
  std::string result;
  const int rc = Call(lib, *e, {out, pages, title, split, encrypt, marker, watermark}, &result, false);
  result = os::SystemPath(result);
  if (result.rfind("error: ", 0) == 0) {
    std::fprintf(stderr, "tolvan: pdf: %s\n", result.c_str() + 7);
    return 1;
  }
  if (rc == 1) return 1;
  if (result.empty()) {
    std::fprintf(stderr, "tolvan: pdf: the report library wrote nothing\n");
    return 1;
  }
  std::printf("%s\n", result.c_str());
  return 0;
}

}  // namespace tv::host
