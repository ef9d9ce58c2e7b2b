#pragma once
// PDF$PAGES, the host's pdf command: page files into a PDF with the
// documents' settings. The page files come one per line; split is the pages
// per file (0: one file), encrypt "OWNER:USER" (empty: none). Answers the
// files written, one per line, or "error: " and the reason in one line.
#include <cstdint>
#include <string>

namespace tv::lib::output {

std::string PDF_PAGES(const std::string& out, const std::string& page_list, const std::string& title,
                      std::int32_t split, const std::string& encrypt, const std::string& marker,
                      const std::string& watermark);

}  // namespace tv::lib::output
