// Demo rows for quotations printed through the document frame: estimate
// 1001A as a letter with two sections and their notes, workings printed in
// and outside its sections (a group with two sub-lines of its own), and
// optional extras; the layout sets that choose a quotation's design (Acme's
// own letter, the second company's, the suppliers' request), a client and
// an estimate of the second company, a supplier asked for a price and a
// revision of 1001A.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {
constexpr std::string_view kQuotes = "Detailed quotes";
}  // namespace

bool FillDocumentDesigns(Writer& w) {
  return w.DesignVariant(kQuotes, "Standard", "Acme letter", {{"Quotation", "Quotation for Acme Widgets"}}) != 0 &&
         w.DesignVariant(kQuotes, "Standard", "Riverside letter", {{"Quotation", "Riverside Press quotation"}}) != 0 &&
         w.DesignVariant(kQuotes, "Standard", "Supplier request", {{"Quotation", "Request for quotation"}}) != 0;
}

bool FillDocuments(Writer& w, const std::filesystem::path& folder) {
  (void)folder;
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // Standard rate 20 %, zero-rated and exempt.
  row("TAXRATES", {{"TaxID", 1}, {"TaxCode", "S"}, {"TaxRate", Dec("20")}, {"SLDescription", "Standard"}});
  row("TAXRATES", {{"TaxID", 2}, {"TaxCode", "Z"}, {"TaxRate", Dec("0")}, {"SLDescription", "Zero rated"}});
  row("TAXRATES", {{"TaxID", 3}, {"TaxCode", "E"}, {"TaxRate", Dec("0")}, {"SLDescription", "Exempt"}});
  row("SECTIONS", {{"SectionID", 1}, {"QuoteID", 1}, {"Sequence", 1}, {"Label", "Leaflet, four colour"}});
  row("SECTIONS", {{"SectionID", 2}, {"QuoteID", 1}, {"Sequence", 2}, {"Label", "Finishing"}});
  row("NOTES", {{"NoteID", 1}, {"ParentType", "QTS"}, {"ParentID", 1}, {"SectionID", 1},
                {"Notes", "Printed on 150gsm silk from your supplied PDF artwork."}});
  row("NOTES", {{"NoteID", 2}, {"ParentType", "QTS"}, {"ParentID", 2}, {"SectionID", 2},
                {"Notes", "Trimmed to size and packed in boxes of 250."}});
  struct Working {
    int id, section, seq, parent, group, print, extra;
    const char* description;
    const char* total1;
    const char* total2;
  };
  const Working workings[] = {
      {1, 1, 1, 0, 0, 1, 0, "Artwork check and PDF proof", "45.00", "45.00"},
      {2, 1, 2, 0, 0, 1, 0, "Four colour litho printing both sides", "260.00", "410.00"},
      {3, 2, 3, 0, 0, 1, 0, "Guillotine to A5", "38.00", "52.00"},
      {4, 2, 4, 0, 0, 1, 1, "Spot UV varnish on the front", "95.00", "140.00"},
      // Outside the sections: a group with two sub-lines and a line of its own.
      {5, 0, 5, 0, 1, 1, 0, "Delivery and packing", "0", "0"},
      {6, 0, 6, 5, 0, 0, 0, "Packing in boxes of 250", "12.00", "20.00"},
      {7, 0, 7, 5, 0, 0, 0, "Delivery to one address in Northgate", "25.00", "25.00"},
      {8, 0, 8, 0, 0, 1, 0, "Paper: 150gsm silk", "0", "0"},
      {9, 0, 9, 0, 0, 1, 1, "Shrink-wrapping in 50s", "18.00", "30.00"},
  };
  for (const auto& k : workings)
    row("WORKINGS", {{"WorkingID", k.id}, {"QuoteID", 1}, {"SectionID", k.section}, {"Sequence", k.seq},
                     {"ParentID", k.parent}, {"Group", k.group}, {"PrintLine", k.print}, {"Valid", 1},
                     {"Extra", k.extra}, {"Description", k.description}, {"Total1", Dec(k.total1)},
                     {"Total2", Dec(k.total2)}, {"Net1", Dec(k.total1)}, {"Net2", Dec(k.total2)}});

  // Layout sets: Acme's own (its letter), the second company's, the suppliers'.
  struct Set {
    int id;
    const char* name;
    std::string_view detailed, supplier;
  };
  const Set sets[] = {{21, "Acme letters", "Acme letter", ""},
                      {22, "Riverside letters", "Riverside letter", ""},
                      {23, "Supplier requests", "", "Supplier request"}};
  for (const auto& s : sets)
    row("LAYOUTSET", {{"LayoutSetID", s.id}, {"Name", s.name}, {"QuoteTemplate", "quote.txt"},
                      {"?RFQTemplate", "rfq.txt"}, {"AckTemplate", "ack.txt"}, {"AckNoticeTemplate", "notice.txt"},
                      {"DeliveryNoticeTemplate", "notice.txt"}, {"DeliverySMSTemplate", "sms.txt"},
                      {"AckSMSTemplate", "sms.txt"},
                      {"DetailedQuoteLayout2", s.detailed.empty() ? 0 : w.Design(kQuotes, s.detailed)},
                      {"RFQLayout", s.supplier.empty() ? 0 : w.Design(kQuotes, s.supplier)}});

  // A client of the second company, quoting in detail through its own set.
  row("CLIENT", {{"ClientID", 21}, {"Code", "ROWC"}, {"Name", "Riverside Rowing Club"}, {"Town", "Riverside"},
                 {"County", "Westshire"}, {"Postcode", "RS4 1BT"}, {"Country", "United Kingdom"}, {"Rep", "RPR"},
                 {"ContactID", 21}, {"Contact", "Robin Cox"}, {"?CompanyNo", 2}, {"Email", "office@21.invalid"},
                 {"CountryCode", "44"}, {"LayoutSetID", 22}, {"QuoteStyle", "Detailed"}, {"WebEnable", 1}});
  row("CONTACT", {{"ContactID", 21}, {"ClientID", 21}, {"Account", "ROWC"}, {"Firstname", "Robin"},
                  {"Lastname", "Cox"}, {"Name", "Robin Cox"}, {"Email", "robin@21.invalid"}, {"Primary", 1}});
  // A supplier asked for a price, through the suppliers' set.
  row("SUPPLIER", {{"SupplierID", 23}, {"Code", "CARD"}, {"Name", "Northgate Card Co"}, {"Town", "Northgate"},
                   {"LayoutSetID", 23}, {"ContactID", 23}, {"Contact", "Sky Seller"}, {"Email", "sales@23.invalid"},
                   {"CompanyNo", 1}});
  row("CONTACT", {{"ContactID", 23}, {"SupplierID", 23}, {"Account", "CARD"}, {"Firstname", "Sky"},
                  {"Lastname", "Seller"}, {"Name", "Sky Seller"}, {"Email", "sky@23.invalid"}, {"Primary", 1}});

  // Estimate 1021 of the second company; 1001B, the revision of 1001A; both
  // of May, outside the month the enquiries show.
  struct Quote {
    int id, number, client, company, contact, parent;
    const char* code;
    const char* name;
    const char* revision;
    const char* title;
    const char* price1;
    const char* tax1;
    const char* total1;
    const char* rep;
  };
  const Quote quotes[] = {
      {21, 1021, 21, 2, 21, 0, "ROWC", "Riverside Rowing Club", "", "Regatta programmes", "240.00", "48.00", "288.00",
       "RPR"},
      {22, 1001, 1, 1, 1, 1, "ACME", "Acme Widgets Ltd", "B", "A5 leaflets, revised for the summer offer", "400.00",
       "80.00", "480.00", "JSR"},
  };
  for (const auto& q : quotes)
    row("QUOTES", {{"QuoteID", q.id}, {"Number", q.number}, {"Revision", q.revision}, {"ParentID", q.parent},
                   {"ClientID", q.client}, {"CompanyNo", q.company}, {"QuoteType", "Quote"}, {"Code", q.code},
                   {"Name", q.name}, {"Title", q.title}, {"Estimator", "EST"}, {"Rep", q.rep},
                   {"Date", Day(2025, 5, 12)}, {"CreatedOn", Day(2025, 5, 12)}, {"Quantity1", 1000},
                   {"SellingPrice1", Dec(q.price1)}, {"Status", "Pending"}, {"TaxCode", "S"},
                   {"TaxRate", Dec("20")}, {"Tax1", Dec(q.tax1)}, {"Total1", Dec(q.total1)}, {"Currency", "GBP"},
                   {"CurrencyRate", Dec("1")}, {"Contact", q.contact == 21 ? "Robin Cox" : "Sam Buyer"}, {"ContactID", q.contact}, {"?Unit", "JOB"},
                   {"?QuantityText1", "1000"}});
  return ok;
}

}  // namespace tv::dictionary::demo
