/*
 * Records drawing calls page by page and replays them into another sink in the same order.
 * BeginPage opens a page, and each later call appends one Op to the last page; calls made before
 * the first BeginPage are dropped. PlayPage changes nothing recorded, so a page can be played
 * repeatedly.
 */
#include "platform/gen/page_source.h"

#include "platform/gen/output_file.h"

namespace tv::gen {

void RecordedPages::BeginPage(const wmf::PageInfo& page) { pages_.push_back({page, {}}); }

// Copies what the call only lends: the text, the face name and the clip rectangle, whose pointer
// may be null.
void RecordedPages::Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
                         std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) {
  if (pages_.empty()) return;
  Op op;
  op.kind = Op::kText;
  op.a = x;
  op.b = y;
  op.text = text;
  op.face = font.face;
  op.font = font;
  op.colour = colour;
  op.align = align;
  if (clip) {
    op.has_clip = true;
    op.clip = *clip;
  }
  pages_.back().ops.push_back(std::move(op));
}

// The four numbers a to d serve several kinds: end points here, left, top, right and bottom for
// rectangles and images.
void RecordedPages::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         const wmf::Pen& pen) {
  if (pages_.empty()) return;
  Op op;
  op.kind = Op::kLine;
  op.a = x1, op.b = y1, op.c = x2, op.d = y2;
  op.pen = pen;
  pages_.back().ops.push_back(std::move(op));
}

void RecordedPages::Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) {
  if (pages_.empty()) return;
  Op op;
  op.kind = Op::kRect;
  op.a = r.left, op.b = r.top, op.c = r.right, op.d = r.bottom;
  op.pen = pen;
  op.brush = brush;
  pages_.back().ops.push_back(std::move(op));
}

// The bitmap's bytes go into the op's string with their length, so zero bytes among them survive.
void RecordedPages::Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) {
  if (pages_.empty()) return;
  Op op;
  op.kind = Op::kImage;
  op.a = dest.left, op.b = dest.top, op.c = dest.right, op.d = dest.bottom;
  op.text.assign(reinterpret_cast<const char*>(dib.data()), dib.size());
  pages_.back().ops.push_back(std::move(op));
}

void RecordedPages::Link(std::string_view target) {
  if (pages_.empty()) return;
  Op op;
  op.kind = Op::kLink;
  op.text = target;
  pages_.back().ops.push_back(std::move(op));
}

// The switch is stored as 1 or 0 in a, and replayed in its place among the other calls.
void RecordedPages::Literal(bool on) {
  if (pages_.empty()) return;
  Op op;
  op.kind = Op::kLiteral;
  op.a = on ? 1 : 0;
  pages_.back().ops.push_back(std::move(op));
}

void RecordedPages::PlayPage(std::size_t index, wmf::PageSink& sink) const {
  // The index counts from 0 but the message from 1: index 4 of a four-page recording reports page
  // 5.
  if (index >= pages_.size()) throw GenError("no page " + std::to_string(index + 1));
  const Page& p = pages_[index];
  sink.BeginPage(p.info);
  for (const Op& op : p.ops) {
    switch (op.kind) {
      case Op::kText: {
        wmf::Font f = op.font;
        // The face is set from the op's own string, so the replayed font does not rely on the name
        // the recording caller held.
        f.face = op.face;
        sink.Text(op.a, op.b, op.text, f, op.colour, op.align, op.has_clip ? &op.clip : nullptr);
        break;
      }
      case Op::kLine:
        sink.Line(op.a, op.b, op.c, op.d, op.pen);
        break;
      case Op::kRect:
        sink.Rectangle({op.a, op.b, op.c, op.d}, op.pen, op.brush);
        break;
      case Op::kImage:
        sink.Image({op.a, op.b, op.c, op.d},
                   {reinterpret_cast<const std::uint8_t*>(op.text.data()), op.text.size()});
        break;
      case Op::kLink:
        sink.Link(op.text);
        break;
      case Op::kLiteral:
        sink.Literal(op.a != 0);
        break;
    }
  }
  // EndPage is not recorded, so it is sent here, once for each page, even an empty one.
  sink.EndPage();
}

}  // namespace tv::gen
