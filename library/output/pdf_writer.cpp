/*
 * Carries one PDF document from a folder and file name through its settings to the output, with
 * the state held in the fields of one writer. Init opens a document: it clears the settings,
 * creates the bookmark, watermark and annotation objects and resolves the output path. DONEINIT
 * then blocks another opening until Reset. Most settings belong between those two calls, because
 * both of them wipe the values. WritePagesPdf runs the whole sequence for one set of pages.
 */
#include "library/output/pdf_writer.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include "library/framework/tsv_table.h"
#include "library/output/file_name_parts.h"
#include "platform/core/resource.h"
#include "platform/os/os.h"

namespace tv::lib::output {
namespace {

constexpr std::size_t kInfoWidth = 260;  // document information texts
constexpr std::size_t kKeywordsWidth = 1023;

// Leading blanks go before the cut, so they use up none of the width; trailing ones go after it,
// so a cut that ends on a blank leaves none. With width 3, "  ab cdef" is cut to "ab " and
// returned as "ab". A width of npos only trims.
std::string ClipTo(std::string_view text, std::size_t width) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string s(text.substr(0, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<PaperSize> LoadPaperTable() {
  std::vector<PaperSize> rows;
  static std::vector<std::string> texts;  // the views below point into these
  for (lib::TsvLine& line : lib::ReadTsv(FindResourceText("PDFPAPER"))) {
    // A line with fewer than four cells is padded with empty ones, so that reading cell[3] stays
    // within the vector.
    line.cells.resize(std::max<std::size_t>(line.cells.size(), 4));
    const auto& cell = line.cells;
    texts.push_back(cell[3]);
    rows.push_back(
        {static_cast<std::int16_t>(std::stoi(cell[0])), std::stod(cell[1]), std::stod(cell[2]), {}});
  }
  // The views are taken only once texts has stopped growing: a push_back can reallocate the vector
  // and move its strings, which would leave earlier views dangling.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].text = texts[i];
  return rows;
}

}  // namespace

std::optional<PaperSize> LookUpPaper(std::int16_t code) {
  static std::once_flag once;
  static std::vector<PaperSize> table;
  // The table is loaded on the first lookup, and call_once keeps concurrent first callers from
  // loading it twice. Rows are returned by value, but their text still points into the loader's
  // static strings.
  std::call_once(once, [] { table = LoadPaperTable(); });
  for (const auto& row : table)
    if (row.code == code) return row;
  return std::nullopt;
}

ReportPdfWriter::ReportPdfWriter() { WPAR.WMFMARKQ.clear(); }

ReportPdfWriter::~ReportPdfWriter() { Reset(); }

void ReportPdfWriter::MakeDocumentPDF(bool report_landscape, std::string_view folder, std::string_view file) {
  if (DONEINIT) return;
  // Set before Begin, and it survives that call because ClearSettings does not touch ORIENTATION.
  ORIENTATION = report_landscape ? 1 : 0;
  Begin(folder, file);
}

void ReportPdfWriter::Begin(std::string_view folder, std::string_view file) {
  Init(folder, file, false);
  EMBEDFILENAMES = 0;
}

void ReportPdfWriter::Init(std::string_view folder, std::string_view file, bool use_temp_folder) {
  // A document already open keeps its settings and file name; Reset has to come first.
  if (DONEINIT) return;
  ClearSettings();
  BOOKMARKS = std::make_unique<PDFBookmarkTree>();
  WATERMARKS = std::make_unique<PDFWatermarkList>();
  ANNOTATIONS = std::make_unique<PDFAnnotationList>();
  FOLDERNAME = (use_temp_folder || ClipTo(folder, std::string::npos).empty())
                   ? os::TempFolder()
                   : ClipTo(folder, std::string::npos);
  // Needs FOLDERNAME, set just above, to complete a name given without a drive or directory.
  SetOutputFile(file);
  DOEMBEDDEDFONTS = DOEMBEDALLOW = DOEMBEDFORCE = 0;
  DONEINIT = 1;
}

void ReportPdfWriter::Reset() {
  DONEINIT = 0;
  ClearSettings();
  WATERMARKS.reset();
  BOOKMARKS.reset();
  ANNOTATIONS.reset();
}

// The document's settings back to their defaults, its queues and file lists
// emptied: the start of a document and the end of one.
void ReportPdfWriter::ClearSettings() {
  VBCOMPRESS = VBASCII = VBTEXT = 0;
  VCOLOR = 0xFFFF;
  // The bare default is 50, but a CompressionSetting left at its defaults carries 75, so a
  // document that gets the preset ends up with 75.
  VJPGQUAL = 50;
  VINDEXED = VMONO = 0xFFFF;
  VBENABLELINK = VBENABLESECURITY = 0;
  VSOWNERPW.clear();
  VSUSERPW.clear();
  VVERSION = 20;
  VBCOMPAT = 1;
  VLAYOUT = VPAGEMODE = VVIEWERPREFS = 0;
  AUTHOR.clear();
  CREATOR.clear();
  SUBJECT.clear();
  TITLE.clear();
  KEYWORDS.clear();
  PERMISSIONS = KEYLENGTH = 0;
  DORUN = 0;
  RUNAPPNAME.clear();
  EMBEDFONTQ.clear();
  OUTFILENAMELIST.clear();
  GENFILENAMELIST.clear();
}

// Call it after Init, which would wipe these values. A document that departs from the preset calls
// the setter concerned afterwards, as each setter simply overwrites.
void ReportPdfWriter::ApplyDocumentPreset(const DocumentPreset& preset) {
  SetPaper(preset.paper);
  SetCompression(CompressionSetting{});
  SetAuthor("Tolvan");
  SetTitle(preset.title);
  SetSubject(preset.subject);
  SetCreator("PDF-Tools v4.0");
  SetKeywords(std::nullopt);
  SetBookmarkInfo(BookmarkSetting{});
  EnableLinks(true);
  SetVersion(21, 1);
  SetPageLayout(0);
  SetPageMode(0);
  SetViewerPreferences(32);
  SetRunAfter(RunAfterSetting{});
}

// Sizes end up in points, whatever unit they came in. Landscape is recorded only in ORIENTATION;
// width and height are not swapped here.
void ReportPdfWriter::SetPaper(const PaperSetting& paper) {
  PAPERCODE = paper.code;
  PAPERUNITS = paper.units;
  ORIENTATION = paper.landscape ? 1 : 0;
  if (paper.code == kPaperCustom) {
    switch (paper.units) {
      case 31773:
        // Thousandths of an inch: 8500 gives 8500 * 72 / 1000 = 612 points.
        PAPERWIDTH = paper.width * 72 / 1000;
        PAPERHEIGHT = paper.height * 72 / 1000;
        break;
      case 31772:
        // Millimetres: 210 gives 210 * 72 / 25.4, about 595.3 points.
        PAPERWIDTH = paper.width * 72 / 25.4;
        PAPERHEIGHT = paper.height * 72 / 25.4;
        break;
      case 31774:
        PAPERWIDTH = paper.width;
        PAPERHEIGHT = paper.height;
        break;
      default:
        PAPERCODE = 0;  // a custom size in no known unit: each page keeps its own
        break;
    }
    return;
  }
  // No paper chosen: size, units and orientation are all zeroed, even if the setting asked for
  // landscape.
  if (paper.code == 0) {
    PAPERUNITS = 0;
    PAPERWIDTH = PAPERHEIGHT = 0;
    ORIENTATION = 0;
    return;
  }
  if (auto row = LookUpPaper(paper.code); row && row->width > 0) {
    PAPERWIDTH = row->width;
    PAPERHEIGHT = row->height;
  }
}

void ReportPdfWriter::SetCompression(const CompressionSetting& c) {
  VBCOMPRESS = c.compress ? 1 : 0;
  VBTEXT = c.text ? 1 : 0;
  VBASCII = c.ascii ? 1 : 0;
  VCOLOR = c.colour;
  VJPGQUAL = c.jpeg_quality;
  VINDEXED = c.indexed;
  VMONO = c.mono;
}

void ReportPdfWriter::SetAuthor(std::optional<std::string_view> t) {
  AUTHOR = t ? ClipTo(*t, kInfoWidth) : "";
}
void ReportPdfWriter::SetTitle(std::optional<std::string_view> t) { TITLE = t ? ClipTo(*t, kInfoWidth) : ""; }
void ReportPdfWriter::SetSubject(std::optional<std::string_view> t) {
  SUBJECT = t ? ClipTo(*t, kInfoWidth) : "";
}
void ReportPdfWriter::SetCreator(std::optional<std::string_view> t) {
  CREATOR = t ? ClipTo(*t, kInfoWidth) : "";
}
void ReportPdfWriter::SetKeywords(std::optional<std::string_view> t) {
  KEYWORDS = t ? ClipTo(*t, kKeywordsWidth) : "";
}

void ReportPdfWriter::SetBookmarkInfo(const BookmarkSetting& b) {
  BOOKMARKINFO = {0,
                  b.fit_type,
                  static_cast<float>(b.left),
                  static_cast<float>(b.right),
                  static_cast<float>(b.top),
                  static_cast<float>(b.bottom),
                  static_cast<float>(b.zoom)};
  // The tree exists only between Init and Reset; outside that span only BOOKMARKINFO takes the
  // values.
  if (BOOKMARKS) BOOKMARKS->SetInfo(b.fit_type, b.left, b.right, b.top, b.bottom, b.zoom);
}

void ReportPdfWriter::SetVersion(std::int32_t version, std::int32_t compatibility) {
  VVERSION = version;
  VBCOMPAT = compatibility;
}

void ReportPdfWriter::SetRunAfter(const RunAfterSetting& r) {
  DORUN = r.run ? 1 : 0;
  RUNAPPNAME = r.run ? ClipTo(r.application, std::string::npos) : "";
}

void ReportPdfWriter::SetSecurity(const SecuritySetting& s) {
  VBENABLESECURITY = s.type;
  PERMISSIONS = s.permissions;
  // The key length in bits follows from the type: 3 gives 256, 2 gives 128, and any other type
  // gives 0.
  KEYLENGTH = s.type == 3 ? 256 : s.type == 2 ? 128 : 0;
  VSOWNERPW = s.owner;
  VSUSERPW = s.user;
}

void ReportPdfWriter::SetFontEmbedding(bool on, std::vector<EmbedFont> fonts) {
  // Init zeroes these flags and empties the font list, so embedding has to be requested after it.
  // DOEMBEDFORCE is left as it was.
  DOEMBEDDEDFONTS = on ? 1 : 0;
  DOEMBEDALLOW = on ? 1 : 0;
  EMBEDFONTQ = std::move(fonts);
}

void ReportPdfWriter::SetAnnotationInfo(int opacity, std::int32_t colour, std::int32_t flags,
                                        int border_width, std::int32_t border_type, std::int32_t dash_count,
                                        std::int32_t dash_array) {
  // Without an open document there is no annotation list, and the values are dropped silently.
  if (ANNOTATIONS)
    ANNOTATIONS->SetInfo(opacity, colour, flags, border_width, border_type, dash_count, dash_array);
}

// Builds the full path in FILENAME, filling in only the parts the name lacks. With the folder
// C:\Out, "quote" takes its drive, directory and ".pdf", while "D:\a\b.pdf" keeps all its own
// parts. A blank name empties FILENAME and still returns 1.
int ReportPdfWriter::SetOutputFile(std::string_view file) {
  const std::string f = ClipTo(file, std::string::npos);
  if (f.empty()) {
    FILENAME.clear();
    return 1;
  }
  FileNameParts parts;
  parts.Split(f, false);
  // An explicitly relative path (.\x.pdf) stays as it is; anything else
  // missing comes from the default folder, else the current one.
  if (parts.DIRECTORY.empty() || parts.DIRECTORY.front() != '.') {
    FileNameParts folder;
    folder.Split(FOLDERNAME.empty() ? os::CurrentFolder() : FOLDERNAME, true);
    if (!parts.HasDrive()) parts.SetDrive(folder.DRIVE);
    if (!parts.HasDirectory()) parts.SetDirectory(folder.DIRECTORY);
  }
  if (!parts.HasExtension()) parts.SetExtension(".pdf");
  FILENAME = os::LongPath(parts.GetPath());
  return 1;
}

std::int32_t ReportPdfWriter::OutFileNameCount() const {
  return DONEINIT ? static_cast<std::int32_t>(OUTFILENAMELIST.size()) : 0;
}

std::string ReportPdfWriter::GetOutFileName(std::int32_t n) const {
  // Numbering starts at 1, so n = 1 reads element 0. Any number out of range, or a writer not
  // initialised, gives an empty string.
  if (!DONEINIT || n < 1 || n > static_cast<std::int32_t>(OUTFILENAMELIST.size())) return {};
  return OUTFILENAMELIST[n - 1];
}

// Expects a writer with no document open: otherwise MakeDocumentPDF returns at once and the
// earlier FILENAME stays in force.
PagesPdfResult WritePagesPdf(ReportPdfWriter& writer, const std::vector<std::string>& pages,
                             const PagesPdf& pdf) {
  writer.MakeDocumentPDF(pdf.landscape, pdf.folder, pdf.path);
  writer.ApplyDocumentPreset(pdf.preset);
  // Has to follow the preset, which sets the common author.
  if (pdf.author) writer.SetAuthor(pdf.author);
  PagesPdfResult result;
  result.written = writer.GeneratePDF(pages, pdf.progress, 0, 0) == 1;
  // A cancel counts only when nothing was written, and it suppresses the failure text, so the
  // caller sees at most one of the three outcomes.
  result.cancelled = !result.written && writer.Cancelled();
  if (!result.written && !result.cancelled) result.failure = writer.LastFailure();
  result.file = writer.FILENAME;
  // Clears DONEINIT, without which the next document's MakeDocumentPDF would do nothing.
  writer.Reset();
  return result;
}

}  // namespace tv::lib::output
