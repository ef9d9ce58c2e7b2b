#pragma once
// A streaming PDF writer for report pages. Each page's content is compressed
// and written out as soon as the page ends, so memory stays flat however many
// rows a report has; only a few bytes per page (object offsets) are kept for
// the cross-reference table.
//
// The compressing and writing of a finished page run on a thread of the
// writer's own while the caller draws the next pages; at most eight pages
// wait, and the file's bytes are those of a writer doing it all in order (every
// other write first waits for the pages before it).
//
// Text uses the PDF standard fonts with WinAnsiEncoding, so the Windows-1252
// bytes of the page files go into the file unchanged and read back as written;
// the widths are those of the metric-compatible Liberation faces, declared in
// each font dictionary so that every viewer spaces text as we measured it.
#include <array>
#include <bitset>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ordered_worker.h"
#include "platform/gen/font_metrics.h"
#include "platform/gen/output_file.h"
#include "platform/wmf/page_sink.h"

namespace tv::gen {

struct PdfInfo {  // Windows-1252 texts; empty ones are left out
  std::string title, author, subject, keywords, creator, producer;
};

struct PdfOptions {
  bool compress_text = true;
  bool compress_images = true;
  int compression_level = 1;  // zlib level: 1 keeps large listings fast
  // Page size in points for pages whose page file gives none.
  double default_width = 612, default_height = 792;
  // Faces (bits by FontMetrics::index) written into the file as subsets of
  // the TrueType files they were measured with, with a ToUnicode map; the
  // others are named as standard fonts. Whole faces instead of subsets when
  // embed_whole.
  std::uint16_t embed_fonts = 0;
  bool embed_whole = false;
  // Texts that look like a web or mail address become links to it.
  bool link_text = false;
  // The header's version (1.minor) and the catalogue's viewer settings, by
  // the codes of the finishing stage: page layout 0 to 6 and page mode 0 to
  // 6 (0: none given), viewer preference flags 0 to 63.
  int version_minor = 4;
  int page_layout = 0, page_mode = 0, viewer_preferences = 0;

  bool operator==(const PdfOptions&) const = default;
};

// The catalogue's names for the codes above ("" for 0 and codes out of range).
std::string_view PageLayoutName(int code);
std::string_view PageModeName(int code);
// The viewer preference of flag bit `bit` (0 to 5).
std::string_view ViewerPreferenceName(int bit);

// A growing array kept in blocks of 4,096: the cross-reference table and the
// page list of a long document grow by a few bytes a page, never by copying
// the whole table into one twice its size.
template <class T>
class BlockArray {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  void push_back(const T& v) { resize(size_ + 1, v); }
  // A block is not cleared as it comes: every entry below the size is set here.
  void resize(std::size_t n, const T& v) {
    while (blocks_.size() * kBlock < n) blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    for (std::size_t i = size_; i < n; ++i) (*this)[i] = v;
    size_ = n;
  }

 private:
  static constexpr std::size_t kBlock = 4096;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

class PdfStreamWriter final : public wmf::PageSink {
 public:
  PdfStreamWriter(std::filesystem::path path, PdfOptions options = {});
  ~PdfStreamWriter() override;
  PdfStreamWriter(const PdfStreamWriter&) = delete;
  PdfStreamWriter& operator=(const PdfStreamWriter&) = delete;

  void SetInfo(PdfInfo info) { info_ = std::move(info); }
  // An outline entry pointing at a page (0-based); parent -1 for a top-level
  // entry, else the index AddBookmark returned for the parent. Entries may
  // name pages not yet written, but must exist by Finish.
  int AddBookmark(std::string_view title, int page, int parent = -1);
  int PageCount() const { return static_cast<int>(page_ids_.size()); }

  // Writes the trailer and gives the file its name. A document without pages
  // is refused: it would not be a valid PDF.
  void Finish();

  // Placed pages: a page of a size of its own (points), onto which one or
  // more page files are drawn, each scaled into a rectangle (points, from
  // the page's top left). Between BeginPlacement and EndPlacement the sink
  // calls draw the placed page file, whose BeginPage and EndPage are not
  // used; PlacedSink below turns a page file's play into exactly that.
  void BeginSizedPage(double width_pt, double height_pt);
  void BeginPlacement(const wmf::PageInfo& source, double x, double y, double width, double height);
  void EndPlacement();

  void BeginPage(const wmf::PageInfo& page) override;
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
            std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const wmf::Pen& pen) override;
  void Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) override;
  void Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) override;
  void EndPage() override;
  void Link(std::string_view target) override;

 private:
  struct Deflater;
  struct Bookmark {
    std::string title;
    int page = 0, parent = -1;
  };
  // A finished page on its way to the file: its content stream, then the
  // page object.
  static constexpr std::size_t kBatch = 4;
  struct PageJob {
    std::uint32_t content_id = 0, page_id = 0;
    std::string content, page_dict;
  };
  void Enqueue(PageJob job);
  void WritePage(PageJob& job);
  // Waits until every page handed over is in the file; rethrows what writing
  // one of them threw. Only then may this thread write to the file itself.
  void Drain();
  std::uint32_t NewObject();
  void BeginObject(std::uint32_t id);
  void WriteStream(std::uint32_t id, std::string_view dict_extra, std::string_view data, bool compress);
  // The same with the body as it goes into the file, already packed when `packed`.
  void WriteStreamBody(std::uint32_t id, std::string_view dict_extra, std::string_view body, bool packed);
  void SetFill(std::uint32_t colour);
  void SetStroke(const wmf::Pen& pen);
  void Num(double v);
  double X(double units) const { return units * scale_; }
  double Y(double units) const { return height_pt_ - units * scale_; }
  void WriteOutlines(std::uint32_t outlines_id);
  void WriteEmbeddedFont(int index, std::uint32_t font_id);

  OutputFile file_;
  PdfOptions options_;
  PdfInfo info_;
  std::unique_ptr<Deflater> deflater_;
  // Written by whichever thread writes the file, which Drain keeps to one
  // at a time; ids are handed out by next_id_ on the caller's thread.
  BlockArray<std::uint64_t> offsets_;
  std::uint32_t next_id_ = 1;
  BlockArray<std::uint32_t> page_ids_;
  std::array<std::uint32_t, 12> font_ids_{};
  // The codes each embedded face shows in the file.
  std::array<std::bitset<256>, 12> codes_used_{};
  std::vector<Bookmark> bookmarks_;
  std::string scratch_;

  // The page being written.
  bool in_page_ = false;
  double scale_ = 1, width_pt_ = 0, height_pt_ = 0;
  std::string content_;
  std::uint16_t fonts_used_ = 0;
  std::vector<std::uint32_t> images_;
  // The face of the last text drawn, and what it was found to be: a page
  // draws field after field in the same few faces.
  struct LastFace {
    bool known = false;
    std::string name;
    bool bold = false, italic = false;
    bool barcode = false;
    const FontMetrics* metrics = nullptr;  // of a face that is no barcode's
  } last_face_;
  // Graphics state as last set on this page, to leave out repeated settings.
  int cur_font_ = -1;
  double cur_size_ = -1, cur_line_width_ = -1;
  std::int64_t cur_fill_ = -1, cur_stroke_ = -1;
  int cur_dash_ = 0;
  bool finished_ = false;
  // A sized page keeps its own media box whatever is placed on it.
  bool sized_page_ = false, placing_ = false;
  double media_w_ = 0, media_h_ = 0;
  // The placement's scale and offset (points), identity outside one.
  double place_a_ = 1, place_d_ = 1, place_e_ = 0, place_f_ = 0;
  // Links found on the page being written: rectangle and address.
  struct LinkBox {
    double left, bottom, right, top;
    std::string uri;
  };
  std::vector<LinkBox> links_;
  // The whole address the texts being drawn show in part (see Link).
  std::string link_target_;
  void FindLink(std::string_view text, double left, double baseline, double width, double top,
                const FontMetrics& m, double em);

  // What writing the first page (on the caller's thread) threw.
  std::exception_ptr inline_failure_;
  // Content buffers to reuse, kept under the page thread's lock.
  std::vector<std::string> spare_;
  // Last: its thread writes to what is above.
  OrderedWorker<PageJob> worker_;
};

// Forwards one page file's drawing onto a placed rectangle of the writer's
// current sized page.
class PlacedSink final : public wmf::PageSink {
 public:
  PlacedSink(PdfStreamWriter& writer, double x, double y, double width, double height)
      : writer_(writer), x_(x), y_(y), w_(width), h_(height) {}
  void BeginPage(const wmf::PageInfo& page) override { writer_.BeginPlacement(page, x_, y_, w_, h_); }
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
            std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) override {
    writer_.Text(x, y, text, font, colour, align, clip);
  }
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
            const wmf::Pen& pen) override {
    writer_.Line(x1, y1, x2, y2, pen);
  }
  void Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) override {
    writer_.Rectangle(r, pen, brush);
  }
  void Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) override { writer_.Image(dest, dib); }
  void EndPage() override { writer_.EndPlacement(); }
  void Link(std::string_view target) override { writer_.Link(target); }

 private:
  PdfStreamWriter& writer_;
  double x_, y_, w_, h_;
};

}  // namespace tv::gen
