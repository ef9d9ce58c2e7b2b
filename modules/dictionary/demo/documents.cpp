// Demo rows for quotations printed through the document frame: estimate
// 1001A as a letter with two sections and their notes, workings printed in
// and outside its sections (a group with two sub-lines of its own), and
// optional extras; the layout sets that choose a quotation's design (Acme's
// own letter, the second company's, the suppliers' request), a client and
// an estimate of the second company, a supplier asked for a price and a
// revision of 1001A. 1001A shows a picture of the leaflet; the estimator signs his letters with a signature
// image; the local INI file lists the letters' standing attachments and
// remembered designs.
#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

namespace {
constexpr std::string_view kQuotes = "Detailed quotes";

// The estimator's signature: a small PNG of a handwritten scribble.
constexpr unsigned char kSignaturePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x24, 0x08, 0x06, 0x00, 0x00, 0x00, 0x42, 0x28, 0xfe, 0x5e, 0x00,
    0x00, 0x00, 0xef, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd9, 0xbb, 0x15, 0xc3, 0x20, 0x0c, 0x40,
    0x51, 0x0f, 0x91, 0x3a, 0x23, 0x66, 0xff, 0x8e, 0x6c, 0x10, 0x70, 0x2c, 0x04, 0xe2, 0xdc, 0xe2, 0x55,
    0xfe, 0x4a, 0xcf, 0x96, 0x65, 0x71, 0xb5, 0xd6, 0x2e, 0x9c, 0x8b, 0x24, 0x10, 0x0c, 0x82, 0x41, 0x30,
    0x08, 0x06, 0xc1, 0x20, 0x18, 0x04, 0x13, 0x0c, 0x82, 0x41, 0x30, 0x08, 0x1e, 0xe3, 0xf5, 0xfe, 0xb4,
    0x5f, 0x10, 0x59, 0x54, 0x70, 0x4f, 0x6c, 0x65, 0xc9, 0x59, 0xb1, 0x94, 0x0a, 0x7e, 0x64, 0xbf, 0xea,
    0xd5, 0x28, 0x3a, 0x96, 0x92, 0x62, 0x7b, 0xc7, 0xad, 0x90, 0x12, 0x11, 0xdb, 0x0c, 0xc9, 0xa5, 0xc5,
    0x66, 0x48, 0xbe, 0xf3, 0xc6, 0x8d, 0x4a, 0xeb, 0xdd, 0xdf, 0x11, 0x82, 0x67, 0x94, 0xa6, 0xc8, 0xc4,
    0x8c, 0xde, 0xd7, 0x13, 0xf9, 0x19, 0xb1, 0xa4, 0x24, 0x2b, 0xb3, 0x1b, 0x8e, 0x7e, 0x50, 0xee, 0x9c,
    0x2b, 0x32, 0xb6, 0xa8, 0xdc, 0x4c, 0xbf, 0xc0, 0x8a, 0xee, 0x77, 0x87, 0xc4, 0xce, 0x78, 0x21, 0xc2,
    0x4b, 0xf4, 0x8c, 0x27, 0x39, 0x23, 0x69, 0x11, 0x65, 0x71, 0x97, 0x8e, 0x7c, 0xaa, 0xe0, 0xa7, 0xbf,
    0x2c, 0x2b, 0x93, 0xb5, 0x5b, 0x27, 0x1e, 0x11, 0xcb, 0xd4, 0x26, 0xeb, 0x69, 0x37, 0xb9, 0x73, 0x89,
    0xdb, 0xfd, 0x5f, 0x3a, 0x45, 0x70, 0xd5, 0xb1, 0xe1, 0xdd, 0xca, 0x63, 0x54, 0x59, 0x90, 0x53, 0xc7,
    0x9d, 0x04, 0x5b, 0xb0, 0xb0, 0x5c, 0x68, 0x35, 0x09, 0x04, 0x83, 0x60, 0x10, 0x8c, 0xa5, 0x82, 0xff,
    0x19, 0x74, 0x20, 0x07, 0x82, 0x09, 0x8e, 0x1d, 0x9f, 0xd9, 0x96, 0xb7, 0xcd, 0x37, 0xd8, 0x37, 0x58,
    0x12, 0x4e, 0xe6, 0x0b, 0xde, 0x23, 0x98, 0xca, 0x4b, 0x9f, 0xb4, 0x0f, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// The picture of the leaflet on estimate 1001A's letter.
constexpr unsigned char kLeafletPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x5a, 0x00, 0x00, 0x00, 0x40, 0x08, 0x02, 0x00, 0x00, 0x00, 0x15, 0x87, 0xf7, 0xa8, 0x00,
    0x00, 0x00, 0x8b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd6, 0xc1, 0x0d, 0x80, 0x20, 0x10, 0x45,
    0xc1, 0x2d, 0xc7, 0x22, 0x28, 0x8c, 0x62, 0xe9, 0xc0, 0x0e, 0xbc, 0xc0, 0x95, 0x13, 0x51, 0x13, 0x63,
    0xc2, 0xce, 0x0b, 0x15, 0xcc, 0x61, 0xf9, 0x51, 0x34, 0x15, 0x08, 0x70, 0xdc, 0xe0, 0x68, 0xe5, 0x48,
    0xfb, 0x70, 0xe0, 0xc0, 0x81, 0x03, 0x07, 0x0e, 0x1c, 0x38, 0x70, 0xe0, 0xc0, 0x81, 0x03, 0x07, 0x0e,
    0x1c, 0x38, 0x70, 0xe0, 0x48, 0xcd, 0xd1, 0xaf, 0x33, 0xed, 0xc3, 0x81, 0x03, 0x07, 0x0e, 0x1c, 0x5f,
    0x70, 0xd4, 0x5d, 0xea, 0xcf, 0xc3, 0x81, 0x03, 0xc7, 0x7b, 0x0e, 0xa7, 0x14, 0x07, 0x0e, 0x1c, 0x38,
    0x70, 0x58, 0xa5, 0x76, 0x07, 0x0e, 0x1c, 0x56, 0xa9, 0x9f, 0x05, 0x07, 0x0e, 0x1c, 0x38, 0xac, 0x52,
    0xbb, 0x03, 0x07, 0x0e, 0x1c, 0x4e, 0x29, 0x0e, 0x1c, 0x38, 0x70, 0xe0, 0xc0, 0x81, 0x03, 0xc7, 0x4f,
    0x1c, 0xc2, 0x81, 0x63, 0xd9, 0x00, 0x3a, 0x16, 0xa6, 0x03, 0x4e, 0x22, 0xd6, 0xa3, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// The signatory of the letters: the estimator, with his signature and title.
bool FillSignatures(Writer& w, const std::filesystem::path& folder) {
  const auto file = folder / "images" / "signatures" / "est.png";
  if (!DemoFile(file, {reinterpret_cast<const char*>(kSignaturePng), sizeof kSignaturePng})) return false;
  bool ok = w.Change(
      "SSEC::USER", "UserKey", "User", Value("EST"),
      {{"Signature", Value(file.string())}, {"Title", Value("Senior estimator")}, {"ShowTitle", Value(1)}});
  for (int quote : {1, 22})
    ok = ok && w.Change("QUOTES", "QuoteIDKey", "QuoteID", Value(quote), {{"Signee", Value("Estimator")}});
  return ok;
}

// Estimate 1001A shows a picture of the leaflet, kept in the quotes' images folder.
bool FillQuoteImage(Writer& w, const std::filesystem::path& folder) {
  return DemoFile(folder / "images" / "quotes" / "leaflet-proof.png",
                  {reinterpret_cast<const char*>(kLeafletPng), sizeof kLeafletPng}) &&
         w.Change("QUOTES", "QuoteIDKey", "QuoteID", Value(1), {{"ImageFile", Value("leaflet-proof.png")}});
}

// The letters' section of the local INI file: the standing attachments of
// every quotation, those of a request for quotation, and the designs the
// quotation batch falls back on.
bool FillLetterSettings(Writer& w, const std::filesystem::path& folder) {
  const auto letters = folder / "attachments" / "letters";
  const auto terms = letters / "terms-of-business.pdf", prices = letters / "paper-price-list.pdf";
  const auto tender = letters / "supplier-conditions.pdf";
  if (!DemoFile(terms, "Terms of business") || !DemoFile(prices, "Paper price list") ||
      !DemoFile(tender, "Conditions for suppliers"))
    return false;
  const std::string ini = (folder / "local.ini").string();
  const int detailed = w.Design(kQuotes, "Standard"), summary = w.Design("Estimates", "Standard");
  return PutIni("SelectLetters", "Attachment1", Value(terms.string()), ini) &&
         PutIni("SelectLetters", "Attachment2", Value(prices.string()), ini) &&
         PutIni("SelectLetters", "DetailedLayout", Value(detailed), ini) &&
         PutIni("SelectLetters", "DefaultLayout", Value(summary), ini) &&
         PutIni("TenderOptions", "Attachment1", Value(tender.string()), ini);
}
}  // namespace

bool FillDocumentDesigns(Writer& w) {
  return w.DesignVariant(kQuotes, "Standard", "Acme letter", {{"Quotation", "Quotation for Acme Widgets"}}) !=
             0 &&
         w.DesignVariant(kQuotes, "Standard", "Riverside letter",
                         {{"Quotation", "Riverside Press quotation"}}) != 0 &&
         w.DesignVariant(kQuotes, "Standard", "Supplier request", {{"Quotation", "Request for quotation"}}) !=
             0;
}

bool FillDocuments(Writer& w, const std::filesystem::path& folder) {
  bool ok = FillLetterSettings(w, folder);
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // Standard rate 20 %, zero-rated and exempt.
  row("TAXRATES", {{"TaxID", 1}, {"TaxCode", "S"}, {"TaxRate", Dec("20")}, {"SLDescription", "Standard"}});
  row("TAXRATES", {{"TaxID", 2}, {"TaxCode", "Z"}, {"TaxRate", Dec("0")}, {"SLDescription", "Zero rated"}});
  row("TAXRATES", {{"TaxID", 3}, {"TaxCode", "E"}, {"TaxRate", Dec("0")}, {"SLDescription", "Exempt"}});
  row("SECTIONS", {{"SectionID", 1}, {"QuoteID", 1}, {"Sequence", 1}, {"Label", "Leaflet, four colour"}});
  row("SECTIONS", {{"SectionID", 2}, {"QuoteID", 1}, {"Sequence", 2}, {"Label", "Finishing"}});
  row("NOTES", {{"NoteID", 1},
                {"ParentType", "QTS"},
                {"ParentID", 1},
                {"SectionID", 1},
                {"Notes", "Printed on 150gsm silk from your supplied PDF artwork."}});
  row("NOTES", {{"NoteID", 2},
                {"ParentType", "QTS"},
                {"ParentID", 2},
                {"SectionID", 2},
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
    row("WORKINGS", {{"WorkingID", k.id},
                     {"QuoteID", 1},
                     {"SectionID", k.section},
                     {"Sequence", k.seq},
                     {"ParentID", k.parent},
                     {"Group", k.group},
                     {"PrintLine", k.print},
                     {"Valid", 1},
                     {"Extra", k.extra},
                     {"Description", k.description},
                     {"Total1", Dec(k.total1)},
                     {"Total2", Dec(k.total2)},
                     {"Net1", Dec(k.total1)},
                     {"Net2", Dec(k.total2)},
                     // Each working is made for the estimate's two quantities.
                     {"BaseQuantity1", 5000},
                     {"BaseQuantity2", 10000},
                     // A group's line item adds its sub-lines' prices.
                     {"HasTasks", k.group == 1 ? "1" : ""}});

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
    row("LAYOUTSET", {{"LayoutSetID", s.id},
                      {"Name", s.name},
                      {"QuoteTemplate", "quote.txt"},
                      {"?RFQTemplate", "rfq.txt"},
                      {"AckTemplate", "ack.txt"},
                      {"AckNoticeTemplate", "notice.txt"},
                      {"DeliveryNoticeTemplate", "notice.txt"},
                      {"DeliverySMSTemplate", "sms.txt"},
                      {"AckSMSTemplate", "sms.txt"},
                      {"DetailedQuoteLayout2", s.detailed.empty() ? 0 : w.Design(kQuotes, s.detailed)},
                      {"RFQLayout", s.supplier.empty() ? 0 : w.Design(kQuotes, s.supplier)}});

  // A client of the second company, quoting in detail through its own set.
  row("CLIENT", {{"ClientID", 21},
                 {"Code", "ROWC"},
                 {"Name", "Riverside Rowing Club"},
                 {"Town", "Riverside"},
                 {"County", "Westshire"},
                 {"Postcode", "RS4 1BT"},
                 {"Country", "United Kingdom"},
                 {"Rep", "RPR"},
                 {"ContactID", 21},
                 {"Contact", "Robin Cox"},
                 {"?CompanyNo", 2},
                 {"Email", "office@21.invalid"},
                 {"CountryCode", "44"},
                 {"LayoutSetID", 22},
                 {"QuoteStyle", "Detailed"},
                 {"WebEnable", 1}});
  row("CONTACT", {{"ContactID", 21},
                  {"ClientID", 21},
                  {"Account", "ROWC"},
                  {"Firstname", "Robin"},
                  {"Lastname", "Cox"},
                  {"Name", "Robin Cox"},
                  {"Email", "robin@21.invalid"},
                  {"Primary", 1}});
  // A supplier asked for a price, through the suppliers' set.
  row("SUPPLIER", {{"SupplierID", 23},
                   {"Code", "CARD"},
                   {"Name", "Northgate Card Co"},
                   {"Town", "Northgate"},
                   {"LayoutSetID", 23},
                   {"ContactID", 23},
                   {"Contact", "Sky Seller"},
                   {"Email", "sales@23.invalid"},
                   {"CompanyNo", 1}});
  row("CONTACT", {{"ContactID", 23},
                  {"SupplierID", 23},
                  {"Account", "CARD"},
                  {"Firstname", "Sky"},
                  {"Lastname", "Seller"},
                  {"Name", "Sky Seller"},
                  {"Email", "sky@23.invalid"},
                  {"Primary", 1}});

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
      {21, 1021, 21, 2, 21, 0, "ROWC", "Riverside Rowing Club", "", "Regatta programmes", "240.00", "48.00",
       "288.00", "RPR"},
      {22, 1001, 1, 1, 1, 1, "ACME", "Acme Widgets Ltd", "B", "A5 leaflets, revised for the summer offer",
       "400.00", "80.00", "480.00", "JSR"},
  };
  for (const auto& q : quotes)
    row("QUOTES", {{"QuoteID", q.id},          {"Number", q.number},
                   {"Revision", q.revision},   {"ParentID", q.parent},
                   {"ClientID", q.client},     {"CompanyNo", q.company},
                   {"QuoteType", "Quote"},     {"Code", q.code},
                   {"Name", q.name},           {"Title", q.title},
                   {"Estimator", "EST"},       {"Rep", q.rep},
                   {"Date", Day(2025, 5, 12)}, {"CreatedOn", Day(2025, 5, 12)},
                   {"Quantity1", 1000},        {"SellingPrice1", Dec(q.price1)},
                   {"Status", "Pending"},      {"TaxCode", "S"},
                   {"TaxRate", Dec("20")},     {"Tax1", Dec(q.tax1)},
                   {"Total1", Dec(q.total1)},  {"Currency", "GBP"},
                   {"CurrencyRate", Dec("1")}, {"Contact", q.contact == 21 ? "Robin Cox" : "Sam Buyer"},
                   {"ContactID", q.contact},   {"?Unit", "JOB"},
                   {"?QuantityText1", "1000"}});
  return ok && FillSignatures(w, folder) && FillQuoteImage(w, folder);
}

}  // namespace tv::dictionary::demo
