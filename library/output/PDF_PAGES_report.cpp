// The host's pdf command: page files into a PDF with the documents'
// settings, through the library's export table. Arguments: output file,
// page files (one per line), title, pages per file (0 = one file), owner and
// user password as OWNER:USER (empty = no encryption), bookmark marker,
// watermark text. Answers the files written, one per line, or "error: "
// and the reason in one line; a failed run leaves no file of its own.
#include "library/output/PDF_PAGES_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "library/framework/exports.h"
#include "library/output/pdf_writer.h"
#include "platform/os/os.h"

namespace tv::lib::output {
namespace pdf_pages {

// Printing and reading aloud stay allowed in an encrypted document; the
// owner password lifts the rest.
constexpr std::int32_t kEncryptedPermissions = 4 | 512 | 2048;

// A page file is a file: a device or a FIFO would be read without end (or
// wait for ever for a writer), a folder not at all.
std::string PageFileRefusal(const std::string& page) {
  struct stat st {};
  if (::stat(page.c_str(), &st) != 0) return "there is no page file " + page;
  if (S_ISDIR(st.st_mode)) return "the page file " + page + " is a folder";
  if (!S_ISREG(st.st_mode)) return "the page file " + page + " is a device, FIFO or socket, not a file";
  return {};
}

// A split run's parts replace the previous run's: a part numbered beyond
// this run's count ("out_7.pdf" after a run of three) would otherwise sit
// beside them as if it belonged to them.
void RemoveStaleParts(const std::vector<std::string>& written) {
  namespace fs = std::filesystem;
  if (written.empty()) return;
  const fs::path first(written.front());
  const std::string stem = first.stem().string();
  const std::size_t cut = stem.rfind('_');
  if (cut == std::string::npos) return;
  const std::string lead = stem.substr(0, cut + 1), extension = first.extension().string();
  auto is_part = [&](const std::string& name) {
    if (name.size() <= lead.size() + extension.size() || name.compare(0, lead.size(), lead) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
      return false;
    const std::string number = name.substr(lead.size(), name.size() - lead.size() - extension.size());
    return std::all_of(number.begin(), number.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
  };
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(first.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (!is_part(name) || std::find(written.begin(), written.end(), e.path().string()) != written.end())
      continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    os::RemoveFile(e.path().string());
  }
}

}  // namespace pdf_pages

std::string PDF_PAGES(const std::string& out_text, const std::string& page_list, const std::string& title,
                      std::int32_t split, const std::string& encrypt, const std::string& marker,
                      const std::string& watermark) {
  // The files are named to the system as it names them; the title, marker
  // and watermark stay the report's text.
  const std::string out = os::SystemPath(out_text);
  std::vector<std::string> pages;
  std::istringstream lines(page_list);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) pages.push_back(os::SystemPath(line));
  if (pages.empty()) return "error: no page files";
  for (const auto& p : pages)
    if (std::string refused = pdf_pages::PageFileRefusal(p); !refused.empty()) return "error: " + refused;
  ReportPdfWriter writer;
  writer.Begin(os::CurrentFolder(), out);
  writer.ApplyDocumentPreset({title, "", PaperSetting{}});
  if (!encrypt.empty()) {
    const auto colon = encrypt.find(':');
    const std::string owner = encrypt.substr(0, colon);
    const std::string user = colon == std::string::npos ? "" : encrypt.substr(colon + 1);
    if (owner.empty()) return "error: encryption needs an owner password (OWNER:USER)";
    writer.SetSecurity({3, pdf_pages::kEncryptedPermissions, owner, user});
  }
  // The scanner rubs markers out of the page files it reads: the caller's
  // files are copied first and the copies are read.
  std::vector<std::string> copies;
  auto drop_copies = [&] {
    for (const auto& c : copies) os::RemoveFile(c);
  };
  if (!marker.empty()) {
    writer.BOOKMARKS->AddItem("", 0, 1);
    writer.WPAR.AddMarker(PageMarkerScanner::kBookmark, 1, marker);
    for (const auto& p : pages) {
      copies.push_back(os::CreateTempFile("page", ".wmf"));
      if (copies.back().empty() || !os::IsRegularFile(p) || !os::CopyFile(p, copies.back())) {
        drop_copies();
        return "error: cannot read the page file " + os::ReportPath(p);
      }
    }
    pages = copies;
  }
  if (!watermark.empty()) {
    PDFWatermarkList::Row mark;
    mark.DESCRIPTION = "watermark";
    mark.NAMETEXT = watermark;
    mark.FONTNAME = "5";  // Helvetica Bold
    mark.FONTSIZE = 60;
    mark.ANGLE = 45;
    mark.COLOR = 0xC0C0C0;
    mark.OPACITY = 96;
    mark.ORDERTYPE = 0;
    writer.WATERMARKS->WMQ.push_back(mark);
  }
  const bool ok = writer.GeneratePDF(pages, false, 0, split) == 1;
  drop_copies();
  if (!ok) {
    // A split document is whole or absent.
    for (const auto& f : writer.GENFILENAMELIST) os::RemoveFile(f);
    return "error: " + writer.LastFailure();
  }
  if (split > 0) pdf_pages::RemoveStaleParts(writer.GENFILENAMELIST);
  std::string written;
  for (const auto& f : writer.GENFILENAMELIST) written += (written.empty() ? "" : "\n") + os::ReportPath(f);
  return written;
}

namespace pdf_pages {
const Registration kRegistration = Exported<&PDF_PAGES>("PDF$PAGES");

}  // namespace pdf_pages
}  // namespace tv::lib::output
