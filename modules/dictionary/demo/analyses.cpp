// Demo rows for the estimate analysis, ids from 15201. Estimate 1001A's two
// sections gain their numbers, stock, press and ink (its calculation lines
// exist already); estimate 1520A of April 2025 has two sections with notes
// on one, calculation lines of labour, materials and outwork in and outside
// its sections (some valid, one an extra, one neither), a markup, and
// quantity breaks whose profits show each rule: a profit, a loss, a break
// without a price and one without a quantity. Its first section has an
// imposition picture in the documents folder.
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// A small picture stands in for the imposition drawing the estimating
// calculation saves (the report shows what the file holds).
constexpr unsigned char kImpositionPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00,
    0x00, 0x00, 0x28, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x0d, 0xc7, 0x31, 0x01, 0x00, 0x00, 0x0c, 0xc2,
    0x30, 0x4c, 0xe2, 0xaf, 0x77, 0x4d, 0xb2, 0xe5, 0x4b, 0x12, 0x1a, 0x0c, 0x0b, 0x49, 0x69, 0xb1, 0xac,
    0x1f, 0xa9, 0x28, 0xf3, 0x33, 0x3a, 0x1c, 0x1b, 0x07, 0x36, 0x6a, 0x19, 0xf1, 0xdd, 0x5a, 0x06, 0x2a,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

bool FillAnalyses(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // The estimating materials and press the sections name.
  row("MATERIAL", {{"MaterialID", 15201},
                   {"CompanyNo", 1},
                   {"Code", "INK-CMYK"},
                   {"Description", "Process inks CMYK"},
                   {"Category", "Ink"},
                   {"CostRate1", Dec("12.5000")},
                   {"AssignGroup", "1.25"}});
  row("MATERIAL", {{"MaterialID", 15202},
                   {"CompanyNo", 1},
                   {"Code", "PLATE-B2"},
                   {"Description", "B2 litho plate"},
                   {"Category", "Plate"},
                   {"CostRate1", Dec("8.7500")},
                   {"CostPer", Dec("1.9000")}});
  row("MATERIAL", {{"MaterialID", 15203},
                   {"CompanyNo", 1},
                   {"Code", "ART150"},
                   {"Description", "Art 150gsm reel"},
                   {"Category", "Paper"},
                   {"CostUnit", "Area"},
                   {"Depth", Dec("880.0")},
                   {"Width", Dec("620.0")},
                   {"Weight", Dec("150.0")},
                   {"Colour", "White"},
                   {"Supplier", "PAPERCO"},
                   {"CostRate1", Dec("0.4200")}});
  row("MACHINE", {{"MachineID", 15201},
                  {"CompanyNo", 1},
                  {"Code", "SM74"},
                  {"Description", "Four-colour litho B2"},
                  {"PrintType", "Litho"},
                  {"Colours", 4},
                  {"RateType", "Hourly"},
                  {"Rate1", Dec("85.0000")}});
  row("MARKUP",
      {{"MarkupID", 15201}, {"Markup", "PREM"}, {"Description", "Premium work"}, {"Method", "Markup"}});

  // 1001A's sections as the estimating calculation left them.
  ok = ok && w.Change("SECTIONS", "SectionIDKey", "SectionID", Value(1),
                      {{"SectionNo", Value(1)},
                       {"Material", Value("SILK170")},
                       {"Press", Value("SM74")},
                       {"InkType1", Value("INK-CMYK")},
                       {"PrintType", Value("Sheet")},
                       {"Quantity1", Value(5000)},
                       {"Quantity2", Value(10000)},
                       {"TotalQty1", Dec("2600")},
                       {"TotalQty2", Dec("5150")}});
  ok = ok && w.Change("SECTIONS", "SectionIDKey", "SectionID", Value(2),
                      {{"SectionNo", Value(2)}, {"Quantity1", Value(5000)}, {"Quantity2", Value(10000)}});

  // Estimate 1520A: three priced breaks (a profit, a loss, no price) and a
  // fourth with a cost and a price but no quantity.
  row("QUOTES", {{"QuoteID", 15201},
                 {"Number", 1520},
                 {"Revision", "A"},
                 {"ClientID", 1},
                 {"CompanyNo", 1},
                 {"QuoteType", "Quote"},
                 {"Code", "ACME"},
                 {"Name", "Acme Widgets Ltd"},
                 {"Address", "1 Factory Lane\r\nNorthgate"},
                 {"Title", "Annual report, 24 pages"},
                 {"Subref", "AR2025"},
                 {"JobType", "BROCHURE"},
                 {"JobTypeID", 2},
                 {"Estimator", "EST"},
                 {"Rep", "JSR"},
                 {"Office", "NORTH"},
                 {"Date", Day(2025, 4, 14)},
                 {"CreatedOn", Day(2025, 4, 14)},
                 {"Status", "Pending"},
                 {"Contact", "Sam Buyer"},
                 {"ContactID", 1},
                 {"Markup", "PREM"},
                 {"Width", Dec("210")},
                 {"Depth", Dec("297")},
                 {"Pages", 24},
                 {"Currency", "GBP"},
                 {"CurrencyRate", Dec("1")},
                 {"TaxCode", "S"},
                 {"TaxRate", Dec("20")},
                 {"NoSections", 2},
                 {"Quantity1", 500},
                 {"Quantity2", 1000},
                 {"Quantity3", 2000},
                 {"Quantity4", 0},
                 {"PaperCost1", Dec("400.00")},
                 {"PaperCost2", Dec("700.00")},
                 {"PaperCost3", Dec("1300.00")},
                 {"PaperMarkup1", Dec("20.00")},
                 {"PrintCost1", Dec("650.00")},
                 {"PrintCost2", Dec("900.00")},
                 {"PrintTime1", Dec("6.50")},
                 {"FinishCost1", Dec("450.00")},
                 {"OutworkCost1", Dec("0.00")},
                 {"OverallCost1", Dec("1500.00")},
                 {"OverallCost2", Dec("2200.00")},
                 {"OverallCost3", Dec("3000.00")},
                 {"OverallCost4", Dec("999.00")},
                 {"SellingPrice1", Dec("2000.00")},
                 {"SellingPrice2", Dec("2000.00")},
                 {"SellingPrice3", Dec("0.00")},
                 {"SellingPrice4", Dec("1200.00")},
                 {"VaddedTotal1", Dec("1600.00")},
                 {"VaddedRate1", Dec("80.00")},
                 {"ContTotal1", Dec("900.00")},
                 {"ContRate1", Dec("45.00")},
                 {"UnitPrice1", Dec("4.0000")},
                 {"UnitPrice2", Dec("2.0000")},
                 {"?Unit", "JOB"}});
  struct Section {
    int id, no;
    const char* label;
    const char* print_type;
    const char* material;
    const char* press;
    const char* plate;
  };
  // The second section is on a reel, of a material and press the files lack.
  const Section sections[] = {{15201, 1, "Cover, four colour", "Sheet", "ART150", "SM74", "PLATE-B2"},
                              {15202, 2, "Text pages", "Reel", "NOSUCH", "NOPRESS", ""}};
  for (const auto& s : sections)
    row("SECTIONS", {{"SectionID", s.id},
                     {"QuoteID", 15201},
                     {"Sequence", s.no},
                     {"SectionNo", s.no},
                     {"Label", s.label},
                     {"PrintType", s.print_type},
                     {"Material", s.material},
                     {"Press", s.press},
                     {"PlateCode", s.plate},
                     {"InkType1", s.id == 15201 ? "INK-CMYK" : ""},
                     {"Quantity1", 500},
                     {"Quantity2", 1000},
                     {"Quantity3", 2000},
                     {"TotalQty1", Dec("310")},
                     {"TotalQty2", Dec("590")},
                     {"MaterialCost1", Dec("400.00")},
                     {"PlateQty1", Dec("8")},
                     {"PlateCost1", Dec("70.00")},
                     {"PrintCost1", Dec("650.00")},
                     {"NumberUp", 4}});
  row("NOTES", {{"NoteID", 15201},
                {"ParentType", "QTS"},
                {"ParentID", 15201},
                {"SectionID", 15201},
                {"Notes", "Cover laminated matt both sides."}});
  struct Working {
    int id, section, seq;
    const char* type;
    int valid, extra;
    const char* description;
    const char* cost;
  };
  // Costed for the second break, the run the client asked about first. The
  // section's labour lines are in their sequence, not their ids' order.
  const Working workings[] = {
      {15201, 15201, 2, "L", 1, 0, "Press run, four colour", "520.00"},
      {15202, 15201, 1, "L", 1, 0, "Make-ready, four colour", "130.00"},
      {15203, 15201, 3, "M", 1, 0, "Art 150gsm for the cover", "400.00"},
      {15204, 15201, 4, "O", 1, 0, "Matt lamination by the trade", "85.00"},
      // The text pages have no labour lines.
      {15205, 15202, 5, "M", 1, 0, "Reel paper for the text", "900.00"},
      {15206, 15202, 6, "O", 0, 0, "Section sewing by the trade", "140.00"},
      // The estimate's own lines: valid, an extra, and one neither.
      {15207, 0, 7, "L", 1, 0, "Packing and dispatch", "45.00"},
      {15208, 0, 8, "M", 0, 1, "Shrink-wrap each copy (extra)", "30.00"},
      {15209, 0, 9, "O", 0, 0, "Courier quote not taken up", "60.00"},
  };
  for (const auto& k : workings)
    row("WORKINGS", {{"WorkingID", k.id},
                     {"QuoteID", 15201},
                     {"SectionID", k.section},
                     {"Sequence", k.seq},
                     {"Type", k.type},
                     {"Valid", k.valid},
                     {"Extra", k.extra},
                     {"Description", k.description},
                     {"Quantity2", Dec("1")},
                     {"Cost2", Dec(k.cost)},
                     {"Net2", Dec(k.cost)},
                     {"Markup2", Dec("25.00")},
                     {"LeadTime", 3}});
  const auto picture = folder / "documents" / "attachments" / "quotes" / "1520A_imposition_1.jpg";
  return ok && DemoFile(picture, {reinterpret_cast<const char*>(kImpositionPng), sizeof kImpositionPng});
}

}  // namespace tv::dictionary::demo
