// Demo rows for delivery notes: notes 7001 to 7006 (header id = reference
// number), their lines, jobs, material, supplier, contacts, delivery point,
// attachments and a company-2 client with a layout set of its own. Secrets
// are filled in so that a design or a catalogue that offered them would show.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

// The design variant is stored before the layout set because the set holds its number, which is
// known only after saving. The other links use fixed ids, so a row may name one inserted later, as
// client 77 names contact 74. A failure leaves the rows already written in place.
bool FillDeliveries(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  // Once `ok` is false no further row is inserted, so the error the writer keeps is that of the
  // first row refused.
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  const auto images = folder / "images";
  const auto email = folder / "email";
  const auto attachments = folder / "attachments";
  // The two email texts are named by layout set 70, the images by job 7101 and material 7201, the
  // PDFs by the attachments of note 7001. Those rows repeat the names as text, so renaming a file
  // here breaks the link without any error.
  const std::pair<std::filesystem::path, std::string_view> files[] = {
      {images / "service-proof.png", "PNG demo image"},
      {images / "stock" / "carton.png", "PNG demo image"},
      {email / "delivery.txt", "Dear customer,\n\nplease find your delivery note attached.\n"},
      {email / "delivery-notice.txt", "Your goods are on their way.\n"},
      {attachments / "deliveries" / "packing-list.pdf", "Packing list"},
      {attachments / "shared" / "care-instructions.pdf", "Care instructions"},
  };
  for (const auto& [path, text] : files) ok = ok && DemoFile(path, text);

  // A company-2 client whose notes use a layout set of their own, which
  // names a delivery-note design of its own.
  const int harbour = w.DesignVariant("Delivery notes", "Standard", "Harbour delivery note",
                                      {{"Delivery note", "Harbour Books delivery note"}});
  // `DesignVariant` answers 0 after recording its failure. Testing it here keeps the layout set
  // from being stored with 0 as its design.
  ok = ok && harbour != 0;
  // Client 77 below chooses this set through its `LayoutSetID`. The design goes in by number, the
  // templates by file name.
  row("LAYOUTSET", {{"LayoutSetID", 70},
                    {"Name", "Harbour deliveries"},
                    {"DeliveryLayout", harbour},
                    {"DeliveryTemplate", "delivery.txt"},
                    {"DeliveryNoticeTemplate", "delivery-notice.txt"},
                    {"DeliverySMSTemplate", "sms.txt"}});
  // The "?" lets the writer skip `CompanyNo` when the schema has no such field; any other label
  // missing there would fail the row. Contact 74 is inserted further down.
  row("CLIENT", {{"ClientID", 77},
                 {"Code", "HARB"},
                 {"Name", "Harbour Books"},
                 {"Town", "Riverside"},
                 {"Postcode", "RS4 1HB"},
                 {"Country", "United Kingdom"},
                 {"Rep", "RPR"},
                 {"?CompanyNo", 2},
                 {"ContactID", 74},
                 {"Email", "office@harbour.invalid"},
                 {"CountryCode", "44"},
                 {"LayoutSetID", 70},
                 {"TransferSecret", "demo-client-transfer-secret"}});

  // The supplier a delivery goes back to, and its contact.
  row("SUPPLIER", {{"SupplierID", 73},
                   {"Code", "MILL"},
                   {"Name", "Northgate Paper Mill"},
                   {"Town", "Northgate"},
                   {"Email", "orders@mill.invalid"},
                   {"Fax", "+44 1632 960300"},
                   {"CompanyNo", 1},
                   {"TransferSecret", "demo-supplier-transfer-secret"}});

  // Delivery contacts: one who is told of deliveries, one at the supplier,
  // one at the company-2 client.
  row("CONTACT", {{"ContactID", 71},
                  {"ClientID", 1},
                  {"Account", "ACME"},
                  {"Firstname", "Dana"},
                  {"Lastname", "Goods-In"},
                  {"Name", "Dana Goods-In"},
                  {"Salutation", "Dear Dana"},
                  {"Position", "Goods-in manager"},
                  {"Email", "goodsin@1.invalid"},
                  {"Mobile", "07700 900171"},
                  {"DeliveryNotify", 1},
                  {"WebPassword", "demo-web-password"},
                  {"WebResetToken", "demo-web-reset-token"}});
  // Tied to the supplier by `SupplierID` and without a `ClientID`, unlike the other two contacts.
  // Note 7002, which goes to the supplier, names this contact.
  row("CONTACT", {{"ContactID", 72},
                  {"SupplierID", 73},
                  {"Account", "MILL"},
                  {"Firstname", "Mo"},
                  {"Lastname", "Miller"},
                  {"Name", "Mo Miller"},
                  {"WebPassword", "demo-web-password-2"}});
  // The link runs both ways: this row names client 77, and the client names 74 as its contact.
  // Note 7006 is addressed to it.
  row("CONTACT", {{"ContactID", 74},
                  {"ClientID", 77},
                  {"Account", "HARB"},
                  {"Firstname", "Hal"},
                  {"Lastname", "Reader"},
                  {"Name", "Hal Reader"},
                  {"Email", "hal@harbour.invalid"}});

  // Two jobs on note 7001: a service job with its image, a product job
  // whose line names a stock material with an image.
  row("ORDERS", {{"OrderID", 7101},
                 {"Number", 7101},
                 {"ClientID", 1},
                 {"CompanyNo", 1},
                 {"Code", "ACME"},
                 {"OrderType", "Service"},
                 {"Title", "Exhibition banners"},
                 {"ImageFile", "service-proof.png"}});
  // No `ImageFile` here: the picture for this job can only come from the material on its line,
  // 70012.
  row("ORDERS", {{"OrderID", 7102},
                 {"Number", 7102},
                 {"ClientID", 1},
                 {"CompanyNo", 1},
                 {"Code", "ACME"},
                 {"OrderType", "Product"},
                 {"Title", "Branded shipping cartons"}});
  // The company-2 job, delivered by the one line of note 7006. Its client and company must match
  // that note's.
  row("ORDERS", {{"OrderID", 7103},
                 {"Number", 7103},
                 {"ClientID", 77},
                 {"CompanyNo", 2},
                 {"Code", "HARB"},
                 {"OrderType", "Service"},
                 {"Title", "Catalogue reprint"}});
  // The image name includes the stock folder, being relative to the images folder just as the
  // service job's plain name is.
  row("MATERIAL", {{"MaterialID", 7201},
                   {"Code", "CARTON-A4"},
                   {"Description", "A4 shipping carton"},
                   {"ImageFile", "stock/carton.png"},
                   {"CompanyNo", 1}});

  // A delivery point belongs to a job, here 7101, and note 7001 picks it by its number 75. The
  // other notes hold 0, no point.
  row("ORDERPOINTS", {{"OrderPointID", 75},
                      {"OrderID", 7101},
                      {"Code", "ACME"},
                      {"Name", "Acme goods entrance"},
                      {"Address1", "Unit 4, Dock Road"},
                      {"Town", "Northgate"},
                      {"Postcode", "NG1 9DD"}});

  // `client` and `code` say whose note it is, while `dtype`, `dcode` and `dname` say where the
  // goods go. The two differ on 7002, which is Acme's but goes to the supplier MILL.
  struct Note {
    int id;
    const char* reference;
    int client;
    const char* code;
    int company;
    const char* dtype;
    const char* dcode;
    const char* dname;
    int contact;
    int point;
    const char* user;
  };
  // Each note is a case of its own: 7001 has a delivery point, 7002 goes to a supplier, 7003 and
  // 7004 have no user, and 7006 is company 2's. The reference of 7005 is "DN-5", so it cannot be
  // found by taking its id for its reference. Its contact 1 is not among those added here.
  const Note notes[] = {
      {7001, "7001", 1, "ACME", 1, "Client", "ACME", "Acme Widgets Ltd", 71, 75, "JSR"},
      {7002, "7002", 1, "ACME", 1, "Supplier", "MILL", "Northgate Paper Mill", 72, 0, "EST"},
      {7003, "7003", 1, "ACME", 1, "Client", "ACME", "Acme Widgets Ltd", 71, 0, ""},
      {7004, "7004", 1, "ACME", 1, "Client", "ACME", "Acme Widgets Ltd", 71, 0, ""},
      {7005, "DN-5", 1, "ACME", 1, "Client", "ACME", "Acme Widgets Ltd", 1, 0, "JSR"},
      {7006, "7006", 77, "HARB", 2, "Client", "HARB", "Harbour Books", 74, 0, "RPR"},
  };
  // The town is worked out from the company: 7006 gets Riverside and the rest Northgate, which is
  // also the supplier's town. A new note going elsewhere would need a town of its own in the
  // table.
  for (const auto& n : notes)
    row("HEADER", {{"HeaderID", n.id},
                   {"Reference", n.reference},
                   {"Type", "DN"},
                   {"ClientID", n.client},
                   {"Code", n.code},
                   {"CompanyNo", n.company},
                   {"Date", Day(2025, 3, 14)},
                   {"User", n.user},
                   {"Description", "Delivery"},
                   {"DType", n.dtype},
                   {"DCode", n.dcode},
                   {"DName", n.dname},
                   {"DTown", n.company == 2 ? "Riverside" : "Northgate"},
                   {"DContactID", n.contact},
                   {"OrderPointID", n.point},
                   {"Status", "Pending"}});

  struct Line {
    int id;
    int header;
    int no;
    const char* type;
    int print;
    int job;
    int material;
    const char* description;
    const char* quantity;
  };
  // Only lines of type "DN" with `print` 1 are meant for the note. On 7001 that leaves 70011 and
  // 70012: 70013 is an invoice line and 70014 is not printed. 7003 has nothing but an invoice line
  // and 7004 no line at all, two different ways for a note to come out empty. 70021 returns paper
  // and belongs to no job, hence its 0.
  const Line lines[] = {
      {70011, 7001, 1, "DN", 1, 7101, 0, "Exhibition banners, 2 x 1 m", "4"},
      {70012, 7001, 2, "DN", 1, 7102, 7201, "Branded shipping cartons", "250"},
      {70013, 7001, 3, "SI", 1, 7101, 0, "Invoice line, not for the note", "1"},
      {70014, 7001, 4, "DN", 0, 7102, 0, "Spare cartons, not printed", "10"},
      {70021, 7002, 1, "DN", 1, 0, 0, "Unused paper returned", "2"},
      {70031, 7003, 1, "SI", 1, 7101, 0, "Invoice line only", "1"},
      {70051, 7005, 1, "DN", 1, 7101, 0, "Banner stands", "2"},
      {70061, 7006, 1, "DN", 1, 7103, 0, "Catalogues, 500 copies", "500"},
  };
  // The job number goes into both `OrderID` and `Order`, which have to agree. No price is set,
  // only the quantity.
  for (const auto& l : lines)
    row("ITEMS", {{"ItemID", l.id},
                  {"HeaderID", l.header},
                  {"ItemNo", l.no},
                  {"Type", l.type},
                  {"PrintLine", l.print},
                  {"OrderID", l.job},
                  {"Order", l.job},
                  {"MaterialID", l.material},
                  {"Description", l.description},
                  {"Quantity", Dec(l.quantity)},
                  {"TaxCode", "S"}});

  // Note 7001's attachments: one in the deliveries folder, one linked.
  row("ATTACHMENTS",
      {{"AttachmentID", 7601}, {"HeaderID", 7001}, {"FileName", "packing-list.pdf"}, {"Output", 1}});
  // The path is put together again from the same parts as in the file table above, and the two
  // must stay alike for the link to reach the file.
  row("ATTACHMENTS", {{"AttachmentID", 7602},
                      {"HeaderID", 7001},
                      {"FileName", "care-instructions.pdf"},
                      {"Output", 1},
                      {"UseFullPath", 1},
                      {"FullPath", (attachments / "shared" / "care-instructions.pdf").string()}});
  return ok;
}

}  // namespace tv::dictionary::demo
