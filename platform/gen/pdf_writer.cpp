/*
 * Turns drawing calls into a PDF file written front to back while later pages are still being
 * drawn. Drawing methods append operators to content_ and note the fonts, images and links used.
 * EndPage turns these into a PageJob, which Enqueue writes directly for the first page and hands
 * to a worker thread for later ones. The calling thread gives out object ids, but file_, offsets_,
 * scratch_ and deflater_ belong to whichever thread is writing, so Drain must come before the
 * caller uses them. Finish writes the shared objects and the cross-reference table, then commits.
 */
#include "platform/gen/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/core/numtext.h"
#include "platform/gen/font_embedding.h"
#include "platform/gen/font_metrics.h"
#include "platform/gen/image.h"
#include "platform/gen/text_encoding.h"
#include "platform/wmf/fonts.h"

namespace tv::gen {

// Owns one zlib stream and its output buffer, both reused from one stream of the file to the next.
// The level is fixed when zlib starts, so a kept Deflater can only serve a writer that asks for
// the same level.
struct PdfStreamWriter::Deflater {
  z_stream zs{};
  std::string out;
  int level;
  explicit Deflater(int lvl) : level(lvl) {
    if (deflateInit(&zs, level) != Z_OK) throw GenError("zlib could not start");
  }
  ~Deflater() { deflateEnd(&zs); }

  // zlib's state is a quarter of a megabyte, set up and cleared for every
  // file: a thread that writes file after file keeps the last one's.
  static std::unique_ptr<Deflater>& Spare() {
    thread_local std::unique_ptr<Deflater> spare;
    return spare;
  }
  // Moving the spare out leaves the slot null, so a second writer on the same thread gets a
  // Deflater of its own. A spare of another level stays where it is until GiveBack replaces it.
  static std::unique_ptr<Deflater> Take(int level) {
    if (auto& spare = Spare(); spare && spare->level == level) return std::move(spare);
    return std::make_unique<Deflater>(level);
  }
  static void GiveBack(std::unique_ptr<Deflater> d) {
    if (d) Spare() = std::move(d);
  }
  // The view returned points into `out` and holds only until the next Pack: write it or copy it
  // before packing anything else.
  std::string_view Pack(std::string_view in) {
    // The reset makes each result a complete stream of its own while keeping the memory and level.
    // deflateBound then sizes the buffer for the worst case, so one deflate call with Z_FINISH has
    // room to end the stream, and any other result is an error.
    deflateReset(&zs);
    out.resize(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw GenError("zlib could not compress a page");
    return {out.data(), out.size() - zs.avail_out};
  }
};

namespace {

void AppendInt(std::string& s, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

// Two decimals are finer than any printer resolves (1/7200 inch). Written
// into a buffer and appended once: a listing page has thousands of numbers.
char* PutNum(char* p, double v) {
  std::int64_t r = RoundHalfAway(v * 100.0);
  // The sign is taken after rounding, so -0.004 becomes 0 and is written "0", not "-0". Taking it
  // here also keeps it for values such as -0.5, whose whole part is 0.
  if (r < 0) {
    *p++ = '-';
    r = -r;
  }
  p = std::to_chars(p, p + 21, r / 100).ptr;
  const int frac = static_cast<int>(r % 100);
  if (frac) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + frac / 10);
    if (frac % 10) *p++ = static_cast<char>('0' + frac % 10);
  }
  return p;
}

void AppendNum(std::string& s, double v) {
  char buf[32];
  s.append(buf, PutNum(buf, v));
}

// Red is the lowest byte, so the shifts run upwards: 0x0080FF gives "1 0.5 0 ", as 128 / 255
// rounds to 0.5. The trailing blank lets the caller append the operator directly.
void AppendColour(std::string& s, std::uint32_t colour) {
  for (int shift : {0, 8, 16}) {
    const int c = (colour >> shift) & 0xFF;
    if (c == 0)
      s += "0";
    else if (c == 255)
      s += "1";
    else
      AppendNum(s, c / 255.0);
    s.push_back(' ');
  }
}

template <std::size_t N>
char* PutLiteral(char* p, const char (&lit)[N]) {
  std::memcpy(p, lit, N - 1);
  return p + N - 1;
}

// What each byte becomes inside a PDF string: itself, a blank (control bytes
// draw nothing useful; the blank keeps the spacing) or itself after a backslash.
enum : unsigned char { kPlain, kBlank, kEscaped };
// Entries start as zero, which is kPlain, so only the exceptions are set. Bytes from 128 up stay
// plain and go out as they are.
constexpr std::array<unsigned char, 256> kPdfStringClass = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 32; ++c) t[c] = kBlank;
  t['('] = t[')'] = t['\\'] = kEscaped;
  return t;
}();

// `p` has room for twice the text and its parentheses.
char* PutPdfString(char* p, std::string_view text) {
  *p++ = '(';
  for (const char ch : text) {
    switch (kPdfStringClass[static_cast<unsigned char>(ch)]) {
      case kPlain:
        *p++ = ch;
        break;
      case kBlank:
        *p++ = ' ';
        break;
      default:
        *p++ = '\\';
        *p++ = ch;
    }
  }
  *p++ = ')';
  return p;
}

// Gives the same output as PutPdfString, but into a string that grows by itself. For "a(b" the
// loop appends "a", then the escaped parenthesis, and the last append adds "b".
void AppendPdfString(std::string& s, std::string_view text) {
  s.push_back('(');
  // Runs of plain characters go in whole; most texts have nothing to escape.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c != '(' && c != ')' && c != '\\') continue;
    s.append(text.data() + run, i - run);
    run = i + 1;
    if (c < 32) {
      s.push_back(' ');  // control bytes draw nothing useful; keep the spacing
    } else {
      s.push_back('\\');
      s.push_back(static_cast<char>(c));
    }
  }
  s.append(text.data() + run, text.size() - run);
  s.push_back(')');
}

// Document information as UTF-16 so that every Windows-1252 character survives.
void AppendTextString(std::string& s, std::string_view cp1252) {
  static constexpr char hex[] = "0123456789ABCDEF";
  s += "<FEFF";
  for (unsigned char c : cp1252) {
    const char32_t cp = Cp1252ToUnicode(c);
    for (int shift : {12, 8, 4, 0}) s.push_back(hex[(cp >> shift) & 0xF]);
  }
  s.push_back('>');
}

}  // namespace

// Code 0 and codes outside the table give an empty name, which makes Finish leave the entry out.
// PageModeName works the same way.
std::string_view PageLayoutName(int code) {
  static constexpr std::string_view names[] = {
      "", "/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight", "/TwoPageLeft", "/TwoPageRight"};
  return code > 0 && code < 7 ? names[code] : std::string_view();
}

std::string_view PageModeName(int code) {
  static constexpr std::string_view names[] = {
      "", "/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen", "/UseOC", "/UseAttachments"};
  return code > 0 && code < 7 ? names[code] : std::string_view();
}

// The position in the table is the bit number in options_.viewer_preferences, so the order must
// not change.
std::string_view ViewerPreferenceName(int bit) {
  static constexpr std::string_view names[] = {"/HideToolbar", "/HideMenubar",  "/HideWindowUI",
                                               "/FitWindow",   "/CenterWindow", "/DisplayDocTitle"};
  return bit >= 0 && bit < 6 ? names[bit] : std::string_view();
}

PdfStreamWriter::PdfStreamWriter(std::filesystem::path path, PdfOptions options)
    : file_(std::move(path)),
      options_(options),
      deflater_(Deflater::Take(options.compression_level)),
      worker_([this](PageJob& job) { WritePage(job); },
              [this](PageJob& job, bool) {
                // Clearing keeps the capacity, so the buffers of written pages serve later ones
                // through Enqueue. The limit of two batches bounds the memory held.
                job.content.clear();
                if (spare_.size() < 2 * kBatch) spare_.push_back(std::move(job.content));
              },
              kBatch) {
  // Slot 0 is the free entry that heads the cross-reference table. Ids 1 to 3 are fixed because
  // pages name object 2 as their parent before it is written; NewObject goes on from 4.
  offsets_.resize(4, 0);  // 1 catalogue, 2 page tree, 3 information
  next_id_ = 4;
  scratch_ = "%PDF-1.";
  // The minor version is held between 4 and 7, so 3 is written as 1.4 and 9 as 1.7.
  AppendInt(scratch_, std::clamp(options_.version_minor, 4, 7));
  // Bytes above 127 in a comment near the top tell other programs that the file is binary, not
  // text.
  scratch_ += "\n%\xE2\xE3\xCF\xD3\n";
  file_.Write(scratch_);
  content_.reserve(1 << 16);
}

// After a failure the pages left are dropped: the file is lost anyway.
PdfStreamWriter::~PdfStreamWriter() {
  // The worker packs pages with deflater_, so it has to stop before the deflater goes back to this
  // thread's spare slot.
  worker_.Stop(true);
  Deflater::GiveBack(std::move(deflater_));
}

// Only reserves a number; nothing reaches the file. That lets objects refer to others written
// later, but an id given out must be written before Finish builds the cross-reference table.
std::uint32_t PdfStreamWriter::NewObject() { return next_id_++; }

// Records where the object starts, so it must be called right before the object's bytes are
// written, with nothing in between. It overwrites scratch_, so a caller that builds its body there
// must do so afterwards.
void PdfStreamWriter::BeginObject(std::uint32_t id) {
  if (offsets_.size() <= id) offsets_.resize(id + 1, 0);
  offsets_[id] = file_.Offset();
  scratch_.clear();
  AppendInt(scratch_, id);
  scratch_ += " 0 obj\n";
  file_.Write(scratch_);
}

void PdfStreamWriter::WriteStream(std::uint32_t id, std::string_view dict_extra, std::string_view data,
                                  bool compress) {
  WriteStreamBody(id, dict_extra, compress ? deflater_->Pack(data) : data, compress);
}

// Takes a body that is already in its final form; `packed` only adds the filter entry. Image uses
// this to write a kept bitmap without packing it again.
void PdfStreamWriter::WriteStreamBody(std::uint32_t id, std::string_view dict_extra, std::string_view body,
                                      bool packed) {
  BeginObject(id);
  scratch_.clear();
  scratch_ += "<</Length ";
  // The length counts the body alone, not the line break written before "endstream".
  AppendInt(scratch_, static_cast<std::int64_t>(body.size()));
  if (packed) scratch_ += "/Filter/FlateDecode";
  scratch_ += dict_extra;
  scratch_ += ">>stream\n";
  file_.Write(scratch_);
  file_.Write(body);
  file_.Write("\nendstream\nendobj\n");
}

// Returns the bookmark's index, which later calls can pass as `parent`. A parent not yet added
// becomes -1, the top level, so a parent always comes before its children and no cycle can form.
int PdfStreamWriter::AddBookmark(std::string_view title, int page, int parent) {
  if (parent >= static_cast<int>(bookmarks_.size())) parent = -1;
  bookmarks_.push_back({std::string(title), page, parent});
  return static_cast<int>(bookmarks_.size() - 1);
}

void PdfStreamWriter::BeginSizedPage(double width_pt, double height_pt) {
  if (in_page_) EndPage();
  BeginPage(wmf::PageInfo{});
  // BeginPage clears sized_page_, so this has to follow it. The paper size is also kept in
  // media_w_ and media_h_, since BeginPlacement overwrites width_pt_ and height_pt_ with the
  // placed page's own size; EndPage puts the paper size back.
  sized_page_ = true;
  media_w_ = width_pt > 0 ? width_pt : options_.default_width;
  media_h_ = height_pt > 0 ? height_pt : options_.default_height;
  width_pt_ = media_w_;
  height_pt_ = media_h_;
}

// Does nothing outside a sized page or inside another placement, so placements do not nest. x, y,
// width and height are in points, with y measured down from the top of the paper.
void PdfStreamWriter::BeginPlacement(const wmf::PageInfo& source, double x, double y, double width,
                                     double height) {
  if (!sized_page_ || placing_) return;
  placing_ = true;
  const double upi = source.units_per_inch ? source.units_per_inch : 1440;
  // With 1440 units per inch a unit is 0.05 points, so a source 12240 units wide is 612 points.
  // Placed into a width of 306 it gets place_a_ = 0.5.
  scale_ = 72.0 / upi;
  // The placed page is drawn in its own points and scaled into the rectangle.
  width_pt_ = source.width > 0 ? source.width * scale_ : width;
  height_pt_ = source.height > 0 ? source.height * scale_ : height;
  place_a_ = width_pt_ > 0 ? width / width_pt_ : 1;
  place_d_ = height_pt_ > 0 ? height / height_pt_ : 1;
  place_e_ = x;
  // PDF measures up from the bottom edge. On paper 792 points high, a rectangle 396 high placed 72
  // from the top has its lower edge at 792 - 72 - 396 = 324.
  place_f_ = media_h_ - y - height;
  content_ += "q ";
  Num(place_a_);
  content_ += "0 0 ";
  Num(place_d_);
  Num(place_e_);
  Num(place_f_);
  content_ += "cm\n";
  // No real font, size, width or colour equals -1, so the next text or line writes these settings
  // again instead of relying on what was set before.
  cur_font_ = -1;
  cur_size_ = cur_line_width_ = -1;
  cur_fill_ = cur_stroke_ = -1;
  cur_dash_ = 0;
}

void PdfStreamWriter::EndPlacement() {
  if (!placing_) return;
  placing_ = false;
  // FindLink runs its boxes through these factors at any time, so they go back to "no change" once
  // the placement is closed.
  place_a_ = place_d_ = 1;
  place_e_ = place_f_ = 0;
  content_ += "Q\n";
  cur_font_ = -1;
  cur_size_ = cur_line_width_ = -1;
  cur_fill_ = cur_stroke_ = -1;
  cur_dash_ = 0;
}

// Closes a page still open, then resets what belongs to one page. fonts_used_ and images_ must
// start empty because EndPage builds the page's resources from them; font_ids_ and codes_used_ are
// left alone, as they cover the whole file.
void PdfStreamWriter::BeginPage(const wmf::PageInfo& page) {
  if (in_page_) EndPage();
  in_page_ = true;
  sized_page_ = placing_ = false;
  links_.clear();
  link_target_.clear();
  const double upi = page.units_per_inch ? page.units_per_inch : 1440;
  scale_ = 72.0 / upi;
  width_pt_ = page.width > 0 ? page.width * scale_ : options_.default_width;
  height_pt_ = page.height > 0 ? page.height * scale_ : options_.default_height;
  content_.clear();
  fonts_used_ = 0;
  images_.clear();
  cur_font_ = -1;
  cur_size_ = cur_line_width_ = -1;
  cur_fill_ = cur_stroke_ = -1;
  cur_dash_ = 0;
}

void PdfStreamWriter::Num(double v) {
  char buf[32];
  char* end = PutNum(buf, v);
  *end++ = ' ';
  content_.append(buf, end);
}

// Writes the colour only when it differs from the last one. The top byte is masked off first, so
// colours that differ only there count as equal.
void PdfStreamWriter::SetFill(std::uint32_t colour) {
  colour &= 0xFFFFFF;
  if (cur_fill_ == colour) return;
  cur_fill_ = colour;
  AppendColour(content_, colour);
  content_ += "rg\n";
}

void PdfStreamWriter::SetStroke(const wmf::Pen& pen) {
  const std::uint32_t colour = pen.colour & 0xFFFFFF;
  if (cur_stroke_ != colour) {
    cur_stroke_ = colour;
    AppendColour(content_, colour);
    content_ += "RG\n";
  }
  // A pen of width 0 is one device pixel wide; PDF's width 0 means the same.
  const double w = X(pen.width);
  if (w != cur_line_width_) {
    cur_line_width_ = w;
    Num(w);
    content_ += "w\n";
  }
  // Styles 1 to 4 pick a dash pattern and the rest are drawn solid. Style 5 draws nothing, which
  // Line and Rectangle check before they come here.
  const int dash = (pen.style >= 1 && pen.style <= 4) ? pen.style : 0;
  if (dash != cur_dash_) {
    cur_dash_ = dash;
    static constexpr const char* kDash[] = {"[]0 d\n", "[3 1]0 d\n", "[1 1]0 d\n", "[3 1 1 1]0 d\n",
                                            "[3 1 1 1 1 1]0 d\n"};
    content_ += kDash[dash];
  }
}

// x is the left, right or middle of the text according to `align`, and y is its top. The font
// lookup is kept from one call to the next, because neighbouring texts often share a face.
void PdfStreamWriter::Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
                           std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) {
  if (!in_page_ || text.empty()) return;
  LastFace& face = last_face_;
  const bool bold = font.weight >= 600;
  if (!face.known || face.bold != bold || face.italic != font.italic || face.name != font.face) {
    face.known = false;  // until its metrics are found
    face.barcode = wmf::IsCode39Face(font.face);
    // MetricsFor can fail; `known` is false until it returns, so a later call looks the face up
    // again rather than using half-filled data.
    face.metrics = face.barcode ? nullptr : &MetricsFor(font);
    face.name.assign(font.face);
    face.bold = bold;
    face.italic = font.italic;
    face.known = true;
  }
  // A barcode's bars are on the page already; its text is for text outputs.
  if (face.barcode) return;
  const FontMetrics& m = *face.metrics;
  const double em = EmOf(font, m);
  if (em <= 0) return;
  double left = x;
  double width = 0;
  // Measuring walks the whole text, so it is done only when alignment, a bar or a link box needs
  // the width.
  if (align != wmf::TextAlign::Left || font.underline || font.strikeout || options_.link_text) {
    width = m.TextWidth(text) * em / 1000.0;
    if (align == wmf::TextAlign::Right) left -= width;
    if (align == wmf::TextAlign::Centre) left -= width / 2;
  }
  // The font's units are thousandths of em: with an ascent of 900 and an em of 200 the baseline
  // lies 180 units below y.
  const double baseline = y + m.ascent * em / 1000.0;
  if (options_.link_text) {
    // A clipped text links where it shows.
    const double l = clip ? std::max<double>(left, clip->left) : left;
    const double r = clip ? std::min<double>(left + width, clip->right) : left + width;
    FindLink(text, l, baseline, std::max(0.0, r - l), y, m, em);
  }
  if (clip) {
    content_ += "q ";
    Num(X(clip->left));
    Num(Y(clip->bottom));
    Num(X(clip->right - clip->left));
    Num((clip->bottom - clip->top) * scale_);
    content_ += "re W n\n";
  }
  SetFill(colour);
  fonts_used_ |= static_cast<std::uint16_t>(1u << m.index);
  // The subset embedded in Finish holds only the characters collected here, so each byte drawn has
  // to be marked, with control bytes counted as the blank PutPdfString writes.
  if (options_.embed_fonts & (1u << m.index)) {
    auto& codes = codes_used_[m.index];
    for (unsigned char c : text) codes.set(c < 32 ? 32 : c);  // control bytes are written as blanks
  }
  // The operators of one text are put together on the stack and appended
  // once: a listing page draws thousands of fields, and every append to the
  // stream pays for its capacity check. Room: the text escaped (at most two
  // bytes a byte) and the fixed operators with their numbers (under 128).
  char stack[640];
  // Has to outlive `buf`, which may point into it. Texts of up to 256 bytes fit the stack, as 2 *
  // 256 + 128 = 640.
  std::string heap;
  char* const buf =
      2 * text.size() + 128 <= sizeof stack ? stack : (heap.resize(2 * text.size() + 128), heap.data());
  char* p = buf;
  p = PutLiteral(p, "BT ");
  const double size = em * scale_;
  // Font and size stay set from one BT/ET block to the next, so Tf is left out while both are
  // unchanged.
  if (cur_font_ != m.index || cur_size_ != size) {
    cur_font_ = m.index;
    cur_size_ = size;
    p = PutLiteral(p, "/F");
    p = std::to_chars(p, p + 12, m.index).ptr;
    *p++ = ' ';
    p = PutNum(p, size);
    p = PutLiteral(p, " Tf ");
  }
  // BT resets the text position to the origin, which makes this Td an absolute place rather than a
  // step from the previous text.
  p = PutNum(p, X(left));
  *p++ = ' ';
  p = PutNum(p, Y(baseline));
  p = PutLiteral(p, " Td ");
  p = PutPdfString(p, text);
  p = PutLiteral(p, "Tj ET\n");
  content_.append(buf, p);
  if (font.underline || font.strikeout) {
    const double thick = std::max(m.underline_thickness * em / 1000.0 * scale_, 0.3);
    // Draws a filled bar centred on an offset from the baseline, in the text's colour set above.
    // Positive offsets go down the page: an underline_position of -100 at an em of 200 gives +20,
    // below the baseline, while the strikeout's negative offset lies above it.
    auto bar = [&](double offset_units) {
      Num(X(left));
      Num(Y(baseline + offset_units) - thick / 2);
      Num(X(width));
      Num(thick);
      content_ += "re f\n";
    };
    if (font.underline) bar(-m.underline_position * em / 1000.0);
    if (font.strikeout) bar(-m.ascent * em / 1000.0 * 0.3);
  }
  if (clip) {
    content_ += "Q\n";
    // Q restores the state saved by q: what we remember may no longer hold.
    cur_font_ = -1;
    cur_size_ = cur_line_width_ = -1;
    cur_fill_ = cur_stroke_ = -1;
    cur_dash_ = 0;
  }
}

// The target applies to the texts that follow until another Link call or the next BeginPage. If it
// comes out empty, FindLink goes back to looking for an address in each text.
void PdfStreamWriter::Link(std::string_view target) { link_target_ = wmf::LinkTarget(target); }

// Adds a link box for one text, or nothing if there is no target. `left`, `baseline`, `width` and
// `top` are in the source page's units.
void PdfStreamWriter::FindLink(std::string_view text, double left, double baseline, double width, double top,
                               const FontMetrics& m, double em) {
  // A text showing part of an address links to the whole of it.
  std::string uri = link_target_.empty() ? wmf::LinkTarget(text) : link_target_;
  if (uri.empty()) return;
  // The run's box in page points, through the placement.
  const double x0 = X(left), x1 = X(left + width);
  const double y0 = Y(baseline + m.descent * em / 1000.0), y1 = Y(top);
  // Annotations lie outside the content stream, so the placement's "cm" does not move them and the
  // same transform is applied by hand. With place_a_ = 0.5 and place_e_ = 36, an x of 300 becomes
  // 186.
  links_.push_back({place_a_ * x0 + place_e_, place_d_ * y0 + place_f_, place_a_ * x1 + place_e_,
                    place_d_ * y1 + place_f_, std::move(uri)});
}

void PdfStreamWriter::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           const wmf::Pen& pen) {
  if (!in_page_ || pen.style == 5) return;
  SetStroke(pen);
  Num(X(x1));
  Num(Y(y1));
  content_ += "m ";
  Num(X(x2));
  Num(Y(y2));
  content_ += "l S\n";
}

// The corners may come in either order; the smaller x and the larger y give PDF's lower left
// corner. Brush style 1 means no fill and pen style 5 no outline, and with both nothing is
// written.
void PdfStreamWriter::Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) {
  if (!in_page_) return;
  const bool fill = brush.style != 1;
  const bool stroke = pen.style != 5;
  if (!fill && !stroke) return;
  if (fill) SetFill(brush.colour);
  if (stroke) SetStroke(pen);
  Num(X(std::min(r.left, r.right)));
  Num(Y(std::max(r.top, r.bottom)));
  Num(std::abs(r.right - r.left) * scale_);
  Num(std::abs(r.bottom - r.top) * scale_);
  content_ += fill && stroke ? "re B\n" : fill ? "re f\n" : "re S\n";
}

namespace {

// A bitmap as it goes into a file: its dictionary entries and its stream's
// body, packed or not as asked.
struct EncodedImage {
  std::vector<std::uint8_t> dib;
  bool packed = false;
  int level = 0;
  std::string dict;
  std::string body;
};

// The last few bitmaps written, by their bytes: a run that places the same
// logo on every document decodes and packs it once. Small bitmaps only, so
// that what is kept stays small.
class EncodedImages {
 public:
  static constexpr std::size_t kKept = 4, kLargest = 1 << 20;
  // The body depends on packing and level as well as on the bytes, so all three must match. The
  // shared pointer keeps an entry alive for its user even if another thread's Keep drops it
  // meanwhile.
  std::shared_ptr<const EncodedImage> Find(std::span<const std::uint8_t> dib, bool packed, int level) {
    std::lock_guard lock(mutex_);
    for (const auto& e : kept_)
      if (e->packed == packed && e->level == level && std::ranges::equal(e->dib, dib)) return e;
    return nullptr;
  }
  void Keep(std::shared_ptr<const EncodedImage> e) {
    // The limit is on the source bitmap's size, one megabyte. When four are held the one added
    // first goes, however recently Find returned it.
    if (e->dib.size() > kLargest) return;
    std::lock_guard lock(mutex_);
    if (kept_.size() >= kKept) kept_.erase(kept_.begin());
    kept_.push_back(std::move(e));
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const EncodedImage>> kept_;
};

// Shared by all writers in the process, whatever thread they run on, hence the mutex inside.
EncodedImages& KeptImages() {
  static EncodedImages images;
  return images;
}

}  // namespace

void PdfStreamWriter::Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) {
  if (!in_page_) return;
  // The image goes into the file after the pages before it, and the page
  // writer is done with the deflater before the image is packed.
  Drain();
  const bool packed = options_.compress_images;
  auto encoded = KeptImages().Find(dib, packed, options_.compression_level);
  if (!encoded) {
    auto img = DecodeDib(dib);
    // Returning before NewObject leaves no id without an object.
    if (!img) return;  // an unreadable bitmap is left out, never read past its end
    auto e = std::make_shared<EncodedImage>();
    e->dib.assign(dib.begin(), dib.end());
    e->packed = packed;
    e->level = options_.compression_level;
    e->dict = "/Type/XObject/Subtype/Image/Width ";
    AppendInt(e->dict, img->width);
    e->dict += "/Height ";
    AppendInt(e->dict, img->height);
    e->dict += "/ColorSpace/DeviceRGB/BitsPerComponent 8";
    const std::string_view rgb{reinterpret_cast<const char*>(img->rgb.data()), img->rgb.size()};
    // Pack's result lies in the deflater's buffer, which the next page overwrites, so the body
    // kept for later files has to be a copy.
    e->body = packed ? std::string(deflater_->Pack(rgb)) : std::string(rgb);
    encoded = e;
    KeptImages().Keep(std::move(e));
  }
  // A kept bitmap saves only decoding and packing: each call still writes an image object of its
  // own into this file.
  const std::uint32_t id = NewObject();
  WriteStreamBody(id, encoded->dict, encoded->body, encoded->packed);
  images_.push_back(id);
  content_ += "q ";
  // PDF draws an image into a unit square, so the matrix holds the width and height as scales and
  // the lower left corner as the shift. The number after /Im is the position in images_ counted
  // from 1, which EndPage repeats in the resources.
  Num(std::abs(dest.right - dest.left) * scale_);
  content_ += "0 0 ";
  Num(std::abs(dest.bottom - dest.top) * scale_);
  Num(X(std::min(dest.left, dest.right)));
  Num(Y(std::max(dest.top, dest.bottom)));
  content_ += "cm /Im";
  AppendInt(content_, static_cast<std::int64_t>(images_.size()));
  content_ += " Do Q\n";
}

void PdfStreamWriter::EndPage() {
  if (!in_page_) return;
  in_page_ = false;
  // Has to come before the content is moved away, since it appends the closing Q.
  if (placing_) EndPlacement();
  if (sized_page_) {
    width_pt_ = media_w_;
    height_pt_ = media_h_;
    sized_page_ = false;
  }
  PageJob job;
  job.content_id = NewObject();
  job.page_id = NewObject();
  page_ids_.push_back(job.page_id);
  // Holds the page object's body without its "n 0 obj" line, which BeginObject writes once the
  // offset is known.
  std::string& s = job.page_dict;
  s += "<</Type/Page/Parent 2 0 R/MediaBox[0 0 ";
  AppendNum(s, width_pt_);
  s.push_back(' ');
  AppendNum(s, height_pt_);
  s += "]/Contents ";
  AppendInt(s, job.content_id);
  s += " 0 R/Resources<</ProcSet[/PDF/Text/ImageC]";
  if (fonts_used_) {
    s += "/Font<<";
    for (int i = 0; i < 12; ++i) {
      if (!(fonts_used_ & (1u << i))) continue;
      // A font gets its id on the first page that uses it, and Finish writes the object itself. By
      // then the characters of all pages are known for embedding.
      if (!font_ids_[i]) font_ids_[i] = NewObject();
      s += "/F";
      AppendInt(s, i);
      s.push_back(' ');
      AppendInt(s, font_ids_[i]);
      s += " 0 R";
    }
    s += ">>";
  }
  if (!images_.empty()) {
    s += "/XObject<<";
    for (std::size_t i = 0; i < images_.size(); ++i) {
      s += "/Im";
      AppendInt(s, static_cast<std::int64_t>(i + 1));
      s.push_back(' ');
      AppendInt(s, images_[i]);
      s += " 0 R";
    }
    s += ">>";
  }
  s += ">>";
  if (!links_.empty()) {
    s += "/Annots[";
    for (const auto& l : links_) {
      s += "<</Type/Annot/Subtype/Link/Border[0 0 0]/Rect[";
      AppendNum(s, l.left);
      s.push_back(' ');
      AppendNum(s, l.bottom);
      s.push_back(' ');
      AppendNum(s, l.right);
      s.push_back(' ');
      AppendNum(s, l.top);
      s += "]/A<</S/URI/URI";
      AppendPdfString(s, l.uri);
      s += ">>>>";
    }
    s += "]";
    links_.clear();
  }
  s += ">>\nendobj\n";
  job.content = std::move(content_);
  Enqueue(std::move(job));
}

// Runs on the worker thread, or on the caller's for the first page. It uses file_, scratch_,
// offsets_ and deflater_ without a lock, so nothing else may touch them while a page is being
// written.
void PdfStreamWriter::WritePage(PageJob& job) {
  WriteStream(job.content_id, "", job.content, options_.compress_text);
  BeginObject(job.page_id);
  file_.Write(job.page_dict);
}

// Takes the page over and leaves content_ with an empty buffer for the next one. EndPage adds the
// id first, so a size of 1 means the first page, when the worker has been given nothing yet.
void PdfStreamWriter::Enqueue(PageJob job) {
  if (page_ids_.size() == 1) {
    // The first page is written here: a one-page document never starts the
    // page thread, whose start and stop cost more than writing the page.
    // A failure shows where the thread's would: at the next Drain.
    try {
      WritePage(job);
    } catch (...) {
      inline_failure_ = std::current_exception();
    }
    job.content.clear();
    content_ = std::move(job.content);
    return;
  }
  worker_.Push(std::move(job));
  // spare_ is also filled by the worker's callback given in the constructor, so it is touched only
  // inside Locked.
  worker_.Locked([&] {
    if (!spare_.empty()) {
      content_ = std::move(spare_.back());
      spare_.pop_back();
    } else {
      content_ = std::string();
      content_.reserve(1 << 16);
    }
  });
}

// Waits until the queued pages are written, then throws if one failed. The stored failure of the
// first page is not cleared, so later calls throw it again.
void PdfStreamWriter::Drain() {
  if (inline_failure_) std::rethrow_exception(inline_failure_);
  worker_.Drain();
  if (auto failure = worker_.Failure()) std::rethrow_exception(failure);
}

// Needs at least one bookmark and one page; Finish checks both. The first bookmark always ends up
// at the top level, so the root has a child.
void PdfStreamWriter::WriteOutlines(std::uint32_t outlines_id) {
  const int n = static_cast<int>(bookmarks_.size());
  std::vector<std::uint32_t> ids(n);
  // Ids are given out for all bookmarks first, because an entry names its next sibling and its
  // children before they are written.
  for (auto& id : ids) id = NewObject();
  std::vector<std::vector<int>> children(n + 1);  // index n is the root
  // For A at the top, B under A and C at the top, children[0] is {1} and children[3], the root, is
  // {0, 2}. A then gets /Next C and B as both /First and /Last.
  for (int i = 0; i < n; ++i) children[bookmarks_[i].parent < 0 ? n : bookmarks_[i].parent].push_back(i);
  auto id_of = [&](int i) { return i == n ? outlines_id : ids[i]; };
  std::string s;
  for (int i = 0; i < n; ++i) {
    const auto& b = bookmarks_[i];
    const auto& siblings = children[b.parent < 0 ? n : b.parent];
    std::size_t pos = 0;
    while (siblings[pos] != i) ++pos;
    s.clear();
    s += "<</Title ";
    AppendTextString(s, b.title);
    s += "/Parent ";
    AppendInt(s, id_of(b.parent < 0 ? n : b.parent));
    s += " 0 R";
    if (pos > 0) {
      s += "/Prev ";
      AppendInt(s, ids[siblings[pos - 1]]);
      s += " 0 R";
    }
    if (pos + 1 < siblings.size()) {
      s += "/Next ";
      AppendInt(s, ids[siblings[pos + 1]]);
      s += " 0 R";
    }
    if (!children[i].empty()) {
      s += "/First ";
      AppendInt(s, ids[children[i].front()]);
      s += " 0 R/Last ";
      AppendInt(s, ids[children[i].back()]);
      // A negative count shows the entry closed. With all entries closed only the top level is
      // visible, so the root's count further down is just its own children.
      s += " 0 R/Count -";
      AppendInt(s, static_cast<std::int64_t>(children[i].size()));
    }
    // Pages count from 0, and a number outside the document goes to the nearest existing page.
    const int page = std::clamp(b.page, 0, PageCount() - 1);
    s += "/Dest[";
    AppendInt(s, page_ids_[page]);
    s += " 0 R/XYZ null null null]>>\nendobj\n";
    BeginObject(ids[i]);
    file_.Write(s);
  }
  s.clear();
  s += "<</Type/Outlines/First ";
  AppendInt(s, ids[children[n].front()]);
  s += " 0 R/Last ";
  AppendInt(s, ids[children[n].back()]);
  s += " 0 R/Count ";
  AppendInt(s, static_cast<std::int64_t>(children[n].size()));
  s += ">>\nendobj\n";
  BeginObject(outlines_id);
  file_.Write(s);
}

void PdfStreamWriter::WriteEmbeddedFont(int index, std::uint32_t font_id) {
  // The index packs a face as family * 4 + 2 for bold + 1 for italic, so 6 is family 1, bold and
  // upright. StandardFontObject unpacks it the same way.
  const FontMetrics& m = MetricsFor(static_cast<FontFamily>(index / 4), (index & 2) != 0, (index & 1) != 0);
  const auto& codes = codes_used_[index];
  const std::string program = TrueTypeSubset(m, codes, options_.embed_whole);
  const std::uint32_t descriptor_id = NewObject(), file_id = NewObject(), unicode_id = NewObject();
  // A subset's name carries a tag and "+" so that viewers do not take it for the full font. The
  // descriptor and the font object must use the same name.
  const std::string name = (options_.embed_whole ? std::string() : SubsetTag(m, codes) + "+") +
                           (m.postscript_name.empty() ? std::string(m.pdf_base_font) : m.postscript_name);
  // /Length1 is the size of the font program before packing, while WriteStreamBody writes the
  // packed size as /Length.
  std::string extra = "/Length1 ";
  AppendInt(extra, static_cast<std::int64_t>(program.size()));
  WriteStream(file_id, extra, program, true);
  WriteStream(unicode_id, "", WinAnsiToUnicodeCMap(codes), true);
  // Flags: 32 a non-symbolic face, plus 1 fixed pitch, 2 serif, 64 italic.
  int flags = 32;
  if (m.family == FontFamily::Mono) flags |= 1;
  if (m.family == FontFamily::Serif) flags |= 2;
  if (m.italic) flags |= 64;
  std::string s = "<</Type/FontDescriptor/FontName/" + name + "/Flags ";
  AppendInt(s, flags);
  s += "/FontBBox[";
  for (int k = 0; k < 4; ++k) {
    AppendInt(s, m.bbox[k]);
    s.push_back(k < 3 ? ' ' : ']');
  }
  s += "/ItalicAngle ";
  AppendNum(s, m.italic_angle);
  s += "/Ascent ";
  AppendInt(s, m.ascent);
  s += "/Descent -";
  AppendInt(s, m.descent);
  s += "/CapHeight ";
  AppendInt(s, m.cap_height);
  s += "/StemV ";
  AppendInt(s, m.bold ? 120 : 80);
  s += "/FontFile2 ";
  AppendInt(s, file_id);
  s += " 0 R>>\nendobj\n";
  BeginObject(descriptor_id);
  file_.Write(s);
  s.clear();
  s += "<</Type/Font/Subtype/TrueType/BaseFont/" + name +
       "/Encoding/WinAnsiEncoding/FirstChar 32/LastChar 255/Widths[";
  // 224 widths, one for each code from 32 to 255 as /FirstChar and /LastChar state, in rows of 16.
  for (int c = 32; c < 256; ++c) {
    AppendInt(s, m.widths[c]);
    s.push_back(c % 16 == 15 ? '\n' : ' ');
  }
  s += "]/FontDescriptor ";
  AppendInt(s, descriptor_id);
  s += " 0 R/ToUnicode ";
  AppendInt(s, unicode_id);
  s += " 0 R>>\nendobj\n";
  BeginObject(font_id);
  file_.Write(s);
}

namespace {

// The body of face i's object (a standard font by name, with its widths):
// the same in every file, made once per run as a file first uses the face.
// Each face made reads its font file's metrics: a run that prints in two
// faces reads two, not the twelve.
const std::string& StandardFontObject(int i) {
  static std::array<std::once_flag, 12> made;
  static std::array<std::string, 12> objects;
  const auto f = static_cast<std::size_t>(i);
  // Writers on several threads may ask for the same face at once; one makes the text and the
  // others wait. It does not change afterwards, so the reference returned stays valid. The object
  // number differs between files and is therefore not part of it.
  std::call_once(made[f], [i, &s = objects[f]] {
    const FontMetrics& m = MetricsFor(static_cast<FontFamily>(i / 4), (i & 2) != 0, (i & 1) != 0);
    s += "<</Type/Font/Subtype/Type1/BaseFont/";
    s += m.pdf_base_font;
    s += "/Encoding/WinAnsiEncoding/FirstChar 32/LastChar 255/Widths[";
    for (int c = 32; c < 256; ++c) {
      AppendInt(s, m.widths[c]);
      s.push_back(c % 16 == 15 ? '\n' : ' ');
    }
    s += "]>>\nendobj\n";
  });
  return objects[f];
}

}  // namespace

void PdfStreamWriter::Finish() {
  if (finished_) return;
  if (in_page_) EndPage();
  // Brings out failures of earlier pages before anything is added. From here on this thread alone
  // writes, which makes the direct use of file_ and offsets_ below possible.
  Drain();
  worker_.Stop(true);
  if (page_ids_.empty()) throw GenError("no pages to write to " + file_.path().string());
  std::string s;
  for (int i = 0; i < 12; ++i) {
    if (!font_ids_[i]) continue;
    if (options_.embed_fonts & (1u << i)) {
      WriteEmbeddedFont(i, font_ids_[i]);
      continue;
    }
    BeginObject(font_ids_[i]);
    file_.Write(StandardFontObject(i));
  }
  s.clear();
  s += "<</Type/Pages/Count ";
  AppendInt(s, PageCount());
  s += "/Kids[";
  for (std::size_t i = 0; i < page_ids_.size(); ++i) {
    AppendInt(s, page_ids_[i]);
    s += (i % 8 == 7) ? " 0 R\n" : " 0 R ";
  }
  s += "]>>\nendobj\n";
  BeginObject(2);
  file_.Write(s);

  std::uint32_t outlines_id = 0;
  if (!bookmarks_.empty()) {
    outlines_id = NewObject();
    WriteOutlines(outlines_id);
  }
  s.clear();
  s += "<</Type/Catalog/Pages 2 0 R";
  if (outlines_id) {
    s += "/Outlines ";
    AppendInt(s, outlines_id);
    s += " 0 R";
  }
  if (const auto layout = PageLayoutName(options_.page_layout); !layout.empty()) {
    s += "/PageLayout";
    s += layout;
  }
  // A mode chosen in the options wins; otherwise a document with bookmarks opens with them shown.
  if (const auto mode = PageModeName(options_.page_mode); !mode.empty()) {
    s += "/PageMode";
    s += mode;
  } else if (outlines_id) {
    s += "/PageMode/UseOutlines";
  }
  // Only 1 to 63 name known bits; other values leave the entry out. 17 is 1 + 16, so it writes
  // /HideToolbar and /CenterWindow.
  if (options_.viewer_preferences > 0 && options_.viewer_preferences < 64) {
    s += "/ViewerPreferences<<";
    for (int bit = 0; bit < 6; ++bit) {
      if (!(options_.viewer_preferences & (1 << bit))) continue;
      s += ViewerPreferenceName(bit);
      s += " true";
    }
    s += ">>";
  }
  s += ">>\nendobj\n";
  BeginObject(1);
  file_.Write(s);

  s.clear();
  s += "<<";
  const std::pair<const char*, const std::string*> fields[] = {
      {"/Title", &info_.title},       {"/Author", &info_.author},   {"/Subject", &info_.subject},
      {"/Keywords", &info_.keywords}, {"/Creator", &info_.creator}, {"/Producer", &info_.producer}};
  for (auto& [key, value] : fields) {
    if (value->empty()) continue;
    s += key;
    AppendTextString(s, *value);
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The time is taken in UTC, which the Z at the end of the date states.
  gmtime_r(&now, &tm);
  char date[32];
  std::strftime(date, sizeof date, "(D:%Y%m%d%H%M%SZ)", &tm);
  s += "/CreationDate";
  s += date;
  s += ">>\nendobj\n";
  BeginObject(3);
  file_.Write(s);

  offsets_.resize(next_id_, 0);  // every id handed out has been written by now
  // Taken before the table is written, since "startxref" must point at its first byte.
  const std::uint64_t xref = file_.Offset();
  s.clear();
  s += "xref\n0 ";
  AppendInt(s, static_cast<std::int64_t>(offsets_.size()));
  s += "\n0000000000 65535 f \n";
  file_.Write(s);
  // A table entry is exactly 20 bytes, so readers can jump to an object's entry by its number: ten
  // digits, a blank, five digits, a blank, the letter, a blank and a line break. The 21st byte is
  // snprintf's terminator and is not written.
  char entry[21];
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
    file_.Write({entry, 20});
  }
  s.clear();
  s += "trailer\n<</Size ";
  AppendInt(s, static_cast<std::int64_t>(offsets_.size()));
  s += "/Root 1 0 R/Info 3 0 R>>\nstartxref\n";
  AppendInt(s, static_cast<std::int64_t>(xref));
  s += "\n%%EOF\n";
  file_.Write(s);
  file_.Commit();
  // Set only after the commit, so a Finish that threw does not count as done.
  finished_ = true;
}

}  // namespace tv::gen
