/*
 * Collects the parts, bookmarks, watermarks and annotations of PDF output and hands them to a
 * PDFPostProcessor. PDFPartList works in a session: Begin, then AddPart for each file, MergeParts,
 * and End. The other three classes hold rows that are set up first; a marker found on a page then
 * places a row by its number, counted from 1, and Apply passes the result on. For watermarks and
 * annotations the placements go to a separate OUTPUTQ, so one row can serve many pages. Apply
 * changes none of these lists.
 */
#include "library/output/pdf_parts.h"

#include <algorithm>
#include <charconv>

#include "platform/os/os.h"

namespace tv::lib::output {

// --- part list ---

void PDFPartList::Begin() {
  // Forgets parts left from an earlier session without touching their files. Until this has run,
  // AddPart and MergeParts answer -1.
  FNQ.clear();
  DONEINIT = 1;
}

int PDFPartList::AddPart(std::string_view file, bool no_password, std::string_view password) {
  // Cleared first, so a cause found afterwards belongs to this call. It stays empty when the
  // refusal was not the reader's.
  last_cause_.clear();
  if (!DONEINIT || !os::IsRegularFile(file)) return -1;
  Part part;
  part.PDFFILENAME = os::LongPath(file);
  part.PDFPASSOMITTED = no_password ? 1 : 0;
  if (!no_password) part.PDFPASSWORD = password;
  // The file is read now to prove that it opens with this password and to count its pages. Only a
  // part with at least one page joins the list; MergeParts reads it again with the stored
  // password.
  pdflib::PDFPostProcessor pp;
  pp.Init();
  if (pp.Read(false, no_password, part.PDFFILENAME, part.PDFPASSWORD) != 0) {
    last_cause_ = pp.LastCause();
    return -1;
  }
  part.PDFPAGECOUNT = pp.PageCount();
  if (part.PDFPAGECOUNT <= 0) return -1;
  FNQ.push_back(std::move(part));
  return 0;
}

std::int32_t PDFPartList::TotalPages() const {
  std::int32_t n = 0;
  for (const auto& p : FNQ) n += p.PDFPAGECOUNT;
  return n;
}

int PDFPartList::MergeParts(std::string_view target_name) {
  if (!DONEINIT || FNQ.empty()) return -1;
  const std::string target = os::LongPath(target_name);
  if (FNQ.size() == 1) {
    // One part is the file already; a copy that fails leaves nothing.
    if (os::CopyFile(FNQ.front().PDFFILENAME, target)) return 0;
    os::RemoveFile(target);
    return -1;
  }
  last_cause_.clear();
  pdflib::PDFPostProcessor merged;
  merged.Init();
  const auto& first = FNQ.front();
  int rc = merged.Read(false, first.PDFPASSOMITTED != 0, first.PDFFILENAME, first.PDFPASSWORD);
  // The first part is the base and the others are added to it in list order. rc carries the first
  // failure, which ends the loop and skips the optimizing and writing below.
  for (std::size_t i = 1; rc == 0 && i < FNQ.size(); ++i) {
    pdflib::PDFPostProcessor part;
    part.Init();
    rc = part.Read(false, FNQ[i].PDFPASSOMITTED != 0, FNQ[i].PDFFILENAME, FNQ[i].PDFPASSWORD);
    if (rc != 0) last_cause_ = part.LastCause();
    if (rc == 0) rc = merged.InsertPagesFrom(part, -1, 1, -1);
  }
  if (rc == 0) rc = merged.Optimize(true, true, true);
  if (rc == 0) rc = merged.Write(false, -1, 2, true, target);
  // A cause given by a part is kept, as it tells more than the state of the merged document.
  if (rc != 0 && last_cause_.empty()) last_cause_ = merged.LastCause();
  merged.Release();
  return rc == 0 ? 0 : -1;
}

void PDFPartList::End(bool delete_files) {
  // Without an open session nothing happens, so a second End removes no files.
  if (!DONEINIT) return;
  // Must come before the list is cleared, which holds the only record of the file names.
  if (delete_files)
    for (const auto& p : FNQ) os::RemoveFile(p.PDFFILENAME);
  FNQ.clear();
  DONEINIT = 0;
}

// --- bookmarks ---

int PDFBookmarkTree::SetInfo(std::int32_t fit_type, double left, double right, double top, double bottom,
                             double zoom) {
  // Drops all bookmarks, so call this before the first AddItem.
  BOOKMARKSQ.clear();
  BOOKMARKINFO = {0,
                  fit_type,
                  static_cast<float>(left),
                  static_cast<float>(right),
                  static_cast<float>(top),
                  static_cast<float>(bottom),
                  static_cast<float>(zoom)};
  return 0;
}

void PDFBookmarkTree::AddItem(std::string_view title, std::int32_t page, std::int32_t level) {
  pdflib::BookmarkItem row;
  row.title = title;
  row.level = level;
  row.page = page;
  // The destination takes top before right, unlike Info, which holds left, right, top, bottom.
  // Keep the two orders apart when changing either.
  row.dest = {BOOKMARKINFO.FITTYPE, BOOKMARKINFO.LEFT,   BOOKMARKINFO.TOP,
              BOOKMARKINFO.RIGHT,   BOOKMARKINFO.BOTTOM, BOOKMARKINFO.ZOOM};
  BOOKMARKSQ.push_back(std::move(row));
}

int PDFBookmarkTree::SetFromMarker(std::int32_t row, std::int32_t page, bool keep_title,
                                   std::string_view title) {
  if (row < 1 || row > Count()) return -1;
  auto& r = BOOKMARKSQ[row - 1];
  if (!keep_title) r.title = title;
  // Page 0 means not placed yet. A row kept as "Totals" and found on pages 3 and 7 takes page 3
  // itself, and a copy for page 7 goes to the end, where the numbers of the existing rows do not
  // change.
  if (r.page == 0) {
    r.page = page;
  } else {
    // Copied before the push, which may move the vector's storage and leave r dangling.
    auto copy = r;
    copy.page = page;
    BOOKMARKSQ.push_back(std::move(copy));
  }
  return 0;
}

int PDFBookmarkTree::Apply(pdflib::PDFPostProcessor& pp) const {
  // An empty list answers -1, so a caller must not take that answer alone as a failed insert.
  if (BOOKMARKSQ.empty()) return -1;
  return pp.InsertBookmarks(BOOKMARKSQ);
}

// --- watermarks ---

std::string PDFWatermarkList::StandardFontName(std::string_view font) {
  static const char* const names[] = {
      "Arial",           "Courier New Bold",     "Courier New Italic",     "Courier New Bold Italic",
      "Helvetica",       "Helvetica Bold",       "Helvetica Italic",       "Helvetica Bold Italic",
      "Times New Roman", "Times New Roman Bold", "Times New Roman Italic", "Times New Roman Bold Italic",
      "Symbol",          "Zapf Dingbats"};
  std::string_view t = font;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  int n = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc{} || n == 0) return std::string(t);  // a name, not a number
  // The number is the index into names, so "7" gives Helvetica Bold Italic. Numbers outside 1 to
  // 13, such as 14 or -3, give Arial.
  return (n >= 1 && n <= 13) ? names[n] : names[0];
}

void PDFWatermarkList::PlaceFromMarker(std::int32_t row, std::int32_t page) {
  // Only place type 5 follows markers; a call for another type is ignored.
  if (row < 1 || row > Count() || WMQ[row - 1].PLACETYPE != 5) return;
  // The row in WMQ keeps its own page, so it can be placed again on the next page that names it.
  auto copy = WMQ[row - 1];
  copy.PAGENO = page;
  OUTPUTQ.push_back(std::move(copy));
}

int PDFWatermarkList::Apply(pdflib::PDFPostProcessor& pp) const {
  int rc = 0;
  auto apply = [&](const Row& r) {
    if (r.PLACETYPE == 5 && r.PAGENO == 0) return;  // only where a marker puts it
    // Where and how either kind of stamp sits on its pages.
    auto place = [&r](auto& s) {
      s.angle = r.ANGLE;
      // The row's page counts for place type 5 only; other types pass 0 and leave the choice to
      // place_type.
      s.page = r.PLACETYPE == 5 ? r.PAGENO : 0;
      s.opacity = r.OPACITY;
      s.y_offset = r.VOFFSET;
      s.x_offset = r.HOFFSET;
      s.alignment = r.ALIGN;
      s.order = r.ORDERTYPE;
      s.place_type = r.PLACETYPE;
    };
    int one;
    if (r.WMKTYPE == 0) {
      pdflib::TextStamp s;
      place(s);
      s.text_mode = r.TEXTMODE;
      s.colour = r.COLOR;
      s.line_width = r.LINEWIDTH;
      s.font_size = r.FONTSIZE;
      s.text = r.NAMETEXT;
      s.font = StandardFontName(r.FONTNAME);
      one = pp.AddTextWatermark(s);
    } else {
      pdflib::ImageStamp s;
      s.image_page = r.IMAGEPAGE;
      s.width = r.IMAGEWIDTH;
      s.height = r.IMAGEHEIGHT;
      place(s);
      s.keep_aspect = r.KEEPASPECT != 0;
      s.file = r.NAMETEXT;
      one = pp.AddImageWatermark(s);
    }
    // One failure is remembered, but the remaining stamps are still applied.
    if (one != 0) rc = -1;
  };
  for (const auto& r : WMQ) apply(r);
  for (const auto& r : OUTPUTQ) apply(r);
  return rc;
}

// --- annotations ---

int PDFAnnotationList::Add(Row row, std::int32_t kind) {
  row.ANNOTYPE = kind;
  ANNOTQ.push_back(std::move(row));
  return 0;
}

int PDFAnnotationList::Add3D(const Row& row) { return Add(row, k3D); }
int PDFAnnotationList::AddGoto(const Row& row) { return Add(row, kGoto); }
int PDFAnnotationList::AddLaunch(const Row& row) { return Add(row, kLaunch); }
int PDFAnnotationList::AddLine(const Row& row) { return Add(row, kLine); }
int PDFAnnotationList::AddLink(const Row& row) { return Add(row, kLink); }
int PDFAnnotationList::AddText(const Row& row) { return Add(row, kText); }

void PDFAnnotationList::SetInfo(int opacity, std::int32_t colour, std::int32_t flags, int border_width,
                                std::int32_t border_type, std::int32_t dash_count, std::int32_t dash_array) {
  // Opacity comes as 0 to 255 and is stored as a fraction: 128 gives about 0.5.
  PINFO = {opacity / 255.0, colour,     flags,     static_cast<double>(border_width),
           border_type,     dash_count, dash_array};
}

void PDFAnnotationList::PlaceFromMarker(std::int32_t row, std::int32_t page, double x, double y) {
  if (row < 1 || row > Count() || page < 1) return;
  Placement p;
  p.PINDEX = row;
  p.PAGENO = page;
  // A position of zero or less is left at 0, which Apply reads as "use the row's own".
  if (x > 0) p.PLEFT = x;
  if (y > 0) p.PTOP = y;
  OUTPUTQ.push_back(p);
}

int PDFAnnotationList::Apply(pdflib::PDFPostProcessor& pp) const {
  pp.SetAnnotationDefaults(PINFO);
  int rc = 0;
  auto add = [&](const Row& r, std::int32_t page, const pdflib::PdfRect& rect) {
    // The opacity is held within 0 to 255 before scaling, so 300 gives 1.0 and -5 gives 0.
    const pdflib::AnnotationAppearance look{std::clamp(r.PIOPACITY, 0, 255) / 255.0,
                                            r.PICOLOR,
                                            r.PIFLAGS,
                                            static_cast<double>(r.PBWIDTH),
                                            r.PBTYPE,
                                            r.PBDASHCOUNT,
                                            r.PBDASHARRAY};
    // Starts as failure, so a row with an unknown ANNOTYPE makes Apply answer -1.
    int one = -1;
    switch (r.ANNOTYPE) {
      case k3D:
        one = pp.Add3DAnnotation(page, look, rect);
        break;
      case kGoto:
        one = pp.AddGotoAction(page, look, rect, r.TARGETPAGE, r.DEST);
        break;
      case kLaunch:
        one = pp.AddLaunchAction(page, look, rect, r.FILE, r.PARAMS, r.OPER);
        break;
      case kLine:
        one = pp.AddLineAnnotation(page, look, rect, r.PSZTITLE, r.PSZANNOT, r.STARTX, r.STARTY, r.STARTSTYLE,
                                   r.ENDX, r.ENDY, r.ENDSTYLE, r.INTERIOR);
        break;
      case kLink:
        one = pp.AddLink(page, look, rect, r.URL);
        break;
      case kText:
        one = pp.AddTextAnnotation(page, look, rect, r.PSZTITLE, r.PSZANNOT, r.ICON);
        break;
      default:
        break;
    }
    if (one != 0) rc = -1;
  };
  // A row with a page of its own is added there, and once more for each placement a marker made of
  // it.
  for (const auto& r : ANNOTQ)
    if (r.PAGENO != 0) add(r, r.PAGENO, r.RECT);
  for (const auto& p : OUTPUTQ) {
    // PINDEX was checked when the placement was made, so ANNOTQ must not shrink between then and
    // Apply.
    const Row& r = ANNOTQ[p.PINDEX - 1];
    // A placed annotation's right and bottom are its width and height.
    pdflib::PdfRect rect;
    rect.left = p.PLEFT != 0 ? p.PLEFT : r.RECT.left;
    rect.top = p.PTOP != 0 ? p.PTOP : r.RECT.top;
    // A marker at left 100, top 700 with a row of 50 by 20 gives right 150 and bottom 680; the
    // height is subtracted because y grows upwards.
    rect.right = rect.left + r.RECT.right;
    rect.bottom = rect.top - r.RECT.bottom;
    add(r, p.PAGENO, rect);
  }
  return rc;
}

}  // namespace tv::lib::output
