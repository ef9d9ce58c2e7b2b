// The post-processor's work on qpdf, built as a plugin of its own
// (libtolvan_qpdf.so) that the runtime loads when a run first post-processes
// a file: qpdf and the libraries it needs cost every run's start otherwise.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <span>
#include <sstream>
#include <stdexcept>

#include "platform/core/cp1252.h"
#include "platform/gen/font_metrics.h"
#include "platform/gen/pdf_writer.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"
#include "platform/pdflib/post_engine.h"
#include "platform/pdflib/post_processor.h"

namespace tv::pdflib {

// A document and what it was read from: qpdf reads objects (and copies the
// pages of other documents) lazily, so the bytes and every document whose
// pages were taken stay alive until the write.
struct Doc {
  // Declared before pdf and so destroyed after it: qpdf reads from this buffer in place, without a
  // copy, for as long as the document lives. Changing or freeing it earlier would leave pdf
  // reading freed memory.
  std::string bytes;
  QPDF pdf;
  // Shared ownership, so a source lives on here even after the post-processor that read it has
  // been released.
  std::vector<std::shared_ptr<Doc>> sources;
};

// One post-processor's document on qpdf. The state every library object
// shares (the handle, the last result, the stored name) stays the owner's:
// the engine works on it through references of the same names.
class QpdfEngine final : public PostEngine {
 public:
  explicit QpdfEngine(PDFPostProcessor& owner) : self_(owner) {}

  int Init(int unicode) override;
  void DropDocument() override { doc_.reset(); }
  int Read(bool use_stored_name, bool no_password, std::string_view name, std::string_view password) override;
  int PageCount() override;
  int SetDocumentInfo(int index, std::string_view text) override;
  int SetSpecVersion(std::int32_t version) override;
  int SetPageLayout(std::int32_t code) override;
  int SetPageMode(std::int32_t code) override;
  int SetViewerPreferences(std::int32_t flags) override;
  int SetAnnotationDefaults(const AnnotationAppearance& appearance) override;
  int InsertBookmarks(const std::vector<BookmarkItem>& rows) override;
  int AddTextWatermark(const TextStamp& stamp) override;
  int AddImageWatermark(const ImageStamp& stamp) override;
  int PlaceOverlay(std::int32_t pattern, std::int32_t alignment, std::string_view file,
                   std::string_view password) override;
  int SetSecurity(std::int32_t type, std::int32_t key_length, std::int32_t permissions,
                  std::string_view owner, std::string_view user) override;
  int AddTextAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                        std::string_view title, std::string_view text, std::int32_t icon) override;
  int AddLink(int page, const AnnotationAppearance& look, const PdfRect& rect, std::string_view url) override;
  int AddLineAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                        std::string_view title, std::string_view text, double start_x, double start_y,
                        std::int32_t start_style, double end_x, double end_y, std::int32_t end_style,
                        std::int32_t interior) override;
  int AddGotoAction(int page, const AnnotationAppearance& look, const PdfRect& rect, int target_page,
                    const Destination& dest) override;
  int InsertPagesFrom(PDFPostProcessor& source, int before, int first, int last) override;
  int Optimize(bool fonts, bool named_destinations, bool streams) override;
  int Write(bool use_stored_name, int open_command, std::int32_t flags, bool keep,
            std::string_view name) override;
  std::int32_t AppliedStamps() const override { return stamps_; }

 private:
  struct Security {
    std::int32_t type = 0, permissions = 0;
    std::string owner, user;
  };
  // Reaches the document of another post-processor. The cast relies on every engine being a
  // QpdfEngine, and the other object must have its engine already; InsertPagesFrom checks the
  // handle first, and PlaceOverlay has just read the file.
  static std::shared_ptr<Doc>& DocOf(PDFPostProcessor& other) {
    return static_cast<QpdfEngine&>(*other.engine_).doc_;
  }
  int PageIndex(int page);
  int AddAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                    const std::string& subtype, const std::string& extra_pdf);
  int PlaceStamp(const std::string& stamp_pdf, double w, double h, double angle, double x_offset,
                 double y_offset, std::int32_t opacity, std::int32_t order, std::int32_t place_type,
                 std::int32_t page);
  std::vector<int> StampPages(std::int32_t place_type, std::int32_t page);

  // The owner's calls and state, under the names the work was written with.
  int Begin() { return self_.Begin(); }
  int Fail(std::int32_t code = status::Precondition) { return self_.Fail(code); }
  bool NeedDocument() { return self_.NeedDocument(); }
  void NoteCause(const std::exception& e) { self_.NoteCause(e); }
  void Release() { self_.Release(); }
  int OpenFile(int show_command, bool use_stored_name, bool no_application, std::string_view document) {
    return self_.OpenFile(show_command, use_stored_name, no_application, document);
  }
  int ToWideText(std::size_t limit, std::string_view text, std::u16string& out) const {
    return self_.ToWideText(limit, text, out);
  }
  std::string ToUtf8(std::string_view text) const { return self_.ToUtf8(text); }

  // Must stay the first of these members: the references below are bound through it, and members
  // are initialised in the order of their declaration.
  PDFPostProcessor& self_;
  std::uint8_t& UNICODE = self_.UNICODE;
  std::int32_t& PDFDOC = self_.PDFDOC;
  std::int32_t& LASTERRORCODE = self_.LASTERRORCODE;
  std::string& FILENAME = self_.FILENAME;

  std::shared_ptr<Doc> doc_;
  AnnotationAppearance defaults_;
  // Version, security and recompression are only remembered by their setters; Write applies them,
  // so their order among the other edits does not matter.
  std::string version_;
  Security security_;
  bool recompress_ = false;
  std::int32_t stamps_ = 0;
};

namespace {

using OH = QPDFObjectHandle;

// A number as PDF source text: at most four decimals, no trailing zeros, never an exponent, which
// PDF does not allow. So 1.5 gives 1.5, 2 goes from 2.0000 to 2. and then 2, and -0.00001 rounds
// to -0.0000, shrinks to -0 and is returned as 0.
std::string Real(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// A PDF text string in UTF-16BE with its byte-order mark, so that every
// character survives whatever the reader's encoding.
OH TextString(const std::u16string& text) {
  // The mark FE FF tells a reader that two-byte units follow, high byte first: the letter A
  // becomes 00 41. A character outside the basic plane is already two units in the input and
  // passes through as such.
  std::string bytes = "\xFE\xFF";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c >> 8));
    bytes.push_back(static_cast<char>(c & 0xFF));
  }
  return OH::newString(bytes);
}

// The low byte is red, so 0x000000FF gives 1 0 0 and 0x00FF0000 gives 0 0 1, the RGB order PDF
// wants.
OH Colour(std::int32_t colour) {
  return OH::newArray({OH::newReal((colour & 0xFF) / 255.0, 4),
                       OH::newReal(((colour >> 8) & 0xFF) / 255.0, 4),
                       OH::newReal(((colour >> 16) & 0xFF) / 255.0, 4)});
}

// Sorts the corners, since PDF wants lower left before upper right. Left 100, top 700, right 50,
// bottom 650 gives 50 650 100 700; a caller may give the sides in either order.
OH RectArray(const PdfRect& r) {
  return OH::newArray({OH::newReal(std::min(r.left, r.right), 2), OH::newReal(std::min(r.top, r.bottom), 2),
                       OH::newReal(std::max(r.left, r.right), 2), OH::newReal(std::max(r.top, r.bottom), 2)});
}

// A null in a destination means the viewer keeps its present value, so 0 cannot be asked for as a
// real position here.
OH Coordinate(double v) { return v == 0 ? OH::newNull() : OH::newReal(v, 2); }

// Builds an explicit destination: the page, the kind, then as many numbers as that kind takes. A
// type outside 0 to 7 falls back to XYZ rather than failing.
OH DestinationArray(OH page, const Destination& d) {
  static const char* const kinds[] = {"/XYZ", "/Fit", "/FitH", "/FitV", "/FitR", "/FitB", "/FitBH", "/FitBV"};
  const int t = (d.type >= 0 && d.type <= 7) ? d.type : 0;
  std::vector<OH> a{page, OH::newName(kinds[t])};
  switch (t) {
    case 0:
      a.insert(a.end(), {Coordinate(d.left), Coordinate(d.top), Coordinate(d.zoom)});
      break;
    case 2:
    case 6:
      a.push_back(Coordinate(d.top));
      break;
    case 3:
    case 7:
      a.push_back(Coordinate(d.left));
      break;
    case 4:
      // The order is left, bottom, right, top, unlike the fields of Destination. These are written
      // as numbers even when 0, because FitR needs a whole rectangle.
      a.insert(a.end(), {OH::newReal(d.left, 2), OH::newReal(d.bottom, 2), OH::newReal(d.right, 2),
                         OH::newReal(d.top, 2)});
      break;
    default:
      break;
  }
  return OH::newArray(a);
}

// Maps qpdf's error to a library status; whatever is neither a password nor a system error counts
// as a damaged file.
std::int32_t StatusOf(const QPDFExc& e) {
  switch (e.getErrorCode()) {
    case qpdf_e_password:
      return status::WrongPassword;
    case qpdf_e_system:
      return status::FileNotFound;
    default:
      return status::Damaged;
  }
}

}  // namespace

// Starts an empty document and gives the owner its handle, which NeedDocument and the other
// operations rely on. Everything a former document left behind, such as version, security and the
// stamp count, is reset, so one engine can serve several documents in turn. While a handle is open
// it fails and the open document stays as it is.
int QpdfEngine::Init(int unicode) {
  Begin();
  if (PDFDOC) return Fail();
  doc_ = std::make_shared<Doc>();
  doc_->pdf.setSuppressWarnings(true);
  PDFDOC = PDFPostProcessor::NextHandle();
  UNICODE = static_cast<std::uint8_t>(unicode != 0);
  FILENAME.clear();
  defaults_ = {};
  version_.clear();
  security_ = {};
  recompress_ = false;
  stamps_ = 0;
  return 0;
}

// Loads the whole file into memory and lets qpdf parse it from there. The name given becomes the
// stored name even when the reading then fails.
int QpdfEngine::Read(bool use_stored_name, bool no_password, std::string_view name,
                     std::string_view password) {
  Begin();
  if (!NeedDocument()) return -1;
  if (!use_stored_name) FILENAME = std::string(name);
  if (FILENAME.empty()) return Fail();
  auto bytes = os::ReadFile(FILENAME);
  if (!bytes) return Fail(status::FileNotFound);
  // Moved into the document before parsing, because qpdf keeps pointing at these bytes and reads
  // objects from them later.
  doc_->bytes = std::move(*bytes);
  const std::string pw = no_password ? std::string() : std::string(password);
  try {
    doc_->pdf.processMemoryFile(FILENAME.c_str(), doc_->bytes.data(), doc_->bytes.size(), pw.c_str());
    // A file whose pages cannot be walked is no document to work on.
    (void)doc_->pdf.getAllPages();
  } catch (const QPDFExc& e) {
    const std::int32_t code = StatusOf(e);
    // The half-read document is replaced by an empty one. The handle stays valid, so the caller
    // can read again, for instance with a password, without a new Init.
    doc_ = std::make_shared<Doc>();
    doc_->pdf.setSuppressWarnings(true);
    // The same error from qpdf means two things: with no password given the file needs one,
    // otherwise the one given was wrong.
    return Fail(code == status::WrongPassword && no_password ? status::PasswordNeeded : code);
  } catch (const std::exception&) {
    doc_ = std::make_shared<Doc>();
    doc_->pdf.setSuppressWarnings(true);
    return Fail(status::Damaged);
  }
  return 0;
}

int QpdfEngine::PageCount() {
  Begin();
  if (!NeedDocument()) return -1;
  try {
    return static_cast<int>(doc_->pdf.getAllPages().size());
  } catch (const std::exception&) {
    return Fail(status::Damaged);
  }
}

// Turns a page number counted from 1 into an index from 0, with -1 standing for the last page. In
// a document of 5 pages, 3 gives 2 and -1 gives 4, while 0 and 6 give -1, which callers must treat
// as no such page.
int QpdfEngine::PageIndex(int page) {
  const int count = PageCount();
  if (count <= 0) return -1;
  if (page == -1) return count - 1;
  if (page < 1 || page > count) return -1;
  return page - 1;
}

// Sets or removes one information entry; the index picks the key in the order of the table, so
// that order is part of the interface.
int QpdfEngine::SetDocumentInfo(int index, std::string_view text) {
  Begin();
  if (!NeedDocument()) return -1;
  static const char* const keys[] = {"/Title", "/Subject", "/Author", "/Keywords", "/Creator"};
  if (index < 0 || index > 4) return Fail();
  try {
    OH trailer = doc_->pdf.getTrailer();
    OH info = trailer.getKey("/Info");
    // A document may have no information dictionary. The new one is made indirect, as the
    // trailer's entry is meant to be a reference.
    if (!info.isDictionary()) {
      info = doc_->pdf.makeIndirectObject(OH::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    std::u16string wide;
    // A text that cannot be converted is treated like an empty one: the entry goes, and the call
    // still succeeds.
    if (text.empty() || ToWideText(4096, text, wide) != 0) {
      info.removeKey(keys[index]);  // an empty text is no entry
    } else {
      info.replaceKey(keys[index], TextString(wide));
    }
  } catch (const std::exception&) {
    return Fail(status::Failed);
  }
  return 0;
}

// Kept for Write, which uses it as a minimum: a file that already states a higher version keeps
// that one. The value 1.4 also holds back object streams there.
int QpdfEngine::SetSpecVersion(std::int32_t version) {
  Begin();
  if (!NeedDocument()) return -1;
  if (version == 20)
    version_ = "1.4";
  else if (version == 21)
    version_ = "1.5";
  else
    return Fail();
  return 0;
}

// Code 0 removes the entry and leaves the choice to the viewer, which is why the first name in the
// table is null and must never be used as a name.
int QpdfEngine::SetPageLayout(std::int32_t code) {
  Begin();
  if (!NeedDocument()) return -1;
  static const char* const names[] = {nullptr,           "/SinglePage",  "/OneColumn",   "/TwoColumnLeft",
                                      "/TwoColumnRight", "/TwoPageLeft", "/TwoPageRight"};
  if (code < 0 || code > 6) return Fail();
  OH root = doc_->pdf.getRoot();
  if (code == 0)
    root.removeKey("/PageLayout");
  else
    root.replaceKey("/PageLayout", OH::newName(names[code]));
  return 0;
}

int QpdfEngine::SetPageMode(std::int32_t code) {
  Begin();
  if (!NeedDocument()) return -1;
  static const char* const names[] = {nullptr,       "/UseNone", "/UseOutlines",   "/UseThumbs",
                                      "/FullScreen", "/UseOC",   "/UseAttachments"};
  if (code < 0 || code > 6) return Fail();
  OH root = doc_->pdf.getRoot();
  if (code == 0)
    root.removeKey("/PageMode");
  else
    root.replaceKey("/PageMode", OH::newName(names[code]));
  return 0;
}

// Bit n of the flags picks name n of the table: 9 is 1 + 8 and sets HideToolbar and FitWindow. The
// dictionary is replaced as a whole, so preferences from the file that was read, or from an
// earlier call, do not survive.
int QpdfEngine::SetViewerPreferences(std::int32_t flags) {
  Begin();
  if (!NeedDocument()) return -1;
  static const char* const names[] = {"/HideToolbar", "/HideMenubar",  "/HideWindowUI",
                                      "/FitWindow",   "/CenterWindow", "/DisplayDocTitle"};
  if (flags < 0 || flags >= 64) return Fail();
  OH root = doc_->pdf.getRoot();
  if (flags == 0) {
    root.removeKey("/ViewerPreferences");
    return 0;
  }
  OH prefs = OH::newDictionary();
  for (int bit = 0; bit < 6; ++bit)
    if (flags & (1 << bit)) prefs.replaceKey(names[bit], OH::newBool(true));
  root.replaceKey("/ViewerPreferences", prefs);
  return 0;
}

int QpdfEngine::SetAnnotationDefaults(const AnnotationAppearance& appearance) {
  Begin();
  defaults_ = appearance;
  return 0;
}

// Replaces the document's outline by one built from the rows, in two passes: the first makes the
// items and finds their parents, the second links siblings and counts. With no rows at all the
// existing outline is left alone.
int QpdfEngine::InsertBookmarks(const std::vector<BookmarkItem>& rows) {
  Begin();
  if (!NeedDocument()) return -1;
  if (rows.empty()) return 0;
  try {
    QPDF& pdf = doc_->pdf;
    auto pages = pdf.getAllPages();
    OH root = pdf.getRoot();
    root.removeKey("/Outlines");
    OH outlines = pdf.makeIndirectObject(OH::newDictionary({{"/Type", OH::newName("/Outlines")}}));
    // Children are held as indexes into nodes, not pointers, since the vector may move its
    // elements while it grows.
    struct Node {
      OH item;
      std::vector<std::size_t> children;
    };
    // Each row hangs under the nearest row before it of a smaller level; a
    // row shallower than all before it goes to the top.
    std::vector<Node> nodes;
    std::vector<std::size_t> top;
    // The levels on this stack strictly increase. For levels 1, 2, 2, 1 the third row pops the
    // second and joins it under the first, and the fourth pops everything and goes to the top.
    std::vector<std::pair<int, std::size_t>> path;  // (level, node) of the open branch
    for (const auto& row : rows) {
      if (row.page < 1 || row.page > static_cast<int>(pages.size())) continue;  // not placed
      // Only the size of the level counts. A jump from 1 to 4 is no gap: the row simply becomes a
      // child of the level 1 row.
      const int level = std::abs(row.level);
      while (!path.empty() && path.back().first >= level) path.pop_back();
      std::u16string wide;
      ToWideText(1024, row.title, wide);
      OH item = pdf.makeIndirectObject(OH::newDictionary());
      item.replaceKey("/Title", TextString(wide));
      item.replaceKey("/Dest", DestinationArray(pages[row.page - 1], row.dest));
      if (row.colour != 0) item.replaceKey("/C", Colour(row.colour));
      // Only the two style bits that PDF defines for outline items, italic (1) and bold (2), are
      // let through.
      if (row.style != 0) item.replaceKey("/F", OH::newInteger(row.style & 3));
      nodes.push_back({item, {}});
      const std::size_t n = nodes.size() - 1;
      if (path.empty())
        top.push_back(n);
      else
        nodes[path.back().second].children.push_back(n);
      path.emplace_back(level, n);
      nodes[n].item.replaceKey("/Parent", OH::newNull());
      // Remember whether the row wants its children shown.
      if (row.open) nodes[n].item.replaceKey("/TvOpen", OH::newBool(true));
    }
    // When no row could be placed there is nothing to link, and front and back below need at least
    // one item.
    if (top.empty()) return 0;
    // Links between siblings, counts of open descendants.
    std::function<int(OH, const std::vector<std::size_t>&)> link = [&](OH parent,
                                                                       const std::vector<std::size_t>& kids) {
      int visible = 0;
      for (std::size_t i = 0; i < kids.size(); ++i) {
        OH item = nodes[kids[i]].item;
        item.replaceKey("/Parent", parent);
        if (i > 0) item.replaceKey("/Prev", nodes[kids[i - 1]].item);
        if (i + 1 < kids.size()) item.replaceKey("/Next", nodes[kids[i + 1]].item);
        const bool open = item.hasKey("/TvOpen");
        // The mark served only to carry the open state from the first pass to this one and must
        // not end up in the file.
        item.removeKey("/TvOpen");
        int below = 0;
        if (!nodes[kids[i]].children.empty()) {
          below = link(item, nodes[kids[i]].children);
          item.replaceKey("/First", nodes[nodes[kids[i]].children.front()].item);
          item.replaceKey("/Last", nodes[nodes[kids[i]].children.back()].item);
          // A positive count tells the viewer to show the item expanded, a negative one to show it
          // collapsed.
          item.replaceKey(
              "/Count",
              OH::newInteger(open ? below : -static_cast<long long>(nodes[kids[i]].children.size())));
        }
        visible += 1 + (open ? below : 0);
      }
      return visible;
    };
    const int count = link(outlines, top);
    outlines.replaceKey("/First", nodes[top.front()].item);
    outlines.replaceKey("/Last", nodes[top.back()].item);
    outlines.replaceKey("/Count", OH::newInteger(count));
    // Hooked in last, when the links are complete, so an exception on the way leaves no
    // half-linked outline in the catalog.
    root.replaceKey("/Outlines", outlines);
  } catch (const std::exception&) {
    return Fail(status::Failed);
  }
  return 0;
}

// Turns a place type into page indexes counted from 0. Odd pages are therefore the even indexes:
// with 5 pages type 3 gives 0, 2, 4 and type 4 gives 1, 3. An unknown type, a page out of range or
// a document without pages gives an empty list, which PlaceStamp reports as a failure.
std::vector<int> QpdfEngine::StampPages(std::int32_t place_type, std::int32_t page) {
  std::vector<int> out;
  const int count = PageCount();
  if (count <= 0) return out;
  switch (place_type) {
    case 0:
      for (int i = 0; i < count; ++i) out.push_back(i);
      break;
    case 1:
      out.push_back(0);
      break;
    case 2:
      out.push_back(count - 1);
      break;
    case 3:
      for (int i = 0; i < count; i += 2) out.push_back(i);
      break;
    case 4:
      for (int i = 1; i < count; i += 2) out.push_back(i);
      break;
    case 5:
      if (const int p = PageIndex(page); p >= 0) out.push_back(p);
      break;
    default:
      break;
  }
  return out;
}

namespace {

// Puts a form XObject onto a page with a matrix: over the page's content
// (which is first closed off in a saved state of its own) or beneath it.
void StampPage(QPDF& pdf, QPDFPageObjectHelper page, OH form, const std::string& matrix, std::int32_t opacity,
               bool beneath) {
  OH page_obj = page.getObjectHandle();
  // Resources may be inherited from the page tree or shared. Asking for a copy in that case gives
  // this page a dictionary of its own, so new entries in it do not show up on other pages.
  OH resources = page.getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = OH::newDictionary();
    page_obj.replaceKey("/Resources", resources);
  }
  OH xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) {
    xobjects = OH::newDictionary();
    resources.replaceKey("/XObject", xobjects);
  }
  int suffix = 0;
  // The name must be unused in these resources, as a page can be stamped more than once and may
  // bring names of its own.
  const std::string name = resources.getUniqueResourceName("/TvStamp", suffix);
  xobjects.replaceKey(name, form);
  std::string state;
  // Full opacity, or a value out of range, needs no graphics state. Otherwise both fills and
  // strokes get the alpha: 128 becomes 0.502.
  if (opacity >= 0 && opacity < 255) {
    OH states = resources.getKey("/ExtGState");
    if (!states.isDictionary()) {
      states = OH::newDictionary();
      resources.replaceKey("/ExtGState", states);
    }
    int gs_suffix = 0;
    const std::string gs = resources.getUniqueResourceName("/TvAlpha", gs_suffix);
    const OH alpha = OH::newReal(opacity / 255.0, 3);
    states.replaceKey(gs, OH::newDictionary({{"/ca", alpha}, {"/CA", alpha}}));
    state = gs + " gs ";
  }
  // The matrix and the opacity sit between q and Q, so they end with the stamp and do not touch
  // what is drawn after it.
  const std::string content = "q " + state + matrix + " cm " + name + " Do Q\n";
  if (beneath) {
    // Put before the page's own content, so that content paints over it; an opaque background
    // hides the stamp.
    page.addPageContents(pdf.newStream(content), true);
  } else {
    // The page's content is wrapped between a q before it and a Q after it, so a matrix or clip it
    // leaves set cannot move or cut the stamp. The newline before Q keeps it apart from the last
    // token of the content.
    page.addPageContents(pdf.newStream("q\n"), true);
    page.addPageContents(pdf.newStream("\nQ\n" + content), false);
  }
}

}  // namespace

// Shared last step of text and image watermarks: takes a one-page PDF of w by h points, turns its
// page into a form once, and draws that form on every target page. The pages thus refer to one
// object, whatever their number.
int QpdfEngine::PlaceStamp(const std::string& stamp_pdf, double w, double h, double angle, double x_offset,
                           double y_offset, std::int32_t opacity, std::int32_t order, std::int32_t place_type,
                           std::int32_t page) {
  const auto targets = StampPages(place_type, page);
  if (targets.empty()) return Fail();
  try {
    auto stamp = std::make_shared<Doc>();
    stamp->bytes = stamp_pdf;
    stamp->pdf.setSuppressWarnings(true);
    stamp->pdf.processMemoryFile("stamp", stamp->bytes.data(), stamp->bytes.size());
    QPDFPageObjectHelper stamp_page(stamp->pdf.getAllPages().at(0));
    OH form = doc_->pdf.copyForeignObject(stamp_page.getFormXObjectForPage());
    // The copied form still reads its streams from the stamp's document, so that must live until
    // the write.
    doc_->sources.push_back(stamp);
    auto pages = doc_->pdf.getAllPages();
    const double rad = angle * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    for (int index : targets) {
      QPDFPageObjectHelper target(pages[index]);
      const auto box = target.getMediaBox().getArrayAsRectangle();
      // Taken from the box's corners and not from its size alone, because a media box need not
      // start at 0 0.
      const double cx = (box.llx + box.urx) / 2 + x_offset, cy = (box.lly + box.ury) / 2 + y_offset;
      // Centre of the stamp onto the centre of the page, turned by the angle.
      const double e = cx - (c * w / 2 - s * h / 2), f = cy - (s * w / 2 + c * h / 2);
      const std::string matrix =
          Real(c) + " " + Real(s) + " " + Real(-s) + " " + Real(c) + " " + Real(e) + " " + Real(f);
      StampPage(doc_->pdf, target, form, matrix, opacity, order == 1);
    }
  } catch (const std::exception&) {
    return Fail(status::Failed);
  }
  // Counts operations, not pages: a watermark on 50 pages adds 1.
  ++stamps_;
  return 0;
}

namespace {

// The temporary file goes whether or not it could be read. An unreadable one gives an empty
// string, which PlaceStamp then fails to parse.
std::string ReadAndRemove(const std::string& path) {
  auto bytes = os::ReadFile(path);
  os::RemoveFile(path);
  return bytes ? *bytes : std::string();
}

}  // namespace

// Measures the text, draws it on a temporary one-page PDF of just that size, and hands the bytes
// to PlaceStamp. Working through the page writer gives the stamp the same fonts and measures as
// the pages themselves.
int QpdfEngine::AddTextWatermark(const TextStamp& stamp) {
  Begin();
  if (!NeedDocument()) return -1;
  if (stamp.text.empty() || stamp.font_size <= 0) return Fail();
  // The stamp is drawn by the page writer, as a page just big enough for it.
  constexpr int kUnits = 720;  // per inch: tenths of a point
  wmf::Font font;
  font.face = stamp.font;
  // Weight and slant are read from the face name: Helvetica-BoldOblique gives both, Helvetica
  // neither.
  const bool bold = stamp.font.find("Bold") != std::string::npos;
  font.weight = bold ? 700 : 400;
  font.italic =
      stamp.font.find("Italic") != std::string::npos || stamp.font.find("Oblique") != std::string::npos;
  // Negative, as in Windows fonts, where a height below 0 means the em size without the internal
  // leading. A 48 point font becomes -480 in these units.
  font.height = -static_cast<std::int32_t>(std::lround(stamp.font_size * 10));
  // The writer takes Windows-1252 text, so UTF-8 input is converted first; without the Unicode
  // flag the text is taken as being in that code page already.
  const std::string text = UNICODE ? Cp1252FromUtf8(stamp.text) : stamp.text;
  const double width_units = gen::TextWidthUnits(text, font);
  const auto& m = gen::MetricsFor(font);
  const double em = gen::EmOf(font, m);
  // Rounded up and widened by 2 units; with the text drawn at 1, 1 this leaves a margin of one
  // unit on each side, so the page edge does not cut the glyphs.
  const std::int32_t w = static_cast<std::int32_t>(std::ceil(width_units)) + 2;
  const std::int32_t h = static_cast<std::int32_t>(std::ceil(em * (m.ascent + m.descent) / 1000.0)) + 2;
  const std::string path = os::CreateTempFile("pdf", ".pdf");
  if (path.empty()) return Fail(status::WriteFailed);
  try {
    gen::PdfStreamWriter writer(path);
    writer.BeginPage(wmf::PageInfo{w, h, kUnits});
    writer.Text(1, 1, text, font, static_cast<std::uint32_t>(stamp.colour), wmf::TextAlign::Left, nullptr);
    writer.EndPage();
    // The file has to be finished before it is read back: the writer streams, and its closing
    // parts are written here.
    writer.Finish();
  } catch (const std::exception&) {
    os::RemoveFile(path);
    return Fail(status::WriteFailed);
  }
  // Units go back to points: at 720 to the inch a width of 1500 is 150 points.
  return PlaceStamp(ReadAndRemove(path), w * 72.0 / kUnits, h * 72.0 / kUnits, stamp.angle, stamp.x_offset,
                    stamp.y_offset, stamp.opacity, stamp.order, stamp.place_type, stamp.page);
}

// Draws a bitmap on a temporary page of the wanted size and stamps that page. A file that is
// missing, too short for its headers or not marked BM is reported as not found.
int QpdfEngine::AddImageWatermark(const ImageStamp& stamp) {
  Begin();
  if (!NeedDocument()) return -1;
  auto bmp = os::IsRegularFile(stamp.file) ? os::ReadFile(stamp.file) : std::nullopt;
  // A Windows bitmap file: its 14-byte file header, then the bitmap itself.
  if (!bmp || bmp->size() < 14 + 40 || (*bmp)[0] != 'B' || (*bmp)[1] != 'M')
    return Fail(status::FileNotFound);
  std::span<const std::uint8_t> dib(reinterpret_cast<const std::uint8_t*>(bmp->data()) + 14,
                                    bmp->size() - 14);
  const std::int32_t px_w = static_cast<std::int32_t>(wmf::GetU32(dib, 4));
  // A bitmap stores its rows top down when the height is negative; only the size matters here.
  const std::int32_t px_h = std::abs(static_cast<std::int32_t>(wmf::GetU32(dib, 8)));
  if (px_w <= 0 || px_h <= 0) return Fail(status::BadPageFile);
  double w = stamp.width > 0 ? stamp.width : px_w, h = stamp.height > 0 ? stamp.height : px_h;
  if (stamp.keep_aspect && stamp.width > 0 && stamp.height > 0) {
    // Fits the picture into the box by the tighter side. A 400 by 100 bitmap in a 200 by 200 box
    // has scales 0.5 and 2, takes 0.5 and comes out as 200 by 50.
    const double scale = std::min(stamp.width / px_w, stamp.height / px_h);
    w = px_w * scale;
    h = px_h * scale;
  }
  constexpr int kUnits = 720;
  const std::int32_t uw = static_cast<std::int32_t>(std::lround(w * 10)),
                     uh = static_cast<std::int32_t>(std::lround(h * 10));
  const std::string path = os::CreateTempFile("pdf", ".pdf");
  if (path.empty()) return Fail(status::WriteFailed);
  try {
    gen::PdfStreamWriter writer(path);
    writer.BeginPage(wmf::PageInfo{uw, uh, kUnits});
    writer.Image(wmf::Rect{0, 0, uw, uh}, dib);
    writer.EndPage();
    writer.Finish();
  } catch (const std::exception&) {
    os::RemoveFile(path);
    return Fail(status::WriteFailed);
  }
  // The size is passed as rounded to tenths of a point, so that it equals the page just drawn and
  // the centring in PlaceStamp is exact.
  return PlaceStamp(ReadAndRemove(path), uw / 10.0, uh / 10.0, stamp.angle, stamp.x_offset, stamp.y_offset,
                    stamp.opacity, stamp.order, stamp.place_type, stamp.page);
}

// Lays the pages of another PDF over this document's pages, scaled to fit. The other file is read
// by a post-processor of its own, which ends with this call.
int QpdfEngine::PlaceOverlay(std::int32_t pattern, std::int32_t /*alignment*/, std::string_view file,
                             std::string_view password) {
  Begin();
  if (!NeedDocument()) return -1;
  const int n = PageCount();
  if (n <= 0) return Fail();
  PDFPostProcessor overlay;
  overlay.Init(UNICODE);
  // The overlay's own error, such as a missing password, is passed on as this document's error.
  if (overlay.Read(false, password.empty(), file, password) != 0) return Fail(overlay.LastError());
  const int m = overlay.PageCount();
  if (m <= 0) return Fail();
  // With at least as many overlay pages as pages the patterns would all pair page k with page k,
  // so the simplest one is used.
  if (m >= n) pattern = 0;
  if (pattern < 0 || pattern > 2) return Fail();
  // (target page, overlay page), both 0-based.
  std::vector<std::pair<int, int>> rows;
  for (int k = 0; k < n; ++k) {
    if (pattern == 0 && k >= m) break;
    // For 5 pages and an overlay of 2, pattern 0 uses overlay pages 0 and 1 and stops, pattern 1
    // uses 0, 1, 1, 1, 1 and pattern 2 uses 0, 1, 0, 1, 0.
    rows.emplace_back(k, pattern == 2 ? k % m : std::min(k, m - 1));
  }
  try {
    auto pages = doc_->pdf.getAllPages();
    auto sources = DocOf(overlay)->pdf.getAllPages();
    // One form for each overlay page, made when first needed and used again, so a repeated
    // letterhead is stored once.
    std::vector<OH> forms(m);
    for (const auto& [target, source] : rows) {
      if (forms[source].isInitialized() == false || forms[source].isNull())
        forms[source] =
            doc_->pdf.copyForeignObject(QPDFPageObjectHelper(sources[source]).getFormXObjectForPage());
      QPDFPageObjectHelper page(pages[target]);
      // Scaled to fit the page, centred.
      const auto box = page.getMediaBox().getArrayAsRectangle();
      const auto bbox = forms[source].getDict().getKey("/BBox").getArrayAsRectangle();
      const double fw = bbox.urx - bbox.llx, fh = bbox.ury - bbox.lly;
      // A form without area has no scale; its page is left as it is, and this keeps the division
      // below from failing.
      if (fw <= 0 || fh <= 0) continue;
      const double pw = box.urx - box.llx, ph = box.ury - box.lly;
      // The smaller ratio keeps the whole form on the page. A 300 by 200 form on a 600 by 800 page
      // gets the scale 2, e = 0 and f = (800 - 400) / 2 = 200. Subtracting the scaled corner
      // corrects for a form that does not start at 0 0.
      const double scale = std::min(pw / fw, ph / fh);
      const double e = box.llx + (pw - fw * scale) / 2 - bbox.llx * scale;
      const double f = box.lly + (ph - fh * scale) / 2 - bbox.lly * scale;
      StampPage(doc_->pdf, page, forms[source],
                Real(scale) + " 0 0 " + Real(scale) + " " + Real(e) + " " + Real(f), 255, false);
    }
  } catch (const std::exception&) {
    return Fail(status::Failed);
  }
  // The local post-processor lets go of its document on return, while the copied forms still read
  // from it; this reference keeps it alive.
  doc_->sources.push_back(DocOf(overlay));
  ++stamps_;
  return 0;
}

// Only stores the settings; the encryption itself happens in Write. Type 0 takes back an earlier
// setting, and the key length is not looked at because the type alone decides it.
int QpdfEngine::SetSecurity(std::int32_t type, std::int32_t /*key_length*/, std::int32_t permissions,
                            std::string_view owner, std::string_view user) {
  Begin();
  if (!NeedDocument()) return -1;
  if (type == 0) {
    security_ = {};
    return 0;
  }
  // RC4 and the 40-bit keys protect nothing today.
  if (type != 2 && type != 3) return Fail(status::Refused);
  // An owner password is what keeps the permissions; without one anybody
  // could lift them.
  if (owner.empty()) return Fail();
  security_ = {type, permissions, ToUtf8(owner.substr(0, 255)), ToUtf8(user.substr(0, 255))};
  return 0;
}

// Common part of all annotation kinds. The extra text is parsed as the inside of a PDF dictionary,
// so callers must pass strings through unparse, which escapes them; a raw parenthesis would break
// the parsing. The common keys are set afterwards and win over the same keys in the extra text.
int QpdfEngine::AddAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                              const std::string& subtype, const std::string& extra_pdf) {
  Begin();
  if (!NeedDocument()) return -1;
  const int index = PageIndex(page);
  if (index < 0) return Fail();
  try {
    OH annot = OH::parse("<<" + extra_pdf + ">>");
    annot.replaceKey("/Type", OH::newName("/Annot"));
    annot.replaceKey("/Subtype", OH::newName(subtype));
    annot.replaceKey("/Rect", RectArray(rect));
    annot.replaceKey("/C", Colour(look.colour));
    if (look.flags) annot.replaceKey("/F", OH::newInteger(look.flags));
    // An opacity of 1 is what a reader assumes, so only less is written; a negative one becomes 0.
    if (look.opacity < 1) annot.replaceKey("/CA", OH::newReal(std::max(0.0, look.opacity), 3));
    annot.replaceKey("/Border", OH::newArray({OH::newInteger(0), OH::newInteger(0),
                                              OH::newReal(std::max(0.0, look.border_width), 2)}));
    OH page_obj = doc_->pdf.getAllPages().at(index);
    annot.replaceKey("/P", page_obj);
    OH annots = page_obj.getKey("/Annots");
    if (!annots.isArray()) {
      annots = OH::newArray();
      page_obj.replaceKey("/Annots", annots);
    }
    // Always appended at the end: AddGotoAction finds its annotation again as the last item of
    // this array.
    annots.appendItem(doc_->pdf.makeIndirectObject(annot));
  } catch (const std::exception&) {
    return Fail(status::Failed);
  }
  return 0;
}

// A note icon with a title and a text. An icon code out of range gives the plain note; the
// document and the page are checked in AddAnnotation.
int QpdfEngine::AddTextAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                  std::string_view title, std::string_view text, std::int32_t icon) {
  static const char* const icons[] = {"/Note",         "/Comment",   "/Key",   "/Help",
                                      "/NewParagraph", "/Paragraph", "/Insert"};
  std::u16string t, c;
  ToWideText(4096, title, t);
  ToWideText(65536, text, c);
  const std::string extra = "/T " + TextString(t).unparse() + " /Contents " + TextString(c).unparse() +
                            " /Name " + icons[(icon >= 0 && icon <= 6) ? icon : 0];
  return AddAnnotation(page, look, rect, "/Text", extra);
}

int QpdfEngine::AddLink(int page, const AnnotationAppearance& look, const PdfRect& rect,
                        std::string_view url) {
  if (url.empty()) {
    Begin();
    return Fail();
  }
  // The address goes through newString and unparse, so brackets or backslashes in it stay part of
  // the string.
  const std::string extra = "/A << /S /URI /URI " + OH::newString(ToUtf8(url)).unparse() + " >>";
  return AddAnnotation(page, look, rect, "/Link", extra);
}

int QpdfEngine::AddLineAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                  std::string_view title, std::string_view text, double start_x,
                                  double start_y, std::int32_t start_style, double end_x, double end_y,
                                  std::int32_t end_style, std::int32_t interior) {
  static const char* const ends[] = {"/None", "/Square", "/Circle", "/Diamond", "/OpenArrow", "/ClosedArrow"};
  // An unknown line end becomes None, so a bad code costs the ornament and not the annotation.
  auto end = [](std::int32_t s) { return ends[(s >= 0 && s <= 5) ? s : 0]; };
  std::u16string t, c;
  ToWideText(4096, title, t);
  ToWideText(65536, text, c);
  // L holds the two end points as x and y pairs, LE the style of each end in the same order, and
  // IC the colour that fills closed line ends.
  const std::string extra = "/T " + TextString(t).unparse() + " /Contents " + TextString(c).unparse() +
                            " /L [" + Real(start_x) + " " + Real(start_y) + " " + Real(end_x) + " " +
                            Real(end_y) + "] /LE [" + end(start_style) + " " + end(end_style) + "] /IC " +
                            Colour(interior).unparse();
  return AddAnnotation(page, look, rect, "/Line", extra);
}

int QpdfEngine::AddGotoAction(int page, const AnnotationAppearance& look, const PdfRect& rect,
                              int target_page, const Destination& dest) {
  Begin();
  if (!NeedDocument()) return -1;
  // Resolved before anything is added, so a bad target page leaves no link without a destination
  // behind.
  const int target = PageIndex(target_page);
  if (target < 0) return Fail();
  OH target_obj = doc_->pdf.getAllPages().at(target);
  // The destination names its page by reference: it is set after parsing.
  const int rc = AddAnnotation(page, look, rect, "/Link", "");
  if (rc != 0) return rc;
  OH page_obj = doc_->pdf.getAllPages().at(PageIndex(page));
  OH annots = page_obj.getKey("/Annots");
  // The last item is the link just appended. It is an indirect object, so setting the key through
  // this handle changes the annotation itself.
  annots.getArrayItem(annots.getArrayNItems() - 1).replaceKey("/Dest", DestinationArray(target_obj, dest));
  return 0;
}

// Inserts pages of another open document. Both documents must have a handle, which also makes sure
// that the source has the engine DocOf needs.
int QpdfEngine::InsertPagesFrom(PDFPostProcessor& source, int before, int first, int last) {
  Begin();
  if (!PDFDOC || !source.PDFDOC) return Fail();
  const int source_count = source.PageCount();
  const int target_count = PageCount();
  // Clears what the two counts may have left, so that the checks below decide the error code.
  LASTERRORCODE = 0;
  if (first < 1 || source_count <= 0) return Fail();
  if (last == -1) last = source_count;
  if (last > source_count || last < first) return Fail();
  if (before != -1 && (before < 1 || before > target_count)) return Fail();
  try {
    QPDFPageDocumentHelper target(doc_->pdf);
    auto source_pages = DocOf(source)->pdf.getAllPages();
    // A copy of the list from before the insertion, so the index keeps meaning the same page while
    // the document grows. Each page goes directly before that same page, which keeps their order:
    // pages 1 and 2 inserted before page 3 end up as 1, 2 and then the old page 3.
    auto target_pages = doc_->pdf.getAllPages();
    for (int p = first; p <= last; ++p) {
      QPDFPageObjectHelper page(source_pages[p - 1]);
      if (before == -1)
        target.addPage(page, false);
      else
        target.addPageAt(page, true, QPDFPageObjectHelper(target_pages[before - 1]));
    }
  } catch (const std::exception&) {
    return Fail(status::Failed);
  }
  // The inserted pages are read from the source only during the write, so its document must
  // outlive the source's own post-processor.
  doc_->sources.push_back(DocOf(source));
  return 0;
}

int QpdfEngine::Optimize(bool /*fonts*/, bool named_destinations, bool streams) {
  Begin();
  if (!NeedDocument()) return -1;
  // Fonts: every page of this system uses the same few standard faces, and
  // the writer shares them within a file; there is nothing to gather.
  if (named_destinations) {
    OH root = doc_->pdf.getRoot();
    // Named destinations can sit in the catalog itself or in its name tree, so both places are
    // emptied. The links and bookmarks made here point to pages directly and do not need them.
    root.removeKey("/Dests");
    OH names = root.getKey("/Names");
    if (names.isDictionary()) names.removeKey("/Dests");
  }
  // Only ever switched on; a later call without streams does not take it back, but Init does.
  if (streams) recompress_ = true;
  return 0;
}

// Writes the document with the remembered version, compression and encryption, then optionally
// releases and opens it. Since the input was read into memory, the target may be the very file it
// came from.
int QpdfEngine::Write(bool use_stored_name, int open_command, std::int32_t /*flags*/, bool keep,
                      std::string_view name) {
  Begin();
  if (!NeedDocument()) return -1;
  const std::string out = use_stored_name ? FILENAME : std::string(name);
  if (out.empty()) return Fail();
  if (std::string kept = os::KeptFileRefusal(os::LongPath(out)); !kept.empty()) {
    NoteCause(std::runtime_error(kept));
    return Fail(status::WriteFailed);
  }
  // Written beside the target and renamed: a failed write leaves no file
  // that looks finished, and never half of an encrypted one.
  std::string temp;
  // Creates the file to reserve its name. Only the name is needed, as qpdf opens the file itself,
  // so the descriptor is closed at once.
  const int fd = os::CreateStagedFile(os::LongPath(out), ".tmp", temp);
  if (fd < 0) {
    NoteCause(std::runtime_error(std::strerror(errno)));
    return Fail(status::WriteFailed);
  }
  ::close(fd);
  try {
    QPDFWriter w(doc_->pdf, temp.c_str());
    if (!version_.empty()) w.setMinimumPDFVersion(version_);
    if (recompress_) {
      w.setRecompressFlate(true);
      // Object streams exist from PDF 1.5 on, so they are not generated when 1.4 was asked for.
      if (version_ != "1.4") w.setObjectStreamMode(qpdf_o_generate);
    }
    if (security_.type != 0) {
      const auto p = security_.permissions;
      // Bit 2048 alone is enough for full quality printing; bit 4 without it allows only low
      // resolution, and with neither printing is denied. Permissions of 20, for example, are 4 +
      // 16: coarse printing and copying.
      const qpdf_r3_print_e print = (p & 2048) ? qpdf_r3p_full : (p & 4) ? qpdf_r3p_low : qpdf_r3p_none;
      if (security_.type == 3)
        w.setR6EncryptionParameters(security_.user.c_str(), security_.owner.c_str(), (p & 512) != 0,
                                    (p & 16) != 0, (p & 1024) != 0, (p & 32) != 0, (p & 256) != 0,
                                    (p & 8) != 0, print, true);
      else
        w.setR4EncryptionParametersInsecure(security_.user.c_str(), security_.owner.c_str(), (p & 512) != 0,
                                            (p & 16) != 0, (p & 1024) != 0, (p & 32) != 0, (p & 256) != 0,
                                            (p & 8) != 0, print, true, true);
    }
    w.write();
  } catch (const std::exception& e) {
    NoteCause(e);
    os::RemoveFile(temp);
    return Fail(status::WriteFailed);
  }
  // Only now does the target name get its new content; until this point an earlier file of that
  // name is untouched.
  if (!os::RenameFile(temp, out)) {
    NoteCause(std::runtime_error(std::strerror(errno)));
    os::RemoveFile(temp);
    return Fail(status::WriteFailed);
  }
  if (!keep) Release();
  // Given the local copy of the name, because Release has cleared the stored one when the document
  // is not kept. If opening fails the call reports a failure although the file has been written.
  if (open_command >= 0) return OpenFile(open_command, false, true, out);
  return 0;
}

}  // namespace tv::pdflib

// C linkage keeps the name unmangled, so it matches kPostEngineEntry, by which the runtime looks
// it up; the two must change together. The caller owns the engine returned, and the owner passed
// in must outlive it, as the engine holds references into it.
extern "C" __attribute__((visibility("default"))) tv::pdflib::PostEngine* tv_pdflib_make_post_engine(
    tv::pdflib::PDFPostProcessor& owner) {
  return new tv::pdflib::QpdfEngine(owner);
}
