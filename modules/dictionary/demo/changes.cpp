// Demo rows for change orders: headers 401 to 404 (reference 5001 to 5004)
// with their items, the jobs they change and those jobs' specifications and
// pictures, a pictured material, and 5001's attachment records with their
// files. 5001 changes two of Acme's jobs (one item prints no line) at 20 %
// tax; 5002 is Cafe Lumiere's in euros, owned by the estimator; 5003 is
// Bluebell's, of the second company; 5004 has no items.
#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

namespace {

// A small chequered picture, for the jobs and the material.
constexpr unsigned char kPicturePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0xdb, 0xb6, 0x6c,
    0x4b, 0x00, 0x00, 0x00, 0x47, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x78, 0x76, 0xc2, 0x06,
    0x2b, 0xd2, 0xa8, 0x38, 0x81, 0x15, 0xd1, 0x5a, 0x3d, 0xc3, 0xa8, 0x83, 0x46, 0x1d, 0x34, 0xea,
    0xa0, 0x11, 0xe7, 0xa0, 0x81, 0xb2, 0x18, 0x97, 0xfa, 0x51, 0x07, 0x8d, 0x3a, 0x68, 0xd4, 0x41,
    0x23, 0xcf, 0x41, 0xa3, 0x25, 0xf5, 0xa8, 0x83, 0x46, 0x1d, 0x34, 0xea, 0xa0, 0xd1, 0xf6, 0xd0,
    0x68, 0xd5, 0x31, 0xea, 0xa0, 0x51, 0x07, 0x8d, 0x70, 0x07, 0x01, 0x00, 0xda, 0x76, 0xf6, 0x88,
    0x92, 0x0b, 0x09, 0x7e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

// Fills the family in one pass: files and setting first, then the jobs with their texts and the
// material, then headers, items and attachments. Rows refer to each other by fixed numbers written
// out in the tables below, so changing an id in one table means changing it in the others too.
// Nothing is undone on failure: rows inserted before it stay in the database.
bool FillChangeOrders(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  // Since `&&` stops at a false `ok`, the first failed row keeps the later ones from being
  // inserted, and the writer's error still names that first failure. The field list lives only as
  // long as the call, so it must not be kept.
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  // The length is given by `sizeof` because the bytes include zeros; a view made from the pointer
  // alone would end at the first one.
  const std::string_view picture{reinterpret_cast<const char*>(kPicturePng), sizeof kPicturePng};
  const auto images = folder / "images";
  const auto attachments = folder / "attachments";
  // Named once because the file written here and the `FullPath` of attachment 40402 must be the
  // same path.
  const auto shared = attachments / "shared" / "change-order-signoff.pdf";
  // The rows below give only the bare file names, so a name changed here must change there as
  // well. For a ".pdf" the text becomes the heading of the page. No attachment record names
  // change-order-terms.pdf; it is reached by the setting written below.
  const std::pair<std::filesystem::path, std::string_view> files[] = {
      {images / "orders" / "co-brochure.png", picture},
      {images / "proofs" / "co-brochure-proof.png", picture},
      {images / "orders" / "co-menu.png", picture},
      {images / "stock" / "co-gloss.png", picture},
      {attachments / "changes" / "revised-schedule.pdf", "Revised delivery schedule"},
      {attachments / "changes" / "price-breakdown.pdf", "Price breakdown of the changes"},
      {attachments / "changes" / "internal-notes.txt", "not for the client\n"},
      {shared, "Change order sign-off form"},
      {attachments / "changes" / "change-order-terms.pdf", "Terms for changes to work in progress"},
  };
  for (const auto& [path, text] : files) ok = ok && DemoFile(path, text);
  // This attachment comes from a setting in the demo folder's local.ini and belongs to no single
  // header. It is stored with its folder, not as a bare name.
  ok = ok && PutIni("SelectChangeOrders", "Attachment1",
                    Value((attachments / "changes" / "change-order-terms.pdf").string()),
                    (folder / "local.ini").string());

  // The jobs the changes are made to.
  struct Job {
    // The tables are filled by position, so the order of these members matters: {40103, 3, 1, ...}
    // is client 3 in company 1, and swapping the two would still compile.
    int id, client, company;
    const char* code;
    const char* title;
    const char* image;
    const char* proof;
  };
  // The pictures cover three cases: 40101 has an image and a proof, 40103 an image only, 40102 and
  // 40104 neither. Client and company agree with those of the header that changes the job, as
  // 40104 and header 403 both have client 2 and company 2.
  const Job jobs[] = {
      {40101, 1, 1, "ACME", "Spring brochure, 24 pages", "co-brochure.png", "co-brochure-proof.png"},
      {40102, 1, 1, "ACME", "Trade show banners", "", ""},
      {40103, 3, 1, "CAFE", "Autumn menus", "co-menu.png", ""},
      {40104, 2, 2, "BLUE", "Wedding flower price lists", "", ""},
  };
  // The id serves as the job's number too. Only 40101 gets a job type; the others hold 0, which is
  // no type.
  for (const auto& j : jobs)
    row("ORDERS", {{"OrderID", j.id},
                   {"Number", j.id},
                   {"ClientID", j.client},
                   {"CompanyNo", j.company},
                   {"Code", j.code},
                   {"Title", j.title},
                   {"JobTypeID", j.id == 40101 ? 1 : 0},
                   {"ImageFile", j.image},
                   {"ProofFile", j.proof}});
  // 40101 has a size and a brief, 40103 below a size only; the other two jobs have no row here at
  // all.
  row("SPECTEXT",
      {{"SpecTextID", 40601}, {"OrderID", 40101}, {"Size", "A4 portrait"}, {"Brief", "Spring range"}});
  row("SPECTEXT", {{"SpecTextID", 40602}, {"OrderID", 40103}, {"Size", "A3 folded to A4"}});
  struct TabText {
    int id, tab, job;
    const char* text;
  };
  // 40101 has text on tabs 1 and 3, 40103 on tab 1 only, 40104 on tab 3 only and 40102 on none, so
  // each mix of the two tabs occurs once.
  const TabText texts[] = {
      {40501, 1, 40101, "A4 (210 x 297 mm), 24 pages self cover"},
      {40502, 3, 40101, "Four colour throughout, now with a gloss laminate cover"},
      {40503, 1, 40103, "A3 folded to A4"},
      {40504, 3, 40104, "Two colour, one side"},
  };
  for (const auto& t : texts)
    row("TABTEXT", {{"TabTextID", t.id}, {"TabID", t.tab}, {"OrderID", t.job}, {"TextValue", t.text}});
  // Item 40301 is the one line that names this material; the other items hold material 0.
  row("MATERIAL", {{"MaterialID", 40201},
                   {"Code", "GLOSS-LAM"},
                   {"Description", "Gloss laminate film"},
                   {"ImageFile", "co-gloss.png"},
                   {"CompanyNo", 1}});

  // Rate and amounts stay decimal text until `Dec` turns them into values, so 1.16 never passes
  // through a binary fraction here.
  struct Header {
    int id;
    const char* reference;
    int client, company, contact;
    const char* code;
    const char* name;
    const char* currency;
    const char* rate;
    const char* user;
    const char* description;
    const char* net;
    const char* tax;
    const char* total;
  };
  // Nothing adds these totals up, so they must be kept in step with the items by hand. For 401 the
  // items' nets are 220.00 + 0 + 130.00 = 350.00, tax at 20 % is 70.00 and the total 420.00. The
  // accented letters of 402 are single bytes, not UTF-8; a hex escape runs on over following hex
  // digits, and here the space and the "r" end it.
  const Header headers[] = {
      {401, "5001", 1, 1, 1, "ACME", "Acme Widgets Ltd", "GBP", "1", "JSR",
       "Changes to the spring print work", "350.00", "70.00", "420.00"},
      {402, "5002", 3, 1, 3, "CAFE", "Caf\xE9 Lumi\xE8re", "EUR", "1.16", "EST", "Extra menus for the autumn",
       "100.00", "20.00", "120.00"},
      {403, "5003", 2, 2, 2, "BLUE", "Bluebell Florists", "GBP", "1", "RPR",
       "Second colour on the price lists", "60.00", "12.00", "72.00"},
      {404, "5004", 1, 1, 1, "ACME", "Acme Widgets Ltd", "GBP", "1", "JSR", "Nothing changed yet", "0", "0",
       "0"},
  };
  for (const auto& h : headers)
    row("HEADER", {{"HeaderID", h.id},
                   {"Reference", h.reference},
                   {"Type", "CO"},
                   {"ClientID", h.client},
                   {"Code", h.code},
                   {"Name", h.name},
                   {"CompanyNo", h.company},
                   {"ContactID", h.contact},
                   {"Date", Day(2025, 5, 20)},
                   {"User", h.user},
                   {"Description", h.description},
                   {"Currency", h.currency},
                   {"CurrencyRate", Dec(h.rate)},
                   {"Net", Dec(h.net)},
                   {"Tax", Dec(h.tax)},
                   {"Total", Dec(h.total)},
                   {"Status", "Pending"}});

  // `job` fills both `OrderID` and `Order`. `currency_net` is the base net times the header's
  // rate: for 40304, 100.00 x 1.16 = 116.00. With a rate of 1 the two are equal.
  struct Item {
    int id, header, no, print, job, material;
    const char* description;
    const char* net;
    const char* currency_net;
  };
  // Each line's net in the client's currency beside its base net.
  const Item items[] = {
      {40301, 401, 1, 1, 40101, 40201, "Gloss laminate on the cover", "220.00", "220.00"},
      {40302, 401, 2, 0, 40101, 0, "Proof re-run (not charged)", "0", "0"},
      {40303, 401, 3, 1, 40102, 0, "Two more banners", "130.00", "130.00"},
      {40304, 402, 1, 1, 40103, 0, "200 more menus", "100.00", "116.00"},
      {40305, 403, 1, 1, 40104, 0, "Second colour", "60.00", "60.00"},
  };
  // `Type` repeats the header's "CO". Item 40302 keeps its number 2 although its `PrintLine` is 0,
  // so the lines that print are numbered 1 and 3.
  for (const auto& i : items)
    row("ITEMS", {{"ItemID", i.id},
                  {"HeaderID", i.header},
                  {"ItemNo", i.no},
                  {"Type", "CO"},
                  {"PrintLine", i.print},
                  {"OrderID", i.job},
                  {"Order", i.job},
                  {"MaterialID", i.material},
                  {"Description", i.description},
                  {"Net", Dec(i.net)},
                  {"CurrencyNet", Dec(i.currency_net)},
                  {"TaxCode", "S"},
                  {"TaxRate", Dec("20")}});

  // 5001's attachments: one in the change orders' folder, one linked by its
  // full path, one the user is asked about, one never sent.
  row("ATTACHMENTS",
      {{"AttachmentID", 40401}, {"HeaderID", 401}, {"FileName", "revised-schedule.pdf"}, {"Output", 1}});
  // The file lies in the shared folder, outside the change orders' own, which is why the record
  // carries the full path beside the name.
  row("ATTACHMENTS", {{"AttachmentID", 40402},
                      {"HeaderID", 401},
                      {"FileName", "change-order-signoff.pdf"},
                      {"Output", 1},
                      {"UseFullPath", 1},
                      {"FullPath", shared.string()}});
  // Only this record sets `Prompt`; in the others the field stays as the writer's clearing left
  // it.
  row("ATTACHMENTS", {{"AttachmentID", 40403},
                      {"HeaderID", 401},
                      {"FileName", "price-breakdown.pdf"},
                      {"Output", 1},
                      {"Prompt", 1}});
  // The file itself is written above, so it is `Output` 0 that keeps it back, not a missing file.
  row("ATTACHMENTS",
      {{"AttachmentID", 40404}, {"HeaderID", 401}, {"FileName", "internal-notes.txt"}, {"Output", 0}});
  return ok;
}

}  // namespace tv::dictionary::demo
