#pragma once
// Quote line items: the priced lines of the estimate in the QUOTES buffer as
// three parallel multi-line columns for a quotation (descriptions, quantities
// and prices per quantity), either what the price includes or the optional
// extras. A line's price includes its sub-lines to any depth; prices are the
// estimate's own times QTE:CurrencyRate, shown with CUR:Symbol.
//
// The descriptions and the prices column are kept level: after each line the
// shorter of the two gains empty lines until both controls show as many
// (the print target's LineCount). The quantities column is never padded.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/file_manager.h"
#include "platform/core/fieldref.h"
#include "platform/data/file.h"

namespace tv::lib {

// One column: the caller's STRING or CSTRING variable (RefOf(LOC:...)), which
// its report control shows, and that control's number. Texts beyond the
// variable's size are cut off.
struct LineItemColumn {
  FieldRef text;
  std::int32_t control = 0;
};

struct LineItemColumns {
  LineItemColumn quantities;    // control accepted, not used
  LineItemColumn descriptions;  // heading, then one entry per line
  LineItemColumn prices;        // quantity header (or an empty line), then the prices
  // The lines a control shows for its current text (the report engine's
  // LineCount with the caller's report as the target). Null: no padding.
  std::function<int(std::int32_t control)> line_count;
};

// The rows of one estimate in the order of `key` (an estimate id, then a
// sequence), from sequence 0 on: loaded into the file's buffer one by one
// as the scan's Next() reads them. The scan ends at the estimate's last row;
// no row of the next estimate is read.
// With `read`, only the set's fields of each row load.
data::Scan EstimateRows(classlib::FileManager& fm, classlib::KeyRef key, std::int32_t quote,
                        std::shared_ptr<const data::ReadSet> read = nullptr);

// QuoteLineItems: appends to the columns (callers empty them first).
// first_quantity_only 1: one price and one quantity per line.
// extras 1: the optional extras ("Optional extras:"); otherwise the lines the
// price includes ("Your price includes:"). Nothing passes: all stay empty.
void QuoteLineItems(const LineItemColumns& columns, std::uint8_t first_quantity_only, std::uint8_t extras);

// The estimate's workings as one walk read them, for a caller that takes both
// the lines and the extras of one estimate: the second call reads the kept
// rows instead of walking the file again, and leaves the WORKINGS buffer as
// the walk left it. Kept for the estimate whose id it holds; another
// estimate in the QUOTES buffer is walked afresh.
struct QuoteWorkingRows {
  struct Row {
    std::int64_t row = 0;
    std::vector<std::byte> image;
    std::shared_ptr<const data::ReadSet> read;  // the fields the image holds; null: all
  };
  // The fields the walk loads, set by the caller before the first call:
  // null, whole rows.
  std::shared_ptr<const data::ReadSet> read;
  bool walked = false;
  std::int32_t quote = 0;
  std::vector<Row> rows;  // the estimate's, in the walk's order
  Row end;                // the buffer and its row when the walk ended
};
void QuoteLineItems(const LineItemColumns& columns, std::uint8_t first_quantity_only, std::uint8_t extras,
                    QuoteWorkingRows& kept);

// The exported form: (quantities, control, descriptions, control, prices,
// control, first-quantity flag, extras flag), the three texts by reference
// (5000, 5000 and 1000 characters). It has no report to count lines on, so
// the columns are not padded.
void QuoteLineItems(std::string& quantities, std::int32_t quantities_control, std::string& descriptions,
                    std::int32_t descriptions_control, std::string& prices, std::int32_t prices_control,
                    std::uint8_t first_quantity_only, std::uint8_t extras);

}  // namespace tv::lib
