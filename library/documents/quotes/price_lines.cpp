/*
 * Turns the estimate in the QUOTES buffer into the price texts of a quotation letter, each column
 * one text holding a line per quantity. BuildQuotePriceLines runs the steps: it loads signatory,
 * currency and tax rate, converts the amounts, then formats them into a PriceLineOutputs, whose
 * members PriceLineFields offers under their LOC: names. The record buffers are shared state that
 * the steps read and overwrite in place, so their order matters, and afterwards QUOTES holds
 * converted amounts and display texts rather than the stored record. SumQuoteWorkings stands apart
 * and adds sub-line amounts into the working in the WORKINGS buffer.
 */
#include "library/documents/quotes/price_lines.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "library/documents/QuoteLineItems_report.h"
#include "library/documents/document_steps.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/estimating/unit_price.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/os/os.h"

namespace tv::lib {

namespace dict = tv::dictionary;

// The first two styles differ in name alone and otherwise keep the defaults of PriceLineStyle. The
// proposal takes the per-unit branch of BuildQuotePriceLines, fills the tab texts, and ignores
// request_for_quote because its supplier mode is off.
const PriceLineStyle kDetailedQuotePrices{.name = "DetailedQuote"};
const PriceLineStyle kSummaryQuotePrices{.name = "SummaryQuote"};
const PriceLineStyle kProposalPrices{.name = "Proposal",
                                     .tab_texts = true,
                                     .supplier_mode = false,
                                     .per_unit_columns = true,
                                     .job_worded_each = false,
                                     .origination_uae_exact = true};

namespace {

// Goes before a line, not after it, so a column never ends in a stray break and line n of each
// column stands beside line n of the others.
constexpr std::string_view kLine = "\r\n";

std::string Tr(std::string_view text) { return ModuleTranslator().TranslateString(text); }

// Field n (1 to 5) of a numbered family of the QUOTES buffer.
FieldRef Qte(std::string_view base, int n) {
  // The number is added as a single character, so n has to stay one digit: "Tax" and 3 give
  // "QTE:Tax3".
  return dict::FindFieldRef("QTE:" + std::string(base) + char('0' + n));
}
Decimal Dec(const FieldRef& f) { return f.Get().ToDecimal(); }

// The estimate's rate into its currency (DocumentRate): a rate of 0 in the
// base currency is 1. An estimate in another currency without a rate is
// refused, as is one with an amount its field cannot hold: its prices are
// never printed under the wrong sign or cut short.
Decimal QuoteRate() {
  const auto rate = DocumentRate(dict::QTE.CurrencyRate.get(), dict::QTE.Currency.view());
  if (rate) return *rate;
  RefuseDocument(NoRateRefusal(dict::QTE.Currency.view()));
  // The callers still need a number to calculate with after a refusal.
  return Decimal::FromInt(1);
}
// Converts the named buffer fields in place, so a second call on the same fields applies the rate
// twice. An empty text from ConvertAmounts means success; any other is the reason the document is
// refused with.
void ConvertQuote(std::span<const std::string_view> fields, const Decimal& rate) {
  if (std::string why = ConvertAmounts(fields, rate); !why.empty()) RefuseDocument(std::move(why));
}

// value / 100 x rate + value: the amount with tax, worked out before it is stored.
Decimal WithTax(const Decimal& value, const Decimal& rate) {
  // The rate is a percentage: 200 at 20 gives 200 / 100 x 20 + 200 = 240.
  return value / Decimal::FromInt(100) * rate + value;
}

std::string LeftJustified(std::string_view s) { return std::string(Trim(s)); }

// A numeric quantity text is shown grouped ("1000" becomes "1,000").
template <std::size_t N>
void GroupNumber(CString<N>& text) {
  // An empty text or one with words in it, such as "500 sets", is left as it was typed.
  const std::string_view t = Trim(text.view());
  if (!t.empty() && Numeric(t)) text = Format(Value(Decimal::Parse(t)), "@n8");
}

bool IsUae() { return Upper(Trim(dict::INI.CountryCode.view())) == "UAE"; }

// The per-unit wording after unit prices: " /1000", " each", " /sq.metre" ...
std::string UnitLabel(const PriceLineStyle& style) {
  // The trimmed number loses the padding of its picture, so a unit of "1000" reads " /1000". A
  // unit matching no case gets no wording, and neither does "JOB" in a style without
  // job_worded_each.
  const std::string_view unit = Trim(dict::QTE.Unit.view());
  if (!unit.empty() && Numeric(unit))
    return " /" + LeftJustified(Format(Value(Decimal::Parse(unit)), "@n_8"));
  const std::string u = Upper(unit);
  if ((u == "JOB" && style.job_worded_each) || u == "EACH") return " " + Tr("each");
  if (u == "PAD") return " /" + Tr(Clip(dict::QTE.PadText.view()));
  if (u == "AREA") return " /" + Tr(Upper(Trim(dict::DEF.Units.view())) == "METRIC" ? "sq.metre" : "sq.foot");
  return {};
}

// Builds the two number pictures, so Currency has to have settled the symbol first. With symbol
// "$" and 3 price decimals, both are "@n~$~14.3"; for a job the price becomes "@n~$~14.2", or ".3"
// in the UAE, whatever the setting. A setting of 0 gives whole prices but five places in unit
// prices, and one outside 0 to 4 gives two and five.
void Pictures(bool per_job, PriceLineOutputs& out) {
  const std::string symbol(Clip(dict::CUR.Symbol.view()));
  const std::string prefix = symbol.empty() ? std::string("@n") : "@n~" + symbol + "~";
  const int d = dict::DEF.PriceDecimals;
  const std::string unit_places = d >= 1 && d <= 4 ? "." + std::to_string(d) : std::string(".5");
  std::string price_places;
  if (per_job)
    price_places = IsUae() ? ".3" : ".2";
  else if (d == 0)
    price_places = "";
  else
    price_places = d >= 1 && d <= 4 ? "." + std::to_string(d) : std::string(".2");
  out.PricePicture = prefix + "14" + price_places;
  out.UnitPricePicture = prefix + "14" + unit_places;
}

template <std::size_t N>
void Add(CString<N>& text, std::string_view more) {
  std::string s(text.view());
  s += more;
  text = s;
}

template <std::size_t N>
void ClipText(CString<N>& text) {
  text = std::string(Clip(text.view()));
}

// Copies the signing user into the estimate's own fields, where a design can bind them. Without
// ShowTitle both copies of the title are blanked, so the title prints from neither.
void Signatory(std::uint8_t rfq, PriceLineOutputs& out) {
  LoadSignatory(rfq);
  dict::QTE.Signatory = dict::SUser_.Fullname.view();
  out.Signature = dict::SUser_.Signature.view();
  if (dict::SUser_.ShowTitle != 0) {
    dict::QTE.JobTitle = dict::SUser_.Title.view();
  } else {
    dict::QTE.JobTitle = "";
    dict::SUser_.Title = "";
  }
}

// Loads the currency by the estimate's code and trims its texts. NoSymbol empties the symbol in
// the buffer, which takes it out of the pictures and the origination phrase as well, as both read
// it from here.
void Currency() {
  dict::CUR.Currency = dict::QTE.Currency.view();
  dict::Access::CURRENCY.TryFetch(dict::CUR_CurrencyKey);
  dict::CUR.Currency = std::string(Clip(dict::CUR.Currency.view()));
  dict::CUR.Symbol = std::string(Clip(dict::CUR.Symbol.view()));
  dict::CUR.Description = std::string(Clip(dict::CUR.Description.view()));
  if (dict::CUR.NoSymbol != 0) dict::CUR.Symbol = "";
}

// Counting stops at the first empty quantity, so 100, 250, 0, 500 counts as 2 and the 500 is not
// quoted. The printing loops stop at the same place.
int QuantityCount() {
  int count = 0;
  while (count < 5 && Qte("Quantity", count + 1).Get().ToLong() != 0) ++count;
  return count;
}

// Prices of every quantity into the estimate's currency (tax and total like
// the net, so that the three columns add up), less the origination when it
// is shown apart.
void Convert(const PriceLineInputs& in, int count, PriceLineOutputs& out) {
  // Rewrites the amounts in the QUOTES buffer, so it runs once per loaded estimate; a second run
  // would apply the rate and take off the origination again. The SellingPrice outputs are copied
  // before the conversion and hold the amounts as the buffer had them.
  const Decimal rate = QuoteRate();
  for (int n = 1; n <= 5; ++n) {
    // What a quote shows of its own quantities only: nothing is left from
    // the quote before it.
    out.SellingPrice[static_cast<std::size_t>(n - 1)] = n <= count ? Dec(Qte("SellingPrice", n)) : Decimal();
  }
  std::vector<std::string> labels;
  for (int n = 1; n <= count; ++n) {
    for (const char* f : {"UnitPrice", "SellingPrice", "OrigSell", "Tax", "Total"})
      labels.push_back("QTE:" + std::string(f) + char('0' + n));
  }
  // The views point into the strings of labels, so they are made only once that vector has stopped
  // growing; a reallocation would leave them dangling.
  const std::vector<std::string_view> fields(labels.begin(), labels.end());
  ConvertQuote(fields, rate);
  // Without separate origination the selling prices keep it, and the unit and euro prices stay as
  // they are.
  if (in.separate_origination == 0 || count == 0) return;
  // Both amounts are in the estimate's currency by now: a price of 500 with an origination of 80
  // becomes 420. The unit prices follow from the reduced prices, so CALCUNITPRICE comes after this
  // loop and before the euro amounts that read them.
  for (int n = 1; n <= count; ++n)
    Qte("SellingPrice", n).Set(Dec(Qte("SellingPrice", n)) - Dec(Qte("OrigSell", n)));
  estimating::CALCUNITPRICE(dict::QTE.Unit.view());
  Decimal euro = dict::QTE.EuroRate.get();
  // A euro rate of 0 counts as 1, so an estimate without a rate does not get euro prices of zero.
  euro = (euro.IsZero() ? Decimal::FromInt(1) : euro).Round(4);
  for (int n = 1; n <= count; ++n) {
    Qte("EuroSellingPrice", n).Set(Dec(Qte("SellingPrice", n)) * euro);
    Qte("EuroUnitPrice", n).Set(Dec(Qte("UnitPrice", n)) * euro);
  }
}

// Caption "Origination", symbol "$" and an amount of 80 give "Origination $80.00". The phrase
// depends on the caption and the first quantity's amount, not on separate_origination, and reads
// OrigSell1 after Convert has been over it.
void OriginationPhrase(const PriceLineStyle& style, const PriceLineInputs& in, PriceLineOutputs& out) {
  out.OrigPhrase = "";
  const Decimal orig = dict::QTE.OrigSell1.get();
  if (Trim(in.orig_caption).empty() || orig.IsZero()) return;
  std::string phrase(Clip(in.orig_caption));
  phrase += ' ';
  phrase += LeftJustified(dict::CUR.Symbol.view());
  // The exact test matches lower-case "uae" alone, while IsUae ignores case: with the code "UAE" a
  // proposal shows two decimals here and the other styles three.
  const bool uae = style.origination_uae_exact ? Clip(dict::INI.CountryCode.view()) == "uae" : IsUae();
  phrase += LeftJustified(Format(Value(orig), uae ? "@n13.3B" : "@n13.2B"));
  out.OrigPhrase = std::string(Clip(phrase));
}

// Appends to columns that the caller has emptied, with amounts already converted and pictures
// already set. Each pass adds one line to every column it fills, which keeps them level.
void PriceTexts(const PriceLineStyle& style, const PriceLineInputs& in, PriceLineOutputs& out) {
  const std::string price = out.PricePicture.str(), unit = out.UnitPricePicture.str();
  const bool include_tax = dict::QTE.IncludeTax == 1 && style.tax_in_unit_prices;
  const Decimal tax_rate = dict::QTE.TaxRate.get();
  const int last = in.first_quantity_only != 0 ? 1 : 5;
  for (int n = 1; n <= last && Qte("Quantity", n).Get().ToLong() != 0; ++n) {
    const std::string_view sep = n == 1 ? std::string_view{} : kLine;
    const FieldRef text = Qte("QuantityText", n);
    const std::string stored = text.Get().ToString();
    const std::string_view t = Trim(stored);
    if (!t.empty() && Numeric(t)) text.Set(Value(Format(Value(Decimal::Parse(t)), "@n8")));
    Add(out.Quantities, std::string(sep) + " " + LeftJustified(Clip(text.Get().ToString())));
    Add(out.Net, std::string(sep) + Format(Value(Dec(Qte("SellingPrice", n))), price));
    Add(out.Tax, std::string(sep) + Format(Value(Dec(Qte("Tax", n))), price));
    Add(out.Total, std::string(sep) + Format(Value(Dec(Qte("Total", n))), price));
    // Net has been written by now and keeps the price before tax; only the unit price below shows
    // the tax. At 20 percent a selling price of 100 prints as 100 in Net and stands as 120 in the
    // buffer. Quantities the loop does not reach are not raised.
    if (include_tax) {
      for (const char* f : {"UnitPrice", "SellingPrice"}) {
        const FieldRef ref = Qte(f, n);
        ref.Set(WithTax(Dec(ref), tax_rate));
      }
    }
    Add(out.UnitPrices, std::string(sep) + Format(Value(Dec(Qte("UnitPrice", n))), unit));
  }
  if (!style.run_on || dict::QTE.Runon.get() <= Decimal()) return;

  GroupNumber(dict::QTE.RunonText);
  Add(out.Quantities, std::string(kLine) + std::string(kLine) + Tr("Run-on:") + " " +
                          LeftJustified(Clip(dict::QTE.RunonText.view())));
  // The run-on quantity is above zero here: the division always has a divisor.
  dict::QTE.UnitRunonPrice = dict::QTE.RunonPrice.get() / dict::QTE.Runon.get() * dict::QTE.UnitPer1.get();
  // The unit price has just been derived from the unconverted run-on price, so the two are
  // converted together. Converting RunonPrice before the division would bring the rate into
  // UnitRunonPrice twice.
  const Decimal rate = QuoteRate();
  if (rate != Decimal::FromInt(1)) {
    static constexpr std::string_view kRunon[] = {"QTE:RunonPrice", "QTE:UnitRunonPrice"};
    ConvertQuote(kRunon, rate);
  }
  // Taken before tax goes into the buffer, so the three columns add up: a run-on of 50 at 20
  // percent gives net 50, tax 10 and total 60.
  const Decimal runon = dict::QTE.RunonPrice.get();
  const Decimal runon_tax = runon / Decimal::FromInt(100) * tax_rate;
  // Two breaks leave a blank line, as in the quantities column, so the run-on figures stand level
  // with "Run-on:".
  const std::string gap = std::string(kLine) + std::string(kLine);
  Add(out.Net, gap + Format(Value(runon), price));
  Add(out.Tax, gap + Format(Value(runon_tax), price));
  Add(out.Total, gap + Format(Value(runon_tax + runon), price));
  if (include_tax) {
    dict::QTE.UnitRunonPrice = WithTax(dict::QTE.UnitRunonPrice.get(), tax_rate);
    dict::QTE.RunonPrice = WithTax(dict::QTE.RunonPrice.get(), tax_rate);
  }
  Add(out.UnitPrices, gap + Format(Value(dict::QTE.UnitRunonPrice.get()), unit));
}

// Tax goes into a per-unit letter's prices only at a rate on file, and
// only for an estimate whose first quantity carries tax.
bool TaxOnFile() {
  // TaxID tells whether a rate was found for the estimate's tax code, so FetchTaxRate has to run
  // before this is asked.
  return dict::QTE.IncludeTax == 1 && dict::TAX.TaxID != 0 && dict::QTE.Tax1.get() > Decimal();
}

// value / divisor x per; a quantity priced per no units costs nothing per unit.
Decimal PerUnit(const Decimal& value, const Decimal& divisor, const Decimal& per) {
  return divisor.IsZero() ? Decimal() : value / divisor * per;
}

// The per-unit columns: the run-on first into the estimate's currency, the
// prices with tax where it is on file, then one line per quantity and the
// run-on's lines. The run-on's tax is worked out on its price before tax,
// never on a price that already holds it.
void PerUnitPriceTexts(const PriceLineInputs& in, PriceLineOutputs& out) {
  // Here the unit run-on price is taken from the record and converted, where PriceTexts derives it
  // from the run-on price and quantity.
  static constexpr std::string_view kRunon[] = {"QTE:RunonPrice", "QTE:UnitRunonPrice"};
  ConvertQuote(kRunon, QuoteRate());
  const Decimal unit_runon_net = dict::QTE.UnitRunonPrice.get();
  const bool taxed = TaxOnFile();
  const Decimal tax_rate = dict::TAX.TaxRate.get();
  if (taxed) {
    dict::QTE.RunonPrice = WithTax(dict::QTE.RunonPrice.get(), tax_rate);
    dict::QTE.UnitRunonPrice = WithTax(dict::QTE.UnitRunonPrice.get(), tax_rate);
    // Raises each quantity up to the first empty one, even when only the first is printed, so the
    // buffer's prices are alike for a design that binds them directly.
    for (int n = 1; n <= 5 && Qte("Quantity", n).Get().ToLong() != 0; ++n)
      for (const char* f : {"SellingPrice", "UnitPrice"}) {
        const FieldRef ref = Qte(f, n);
        ref.Set(WithTax(Dec(ref), tax_rate));
      }
  }
  const std::string price = out.PricePicture.str(), unit = out.UnitPricePicture.str();
  const std::string wording(out.UnitLabel.view());
  const bool per_job = Upper(Trim(dict::QTE.Unit.view())) == "JOB";
  const int last = in.first_quantity_only != 0 ? 1 : 5;
  for (int n = 1; n <= last && Qte("Quantity", n).Get().ToLong() != 0; ++n) {
    const std::string sep = n == 1 ? std::string() : std::string(kLine);
    Add(out.UnitPrices, sep + Format(Value(Dec(Qte("UnitPrice", n))), unit));
    // A job shows its selling price, tax and total whole. Other units show them per unit: a tax of
    // 40 on a UnitQuantity of 2000 priced per 1000 gives 40 / 2000 x 1000 = 20.
    if (per_job) {
      Add(out.Prices, sep + Format(Value(Dec(Qte("SellingPrice", n))), price) + wording);
      Add(out.Tax, sep + Format(Value(Dec(Qte("Tax", n))), price));
      Add(out.Total, sep + Format(Value(Dec(Qte("Total", n))), price));
    } else {
      const Decimal divisor = Dec(Qte("UnitQuantity", n)), per = Dec(Qte("UnitPer", n));
      Add(out.Prices, sep + Format(Value(Dec(Qte("UnitPrice", n))), price) + wording);
      Add(out.Tax, sep + Format(Value(PerUnit(Dec(Qte("Tax", n)), divisor, per)), price));
      Add(out.Total, sep + Format(Value(PerUnit(Dec(Qte("Total", n)), divisor, per)), price));
    }
    const FieldRef text = Qte("QuantityText", n);
    const std::string stored = text.Get().ToString();
    if (const std::string_view t = Trim(stored); !t.empty() && Numeric(t))
      text.Set(Value(Format(Value(Decimal::Parse(t)), "@n8")));
    Add(out.Quantities,
        (n == 1 ? std::string(" ") : std::string(kLine) + " ") + LeftJustified(Clip(text.Get().ToString())));
  }
  const Decimal runon = dict::QTE.Runon.get();
  if (runon.IsZero()) return;
  const std::string gap = std::string(kLine) + std::string(kLine);
  GroupNumber(dict::QTE.RunonText);
  // The return above keeps a run-on quantity of zero out of this division.
  if (per_job) Add(out.UnitPrices, gap + Format(Value(dict::QTE.RunonPrice.get() / runon), unit));
  Add(out.Prices, gap + Format(Value(dict::QTE.UnitRunonPrice.get()), price) + wording);
  const Decimal runon_tax = unit_runon_net * dict::QTE.TaxRate.get() / Decimal::FromInt(100);
  Add(out.Tax, gap + Format(Value(runon_tax), price));
  Add(out.Total, gap + Format(Value(runon_tax + unit_runon_net), price));
  Add(out.Quantities, gap + Tr("Run-on:") + " " + LeftJustified(Clip(dict::QTE.RunonText.view())));
}

// Replaces the file name in the buffer with its full path under the quotes images folder, so it
// runs once per loaded estimate; a second call would take the path for a file name. Without an
// image the folder itself is left, ending in a slash.
void ImagePath() {
  const std::string folder = os::JoinPath(Clip(dict::GLO::NONTHREADED.ImagesFolder.view()), "quotes");
  const std::string_view file = Clip(dict::QTE.ImageFile.view());
  dict::QTE.ImageFile = file.empty() ? folder + "/" : os::JoinPath(folder, file);
}

void StampPrinted() {
  dict::QTE.Printed = 1;
  dict::QTE.PrintedDate = Today();
  dict::QTE.PrintedTime = Clock();
  dict::QTE.PrintedBy = Clip(dict::GLO::NONTHREADED.LoginUser.view());
  // The stamp alone: the image path above is the run's, never the quote's.
  static constexpr std::array<std::string_view, 4> kStamp{"QTE:Printed", "QTE:PrintedDate", "QTE:PrintedTime",
                                                          "QTE:PrintedBy"};
  dict::Access::QUOTES.TryUpdateFields(kStamp);
}

void TabTexts(const PriceLineInputs& in) {
  // Either target alone is enough to go on; with neither there is nothing to fill.
  if (!in.tab_values && !in.tab_prompts) return;
  AssignRecordTabs({.kind = "QTE",
                    .record_id = dict::QTE.QuoteID,
                    .title = Clip(dict::QTE.Title.view()),
                    .job_type_id = dict::QTE.JobTypeID,
                    .values = in.tab_values,
                    .values_control = in.tab_values_control,
                    .prompts = in.tab_prompts,
                    .prompts_control = in.tab_prompts_control,
                    .line_count = in.line_count,
                    .blank_line = false,
                    .links_of_type_zero = true});
}

}  // namespace

// The manager comes from the CLIENT buffer, so the estimate's client has to be loaded. An empty or
// unlisted role falls to the user named in SignUser.
std::string SignatoryUser(std::string_view role) {
  const std::string r = Upper(Trim(role));
  if (r == "ESTIMATOR") return std::string(Trim(dict::QTE.Estimator.view()));
  if (r == "MANAGER") return std::string(Trim(dict::CLI.Manager.view()));
  if (r == "REP") return std::string(Trim(dict::QTE.Rep.view()));
  return std::string(Trim(dict::QTE.SignUser.view()));
}

// Leaves the signing user in the shared SUser_ buffer. A request for quotation is signed by the
// estimator whatever the Signee says. A name that is empty or not on file gives way to the
// logged-in user, and the result is false only when that one is not found either.
bool LoadSignatory(std::uint8_t request_for_quote) {
  auto& users = dict::Access::SSEC::USER;
  const std::string user = request_for_quote == 1 ? std::string(Trim(dict::QTE.Estimator.view()))
                                                  : SignatoryUser(dict::QTE.Signee.view());
  if (!user.empty()) {
    dict::SUser_.User = user;
    if (users.TryFetch(dict::SUser__UserKey) == 0) return true;
  }
  dict::SUser_.User = Clip(dict::GLO::NONTHREADED.LoginUser.view());
  return users.TryFetch(dict::SUser__UserKey) == 0;
}

// The references point into out, which therefore has to outlive the list and stay where it is. The
// names count from 1 and the array from 0, and "LOC:SellingPrice" without a number is the first
// price.
std::vector<std::pair<std::string_view, FieldRef>> PriceLineFields(PriceLineOutputs& out) {
  std::vector<std::pair<std::string_view, FieldRef>> f = {
      {"LOC:Signature", RefOf(out.Signature)},
      {"LOC:SellingPrice", RefOf(out.SellingPrice[0])},
      {"LOC:SellingPrice[1]", RefOf(out.SellingPrice[0])},
      {"LOC:SellingPrice[2]", RefOf(out.SellingPrice[1])},
      {"LOC:SellingPrice[3]", RefOf(out.SellingPrice[2])},
      {"LOC:SellingPrice[4]", RefOf(out.SellingPrice[3])},
      {"LOC:SellingPrice[5]", RefOf(out.SellingPrice[4])},
      {"LOC:OrigPhrase", RefOf(out.OrigPhrase)},
      {"LOC:Quantities", RefOf(out.Quantities)},
      {"LOC:Net", RefOf(out.Net)},
      {"LOC:Tax", RefOf(out.Tax)},
      {"LOC:Total", RefOf(out.Total)},
      {"LOC:UnitPrices", RefOf(out.UnitPrices)},
      {"LOC:Prices", RefOf(out.Prices)},
      {"LOC:SellPrices", RefOf(out.SellPrices)},
      {"LOC:LineItemQty", RefOf(out.LineItemQty)},
      {"LOC:LineItemText", RefOf(out.LineItemText)},
      {"LOC:LineItemPrices", RefOf(out.LineItemPrices)},
      {"LOC:ExtrasQty", RefOf(out.ExtrasQty)},
      {"LOC:ExtrasText", RefOf(out.ExtrasText)},
      {"LOC:ExtrasPrices", RefOf(out.ExtrasPrices)},
      {"LOC:UnitLabel", RefOf(out.UnitLabel)},
  };
  return f;
}

// Expects the estimate and its client in their buffers, and returns false at its single exit.
bool BuildQuotePriceLines(const PriceLineStyle& style, const PriceLineInputs& in, PriceLineOutputs& out) {
  classlib::ScopedOpen files{&dict::Access::QUOTES,     &dict::Access::CLIENT,   &dict::Access::CONTACT,
                             &dict::Access::SSEC::USER, &dict::Access::CURRENCY, &dict::Access::TAXRATES};
  if (style.stamp_first && in.set_printed == 1) StampPrinted();

  const std::uint8_t rfq = style.supplier_mode && in.request_for_quote == 1 ? 1 : 0;
  // The supplier's contact takes the place of the one in the CONTACT buffer; outside supplier mode
  // that buffer is left alone.
  if (rfq && in.supplier_contact != 0) {
    dict::CON.ContactID = in.supplier_contact;
    dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey);
  }
  Signatory(rfq, out);
  // Comes before the origination phrase and the pictures, which both print the symbol.
  Currency();
  // A code not on file leaves no earlier estimate's rate behind.
  FetchTaxRate(dict::QTE.TaxCode.view());

  // Cleared even when no items are wanted, so the texts of an earlier estimate do not show on this
  // one.
  out.LineItemQty = "";
  out.LineItemText = "";
  out.LineItemPrices = "";
  // The lines and the extras read the estimate's workings in one walk.
  QuoteWorkingRows own_workings;
  QuoteWorkingRows& workings = in.workings ? *in.workings : own_workings;
  if (in.detailed == 1 && dict::QTE.HasLineItems == 1) {
    LineItemColumns cols;
    cols.quantities = {RefOf(out.LineItemQty), in.controls.line_item_qty};
    cols.descriptions = {RefOf(out.LineItemText), in.controls.line_item_text};
    cols.prices = {RefOf(out.LineItemPrices), in.controls.line_item_prices};
    cols.line_count = in.line_count;
    QuoteLineItems(cols, in.first_quantity_only, 0, workings);
  }

  const int count = QuantityCount();
  // The phrase and the columns below format what this leaves in the buffer, so it has to come
  // first.
  Convert(in, count, out);
  OriginationPhrase(style, in, out);
  const bool per_job = Upper(Trim(dict::QTE.Unit.view())) == "JOB";
  Pictures(per_job, out);
  // The column builders only append, so what an earlier estimate left here would stay in front of
  // the new lines. A style without texts_filled keeps them empty.
  for (auto* t :
       {&out.Quantities, &out.UnitPrices, &out.SellPrices, &out.Prices, &out.Net, &out.Tax, &out.Total})
    *t = "";
  out.UnitLabel = "";
  if (style.texts_filled && style.per_unit_columns) {
    out.UnitLabel = UnitLabel(style);
    PerUnitPriceTexts(in, out);
    for (auto* t : {&out.Quantities, &out.Prices, &out.UnitPrices}) ClipText(*t);
  } else if (style.texts_filled) {
    out.UnitLabel = UnitLabel(style);
    PriceTexts(style, in, out);
    const bool include_tax = dict::QTE.IncludeTax == 1;
    if (per_job) {
      // Overwrites the unit with the word to print, so per_job and the unit label have to be
      // worked out before this. With a net of 100 and a total of 120, a job's Prices shows 120 if
      // the estimate includes tax and 100 if not.
      dict::QTE.Unit = Tr("each");
      out.Prices = include_tax ? out.Total.view() : out.Net.view();
    } else {
      out.Prices = out.UnitPrices.view();
    }
    out.SellPrices = include_tax ? out.Total.view() : out.Net.view();
    for (auto* t :
         {&out.Quantities, &out.UnitPrices, &out.SellPrices, &out.Prices, &out.Net, &out.Tax, &out.Total})
      ClipText(*t);
  }

  out.ExtrasQty = "";
  out.ExtrasText = "";
  out.ExtrasPrices = "";
  {
    LineItemColumns cols;
    cols.quantities = {RefOf(out.ExtrasQty), in.controls.extras_qty};
    cols.descriptions = {RefOf(out.ExtrasText), in.controls.extras_text};
    cols.prices = {RefOf(out.ExtrasPrices), in.controls.extras_prices};
    cols.line_count = in.line_count;
    // The 1 asks for the optional extras where the call above passes 0 for the line items. Extras
    // are filled whether or not the letter is detailed.
    QuoteLineItems(cols, in.first_quantity_only, 1, workings);
  }

  ImagePath();
  // Called once ImageFile holds the full path.
  if (in.bind_images) in.bind_images();
  ClientTermsOrDefault();
  if (style.tab_texts) TabTexts(in);
  return false;
}

// The first six are the files BuildQuotePriceLines opens itself; SumQuoteWorkings opens WORKINGS
// and its alias too.
std::vector<classlib::FileManager*> PriceLineFiles() {
  return {&dict::Access::QUOTES,     &dict::Access::CLIENT,       &dict::Access::CONTACT,
          &dict::Access::SSEC::USER, &dict::Access::CURRENCY,     &dict::Access::TAXRATES,
          &dict::Access::WORKINGS,   &dict::Access::WORKINGALIAS, &dict::Access::LABOUR,
          &dict::Access::MATERIAL,   &dict::Access::OUTWORK};
}

namespace {

// Drives both the fields read from a sub-line and the fields added up, so the two cannot drift
// apart.
constexpr const char* kSummed[] = {"Cost", "Net", "Tax", "Total"};

// What the roll-up reads of a working through the alias: the walk loads
// these fields of each row, not the whole record. Made once per thread for
// its alias buffer.
std::shared_ptr<const data::ReadSet> SubLineReads(classlib::FileManager& alias) {
  thread_local std::shared_ptr<const data::Schema> schema;
  thread_local const std::byte* buffer = nullptr;
  thread_local std::shared_ptr<const data::ReadSet> read;
  // The field references belong to one schema and one buffer, so the set is made again when either
  // changes. Holding the schema by shared pointer keeps its address from being reused by a
  // different one.
  if (!read || schema != alias.File().schema_ptr() || buffer != alias.Buffer().data()) {
    std::vector<FieldRef> used;
    // Each field the roll-up tests has to be listed, or it would be judged on a value the walk did
    // not load.
    for (const char* f :
         {"QTWA:QuoteID", "QTWA:Sequence", "QTWA:ParentID", "QTWA:WorkingID", "QTWA:Valid", "QTWA:PrintLine"})
      used.push_back(dict::FindFieldRef(f));
    // All five quantities are read even if an estimate has fewer, so one cached set serves them
    // all.
    for (int n = 1; n <= 5; ++n)
      for (const char* f : kSummed)
        used.push_back(dict::FindFieldRef(std::string("QTWA:") + f + char('0' + n)));
    read = alias.File().ReadSetFor(used);
    schema = alias.File().schema_ptr();
    buffer = alias.Buffer().data();
  }
  return read;
}

}  // namespace

// Adds in place to the working in the WORKINGS buffer: a cost of 100 with sub-lines of 20 and 30
// becomes 150. A second call on the same buffer would add them again. Only direct sub-lines count;
// their own sub-lines are not followed. QUOTES has to hold the estimate, as its quantities set how
// many columns are summed.
void SumQuoteWorkings(const QuoteWorkingRows* kept) {
  auto& alias = dict::Access::WORKINGALIAS;
  classlib::ScopedOpen files{&dict::Access::QUOTES, &dict::Access::WORKINGS, &alias};
  const std::int32_t parent = dict::QTW.WorkingID;
  const std::int32_t quote = dict::QTW.QuoteID;
  int count = 0;
  while (count < 5 && Qte("Quantity", count + 1).Get().ToLong() != 0) ++count;
  // A parent of 0 would match the workings that have no parent at all.
  if (count == 0 || parent == 0) return;
  // Each summed field of the working and of the sub-line, found once.
  std::vector<std::pair<FieldRef, FieldRef>> summed;
  for (int n = 1; n <= count; ++n)
    for (const char* f : kSummed) {
      const std::string k = std::string(f) + char('0' + n);
      summed.emplace_back(dict::FindFieldRef("QTW:" + k), dict::FindFieldRef("QTWA:" + k));
    }
  // The sub-lines are the estimate's workings that name this one as parent.
  auto add = [&] {
    // A working that names itself as its parent would otherwise be added to itself.
    if (dict::QTWA.ParentID != parent || dict::QTWA.WorkingID == parent) return;
    if (dict::QTWA.Valid == 0 || dict::QTWA.PrintLine != 0) return;
    for (const auto& [mine, sub] : summed) mine.Set(Dec(mine) + Dec(sub));
  };
  // Rows from an earlier walk are replayed through the alias buffer instead of being read again,
  // provided they belong to this estimate and both record buffers have the same size. Otherwise
  // the file is walked below.
  if (kept && kept->walked && kept->quote == quote &&
      alias.Buffer().size() == dict::Access::WORKINGS.Buffer().size()) {
    for (const auto& r : kept->rows) {
      alias.File().Recall(r.image, r.row);
      add();
    }
    return;
  }
  // The key is positioned at sequence 0 of the estimate and the walk ends at the first row of
  // another one. If positioning fails, the working keeps its own amounts.
  alias.Clear();
  dict::QTWA.QuoteID = quote;
  dict::QTWA.Sequence = 0;
  if (alias.SetKeyFrom(dict::QTWA_QuoteIDSequenceKey, SubLineReads(alias)) != 0) return;
  while (alias.Next() == 0 && dict::QTWA.QuoteID == quote) add();
}

}  // namespace tv::lib
