// Demo rows for summary quotation letters: estimates 20001 to 20004
// (numbers 2101 to 2104, May 2025, clear of the March estimates the
// enquiries show). 2101A is Cafe Lumiere's in euros, with a run-on, an
// origination charge, the estimator signing and its own method "Email";
// Cafe's layout set names a letter of its own. 2102 is Bluebell's, quoted by
// its summary-style job type; 2103 is Dune Surf's, whose letters are
// detailed; 2104 asks the carton maker BOXCO for a price, in the request
// design its layout set names: the quantities asked about, none of our
// prices or terms and no client's name. Their units are "Each", "Job" and
// "1000".
#include <algorithm>
#include <iterator>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillSummaryQuotes(Writer& w, const std::filesystem::path& folder) {
  (void)folder;
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // Cafe's own letter, and its layout set with the templates of set 1.
  const int cafe_letter =
      w.DesignVariant("Estimates", "Standard", "Cafe letter", {{"Quotation", "Quotation for Cafe Lumiere"}});
  ok = ok && cafe_letter != 0;
  row("LAYOUTSET", {{"LayoutSetID", 2101},
                    {"Name", "Cafe letters"},
                    {"QuoteTemplate", "quote.txt"},
                    {"?RFQTemplate", "rfq.txt"},
                    {"AckTemplate", "ack.txt"},
                    {"AckNoticeTemplate", "notice.txt"},
                    {"DeliveryNoticeTemplate", "notice.txt"},
                    {"DeliverySMSTemplate", "sms.txt"},
                    {"AckSMSTemplate", "sms.txt"},
                    {"SummaryQuoteLayout2", cafe_letter}});
  ok = ok && w.Change("CLIENT", "ClientIDKey", "ClientID", Value(3), {{"LayoutSetID", Value(2101)}});

  // The request to a supplier: the summary letter asking instead of quoting.
  const int request = w.DesignVariant("Estimates", "Standard", "Supplier request", [](designer::Design& d) {
    static constexpr std::string_view kOurs[] = {"Price", "Tax", "Total", "Unit price", "Terms:"};
    static constexpr std::string_view kOurFields[] = {"LOC:Net",        "LOC:Tax",        "LOC:Total",
                                                      "LOC:UnitPrices", "LOC:OrigPhrase", "CLI:QuoteTerms"};
    std::erase_if(d.controls, [](const designer::Control& c) {
      return (c.use.empty() && std::find(std::begin(kOurs), std::end(kOurs), c.text) != std::end(kOurs)) ||
             std::find(std::begin(kOurFields), std::end(kOurFields), c.use) != std::end(kOurFields);
    });
    for (auto& c : d.controls) {
      if (c.text == "Quotation") c.text = "Request for quotation";
      if (c.text == "Client:") c.text = "To:";
      if (c.use == "QTE:Name") c.use = "SUP:Name";
      if (c.text == "Thank you for your enquiry. We are pleased to quote as follows:")
        c.text = "Please let us have your price for the following:";
    }
  });
  ok = ok && request != 0;
  row("LAYOUTSET", {{"LayoutSetID", 2104},
                    {"Name", "Carton requests"},
                    {"QuoteTemplate", "quote.txt"},
                    {"?RFQTemplate", "rfq.txt"},
                    {"RFQLayout", request}});
  row("SUPPLIER", {{"SupplierID", 2104},
                   {"Code", "BOXCO"},
                   {"Name", "Northgate Carton Co"},
                   {"Town", "Northgate"},
                   {"LayoutSetID", 2104},
                   {"ContactID", 2104},
                   {"Contact", "Kit Carter"},
                   {"Email", "sales@2104.invalid"},
                   {"CompanyNo", 1}});
  row("CONTACT", {{"ContactID", 2104},
                  {"SupplierID", 2104},
                  {"Account", "BOXCO"},
                  {"Firstname", "Kit"},
                  {"Lastname", "Carter"},
                  {"Name", "Kit Carter"},
                  {"Email", "kit@2104.invalid"},
                  {"Primary", 1}});
  ok = ok && w.Change("DEFAULTS", "RecordIDKey", "RecordID", Value(1),
                      {{"AccountTerms", Value("Payment within 30 days of the invoice date.")}});
  // Posters quote in summary, whatever their client's own style says of
  // other work.
  row("JOBTYPE", {{"JobTypeID", 2001},
                  {"JobType", "POSTER"},
                  {"Description", "Posters and point of sale"},
                  {"QuoteStyle", "Summary"}});
  row("SPECTEXT",
      {{"SpecTextID", 20001}, {"QuoteID", 20001}, {"Size", "A4 folded"}, {"Brief", "Autumn menus"}});
  row("TABTEXT", {{"TabTextID", 20001}, {"TabID", 1}, {"QuoteID", 20001}, {"TextValue", "A3 folded to A4"}});
  row("TABTEXT",
      {{"TabTextID", 20002}, {"TabID", 3}, {"QuoteID", 20001}, {"TextValue", "Four colour both sides"}});
  row("TABTEXT",
      {{"TabTextID", 20003}, {"TabID", 3}, {"QuoteID", 20002}, {"TextValue", "Two colour, one side"}});

  struct Quote {
    int id, number, client, company, contact;
    const char* code;
    const char* name;
    const char* revision;
    const char* type;
    const char* title;
    const char* jobtype;
    int jobtypeid;
    const char* unit;
    const char* currency;
    const char* rate;
    const char* price1;
    const char* price2;
    const char* respond;
    const char* est;
    const char* rep;
  };
  const Quote quotes[] = {
      {20001,
       2101,
       3,
       1,
       3,
       "CAFE",
       "Caf\xE9 Lumi\xE8re",
       "A",
       "Quote",
       "Autumn menus, folded",
       "",
       0,
       "Each",
       "EUR",
       "1.16",
       "180.00",
       "300.00",
       "Email",
       "EST",
       "JSR"},
      {20002,
       2102,
       2,
       2,
       2,
       "BLUE",
       "Bluebell Florists",
       "",
       "Quote",
       "Shop window posters",
       "POSTER",
       2001,
       "Job",
       "GBP",
       "1",
       "95.00",
       "150.00",
       "",
       "RES",
       "RPR"},
      {20003, 2103, 4,      1,     4,   "DUNE",   "Dune Surf Co", "", "Quote", "Surf school price lists",
       "",    0,    "1000", "GBP", "1", "140.00", "220.00",       "", "EST",   "JSR"},
      {20004,
       2104,
       1,
       1,
       1,
       "ACME",
       "Acme Widgets Ltd",
       "",
       "RFQ",
       "Printed cartons (price asked of a supplier)",
       "",
       0,
       "Each",
       "GBP",
       "1",
       "400.00",
       "0",
       "",
       "EST",
       "JSR"},
  };
  const Value quantities[][2] = {
      {Value(250), Value(500)}, {Value(50), Value(100)}, {Value(1000), Value(2000)}, {Value(5000), Value(0)}};
  for (std::size_t i = 0; i < std::size(quotes); ++i) {
    const Quote& q = quotes[i];
    const Decimal p1 = Decimal::Parse(q.price1), p2 = Decimal::Parse(q.price2);
    const Decimal rate = Decimal::FromInt(20) / Decimal::FromInt(100);
    // The price of one unit of the estimate's: a job's whole price, else
    // the price of one item or of a thousand.
    // A quantity is priced per one unit ("Each"), per thousand ("1000") or
    // whole ("Job"): its number of units and the units a price is for.
    const bool per_job = std::string_view(q.unit) == "Job";
    const Decimal per = std::string_view(q.unit) == "1000" ? Decimal::FromInt(1000) : Decimal::FromInt(1);
    auto Units = [&](int n) {
      return per_job ? Value(quantities[i][n].ToLong() != 0 ? 1 : 0) : quantities[i][n];
    };
    auto Unit = [&](const Decimal& price, int n) {
      const std::int64_t qty = quantities[i][n].ToLong();
      if (qty == 0 || per_job) return price;
      return price / Decimal::FromInt(qty) * per;
    };
    row("QUOTES",
        {{"QuoteID", q.id},
         {"Number", q.number},
         {"Revision", q.revision},
         {"ClientID", q.client},
         {"CompanyNo", q.company},
         {"Code", q.code},
         {"Name", q.name},
         {"QuoteType", q.type},
         {"Title", q.title},
         {"JobType", q.jobtype},
         {"JobTypeID", q.jobtypeid},
         {"Estimator", q.est},
         {"Rep", q.rep},
         {"Signee", "Estimator"},
         {"Date", Day(2025, 5, 6)},
         {"CreatedOn", Day(2025, 5, 6)},
         {"Quantity1", quantities[i][0]},
         {"Quantity2", quantities[i][1]},
         {"?QuantityText1", quantities[i][0].ToString()},
         {"?QuantityText2", quantities[i][1].ToLong() != 0 ? quantities[i][1].ToString() : std::string()},
         {"SellingPrice1", Dec(q.price1)},
         {"SellingPrice2", Dec(q.price2)},
         {"UnitPrice1", Value(Unit(p1, 0))},
         {"UnitPrice2", Value(Unit(p2, 1))},
         {"UnitQuantity1", Units(0)},
         {"UnitQuantity2", Units(1)},
         {"UnitPer1", Value(per)},
         {"UnitPer2", Value(per)},
         {"Tax1", Value(p1 * rate)},
         {"Tax2", Value(p2 * rate)},
         {"Total1", Value(p1 + p1 * rate)},
         {"Total2", Value(p2 + p2 * rate)},
         {"TaxCode", "S"},
         {"TaxRate", Dec("20")},
         {"Status", "Pending"},
         {"Currency", q.currency},
         {"CurrencyRate", Dec(q.rate)},
         {"RespondBy", q.respond},
         {"Contact", "Sam Buyer"},
         {"ContactID", q.contact},
         {"?Unit", q.unit},
         // 2101A runs on at 40.00 a further 100, with origination of 35.00.
         {"Runon", q.id == 20001 ? 100 : 0},
         {"RunonText", q.id == 20001 ? "100" : ""},
         {"RunonPrice", Dec(q.id == 20001 ? "40.00" : "0")},
         {"OrigSell1", Dec(q.id == 20001 ? "35.00" : "0")}});
  }
  return ok;
}

}  // namespace tv::dictionary::demo
