// The writer's work step: the page files of one document into one PDF, or
// into several of a fixed number of pages. Each output file is built in two
// stages: the pages go into part files through the page writer, then the
// parts are merged and finished (information, viewer settings, bookmarks,
// stamps, annotations, encryption) into the output file.
//
// An output file that asks for nothing of the second stage (no bookmarks,
// stamps, annotations, overlay, protection or signature) is written in one:
// its pages go straight into the output file, which states its information
// and viewer settings itself. Its parts would only be read and written again.
//
// A file is whole or absent: a page file that cannot be read, a part that
// cannot be written, read or merged, a requested encryption or signature
// that fails, or a cancel end the run, and the parts and the merged file of
// that output are removed with it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "library/output/file_name_parts.h"
#include "library/output/pdf_writer.h"
#include "platform/gen/pdf_writer.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"
#include "platform/pdflib/page_document.h"
#include "platform/pdflib/post_processor.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib::output {
namespace {

constexpr int kStartOfFile = ui::event::User + 41;

// "cannot write FILE", with the system's reason when it gave one.
std::string WriteFailure(const std::string& file, const std::string& cause) {
  return "cannot write " + file + (cause.empty() ? std::string() : ": " + cause);
}
constexpr int kTextControl = 1, kProgressControl = 2, kStatusControl = 3, kCancelButton = 4;

}  // namespace

struct ReportPdfWriter::Run {
  struct Page {
    std::string FILENAME;
    double PWIDTH = 0, PHEIGHT = 0;
    std::uint8_t ISLANDSCAPE = 0;
    // The file as its scan read it, for the page's loader; empty when the
    // batch keeps too much already (it is read again then).
    std::vector<std::uint8_t> bytes;
  };
  // What a batch keeps of its pages' files at most: a document's pages all,
  // a long listing's first few.
  static constexpr std::size_t kKeptBytes = 4u << 20;
  std::size_t kept_bytes = 0;

  ReportPdfWriter& w;
  const std::vector<std::string>& queue;
  bool success = true;
  std::int32_t per_part = 0, per_file_arg = 0, per_file = 0;
  std::size_t taken = 0;
  int file_counter = 0, digits = 1;
  std::string base;
  FileNameParts out;
  std::string group, carried_group;
  std::vector<PageMarkerScanner::Object> carried_objects;
  std::vector<Page> batch;
  std::optional<Page> pending_page;
  pdflib::PDFPageDocument page_doc;
  PDFPartList parts;
  std::string part_path, merged_path;
  // The output file in progress is written in one stage.
  bool direct = false;

  Run(ReportPdfWriter& writer, const std::vector<std::string>& q) : w(writer), queue(q) {}
  ~Run() { Abandon(); }

  void Failed(std::string why) {
    if (success) w.failure_ = std::move(why);
    success = false;
  }

  // Whatever the output in progress left: its part being written, its parts
  // and its merged file.
  void Abandon() {
    page_doc.Release();
    if (!part_path.empty()) os::RemoveFile(part_path);
    part_path.clear();
    parts.End(true);
    if (!merged_path.empty()) os::RemoveFile(merged_path);
    merged_path.clear();
  }

  std::string ResolveGroup(const std::string& text) const {
    if (!text.empty() && text[0] == 'I') {
      int n = 0;
      const auto r = std::from_chars(text.data() + 1, text.data() + text.size(), n);
      if (r.ec == std::errc{} && n >= 1 && n <= static_cast<int>(w.OUTFILENAMELIST.size()))
        return w.OUTFILENAMELIST[n - 1];
      return {};
    }
    if (!text.empty() && text[0] == 'F') return text.substr(1);
    return text;
  }

  void SetOutputFrom(const std::string& name) {
    ReportPdfWriter probe;
    probe.FOLDERNAME = w.FOLDERNAME;
    probe.SetOutputFile(name);
    out.Split(probe.FILENAME, false);
  }

  // The pages of the next output file; false when none are left.
  bool NextBatch() {
    batch.clear();
    kept_bytes = 0;
    w.WPAR.WMFOBJQ.clear();
    if (pending_page) {
      // The page that opened this file in the last batch, with its markers.
      batch.push_back(std::move(*pending_page));
      pending_page.reset();
      group = carried_group;
      for (auto& o : carried_objects) {
        o.PAGENO = 1;
        w.WPAR.WMFOBJQ.push_back(o);
      }
      carried_objects.clear();
    }
    while (static_cast<std::int32_t>(batch.size()) < per_file && taken < queue.size()) {
      Page page;
      page.FILENAME = os::LongPath(queue[taken]);
      if (w.PAPERCODE != 0) {
        page.PWIDTH = w.PAPERWIDTH;
        page.PHEIGHT = w.PAPERHEIGHT;
        page.ISLANDSCAPE = static_cast<std::uint8_t>(w.ORIENTATION);
      }
      const std::size_t objects_before = w.WPAR.WMFOBJQ.size();
      double mx = 0, my = 0;
      w.WPAR.ScanPage(page.FILENAME, static_cast<std::int32_t>(batch.size() + 1), page.PWIDTH, page.PHEIGHT,
                      mx, my, kept_bytes < kKeptBytes ? &page.bytes : nullptr);
      kept_bytes += page.bytes.size();
      ++taken;
      if (w.EMBEDFILENAMES) {
        const std::string name = ResolveGroup(w.WPAR.LastFileText());
        if (batch.empty()) {
          group = name;
        } else if (name != group) {
          // This page opens the next file; its markers are gone from the
          // file by now, so what the scan found goes with it.
          carried_group = name;
          carried_objects.assign(w.WPAR.WMFOBJQ.begin() + static_cast<std::ptrdiff_t>(objects_before),
                                 w.WPAR.WMFOBJQ.end());
          w.WPAR.WMFOBJQ.resize(objects_before);
          pending_page = std::move(page);
          break;
        }
      }
      batch.push_back(std::move(page));
    }
    if (batch.empty()) return false;
    ++file_counter;
    if (w.EMBEDFILENAMES) {
      SetOutputFrom(group);
    } else if (!w.OUTFILENAMELIST.empty()) {
      if (file_counter > static_cast<int>(w.OUTFILENAMELIST.size())) {
        Failed("no output file name for file " + std::to_string(file_counter));
        return false;
      }
      SetOutputFrom(w.OUTFILENAMELIST[file_counter - 1]);
    } else if (per_file_arg > 0) {
      char number[16];
      std::snprintf(number, sizeof number, "%0*d", digits, file_counter);
      out.SetName(base + "_" + number);
    }
    // A name from a request, a record or the pages themselves never puts a
    // PDF over a file the run reads or keeps. A staged file of this run's
    // own written in one stage is none of them: the file writer opens it
    // only as the plain file its maker made.
    const std::string output = out.GetPath();
    if (os::IsOwnStagedName(output) && !NeedsFinishing()) return true;
    if (const std::string kept = os::KeptFileRefusal(output); !kept.empty()) {
      Failed(kept);
      return false;
    }
    return true;
  }
  // Whether the output file needs the second stage: what only it can add.
  bool NeedsFinishing() const {
    return (w.BOOKMARKS && w.BOOKMARKS->Count() > 0) || (w.WATERMARKS && w.WATERMARKS->Count() > 0) ||
           (w.ANNOTATIONS && w.ANNOTATIONS->Count() > 0) || w.DOOVERLAY || w.VBENABLESECURITY != 0 ||
           w.DSG.SOURCE != 0;
  }

  // The output file itself, for a one-stage file: it appears under its name
  // only when finished.
  bool StartDirect() {
    const std::string output = out.GetPath();
    if (!os::IsFolder(os::FolderOf(output))) {
      Failed("cannot write " + output);
      return false;
    }
    page_doc.Release();
    page_doc.Create(false, output);
    gen::PdfInfo info;
    info.title = w.TITLE;
    info.author = w.AUTHOR;
    info.subject = w.SUBJECT;
    info.keywords = w.KEYWORDS;
    info.creator = w.CREATOR;
    page_doc.SetDocumentInfo(info);
    // Each setting out of range is left out, as the second stage leaves it.
    auto in = [](std::int32_t v, std::int32_t top) { return v >= 0 && v <= top ? v : 0; };
    page_doc.SetViewer(w.VVERSION == 21 ? 21 : 20, in(w.VLAYOUT, 6), in(w.VPAGEMODE, 6),
                       in(w.VVIEWERPREFS, 63));
    Configure();
    return true;
  }

  bool FinishDirect() {
    const std::string output = out.GetPath();
    if (page_doc.Write(true, 0, -1) != 0) {
      Failed(WriteFailure(output, page_doc.LastCause()));
      return false;
    }
    page_doc.Release();
    w.GENFILENAMELIST.push_back(output);
    return true;
  }

  bool StartPart() {
    part_path = os::CreateTempFile("pdf", ".pdf");
    if (part_path.empty()) {
      Failed("cannot create a temporary file in " + os::TempFolder());
      return false;
    }
    page_doc.Release();
    page_doc.Create(false, part_path);
    Configure();
    return true;
  }

  void Configure() {
    page_doc.SetAnnotationDefaults(255, 0, 0, 0, 0, 0, 0);
    page_doc.SetCompression(w.VBCOMPRESS, w.VBTEXT, w.VBASCII, w.VCOLOR, w.VJPGQUAL, w.VINDEXED, w.VMONO);
    page_doc.EnableLinkAnalyzer(w.VBENABLELINK);
    if (w.DOEMBEDDEDFONTS) {
      page_doc.SetEmbeddingOptions(w.DOEMBEDALLOW, w.DOEMBEDFORCE, 0);
      if (w.DOEMPTYEMBEDLIST) page_doc.ClearNoEmbedList();
      for (const auto& f : w.EMBEDFONTQ) page_doc.SetFontEmbedding(f.FONTNAME, f.EMBEDTYPE);
    }
  }

  bool EndPart() {
    if (page_doc.Write(true, 0, -1) != 0) {
      Failed(WriteFailure("the part file " + part_path, page_doc.LastCause()));
      return false;
    }
    page_doc.Release();
    if (parts.AddPart(part_path, true) != 0) {
      Failed("cannot read back the part file " + part_path +
             (parts.LastCause().empty() ? std::string() : ": " + parts.LastCause()));
      return false;
    }
    part_path.clear();  // the part list owns it now
    return true;
  }

  // Page `index` (1-based) of the batch.
  bool AddPage(std::int32_t index) {
    Page& p = batch[index - 1];
    if (index == 1) direct = !NeedsFinishing();
    if (direct) {
      if (index == 1 && !StartDirect()) return false;
    } else {
      const bool start = index == 1 || per_part == 1 || (per_part > 0 && index % per_part == 1);
      if (start && !StartPart()) return false;
    }
    const int added = p.bytes.empty() ? page_doc.AddImages(p.FILENAME)
                                      : page_doc.AddImages(p.FILENAME, std::exchange(p.bytes, {}));
    if (added != 0) {
      Failed(os::IsRegularFile(p.FILENAME) ? "the page file " + p.FILENAME + " is damaged or not a page file"
                                           : "there is no page file " + p.FILENAME);
      return false;
    }
    for (int i = 1; i <= page_doc.IMAGECOUNT; ++i) {
      const double width = p.ISLANDSCAPE ? p.PHEIGHT : p.PWIDTH,
                   height = p.ISLANDSCAPE ? p.PWIDTH : p.PHEIGHT;
      if (page_doc.NewPage(p.ISLANDSCAPE, pdflib::units::Points, p.PWIDTH, p.PHEIGHT) != 0 ||
          page_doc.PlaceImage(i, 0, 0, width, height) != 0 || page_doc.EndPage() != 0) {
        // A write that failed (a full disk) is said as such, for the file.
        if (!page_doc.LastCause().empty())
          Failed(WriteFailure(direct ? out.GetPath() : "the part file " + part_path, page_doc.LastCause()));
        else
          Failed("cannot place the page file " + p.FILENAME + " on a page");
        return false;
      }
    }
    if (direct) return true;
    const bool end =
        (per_part > 0 && index % per_part == 0) || index == static_cast<std::int32_t>(batch.size());
    return !end || EndPart();
  }

  bool FinishFile() {
    if (direct) return FinishDirect();
    // Marker placements belong to this file: the writer's own rows stay as
    // they were for the next one.
    PDFBookmarkTree bookmarks = w.BOOKMARKS ? *w.BOOKMARKS : PDFBookmarkTree{};
    PDFWatermarkList watermarks = w.WATERMARKS ? *w.WATERMARKS : PDFWatermarkList{};
    PDFAnnotationList annotations = w.ANNOTATIONS ? *w.ANNOTATIONS : PDFAnnotationList{};
    watermarks.OUTPUTQ.clear();
    annotations.OUTPUTQ.clear();
    for (const auto& o : w.WPAR.WMFOBJQ) {
      switch (o.OBJTYPE) {
        case PageMarkerScanner::kBookmark:
          bookmarks.SetFromMarker(o.USER, o.PAGENO, false, o.TEXTFIELD);
          break;
        case PageMarkerScanner::kAnnotation:
          annotations.PlaceFromMarker(o.USER, o.PAGENO, o.XPOS, o.YPOS);
          break;
        case PageMarkerScanner::kWatermark:
          watermarks.PlaceFromMarker(o.USER, o.PAGENO);
          break;
        default:
          break;
      }
    }
    const std::string output = out.GetPath();
    // One part is read as it stands: a copy of it would be the same file.
    std::string source = parts.FNQ.size() == 1 ? parts.FNQ.front().PDFFILENAME : std::string();
    if (source.empty()) {
      merged_path = os::CreateTempFile("pdf", ".pdf");
      if (merged_path.empty() || parts.MergeParts(merged_path) != 0) {
        Failed("cannot merge the parts of " + output +
               (parts.LastCause().empty() ? std::string() : ": " + parts.LastCause()));
        return false;
      }
      source = merged_path;
    }
    pdflib::PDFPostProcessor pp;
    pp.Init(0);
    if (pp.Read(false, true, source) != 0) {
      Failed("cannot read back the merged file of " + output +
             (pp.LastCause().empty() ? std::string() : ": " + pp.LastCause()));
      return false;
    }
    pp.SetDocumentInfo(2, w.AUTHOR);
    pp.SetDocumentInfo(4, w.CREATOR);
    pp.SetDocumentInfo(1, w.SUBJECT);
    pp.SetDocumentInfo(0, w.TITLE);
    pp.SetDocumentInfo(3, w.KEYWORDS);
    pp.SetSpecVersion(w.VVERSION);
    pp.SetPageLayout(w.VLAYOUT);
    pp.SetPageMode(w.VPAGEMODE);
    pp.SetViewerPreferences(w.VVIEWERPREFS);
    if (bookmarks.Count() > 0) bookmarks.Apply(pp);
    if (watermarks.Count() > 0) watermarks.Apply(pp);
    if (annotations.Count() > 0) annotations.Apply(pp);
    if (w.DOOVERLAY) pp.PlaceOverlay(w.OVLPATTERN, w.OVLALIGNMENT, w.PDFOLVERLAYFILE, w.PDFOLVERLAYPW);
    // Protection asked for and not given is a failed file, never an open one.
    if (w.VBENABLESECURITY != 0 &&
        pp.SetSecurity(w.VBENABLESECURITY, w.KEYLENGTH, w.PERMISSIONS, w.VSOWNERPW, w.VSUSERPW) != 0) {
      Failed("cannot encrypt " + output + " as asked (type " + std::to_string(w.VBENABLESECURITY) +
             " with an owner password)");
      return false;
    }
    if ((w.DSG.SOURCE == 1 && pp.SignFromStore() != 0) || (w.DSG.SOURCE == 2 && pp.SignWithPfx() != 0)) {
      Failed("cannot sign " + output + ": no signer is available");
      return false;
    }
    pp.Optimize(true, true, true);
    if (pp.Write(false, -1, 0, false, output) != 0) {
      Failed(WriteFailure(output, pp.LastCause()));
      return false;
    }
    if (!merged_path.empty()) os::RemoveFile(merged_path);
    merged_path.clear();
    w.GENFILENAMELIST.push_back(output);
    return true;
  }

  void SilentLoop() {
    while (success && NextBatch()) {
      for (std::int32_t i = 1; success && i <= static_cast<std::int32_t>(batch.size()); ++i) AddPage(i);
      if (!success || !FinishFile()) break;
      parts.End(true);
      parts.Begin();
    }
  }

  void WindowLoop() {
    auto window = ui::Window::Load("PDFRPT41");
    if (!window) {
      SilentLoop();
      return;
    }
    ui::Window* caller = ui::CurrentWindow();
    const int caller_timer = caller ? caller->Timer() : 0;
    if (caller) caller->SetTimer(0);
    window->Open();
    window->SetTimer(0);
    window->Post(kStartOfFile);
    std::size_t counter = 0;
    bool done = false;
    while (!done && window->Accept()) {
      const ui::Event ev = window->Current();
      if (ev.code == kStartOfFile) {
        window->SetTimer(0);
        parts.Begin();
        if (!NextBatch()) {
          done = true;
          break;
        }
        counter = 0;
        window->SetProp(kTextControl, ui::prop::Text, Value("Generating PDF: " + out.NAME));
        window->SetTimer(10);
      } else if (ev.code == ui::event::Timer) {
        window->SetTimer(0);
        if (counter < batch.size()) {
          ++counter;
          if (!AddPage(static_cast<std::int32_t>(counter))) break;
          window->SetProp(kProgressControl, ui::prop::Progress,
                          static_cast<std::int64_t>(counter * 100 / batch.size()));
          window->SetProp(kStatusControl, ui::prop::Text,
                          Value("Page " + std::to_string(counter) + " of " + std::to_string(batch.size())));
          window->SetTimer(10);
        } else {
          if (!FinishFile()) break;
          parts.End(true);
          window->Post(kStartOfFile);
        }
      } else if (ev.code == ui::event::Accepted && ev.field == kCancelButton) {
        if (ui::Message("Do you wish to Cancel the PDF Generation?", "Cancel PDF?", ui::icon::Exclamation,
                        ui::button::Yes | ui::button::No, ui::button::No) == ui::button::Yes) {
          Failed("cancelled");
          w.cancelled_ = true;
          break;
        }
      }
    }
    // A window closed before the last file was done is a cancel.
    if (!done && success) {
      Failed("cancelled");
      w.cancelled_ = true;
    }
    window->Close();
    if (caller) caller->SetTimer(caller_timer);
  }
};

std::uint8_t ReportPdfWriter::GeneratePDF(const std::vector<std::string>& page_queue, bool show_progress,
                                          std::int32_t pages_per_part, std::int32_t pages_per_file) {
  failure_.clear();
  cancelled_ = false;
  if (page_queue.empty()) {
    failure_ = "no pages";
    return 0;
  }
  if (!DONEINIT) {
    failure_ = "the PDF writer is not initialised";
    return 0;
  }
  Run run(*this, page_queue);
  run.per_part = pages_per_part > 0 ? pages_per_part : 0;
  run.per_file_arg = pages_per_file;
  if (EMBEDFILENAMES) {
    run.per_file_arg = 0;
    DORUN = 0;
  } else if (OUTFILENAMELIST.empty()) {
    if (FILENAME.empty()) {
      failure_ = "no output file name";
      return 0;
    }
    run.out.Split(FILENAME, false);
    run.base = run.out.NAME;
    if (pages_per_file > 0) {
      const std::size_t files = (page_queue.size() + pages_per_file - 1) / pages_per_file;
      run.digits = static_cast<int>(std::floor(std::log10(static_cast<double>(files)))) + 1;
      DORUN = 0;
    }
  }
  run.per_file = run.per_file_arg > 0 ? run.per_file_arg : static_cast<std::int32_t>(page_queue.size());
  run.parts.Begin();
  if (show_progress)
    run.WindowLoop();
  else
    run.SilentLoop();
  if (!run.success) return 0;
  run.Abandon();
  if (DORUN) {
    pdflib::PDFPostProcessor opener;
    opener.OpenFile(1, false, RUNAPPNAME.empty(), FILENAME, RUNAPPNAME);
  }
  return 1;
}

}  // namespace tv::lib::output
