/*
 * Builds a page file in memory as a run of records and fills in the two headers last. BeginPage
 * leaves zeroed room for the headers and opens the page, the drawing calls append records through
 * Record, and EndPage adds the end record and works out sizes, object count and checksum; drawing
 * while no page is open throws std::logic_error. Pens, brushes and fonts share one table of
 * numbered slots, and a new one is made only when it differs from the one in use. Save and
 * SaveBytes put the bytes on disk.
 */
#include "platform/wmf/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tv::wmf {

namespace {
bool SamePen(const Pen& a, const Pen& b) {
  return a.colour == b.colour && a.width == b.width && a.style == b.style;
}
bool SameBrush(const Brush& a, const Brush& b) { return a.colour == b.colour && a.style == b.style; }
}  // namespace

// Page file coordinates are signed 16-bit, so a value beyond them is pinned to the nearer end:
// 40000 becomes 32767, where a plain cast would wrap it to -25536.
std::int16_t PageWriter::Coord(std::int32_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

// Appends a zeroed record and returns a pointer to its parameters. The pointer is into out_, which
// the next call may move, so fill the parameters in first. The size is 6 bytes of head plus the
// parameters rounded up to an even count: 5 parameter bytes give 12 bytes, stored as 6 words.
// Thanks to the zero fill, callers can leave pad bytes and terminators alone.
std::uint8_t* PageWriter::Record(std::uint16_t function, std::size_t param_bytes) {
  if (!open_) throw std::logic_error("page writer: drawing outside BeginPage/EndPage");
  std::size_t bytes = 6 + ((param_bytes + 1) & ~std::size_t{1});
  std::size_t at = out_.size();
  out_.resize(at + bytes, 0);
  auto words = static_cast<std::uint32_t>(bytes / 2);
  PutU32(&out_[at], words);
  PutU16(&out_[at + 4], function);
  max_record_ = std::max(max_record_, words);
  return &out_[at + 6];
}

// Buffer, slots and remembered state start empty, so the first pen, brush, font and colour are
// written out even if the page before used the same.
void PageWriter::BeginPage(const PageInfo& page) {
  if (page.width <= 0 || page.height <= 0 || page.width > 32767 || page.height > 32767 ||
      page.units_per_inch == 0)
    throw std::invalid_argument("page writer: page size out of range for a page file");
  page_ = page;
  out_.assign(kFirstRecord, 0);
  used_.clear();
  max_record_ = 0;
  font_slot_.reset(), pen_slot_.reset(), brush_slot_.reset();
  font_.reset(), pen_.reset(), brush_.reset(), text_colour_.reset();
  text_align_ = 0;
  // Has to come before the first Record call, which throws while the page is not open.
  open_ = true;
  PutU16(Record(fn::SetMapMode, 2), kMapAnisotropic);
  auto* p = Record(fn::SetWindowOrg, 4);
  PutU16(p, 0), PutU16(p + 2, 0);
  p = Record(fn::SetWindowExt, 4);
  PutU16(p, static_cast<std::uint16_t>(page.height));
  PutU16(p + 2, static_cast<std::uint16_t>(page.width));
  PutU16(Record(fn::SetBkMode, 2), kBkTransparent);
  PutU16(Record(fn::SetTextAlign, 2), 0);
}

// Called after the create record is written. used_ does not shrink within a page, so its size is
// the object count that EndPage stores.
std::uint16_t PageWriter::CreateObject() {
  // Objects take the lowest free slot of the table, as every player assumes.
  auto it = std::find(used_.begin(), used_.end(), false);
  auto slot = static_cast<std::uint16_t>(it - used_.begin());
  if (it == used_.end())
    used_.push_back(true);
  else
    *it = true;
  return slot;
}

// The new object is selected before the old one is deleted, as a selected object must not be
// deleted. The old slot is still taken when CreateObject picks the new one: with pens alone, the
// first gets slot 0, the second gets 1 and frees 0, the third gets 0 again.
void PageWriter::Replace(std::optional<std::uint16_t>& slot, std::uint16_t created) {
  PutU16(Record(fn::SelectObject, 2), created);
  if (slot) {
    PutU16(Record(fn::DeleteObject, 2), *slot);
    used_[*slot] = false;
  }
  slot = created;
}

// The face is cut to 31 bytes to leave room for the closing zero in the format's 32-byte name
// field. The cut name is also the one compared and kept, so a long name still matches itself next
// time.
void PageWriter::SelectFont(const Font& f) {
  const std::string_view face = f.face.substr(0, 31);
  // Asked for every text run; most runs keep the font of the one before.
  if (font_ && font_->face == face && font_->height == f.height && font_->weight == f.weight &&
      font_->italic == f.italic && font_->underline == f.underline && font_->strikeout == f.strikeout &&
      font_->charset == f.charset)
    return;
  FontKey key{std::string(face), f.height, f.weight, f.italic, f.underline, f.strikeout, f.charset};
  std::size_t face_bytes = key.face.size() + 1;
  auto* p = Record(fn::CreateFont, 18 + face_bytes);
  PutU16(p, static_cast<std::uint16_t>(Coord(f.height)));
  PutU16(p + 2, 0);  // width: from the face
  PutU16(p + 4, 0);  // escapement
  PutU16(p + 6, 0);  // orientation
  PutU16(p + 8, static_cast<std::uint16_t>(std::clamp(f.weight, 0, 1000)));
  p[10] = f.italic, p[11] = f.underline, p[12] = f.strikeout, p[13] = f.charset;
  // out precision, clip precision, quality, pitch and family stay 0
  std::memcpy(p + 18, key.face.data(), key.face.size());
  Replace(font_slot_, CreateObject());
  font_ = std::move(key);
}

void PageWriter::SelectPen(const Pen& pen) {
  if (pen_ && SamePen(*pen_, pen)) return;
  auto* p = Record(fn::CreatePen, 10);
  PutU16(p, static_cast<std::uint16_t>(pen.style));
  PutU16(p + 2, static_cast<std::uint16_t>(std::clamp(pen.width, 0, 32767)));
  PutU16(p + 4, 0);
  PutU32(p + 6, pen.colour & 0xFFFFFF);
  Replace(pen_slot_, CreateObject());
  pen_ = pen;
}

void PageWriter::SelectBrush(const Brush& brush) {
  if (brush_ && SameBrush(*brush_, brush)) return;
  auto* p = Record(fn::CreateBrush, 8);
  PutU16(p, static_cast<std::uint16_t>(brush.style));
  PutU32(p + 2, brush.colour & 0xFFFFFF);
  PutU16(p + 6, 0);
  Replace(brush_slot_, CreateObject());
  brush_ = brush;
}

// The length check comes before any record, so a refused text leaves the page as it was. An empty
// text writes nothing and leaves last_text_offset() at the text before it. Font, colour and
// alignment records go ahead of the text record because they apply to what follows them.
void PageWriter::Text(std::int32_t x, std::int32_t y, std::string_view text, const Font& font,
                      std::uint32_t colour, TextAlign align, const Rect* clip) {
  if (text.size() > kMaxTextRun) throw std::length_error("page writer: text run longer than 2048 bytes");
  if (text.empty()) return;
  SelectFont(font);
  if (text_colour_ != (colour & 0xFFFFFF)) {
    PutU32(Record(fn::SetTextColor, 4), colour & 0xFFFFFF);
    text_colour_ = colour & 0xFFFFFF;
  }
  std::uint16_t ta = align == TextAlign::Right ? kTaRight : align == TextAlign::Centre ? kTaCentre : 0;
  if (ta != text_align_) {
    PutU16(Record(fn::SetTextAlign, 2), ta);
    text_align_ = ta;
  }
  // y, x, count, options, [left, top, right, bottom], characters: the form
  // the marker scanner reads (characters at +14, or +22 behind a clip).
  std::size_t head = clip ? 16 : 8;
  auto* p = Record(fn::ExtTextOut, head + text.size());
  PutU16(p, static_cast<std::uint16_t>(Coord(y)));
  PutU16(p + 2, static_cast<std::uint16_t>(Coord(x)));
  PutU16(p + 4, static_cast<std::uint16_t>(text.size()));
  PutU16(p + 6, clip ? kEtoClipped : 0);
  if (clip) {
    PutU16(p + 8, static_cast<std::uint16_t>(Coord(clip->left)));
    PutU16(p + 10, static_cast<std::uint16_t>(Coord(clip->top)));
    PutU16(p + 12, static_cast<std::uint16_t>(Coord(clip->right)));
    PutU16(p + 14, static_cast<std::uint16_t>(Coord(clip->bottom)));
  }
  std::memcpy(p + head, text.data(), text.size());
  last_text_ = static_cast<std::size_t>(p + head - out_.data());
}

void PageWriter::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Pen& pen) {
  SelectPen(pen);
  auto* p = Record(fn::MoveTo, 4);
  PutU16(p, static_cast<std::uint16_t>(Coord(y1)));
  PutU16(p + 2, static_cast<std::uint16_t>(Coord(x1)));
  p = Record(fn::LineTo, 4);
  PutU16(p, static_cast<std::uint16_t>(Coord(y2)));
  PutU16(p + 2, static_cast<std::uint16_t>(Coord(x2)));
}

// The format stores the parameters of the call last to first, hence bottom and right before top
// and left.
void PageWriter::Rectangle(const Rect& r, const Pen& pen, const Brush& brush) {
  SelectPen(pen);
  SelectBrush(brush);
  auto* p = Record(fn::Rectangle, 8);
  PutU16(p, static_cast<std::uint16_t>(Coord(r.bottom)));
  PutU16(p + 2, static_cast<std::uint16_t>(Coord(r.right)));
  PutU16(p + 4, static_cast<std::uint16_t>(Coord(r.top)));
  PutU16(p + 6, static_cast<std::uint16_t>(Coord(r.left)));
}

// Width and height come from the bitmap's own 40-byte header, so shorter data is refused before
// anything is written. The whole bitmap, header included, follows 22 bytes of parameters.
void PageWriter::Image(const Rect& dest, std::span<const std::uint8_t> dib) {
  if (dib.size() < 40) throw std::invalid_argument("page writer: bitmap without its header");
  auto src_w = static_cast<std::int32_t>(GetU32(dib, 4));
  auto src_h = static_cast<std::int32_t>(GetU32(dib, 8));
  auto* p = Record(fn::StretchDib, 22 + dib.size());
  PutU32(p, kSrcCopy);
  PutU16(p + 4, 0);  // colours are RGB values
  PutU16(p + 6, static_cast<std::uint16_t>(Coord(src_h < 0 ? -src_h : src_h)));
  PutU16(p + 8, static_cast<std::uint16_t>(Coord(src_w)));
  PutU16(p + 10, 0);
  PutU16(p + 12, 0);
  PutU16(p + 14, static_cast<std::uint16_t>(Coord(dest.bottom - dest.top)));
  PutU16(p + 16, static_cast<std::uint16_t>(Coord(dest.right - dest.left)));
  PutU16(p + 18, static_cast<std::uint16_t>(Coord(dest.top)));
  PutU16(p + 20, static_cast<std::uint16_t>(Coord(dest.left)));
  std::memcpy(p + 22, dib.data(), dib.size());
}

// The byte count tells a reader where the target ends, as padding may follow: a target of 5 bytes
// takes 9 parameter bytes, padded to 10.
void PageWriter::Link(std::string_view target) {
  if (target.size() > kMaxTextRun) target = {};  // no address is that long: the texts stay unlinked
  // Escape function, byte count, the bytes (Record pads them to a word).
  auto* p = Record(fn::Escape, 4 + target.size());
  PutU16(p, kMfComment);
  PutU16(p + 2, static_cast<std::uint16_t>(target.size()));
  // An empty target (the end of a linked run) has no bytes to copy.
  if (!target.empty()) std::memcpy(p + 4, target.data(), target.size());
}

void PageWriter::Literal(bool on) {
  // A comment of one control byte, which no link address holds.
  auto* p = Record(fn::Escape, 4 + 1);
  PutU16(p, kMfComment);
  PutU16(p + 2, 1);
  p[4] = static_cast<std::uint8_t>(on ? kLiteralOn : kLiteralOff);
}

// The end record goes in first, so that the sizes below take it in, and h is fetched after it
// because appending may move the buffer.
void PageWriter::EndPage() {
  Record(fn::Eof, 0);
  open_ = false;
  // Placeable header: key, handle, box, units per inch, reserved, checksum.
  std::uint8_t* h = out_.data();
  PutU32(h, kPlaceableKey);
  PutU16(h + 4, 0);
  PutU16(h + 6, 0), PutU16(h + 8, 0);
  PutU16(h + 10, static_cast<std::uint16_t>(page_.width));
  PutU16(h + 12, static_cast<std::uint16_t>(page_.height));
  PutU16(h + 14, page_.units_per_inch);
  PutU32(h + 16, 0);
  // Covers the 20 bytes before it, so it must be set after them.
  PutU16(h + 20, PlaceableChecksum({h, 20}));
  // Metafile header: in memory, 9 words, version 3.0, size in words, objects,
  // largest record, no parameters.
  std::uint8_t* m = h + kPlaceableSize;
  PutU16(m, 1);
  PutU16(m + 2, 9);
  PutU16(m + 4, 0x0300);
  PutU32(m + 6, static_cast<std::uint32_t>((out_.size() - kPlaceableSize) / 2));
  PutU16(m + 10, static_cast<std::uint16_t>(used_.size()));
  PutU32(m + 12, max_record_);
  PutU16(m + 16, 0);
}

void PageWriter::Save(const std::filesystem::path& file) const {
  if (open_ || out_.size() < kFirstRecord) throw std::logic_error("page writer: page not finished");
  auto tmp = file;
  tmp += ".part";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out_.data()), static_cast<std::streamsize>(out_.size()));
    // Closing flushes the stream, so a write that fails only at that point still shows in the
    // check below.
    f.close();
    if (!f) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw std::runtime_error("cannot write page file " + file.string());
    }
  }
  std::filesystem::rename(tmp, file);
}

void PageWriter::SaveBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  // A listing writes thousands of pages: one open, write and close each.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = fd >= 0;
  int error = ok ? 0 : errno;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // write may take fewer bytes than asked for; done moves on by what it took and the loop
    // continues from there.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      // A return of 0 sets no errno, so it is reported as a full disk.
      error = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // close runs after a failed write too, so the descriptor is not leaked, but its error counts
  // only if nothing failed before it.
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    // "No space left on device" says what the user can do about it.
    throw std::runtime_error("cannot write page file " + file.string() + ": " + std::strerror(error));
  }
}

}  // namespace tv::wmf
