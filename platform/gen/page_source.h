#pragma once
// The pages of one report as a generator reads them: a source that can play
// any page into a sink, as often as asked. The grid outputs read the pages
// twice (once to find the columns, once to write), so nothing but the column
// boundaries is held between pages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wmf/page_sink.h"

namespace tv::gen {

class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual std::size_t PageCount() const = 0;
  // Plays page `index` (0-based) as BeginPage ... EndPage. Throws GenError
  // when the page cannot be read.
  virtual void PlayPage(std::size_t index, wmf::PageSink& sink) const = 0;
};

// Pages kept in memory as the calls that drew them: for tests, and for
// callers that produce pages without page files.
class RecordedPages final : public PageSource, public wmf::PageSink {
 public:
  std::size_t PageCount() const override { return pages_.size(); }
  void PlayPage(std::size_t index, wmf::PageSink& sink) const override;

  void BeginPage(const wmf::PageInfo& page) override;
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
            std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const wmf::Pen& pen) override;
  void Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) override;
  void Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) override;
  void EndPage() override {}
  void Link(std::string_view target) override;
  void Literal(bool on) override;

 private:
  struct Op {
    enum Kind : std::uint8_t { kText, kLine, kRect, kImage, kLink, kLiteral } kind = kText;
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    std::string text, face;  // text, link target, or bitmap bytes for an image
    wmf::Font font;
    std::uint32_t colour = 0;
    wmf::TextAlign align = wmf::TextAlign::Left;
    bool has_clip = false;
    wmf::Rect clip;
    wmf::Pen pen;
    wmf::Brush brush;
  };
  struct Page {
    wmf::PageInfo info;
    std::vector<Op> ops;
  };
  std::vector<Page> pages_;
};

// A subset of another source's pages, in the order given (0-based indexes):
// how marked pages and a single page reach a generator.
class SelectedPages final : public PageSource {
 public:
  SelectedPages(const PageSource& all, std::vector<std::size_t> indexes)
      : all_(all), indexes_(std::move(indexes)) {}
  std::size_t PageCount() const override { return indexes_.size(); }
  void PlayPage(std::size_t index, wmf::PageSink& sink) const override {
    all_.PlayPage(indexes_.at(index), sink);
  }

 private:
  const PageSource& all_;
  std::vector<std::size_t> indexes_;
};

}  // namespace tv::gen
