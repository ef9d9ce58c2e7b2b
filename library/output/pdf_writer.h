#pragma once
// The PDF writer of the documents and the unattended reports: one object per
// procedure run, initialised per document with a folder and a file name,
// given its settings, then asked to turn the document's page files into one
// PDF (or several of a fixed number of pages).
//
// Settings are named: each setter takes a small struct whose members say
// what they are, so that no caller depends on an argument order. The
// documents share one preset (DocumentPreset) and state only their title,
// subject and paper.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/output/page_marker_scanner.h"
#include "library/output/pdf_parts.h"

namespace tv::lib::output {

// Paper codes 1 to 41 are the Windows paper codes; 256 is a custom size,
// 0 none (each page takes its page file's size).
struct PaperSize {
  std::int16_t code = 0;
  double width = 0, height = 0;  // points, portrait
  std::string_view text;
};
inline constexpr std::int16_t kPaperCustom = 256;
// The table row of a code 1 to 41; nullopt for any other code.
std::optional<PaperSize> LookUpPaper(std::int16_t code);

struct PaperSetting {
  std::int16_t code = 0;
  std::int32_t units = 0;  // for code 256: 31772 mm, 31773 inch/1000, 31774 points
  double width = 0, height = 0;
  bool landscape = false;
};

struct CompressionSetting {
  bool compress = true;  // false: nothing below reaches the page library
  bool text = true;
  bool ascii = false;
  std::int32_t colour = 0xFFFF;
  std::int32_t jpeg_quality = 75;
  std::int32_t indexed = 0xFFFF;
  std::int32_t mono = 0xFFFF;
};

struct BookmarkSetting {
  std::int32_t fit_type = 2;
  double left = 0, right = 0, top = 0, bottom = 0, zoom = 0;
};

struct RunAfterSetting {
  bool run = false;
  std::string application;  // empty: the file's associated program
};

struct SecuritySetting {
  std::int32_t type = 3;  // 3 AES-256, 2 AES-128
  std::int32_t permissions = 0;
  std::string owner, user;
};

// What every document states; the rest is the documents' common values.
struct DocumentPreset {
  std::string title, subject;
  PaperSetting paper;
};

class ReportPdfWriter {
 public:
  ReportPdfWriter();
  virtual ~ReportPdfWriter();
  ReportPdfWriter(const ReportPdfWriter&) = delete;
  ReportPdfWriter& operator=(const ReportPdfWriter&) = delete;

  // --- state ---
  std::uint8_t DONEINIT = 0;
  std::uint32_t ORIENTATION = 0;
  std::int32_t VBCOMPRESS = 0, VBASCII = 0, VBTEXT = 0, VCOLOR = 0xFFFF, VJPGQUAL = 50, VINDEXED = 0xFFFF,
               VMONO = 0xFFFF, VBENABLELINK = 0, VBENABLESECURITY = 0;
  std::string VSOWNERPW, VSUSERPW;
  std::int32_t VVERSION = 20, VBCOMPAT = 1, VLAYOUT = 0, VPAGEMODE = 0, VVIEWERPREFS = 0;
  std::string FILENAME;  // the whole path, never cut
  std::string AUTHOR, CREATOR, SUBJECT, TITLE, KEYWORDS;
  std::int32_t PERMISSIONS = 0, KEYLENGTH = 0;
  std::int16_t PAPERCODE = 0;
  std::int32_t PAPERUNITS = 0;
  double PAPERWIDTH = 0, PAPERHEIGHT = 0;
  std::uint8_t DORUN = 0;
  std::string RUNAPPNAME;
  std::string FOLDERNAME;
  std::unique_ptr<PDFBookmarkTree> BOOKMARKS;
  PDFBookmarkTree::Info BOOKMARKINFO;
  std::unique_ptr<PDFWatermarkList> WATERMARKS;
  std::uint8_t DOEMBEDDEDFONTS = 0, DOEMBEDALLOW = 0, DOEMBEDFORCE = 0, DOEMPTYEMBEDLIST = 0;
  struct EmbedFont {
    std::string FONTNAME;
    std::uint8_t EMBEDTYPE = 1;
  };
  std::vector<EmbedFont> EMBEDFONTQ;
  std::unique_ptr<PDFAnnotationList> ANNOTATIONS;
  struct Signature {
    std::int32_t SOURCE = 0;  // 0 none, 1 certificate store, 2 PFX file
    std::int32_t PCERT = 0;
    std::string PFXFILE, PFXPASSWORD;
    std::int32_t PAGEINDEX = -1;
    double LEFT = 0, TOP = 0, RIGHT = 0, BOTTOM = 0;
    std::string REASON, LOCATION, CONTACTINFO, IMAGEFILE;
    std::int32_t DWFLAGS = 0;
  } DSG;
  std::uint8_t DOOVERLAY = 0;
  std::string PDFOLVERLAYFILE, PDFOLVERLAYPW;
  std::int32_t OVLPATTERN = 0, OVLALIGNMENT = 0;
  std::vector<std::string> OUTFILENAMELIST, GENFILENAMELIST;
  PageMarkerScanner WPAR;
  std::uint8_t EMBEDFILENAMES = 0;

  // --- per document ---
  // Only when not initialised: the report's orientation, then Begin.
  void MakeDocumentPDF(bool report_landscape, std::string_view folder, std::string_view file);
  void Begin(std::string_view folder, std::string_view file);
  void Init(std::string_view folder, std::string_view file, bool use_temp_folder);
  void Reset();

  // The documents' common values, with the document's title, subject and paper.
  void ApplyDocumentPreset(const DocumentPreset& preset);

  void SetPaper(const PaperSetting& paper);
  void SetCompression(const CompressionSetting& c);
  // nullopt: the text was omitted (the field is emptied).
  void SetAuthor(std::optional<std::string_view> text);
  void SetTitle(std::optional<std::string_view> text);
  void SetSubject(std::optional<std::string_view> text);
  void SetCreator(std::optional<std::string_view> text);
  void SetKeywords(std::optional<std::string_view> text);
  void SetBookmarkInfo(const BookmarkSetting& b);
  void EnableLinks(bool on) { VBENABLELINK = on ? 1 : 0; }
  void SetVersion(std::int32_t version, std::int32_t compatibility);
  void SetPageLayout(std::int32_t code) { VLAYOUT = code; }
  void SetPageMode(std::int32_t code) { VPAGEMODE = code; }
  void SetViewerPreferences(std::int32_t flags) { VVIEWERPREFS = flags; }
  void SetRunAfter(const RunAfterSetting& r);
  void SetSecurity(const SecuritySetting& s);
  // Font embedding for the next run: on, and the faces to embed (empty:
  // every face the pages use).
  void SetFontEmbedding(bool on, std::vector<EmbedFont> fonts = {});
  virtual void SetAnnotationInfo(int opacity, std::int32_t colour, std::int32_t flags, int border_width,
                                 std::int32_t border_type, std::int32_t dash_count, std::int32_t dash_array);
  virtual int PageHook() { return 0; }
  // 1 when every output file was written; 0 for nothing to do, a failure or
  // a cancel, and then no file of that output is left.
  virtual std::uint8_t GeneratePDF(const std::vector<std::string>& page_queue, bool show_progress,
                                   std::int32_t pages_per_part, std::int32_t pages_per_file);

  int SetOutputFile(std::string_view file);
  std::int32_t OutFileNameCount() const;
  std::string GetOutFileName(std::int32_t n) const;
  // Why the last run failed, in one line; empty after a success.
  const std::string& LastFailure() const { return failure_; }
  // Whether the last run ended on the user's cancel in its progress window:
  // no file, and nothing failed.
  bool Cancelled() const { return cancelled_; }

 private:
  struct Run;
  void ClearSettings();
  std::string failure_;
  bool cancelled_ = false;
};

// One run's pages into one PDF file: where it goes, and its document
// information.
struct PagesPdf {
  bool landscape = false;   // the report's orientation
  std::string_view folder;  // the documents folder a bare name is written in
  std::string_view path;
  DocumentPreset preset;  // title, subject and paper
  // The author the file names; none: the documents' common one.
  std::optional<std::string_view> author = std::nullopt;
  bool progress = false;  // the writer's progress window, which the user may cancel
};

// What became of it.
struct PagesPdfResult {
  bool written = false;
  bool cancelled = false;  // the user's answer in the progress window: no file, nothing failed
  std::string failure;     // why it was not written, in one line (empty on a cancel)
  std::string file;        // the file as written: a name given without an extension gains ".pdf"
};

// Writes `pages` as `pdf` says with `writer`, which is reset afterwards.
PagesPdfResult WritePagesPdf(ReportPdfWriter& writer, const std::vector<std::string>& pages,
                             const PagesPdf& pdf);

}  // namespace tv::lib::output
