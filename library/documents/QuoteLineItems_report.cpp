/*
 * Turns the workings of the estimate in the QUOTES buffer into three text columns, in two passes.
 * The first pass walks the workings, or replays rows kept from an earlier walk, and sorts them
 * into top-level lines and sub-lines. The second adds the sub-lines into their lines and appends
 * each line to the columns. It has to wait for the first, since a sub-line may come before or
 * after its parent. The column variables themselves hold the state: they are read back and stored
 * again for every line.
 */
#include "library/documents/QuoteLineItems_report.h"

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/layout.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace quote_line_items {

constexpr std::string_view kLine = "\r\n";
constexpr std::string_view kGap = "    ";  // between the cells of one line

// A top-level working as it will be printed. The first zero in quantity ends the line: prices from
// there on are neither summed nor shown.
struct Line {
  std::int32_t working = 0;
  std::int32_t parent = 0;
  std::array<Decimal, 5> quantity{};
  std::string description;
  std::array<Decimal, 5> sell{};
  bool print_line = false, has_tasks = false, valid = false;
  // 0 belongs to the price only, 1 to the extras only; another value, such as 2, passes both tests
  // and can appear in either list.
  std::uint8_t extra = 0;
};

// A working that is not printed but whose prices go into its parent's; parent is matched against
// the working id of a line or of another sub-line.
struct SubLine {
  std::int32_t working = 0;
  std::int32_t parent = 0;
  bool has_tasks = false;
  std::array<Decimal, 5> sell{};
};

// Sets text flush right: "12" in a width of 5 becomes three blanks and "12". Text as wide as the
// width or wider comes back whole, never cut.
std::string RightIn(std::string_view text, std::size_t width) {
  text = Clip(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

// Column text as the variable holds it now, without trailing blanks.
std::string Current(const LineItemColumn& c) {
  const FieldRef& f = c.text;
  if (!f.valid()) return {};
  // Read in place: the columns are long and read after every line.
  const char* p = static_cast<const char*>(f.addr);
  if (f.kind == Kind::String) return std::string(Clip(std::string_view(p, f.size)));
  // The length is bounded by the variable's size, so a text that fills it without a terminator is
  // not read past its end.
  if (f.kind == Kind::CString) return std::string(Clip(std::string_view(p, ::strnlen(p, f.size))));
  return std::string(Clip(f.Get().ToString()));
}

void Store(const LineItemColumn& c, const std::string& text) {
  if (c.text.valid()) c.text.Set(Value(text));
}

// Without a counter every control answers 0, so the two columns compare as level and no padding is
// added.
int Lines(const LineItemColumns& cols, const LineItemColumn& c) {
  return cols.line_count ? cols.line_count(c.control) : 0;
}

// The rate that turns stored prices into the estimate's currency; an estimate
// saved without a rate is in the base currency (a rate of 0 would price
// everything at nothing).
Decimal CurrencyRate() {
  Decimal rate = dict::QTE.CurrencyRate.get();
  return rate.IsZero() ? Decimal::FromInt(1) : rate;
}

// The working's five values of one kind.
std::array<Decimal, 5> Sells(bool include_tax) {
  const auto& w = dict::QTW;
  if (include_tax) return {w.Total1.get(), w.Total2.get(), w.Total3.get(), w.Total4.get(), w.Total5.get()};
  return {w.Net1.get(), w.Net2.get(), w.Net3.get(), w.Net4.get(), w.Net5.get()};
}
std::array<Decimal, 5> BaseQuantities() {
  const auto& w = dict::QTW;
  return {w.BaseQuantity1.get(), w.BaseQuantity2.get(), w.BaseQuantity3.get(), w.BaseQuantity4.get(),
          w.BaseQuantity5.get()};
}

class LineItems {
 public:
  // Reads the QTE and CUR buffers as they stand and fetches neither, so the caller must have the
  // estimate and its currency loaded first.
  LineItems(const LineItemColumns& cols, bool first_only, bool extras)
      : cols_(cols), first_only_(first_only), extras_(extras) {
    for (int n = 1; n <= 5; ++n) {
      const auto k = std::to_string(n);
      // The first zero quantity ends the count: 500, 1000, 0, 2000 gives two texts.
      if (dict::FindFieldRef("QTE:Quantity" + k).Get().ToLong() == 0) break;
      texts_.push_back(std::string(Clip(dict::FindFieldRef("QTE:QuantityText" + k).Get().ToString())));
    }
    // Texts "500" and "1000" leave the minimum of 8, so the width is 10 and the picture for the
    // symbol "$" is @n~$~10.2; without a symbol it is @n10.2.
    std::size_t widest = 8;
    for (const auto& t : texts_) widest = std::max(widest, t.size());
    width_ = widest + 2;
    const std::string symbol(Clip(dict::CUR.Symbol.view()));
    picture_ = (symbol.empty() ? std::string("@n") : "@n~" + symbol + "~") + std::to_string(width_) + ".2";
    rate_ = CurrencyRate();
  }

  void Collect() {
    auto& workings = dict::Access::WORKINGS;
    const std::int32_t quote = dict::QTE.QuoteID;
    workings.Clear();
    dict::QTW.QuoteID = quote;
    // Starting from sequence 0 puts the walk on the estimate's first row; the loop ends at the
    // first row of another estimate.
    dict::QTW.Sequence = 0;
    if (workings.SetKeyFrom(dict::QTW_QuoteIDSequenceKey) != 0) return;
    while (workings.Next() == 0 && dict::QTW.QuoteID == quote) Take();
  }

  // The same from rows a walk kept (walking once when none are kept yet).
  void Collect(QuoteWorkingRows& kept) {
    auto& workings = dict::Access::WORKINGS;
    const std::int32_t quote = dict::QTE.QuoteID;
    if (!kept.walked || kept.quote != quote) {
      // The caller's read set has to survive the reset of the kept rows, because the walk below
      // still uses it.
      auto read = std::move(kept.read);
      kept = {};
      kept.read = std::move(read);
      kept.walked = true;
      kept.quote = quote;
      workings.Clear();
      // Copies the buffer, since the scan loads each next row over the last one.
      auto image = [&] {
        const auto b = workings.Buffer();
        return QuoteWorkingRows::Row{workings.File().CurrentRow(), {b.begin(), b.end()}, kept.read};
      };
      for (auto rows = EstimateRows(workings, dict::QTW_QuoteIDSequenceKey, quote, kept.read); rows.Next();)
        kept.rows.push_back(image());
      kept.end = image();
    }
    for (const auto& r : kept.rows) {
      // Puts the row back into the buffer, so Take finds the same QTW fields as on a live walk.
      // Changes made to the file since that walk are not seen.
      workings.File().Recall(r.image, r.row, r.read);
      Take();
    }
    workings.File().Recall(kept.end.image, kept.end.row, kept.end.read);
  }

  void Print() {
    for (Line& line : lines_) {
      // The print flag counts only for lines the price includes; an extra prints whatever its flag
      // says.
      if (extras_ ? line.extra == 0 : (line.extra == 1 || !line.valid || !line.print_line)) continue;
      // The heading comes with the first line that prints, so an estimate with none leaves the
      // columns untouched. Text the caller left in the descriptions suppresses it.
      if (Current(cols_.descriptions).empty()) Heading();
      if (line.has_tasks) {
        // The line's own id goes in first, so parent links leading back to it add nothing.
        std::set<std::int32_t> seen{line.working};
        AddSubLines(line, line.working, seen);
      }
      Emit(line);
    }
  }

 private:
  void Take() {
    const std::uint8_t extra = dict::QTW.Extra;
    const bool valid = dict::QTW.Valid != 0;
    if (extras_ ? extra == 0 : (extra == 1 || !valid)) return;
    std::string description;
    // This comes before the split below, so a sub-line whose item is gone drops out of its
    // parent's price too.
    if (!Describe(description)) return;
    const bool include_tax = dict::QTE.IncludeTax != 0;
    const auto sells = Sells(include_tax);
    // A working whose parent type is AUTO stands as a top-level line although it has a parent.
    const bool is_sub = dict::QTW.ParentID != 0 && Upper(Trim(dict::QTW.ParentType.view())) != "AUTO";
    if (is_sub) {
      if (dict::QTW.PrintLine != 0) return;  // printed as a line of its own, never summed
      subs_.push_back({dict::QTW.WorkingID, dict::QTW.ParentID, dict::QTW.HasTasks == 1, sells});
      return;
    }
    // Every line starts from nothing: a line never shows what the line
    // before it left in the row.
    Line line;
    line.working = dict::QTW.WorkingID;
    line.parent = dict::QTW.ParentID;
    line.description = std::move(description);
    const auto base = BaseQuantities();
    // Only the counted quantities are copied; the rest stay zero, which is what stops the loops in
    // AddSubLines and Emit.
    for (std::size_t n = 0; n < texts_.size(); ++n) {
      line.quantity[n] = base[n];
      line.sell[n] = sells[n];
    }
    line.print_line = dict::QTW.PrintLine != 0;
    line.has_tasks = dict::QTW.HasTasks == 1;
    line.extra = extra;
    line.valid = valid;
    lines_.push_back(std::move(line));
  }

  // The item's specification, else the working's own description. A working
  // whose item is gone is left out; a working of another kind keeps its own
  // description.
  static bool Describe(std::string& description) {
    // The lookups below load the item into the LABOUR, MATERIAL or OUTWORK buffer, replacing what
    // was there.
    const std::string type = Upper(Trim(dict::QTW.Type.view()));
    std::string spec;
    if (type == "L") {
      dict::Access::LABOUR.Clear();
      dict::LBR.LabourID = dict::QTW.LabourID;
      if (dict::Access::LABOUR.TryFetch(dict::LBR_LabourIDKey) != 0) return false;
      spec = std::string(Clip(dict::LBR.Specification.view()));
    } else if (type == "M") {
      dict::Access::MATERIAL.Clear();
      dict::MTL.MaterialID = dict::QTW.MaterialID;
      if (dict::Access::MATERIAL.TryFetch(dict::MTL_MaterialIDKey) != 0) return false;
      spec = std::string(Clip(dict::MTL.Specification.view()));
    } else if (type == "O") {
      dict::Access::OUTWORK.Clear();
      dict::OW.OutworkID = dict::QTW.OutworkID;
      if (dict::Access::OUTWORK.TryFetch(dict::OW_OutworkIDKey) != 0) return false;
      spec = std::string(Clip(dict::OW.Specification.view()));
    }
    description = spec.empty() ? std::string(Clip(dict::QTW.Description.view())) : spec;
    return true;
  }

  // Sub-lines at every depth add into their top-level line. A working met
  // twice (parent links that form a loop) is added once.
  void AddSubLines(Line& line, std::int32_t parent, std::set<std::int32_t>& seen) {
    // A line at 100 with a sub-line at 20, which has one of its own at 5, ends at 125. The deeper
    // one is reached only if the sub-line's has_tasks is set.
    for (const SubLine& sub : subs_) {
      if (sub.parent != parent || !seen.insert(sub.working).second) continue;
      for (std::size_t n = 0; n < 5 && !line.quantity[n].IsZero(); ++n)
        line.sell[n] = line.sell[n] + sub.sell[n];
      if (sub.has_tasks) AddSubLines(line, sub.working, seen);
    }
  }

  void Heading() {
    const char* heading = extras_ ? "Optional extras:" : "Your price includes:";
    Store(cols_.descriptions, ModuleTranslator().TranslateString(heading));
    // With a single quantity there is no header; the prices column then begins with the empty line
    // that Emit's leading line break makes.
    if (dict::QTE.Quantity2 == 0) return;
    std::string prices = Current(cols_.prices);
    for (const auto& t : texts_) {
      prices += prices.empty() ? " " : std::string(kGap);
      prices += RightIn(t, width_ + 2);
    }
    Store(cols_.prices, prices);
  }

  void Emit(const Line& line) {
    std::string prices_line, quantities_line;
    const std::size_t last = first_only_ ? 1 : 5;
    for (std::size_t n = 0; n < last && !line.quantity[n].IsZero(); ++n) {
      if (n > 0) {
        prices_line += kGap;
        quantities_line += kGap;
      }
      // The rate is applied here, once, to the finished sum of the line and its sub-lines.
      prices_line += RightIn(Format(Value(line.sell[n] * rate_), picture_), width_ + 2);
      quantities_line += Value(line.quantity[n]).ToString();
    }
    Store(cols_.descriptions,
          Current(cols_.descriptions) + std::string(kLine) + std::string(Clip(line.description)));
    // Counted only after the store, because the counter answers for the text the control holds at
    // that moment.
    int shown = Lines(cols_, cols_.descriptions);
    Store(cols_.prices, Current(cols_.prices) + std::string(kLine) + std::string(Clip(prices_line)));
    int priced = Lines(cols_, cols_.prices);
    Store(cols_.quantities,
          Current(cols_.quantities) + std::string(kLine) + std::string(Clip(quantities_line)));
    // Level the two columns that stand side by side.
    if (shown > priced) {
      std::string p = Current(cols_.prices);
      // With 4 lines shown and 2 priced, two line breaks are added, and the next line starts level
      // in both columns.
      for (; shown > priced; ++priced) p += kLine;
      Store(cols_.prices, p);
    } else if (priced > shown) {
      std::string d = Current(cols_.descriptions);
      for (; priced > shown; ++shown) d += kLine;
      Store(cols_.descriptions, d);
    }
  }

  // The caller's columns are held by reference and must outlive this object.
  const LineItemColumns& cols_;
  bool first_only_, extras_;
  std::vector<std::string> texts_;  // the counted quantities' texts
  std::size_t width_ = 10;
  std::string picture_;
  Decimal rate_;
  std::vector<Line> lines_;
  std::vector<SubLine> subs_;
};

}  // namespace quote_line_items

data::Scan EstimateRows(classlib::FileManager& fm, classlib::KeyRef key, std::int32_t quote,
                        std::shared_ptr<const data::ReadSet> read) {
  data::File& file = fm.File();
  const int index = fm.KeyIndex(key);
  // As a key walk does: the file connects when it is not open (a scan of
  // an unknown key or an unconnected file reads nothing).
  if (index < 0 || fm.Connect(true) != 0) return {};
  data::ScanSpec spec = data::ScanSpec::ByKey(file.schema().keys[static_cast<std::size_t>(index)]);
  // The low bound names estimate and sequence, the high bound the estimate alone, so every
  // sequence from 0 up falls within the range.
  spec.low = {Value(static_cast<std::int64_t>(quote)), Value(std::int64_t{0})};
  spec.high = {Value(static_cast<std::int64_t>(quote))};
  spec.read = std::move(read);
  return file.OpenScan(spec);
}

void QuoteLineItems(const LineItemColumns& columns, std::uint8_t first_quantity_only, std::uint8_t extras) {
  classlib::ScopedOpen files{&dict::Access::QUOTES,   &dict::Access::WORKINGS, &dict::Access::LABOUR,
                             &dict::Access::MATERIAL, &dict::Access::OUTWORK,  &dict::Access::CURRENCY};
  // Any nonzero value turns on the first-quantity form, but only exactly 1 asks for the extras.
  quote_line_items::LineItems items(columns, first_quantity_only != 0, extras == 1);
  items.Collect();
  items.Print();
}

void QuoteLineItems(const LineItemColumns& columns, std::uint8_t first_quantity_only, std::uint8_t extras,
                    QuoteWorkingRows& kept) {
  classlib::ScopedOpen files{&dict::Access::QUOTES,   &dict::Access::WORKINGS, &dict::Access::LABOUR,
                             &dict::Access::MATERIAL, &dict::Access::OUTWORK,  &dict::Access::CURRENCY};
  quote_line_items::LineItems items(columns, first_quantity_only != 0, extras == 1);
  items.Collect(kept);
  items.Print();
}

void QuoteLineItems(std::string& quantities, std::int32_t quantities_control, std::string& descriptions,
                    std::int32_t descriptions_control, std::string& prices, std::int32_t prices_control,
                    std::uint8_t first_quantity_only, std::uint8_t extras) {
  // The work is done on fixed-size copies, which the columns can refer to as fields; the results
  // go back into the caller's strings at the end.
  FString<5000> q(quantities), d(descriptions);
  FString<1000> p(prices);
  LineItemColumns cols;
  cols.quantities = {RefOf(q), quantities_control};
  cols.descriptions = {RefOf(d), descriptions_control};
  cols.prices = {RefOf(p), prices_control};
  QuoteLineItems(cols, first_quantity_only, extras);
  quantities = q.str();
  descriptions = d.str();
  prices = p.str();
}

namespace quote_line_items {
// The form the host calls: three texts it passes by address, each with its control.
using HostForm = void(std::string&, std::int32_t, std::string&, std::int32_t, std::string&, std::int32_t,
                      std::uint8_t, std::uint8_t);
// The cast picks this form among the overloads of the same name.
const Registration kRegistration = Exported<static_cast<HostForm*>(&QuoteLineItems)>("QuoteLineItems");
}  // namespace quote_line_items

}  // namespace tv::lib
