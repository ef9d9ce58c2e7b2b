/*
 * Turns a page file into calls on a PageSink. Load reads the bytes and hands them to Parse, where
 * Walk checks the headers and cuts the rest into records, and Replay then runs once onto a sink
 * that does nothing. Play runs the same Replay onto the caller's sink, so a fault in the page
 * shows up before that sink gets its first call. The records are views into bytes_, so that buffer
 * must stay in place and unchanged while they are used. Replay keeps its drawing state in locals,
 * so each run starts afresh.
 */
#include "platform/wmf/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <variant>

#include "platform/wmf/dib.h"

namespace tv::wmf {

namespace {

// Owns the face name, because Font::face is only a view; the view is set when a text is drawn.
struct FontObject {
  std::string face;
  Font font;
};
using Object = std::variant<std::monostate, FontObject, Pen, Brush>;

// Discards everything: Parse replays a page onto it so that every fault the
// player could meet is found before a real sink sees the first record.
class NullSink : public PageSink {
 public:
  void BeginPage(const PageInfo&) override {}
  void Text(std::int32_t, std::int32_t, std::string_view, const Font&, std::uint32_t, TextAlign,
            const Rect*) override {}
  void Line(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const Pen&) override {}
  void Rectangle(const Rect&, const Pen&, const Brush&) override {}
  void Image(const Rect&, std::span<const std::uint8_t>) override {}
  void EndPage() override {}
};

// Fixed parameter sizes; -1 = variable, checked where the record is read.
int ParamBytes(std::uint16_t function) {
  // Sizes count the parameters alone, without the six bytes of record size and function before
  // them. Walk takes them as minimums, so a longer record passes, and Replay reads these fixed
  // fields without checking again.
  switch (function) {
    case fn::SetBkMode:
    case fn::SetMapMode:
    case fn::SetTextAlign:
    case fn::SelectObject:
    case fn::DeleteObject:
      return 2;
    case fn::SetTextColor:
    case fn::SetWindowOrg:
    case fn::SetWindowExt:
    case fn::LineTo:
    case fn::MoveTo:
      return 4;
    case fn::CreatePen:
      return 10;
    case fn::CreateBrush:
      return 8;
    case fn::Rectangle:
      return 8;
    case fn::CreateFont:
    case fn::ExtTextOut:
    case fn::StretchDib:
    case fn::Escape:
      return -1;
    default:
      return -2;  // not a record of ours
  }
}

}  // namespace

// Throws every time, so the code after a failed check can rely on what was checked. The offset
// counts from the start of the file, not of the record.
void PageFile::Fail(std::size_t offset, std::string_view what) const {
  throw PageFileError("page file " + (name_.empty() ? std::string("(in memory)") : name_) + ": " +
                      std::string(what) + " (at byte " + std::to_string(offset) + ")");
}

PageFile PageFile::Load(const std::filesystem::path& file) {
  // Plain reads: a report's pages are read one after another, thousands of them.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PageFileError("page file " + file.string() + ": cannot be opened");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) {
    ::close(fd);
    throw PageFileError("page file " + file.string() + ": cannot be read");
  }
  // Checked before the buffer is made, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    ::close(fd);
    throw PageFileError("page file " + file.string() + ": too large to be a page");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  // A read may bring fewer bytes than asked for, so the loop goes on from where the last one
  // stopped.
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat gave; the count then falls short and the
    // check below refuses the file.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != bytes.size()) throw PageFileError("page file " + file.string() + ": cannot be read");
  return Parse(std::move(bytes), file.string());
}

PageFile PageFile::Parse(std::vector<std::uint8_t> bytes, std::string name) {
  PageFile p;
  p.name_ = std::move(name);
  p.bytes_ = std::move(bytes);
  // Walk has to come first: Replay trusts its header checks, its record list and its minimum
  // sizes.
  p.Walk();
  NullSink null;
  p.Replay(null);
  return p;
}

PageInfo PageFile::info() const {
  // Walk accepts only a box that starts at 0,0, so the width and height are the right and bottom
  // edges.
  return PageInfo{header_.right - header_.left, header_.bottom - header_.top, header_.units_per_inch};
}

void PageFile::Walk() {
  std::span<const std::uint8_t> b = bytes_;
  // The six bytes are the smallest record, which an empty page still needs to end. With them every
  // fixed header read below, and the object count Replay reads, stays inside the buffer.
  if (b.size() < kFirstRecord + 6) Fail(0, "too short to be a page file");
  if (GetU32(b, 0) != kPlaceableKey) Fail(0, "not a placeable metafile (wrong key)");
  header_.left = GetS16(b, 6), header_.top = GetS16(b, 8);
  header_.right = GetS16(b, 10), header_.bottom = GetS16(b, 12);
  header_.units_per_inch = GetU16(b, 14);
  header_.checksum = GetU16(b, 20);
  if (header_.checksum != PlaceableChecksum(b)) Fail(20, "header checksum is wrong");
  if (header_.left != 0 || header_.top != 0 || header_.right <= 0 || header_.bottom <= 0)
    Fail(6, "page box out of range");
  if (header_.units_per_inch == 0) Fail(14, "no units per inch");
  std::uint16_t type = GetU16(b, 22);
  // The header gives its own size in words: 9 words are the 18 bytes of kHeaderSize.
  if ((type != 1 && type != 2) || GetU16(b, 24) != 9) Fail(22, "metafile header is wrong");
  std::uint16_t version = GetU16(b, 26);
  if (version != 0x0300 && version != 0x0100) Fail(26, "metafile version not supported");

  std::size_t at = kFirstRecord;
  bool ended = false;
  while (at + 6 <= b.size()) {
    std::uint32_t words = GetU32(b, at);
    std::uint16_t function = GetU16(b, at + 4);
    // A record of fewer than three words would not move the walk on.
    if (words < 3) Fail(at, "record size below three words");
    // Compared in words, because doubling a 32-bit size could wrap: 0x80000001 would become 2.
    if (words > (b.size() - at) / 2) Fail(at, "record runs past the end of the file");
    std::size_t bytes = std::size_t{words} * 2;
    // A record of 5 words at byte 40 has 4 bytes of parameters, from 46 to 49, and the next one
    // starts at 50.
    Record r{at, function, b.subspan(at + 6, bytes - 6)};
    // The end record is not stored, and bytes after it are not looked at.
    if (function == fn::Eof) {
      ended = true;
      break;
    }
    int need = ParamBytes(function);
    if (need == -2) Fail(at, "record function " + std::to_string(function) + " is not one of ours");
    if (need >= 0 && r.params.size() < static_cast<std::size_t>(need)) Fail(at, "record too short");
    records_.push_back(r);
    at += bytes;
  }
  if (!ended) Fail(at, "page file ends without its end record");
}

TextRecord PageFile::Text(const Record& r) const {
  if (r.function != fn::ExtTextOut) throw std::invalid_argument("not a text record");
  auto p = r.params;
  // ParamBytes sets no minimum for texts, so every size is checked here before the bytes are read.
  if (p.size() < 8) Fail(r.offset, "text record too short");
  TextRecord t;
  // The record stores y before x, as the move, line and window records do too.
  t.y = GetS16(p, 0), t.x = GetS16(p, 2);
  t.count = GetU16(p, 4), t.options = GetU16(p, 6);
  std::size_t head = 8;
  if (t.options & kEtoClipped) {
    if (p.size() < 16) Fail(r.offset, "text record too short for its clip");
    t.clip = Rect{GetS16(p, 8), GetS16(p, 10), GetS16(p, 12), GetS16(p, 14)};
    head = 16;
  }
  if ((t.options & ~kEtoClipped) != 0) Fail(r.offset, "text options not supported");
  if (t.count > kMaxTextRun) Fail(r.offset, "text run longer than 2048 characters");
  // The checks above keep head within the record, so the subtraction cannot wrap. More bytes than
  // the count are allowed, as an odd-length text needs one to fill its last word.
  if (p.size() - head < t.count) Fail(r.offset, "text runs past its record");
  t.text = std::string_view(reinterpret_cast<const char*>(p.data() + head), t.count);
  // For an unclipped text in a record at byte 40 this is 40 + 6 + 8 = 54; a clip rectangle makes
  // it 62.
  t.text_offset = r.offset + 6 + head;
  return t;
}

void PageFile::Play(PageSink& sink) const { Replay(sink); }

void PageFile::Replay(PageSink& sink) const {
  // Records name objects by their place in this table, so a place must not shift while the page
  // plays.
  std::vector<Object> objects;
  std::size_t max_objects = GetU16(bytes_, 32);
  // The selected objects are copies: the table may grow (and move) after a
  // select, and a page may delete an object while it is still in use.
  std::optional<FontObject> font;
  std::optional<Pen> pen;
  std::optional<Brush> brush;
  std::uint32_t text_colour = 0;
  TextAlign align = TextAlign::Left;
  std::int32_t cx = 0, cy = 0;
  bool window_org = false, window_ext = false;
  // Where each selected copy came from, so that a delete can tell whether it hits the selection;
  // an index counts only while its flag is set.
  std::size_t font_index = 0, pen_index = 0, brush_index = 0;
  bool have_font = false, have_pen = false, have_brush = false;

  auto add = [&](const Record& r, Object o) {
    // A new object takes the lowest free place, and later selects count on that: with 0, 1 and 2
    // in use, deleting 1 gives the next object number 1.
    for (auto& slot : objects)
      if (std::holds_alternative<std::monostate>(slot)) {
        slot = std::move(o);
        return;
      }
    if (objects.size() >= max_objects) Fail(r.offset, "more objects than the header declares");
    objects.push_back(std::move(o));
  };
  PageInfo page = info();
  sink.BeginPage(page);
  for (const Record& r : records_) {
    auto p = r.params;
    switch (r.function) {
      case fn::SetMapMode:
        if (GetU16(p, 0) != kMapAnisotropic) Fail(r.offset, "mapping mode not supported");
        break;
      case fn::SetBkMode:
        break;
      case fn::SetWindowOrg:
        if (GetU16(p, 0) != 0 || GetU16(p, 2) != 0) Fail(r.offset, "window origin is not 0,0");
        window_org = true;
        break;
      case fn::SetWindowExt:
        // Height comes first here. Since the extent must equal the page box, coordinates go to the
        // sink unscaled.
        if (GetS16(p, 0) != page.height || GetS16(p, 2) != page.width)
          Fail(r.offset, "window extent differs from the page box");
        window_ext = true;
        break;
      case fn::SetTextAlign: {
        std::uint16_t ta = GetU16(p, 0);
        // Lets 0, 2, 4 and 6 through; 4 is neither right nor centre and is refused below.
        if (ta & ~std::uint16_t{6}) Fail(r.offset, "text alignment not supported");
        align = ta == kTaCentre ? TextAlign::Centre : ta == kTaRight ? TextAlign::Right : TextAlign::Left;
        if (ta == 4) Fail(r.offset, "text alignment not supported");
        break;
      }
      case fn::SetTextColor:
        text_colour = GetU32(p, 0) & 0xFFFFFF;
        break;
      case fn::CreateFont: {
        // 18 bytes of fixed fields and at least the zero that ends the name.
        if (p.size() < 19) Fail(r.offset, "font record too short");
        FontObject f;
        std::size_t n = 0;
        while (18 + n < p.size() && n < 32 && p[18 + n] != 0) ++n;
        // The name may have up to 31 characters and its zero must lie inside the record: "Arial"
        // stops at n = 5 and needs 24 bytes.
        if (n == 32 || 18 + n == p.size()) Fail(r.offset, "font name not terminated");
        f.face.assign(reinterpret_cast<const char*>(p.data() + 18), n);
        f.font.height = GetS16(p, 0);
        f.font.weight = GetS16(p, 8);
        f.font.italic = p[10] != 0, f.font.underline = p[11] != 0, f.font.strikeout = p[12] != 0;
        f.font.charset = p[13];
        // Zero is neither an em height nor a cell height, so it gives no size to draw at.
        if (f.font.height == 0) Fail(r.offset, "font without a height");
        add(r, std::move(f));
        break;
      }
      case fn::CreatePen: {
        Pen pn{GetU32(p, 6) & 0xFFFFFF, GetS16(p, 2), GetU16(p, 0)};
        if (pn.width < 0 || (pn.style > 5)) Fail(r.offset, "pen not supported");
        add(r, pn);
        break;
      }
      case fn::CreateBrush: {
        Brush br{GetU32(p, 2) & 0xFFFFFF, GetU16(p, 0)};
        if (br.style > 1) Fail(r.offset, "brush style not supported");
        add(r, br);
        break;
      }
      case fn::SelectObject:
      case fn::DeleteObject: {
        std::size_t i = GetU16(p, 0);
        if (i >= objects.size() || std::holds_alternative<std::monostate>(objects[i]))
          Fail(r.offset, "record names an object that does not exist");
        // The slot is emptied, not erased, so the objects after it keep their numbers.
        if (r.function == fn::DeleteObject) {
          // Deleting the selected object leaves nothing selected of its kind.
          if (have_font && font_index == i) have_font = false, font.reset();
          if (have_pen && pen_index == i) have_pen = false, pen.reset();
          if (have_brush && brush_index == i) have_brush = false, brush.reset();
          objects[i] = std::monostate{};
        } else if (auto* f = std::get_if<FontObject>(&objects[i])) {
          font = *f, font_index = i, have_font = true;
        } else if (auto* pn = std::get_if<Pen>(&objects[i])) {
          pen = *pn, pen_index = i, have_pen = true;
        } else {
          brush = std::get<Brush>(objects[i]), brush_index = i, have_brush = true;
        }
        break;
      }
      case fn::MoveTo:
        cy = GetS16(p, 0), cx = GetS16(p, 2);
        break;
      case fn::LineTo: {
        if (!pen) Fail(r.offset, "line without a pen");
        std::int32_t y = GetS16(p, 0), x = GetS16(p, 2);
        sink.Line(cx, cy, x, y, *pen);
        // The end becomes the current point, so line records in a row draw a connected path
        // without a move between them.
        cx = x, cy = y;
        break;
      }
      case fn::Rectangle: {
        if (!pen || !brush) Fail(r.offset, "rectangle without a pen or brush");
        // The record holds bottom, right, top, left, so the fields are read from the back.
        Rect rc{GetS16(p, 6), GetS16(p, 4), GetS16(p, 2), GetS16(p, 0)};
        sink.Rectangle(rc, *pen, *brush);
        break;
      }
      case fn::ExtTextOut: {
        TextRecord t = Text(r);
        if (!font) Fail(r.offset, "text without a font");
        Font f = font->font;
        // The view points into the selected copy, which the next select may replace, so a sink
        // that needs the name after the call must copy it. The clip pointer below ends with the
        // call too.
        f.face = font->face;
        Rect clip = t.clip.value_or(Rect{});
        sink.Text(t.x, t.y, t.text, f, text_colour, align, t.clip ? &clip : nullptr);
        break;
      }
      case fn::Escape: {
        if (p.size() < 4 || GetU16(p, 0) != kMfComment) Fail(r.offset, "escape not supported");
        const std::size_t n = GetU16(p, 2);
        // Four bytes, the escape function and the count, come before the comment.
        if (n > kMaxTextRun || p.size() - 4 < n) Fail(r.offset, "link runs past its record");
        const std::string_view comment(reinterpret_cast<const char*>(p.data() + 4), n);
        // Only a comment of exactly one marker byte switches literal texts; any other goes out as
        // a link, and an empty one ends the link before it.
        if (n == 1 && (comment[0] == kLiteralOn || comment[0] == kLiteralOff))
          sink.Literal(comment[0] == kLiteralOn);
        else
          sink.Link(comment);
        break;
      }
      case fn::StretchDib: {
        if (p.size() < 22 + 40) Fail(r.offset, "image record too short");
        if (GetU32(p, 0) != kSrcCopy || GetU16(p, 4) != 0) Fail(r.offset, "image mode not supported");
        std::int32_t dh = GetS16(p, 14), dw = GetS16(p, 16), dy = GetS16(p, 18), dx = GetS16(p, 20);
        auto dib = p.subspan(22);
        try {
          // Called only for its throw: the sink gets the stored bytes, header included.
          ParseDib(dib);
        } catch (const PageFileError& e) {
          // Thrown anew so that the message also names the page file and the record's offset.
          Fail(r.offset, e.what());
        }
        sink.Image(Rect{dx, dy, dx + dw, dy + dh}, dib);
        break;
      }
      default:
        Fail(r.offset, "record not supported");
    }
  }
  // Checked after the last record, so the two set-up records may stand in either order.
  if (!window_org || !window_ext) Fail(kFirstRecord, "page without its window set-up");
  sink.EndPage();
}

void PlayPages(std::span<const std::filesystem::path> files, PageSink& sink) {
  // Each page is loaded, checked, played and freed before the next is opened. A bad file therefore
  // throws after the pages before it have already reached the sink.
  for (const auto& f : files) PageFile::Load(f).Play(sink);
}

}  // namespace tv::wmf
