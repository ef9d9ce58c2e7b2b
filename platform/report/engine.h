#pragma once
// The print engine: PRINT of a band binds its controls' values at that
// moment, lays the band out and starts a new page (form, page header, page
// footer) when it does not fit; breaks print their group headers and footers
// when their field changes; totals count, sum and average per group, page or
// report. Each finished page is written as a page file at once and only its
// name is kept, so a report of any length runs in the same memory. The
// writing runs on a thread of the engine's own while the next page is laid
// out; a page is listed only once its file is complete.
//
// Text is measured with the cached advance widths of wmf::FontCache, the
// tables the page players draw with, so a text found to wrap into three lines
// shows three lines on every output.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/report/structure.h"
#include "platform/wmf/fonts.h"
#include "platform/wmf/page_list.h"
#include "platform/wmf/writer.h"

namespace tv::report {

class PrintEngine {
 public:
  // Page files go to `folder` as <prefix>00001.wmf, <prefix>00002.wmf, ...
  PrintEngine(Report& report, std::filesystem::path folder, std::string prefix = "page");
  ~PrintEngine();
  PrintEngine(const PrintEngine&) = delete;
  PrintEngine& operator=(const PrintEngine&) = delete;

  // Takes the page geometry from the report. A report whose body does not fit
  // its page is a StructureError.
  void Open();
  bool IsOpen() const { return open_; }
  // PRINT(band). Group headers and footers of the breaks around a detail
  // band print first when their field changed. A hidden band, or one of no
  // height, prints nothing but is still counted by the totals.
  void Print(int band);
  // ENDPAGE: the page in progress is finished (with its footer); the next
  // band starts a new page. Nothing happens when no page is in progress.
  void EndPage();
  // Closes the open groups, finishes the last page and puts the page count
  // into the pages that show it. A report that printed nothing has no page.
  void Close();

  // The page files written and not yet handed over, in order (waits for
  // the pages being written).
  const std::vector<std::filesystem::path>& Pages();
  // Hands the page files over (the caller removes them when done).
  std::vector<std::filesystem::path> TakePages();
  // Appends the pages written since the last hand-over to `queue` and
  // forgets them: the owner of the preview queue holds the only list, so a
  // long report does not keep every name twice. A page still being written
  // follows in a later hand-over (Close waits for all of them).
  void HandOverPages(std::vector<std::filesystem::path>& queue);
  // The same into a page list, which keeps a number a page.
  void HandOverPages(wmf::PageList& queue);
  // The file of page `number` (1-based), handed over or not.
  std::filesystem::path PageFile(int number) const;
  // Once the pages written into the folder come to `budget` bytes, the
  // pages after them go to the folder `overflow` makes when first asked (a
  // folder on a memory file system holds a report's first pages, a disk's
  // the rest of a long one). An overflow that gives no folder fails the
  // page as a page that cannot be written does. Asked before Open.
  void SpillAfter(std::uint64_t budget, std::function<std::filesystem::path()> overflow);
  // The run's page number of the page in progress (or of the last page).
  int PageNumber() const { return page_no_; }
  // The next page starts the numbering again at 1: a run that prints several
  // documents numbers each document's pages as its own. The page-count
  // fields of the pages before it get the count of their own section, not
  // of the run. A page in progress keeps its number.
  void RestartPageNumbers();
  // The first page that still waits for the report's page count (0: none).
  // The pages before it stay as they are saved; it and those after it change
  // when the report closes.
  int FirstCountedPage() const { return fixups_.empty() ? 0 : static_cast<int>(fixups_.front().page); }

  // The number of lines the text of control `no` shows at its width now.
  int LineCount(int no);
  // What control `no` would print now.
  std::string DisplayText(int no);

  // Wraps a Windows-1252 text at `width` (page-file units) as the engine
  // lays it out: at blanks where it can, inside a word where it must; every
  // CR LF, LF or CR starts a new line.
  static std::vector<std::string_view> Wrap(std::string_view text, double width, const wmf::FontFace& face,
                                            double em);

 private:
  struct Resolved {
    const wmf::FontFace* face = nullptr;
    // Into the control's, band's or report's font, which outlive it.
    std::string_view name;
    double em = 200;  // page-file units
    int weight = 400;
    bool italic = false, underline = false, strikeout = false;
    std::uint32_t colour = 0;
    bool code39 = false;  // a barcode face, known with the face
  };
  struct Accumulator {
    std::int64_t count = 0;
    Decimal sum, low, high;
  };
  struct TotalInfo {
    int no = 0;
    int scope = 0;  // enclosing break, 0 for the report
  };
  struct BreakState {
    bool open = false;
    std::string last;
    std::vector<std::pair<int, Value>> snapshot;  // footer values of the group's last detail
  };
  // One page-count field left blank on a page: a few bytes a page, since a
  // listing of a million rows has one on each of its tens of thousands of
  // pages. How the count is shown is shared by all fields of one control.
  struct CountFixup {
    std::uint32_t page = 0;    // 1-based
    std::uint32_t offset = 0;  // of the blanks in the page file
    std::uint32_t style = 0;   // index into count_styles_
  };
  struct CountStyle {
    Align align = Align::Left;
    std::string picture;
  };
  struct Index;
  class Saver;
  // Moves the pages the saver has finished into pages_; with `wait`, after
  // the saver has finished all of them (rethrowing a failure to write one).
  void Collect(bool wait);

  void Reindex();
  void HandleBreaks(const std::vector<Control*>& chain);
  void CloseGroup(int break_no);
  void PrintChildren(Control& brk, ControlType kind);
  void Place(Control& band);
  void Tally(const Control& band);
  void Snapshot();
  std::int32_t BandHeight(const Control& band);
  // The texts BandHeight wrapped for the band it measured last, for that
  // band's drawing right after (a page break in between forgets them).
  struct Wrapped {
    const Control* control = nullptr;
    std::string text;
    std::vector<std::string_view> lines;  // into `text`
  };
  const Control* wrapped_band_ = nullptr;
  std::vector<Wrapped> wrapped_;
  void StartPage();
  // `closing`: the page ends the document (ENDPAGE, Close), so that the
  // footer's last-page-only controls print.
  void FinishPage(bool closing);
  void DrawFixed(const Control& band);
  void DrawBand(const Control& band, std::int32_t ox, std::int32_t oy, std::int32_t height);
  void DrawControl(const Control& c, const Control& band, std::int32_t ox, std::int32_t oy);
  void DrawString(Align align, const Resolved& f, std::int32_t x, std::int32_t y, std::int32_t w,
                  std::int32_t h, std::string_view text);
  // A text in a Code 39 font: its bars, and the text kept for text outputs.
  bool DrawBarcode(Align align, const Resolved& f, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::string_view text);
  void DrawImage(const Control& c, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  // The font control `c` draws with in `band`: its own, else the band's,
  // else the report's, property by property. Kept per control while no
  // control is made or removed and no font set: a listing draws the same
  // fields in the same fonts line after line.
  Resolved Font(const Control& c, const Control* band);
  Resolved ResolveFont(const Control& c, const Control* band);
  const wmf::FontFace& Face(std::string_view name, int weight, bool italic);
  Value CurrentValue(const Control& c);
  std::string Text(const Control& c);
  std::string FormattedText(const Control& c);
  std::string TotalText(const Control& c);
  std::int32_t T(double units) const;
  // Writes `count` into the page-count fields still blank.
  void PatchPageCounts(int count);
  // The number the page in progress shows: its place in its section.
  int ShownPage() const { return page_no_ - section_start_; }

  Report& report_;
  std::filesystem::path folder_;
  std::string prefix_;
  // SpillAfter's budget and folder; the bytes of this run's pages in folder_,
  // and the first page in the overflow folder (0: none).
  std::uint64_t spill_budget_ = ~std::uint64_t{0};
  std::function<std::filesystem::path()> make_overflow_;
  std::filesystem::path overflow_;
  std::uint64_t kept_bytes_ = 0;
  int spilled_from_ = 0;
  bool open_ = false;
  bool page_open_ = false;
  bool closing_page_ = true;  // the footer being drawn ends its document
  int page_no_ = 0;
  int section_start_ = 0;         // run pages before the current section
  bool restart_pending_ = false;  // the next page starts a new section
  std::int32_t page_w_ = 0, page_h_ = 0;
  std::int32_t body_x_ = 0, body_top_ = 0, body_bottom_ = 0;
  std::int32_t cur_y_ = 0;
  bool body_used_ = false;
  wmf::PageWriter writer_;
  std::vector<std::filesystem::path> pages_;
  std::unique_ptr<Saver> saver_;
  std::unique_ptr<Index> index_;
  std::uint64_t indexed_revision_ = ~std::uint64_t{0};
  std::map<int, Accumulator> totals_;
  std::map<int, BreakState> breaks_;
  std::vector<int> open_groups_;
  std::vector<Control*> break_chain_;      // HandleBreaks' breaks that print
  std::vector<std::string> break_values_;  // and their values, reused
  const std::vector<std::pair<int, Value>>* override_ = nullptr;
  std::vector<CountFixup> fixups_;
  std::vector<CountStyle> count_styles_;
  struct FaceSlot {
    std::string name;
    int weight;
    bool italic;
    const wmf::FontFace* face;
    bool code39;
  };
  std::vector<FaceSlot> faces_;
  std::size_t last_face_ = 0;  // the slot found last: consecutive controls share a face
  // Fonts resolved, by control number (up to kFontMemoSlots), with the
  // control and band they were resolved for.
  struct FontMemo {
    const Control* control = nullptr;
    const Control* band = nullptr;
    Resolved font;
  };
  static constexpr int kFontMemoSlots = 4096;
  std::vector<FontMemo> font_memo_;
  std::uint64_t memo_revision_ = ~std::uint64_t{0}, memo_font_revision_ = ~std::uint64_t{0};
  std::map<std::string, std::vector<std::uint8_t>> images_;
};

}  // namespace tv::report
