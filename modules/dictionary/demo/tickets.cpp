// Demo rows for job tickets and proof notes (rows from 19001): Acme's job
// 5001 with two layers, items, outwork, delivery points, a proof and an
// imposition picture; a brochure job on a design of its own with more
// layers than a ticket has slots; a company-2 job; an unchecked job; and
// three proof headers (301 to 303) for three clients, Acme's on a proof-note
// design of its layout set.
#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

bool FillTickets(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  const auto attachments = folder / "attachments";
  const auto proofs = folder / "images" / "proofs";
  const std::pair<std::filesystem::path, std::string_view> files[] = {
      {proofs / "5001_proof1.pdf", "Proof 1 of job 5001"},
      // Layer 1's imposition only: layer 2 has none.
      {attachments / "orders" / "5001_imposition_1.jpg", "Imposition of job 5001, layer 1"},
      {attachments / "orders" / "artwork-notes.pdf", "Artwork notes for job 5001"},
      {attachments / "shared" / "ticket-checklist.pdf", "Works checklist"},
      {attachments / "shared" / "proof-approval-form.pdf", "Proof approval form"},
  };
  for (const auto& [path, text] : files) ok = ok && DemoFile(path, text);
  const std::string ini = (folder / "local.ini").string();
  ok = ok && PutIni("SelectJobSheets", "Attachment1",
                    Value((attachments / "shared" / "ticket-checklist.pdf").string()), ini);
  ok = ok && PutIni("SelectProofNotes", "Attachment1",
                    Value((attachments / "shared" / "proof-approval-form.pdf").string()), ini);
  // Four layer slots on every ticket; the job gate stays off (checks turn it on).
  ok = ok &&
       w.Change("DEFAULTS", "RecordIDKey", "RecordID", Value(1), {{"LayerSlots", 4}, {"JobApproval", 0}});
  ok = ok && w.Change("TOLVAN", "RecordIDKey", "RecordID", Value(1), {{"EmailFormat", "HTML"}});

  // Brochures print on a ticket of their own.
  const int brochure =
      w.DesignVariant("Job sheets", "Standard", "Brochure ticket", {{"Job ticket", "Brochure ticket"}});
  ok = ok && brochure != 0;
  ok = ok && w.Change("JOBTYPE", "JobTypeIDKey", "JobTypeID", Value(2), {{"TicketLayout", brochure}});

  // The outwork is the purchase orders' (demo/purchase_orders.cpp): LAM,
  // lamination, 18001; CLICK, a click charge needing no order, 18002.
  constexpr int kLamination = 18001, kClickCharge = 18002;

  // Job 5001 (the acknowledgements' leaflet job) becomes a leaflet job with
  // its proof file.
  ok = ok && w.Change("ORDERS", "OrderIDKey", "OrderID", Value(5001),
                      {{"JobType", "LEAFLET"}, {"ProofFile", "5001_proof1.pdf"}});
  struct Job {
    int id, client, company, type, checked;
    const char* code;
    const char* name;
    const char* job_type;
    const char* title;
  };
  const Job jobs[] = {{9102, 1, 1, 2, 1, "ACME", "Acme Widgets Ltd", "BROCHURE", "A4 brochure, 16 pages"},
                      {9103, 2, 2, 1, 1, "BLUE", "Bluebell Florists", "LEAFLET", "Spring price list"},
                      {9104, 3, 1, 1, 0, "CAFE", "Caf\xE9 Lumi\xE8re", "LEAFLET", "Unchecked menu flyers"}};
  for (const auto& j : jobs)
    row("ORDERS", {{"OrderID", j.id},
                   {"Number", j.id},
                   {"ClientID", j.client},
                   {"CompanyNo", j.company},
                   {"Code", j.code},
                   {"Name", j.name},
                   {"ContactID", j.client},
                   {"Contact", "Sam Buyer"},
                   {"OrderType", "Service"},
                   {"JobType", j.job_type},
                   {"JobTypeID", j.type},
                   {"Title", j.title},
                   {"OrderNo", "PO-" + std::to_string(j.id)},
                   {"CheckedFlag", j.checked},
                   {"Status", "Live"},
                   {"Quantity", "2,500"},
                   {"DateIn", Day(2025, 3, 24)},
                   {"Required", Day(2025, 4, 14)},
                   {"Currency", "GBP"},
                   {"Rep", "JSR"},
                   {"Owner", "EST"}});

  // Layers: two on 5001 (a note on the first), five on the brochure.
  struct Layer {
    int id, job, seq;
    const char* material;
  };
  const Layer layers[] = {{19001, 5001, 1, "SILK130"}, {19002, 5001, 2, "SILK130"},
                          {19003, 9102, 1, "SILK130"}, {19004, 9102, 2, "SILK130"},
                          {19005, 9102, 3, "UNC100"},  {19006, 9102, 4, "UNC100"},
                          {19007, 9102, 5, "UNC100"}};
  for (const auto& l : layers)
    row("LAYERS", {{"LayerID", l.id},
                   {"OrderID", l.job},
                   {"Sequence", l.seq},
                   {"SectionNo", l.seq},
                   {"Label", "Layer " + std::to_string(l.seq)},
                   {"Material", l.material}});
  row("NOTES",
      {{"NoteID", 19001}, {"LayerID", 19001}, {"Notes", "Grain long; check the fold"}, {"Output", 1}});

  // 5001's items: labour, the first layer's material and the lamination;
  // the brochure's click charge.
  struct Item {
    int id, job, seq, layer, material, labour, outwork;
    const char* type;
    const char* code;
    const char* description;
  };
  const Item items[] = {
      {19001, 5001, 1, 0, 0, 1, 0, "L", "ART", "Artwork and typesetting"},
      {19002, 5001, 2, 19001, 101, 0, 0, "M", "SILK130", "130gsm silk for layer 1"},
      {19003, 5001, 3, 0, 0, 0, kLamination, "O", "LAM", "Gloss lamination one side"},
      {19004, 9102, 1, 0, 0, 0, kClickCharge, "O", "CLICK", "Click-charged finishing"},
  };
  for (const auto& i : items)
    row("ORDERITEMS", {{"ItemID", i.id},
                       {"OrderItemID", i.id},
                       {"OrderID", i.job},
                       {"Sequence", i.seq},
                       {"LayerID", i.layer},
                       {"MaterialID", i.material},
                       {"LabourID", i.labour},
                       {"OutworkID", i.outwork},
                       {"Type", i.type},
                       {"Code", i.code},
                       {"Description", i.description},
                       {"Quantity", Dec("1")},
                       {"PrintLine", 1}});

  // 5001's delivery points: the primary one first.
  row("ORDERPOINTS", {{"OrderPointID", 19001},
                      {"OrderID", 5001},
                      {"Primary", 1},
                      {"Code", "ACME"},
                      {"Name", "Acme goods entrance"},
                      {"Town", "Northgate"},
                      {"Quantity", Dec("4000")},
                      {"Required", Day(2025, 4, 10)},
                      {"PackType", "BOX250"}});
  row("ORDERPOINTS", {{"OrderPointID", 19002},
                      {"OrderID", 5001},
                      {"Primary", 0},
                      {"Code", "ACME"},
                      {"Name", "Acme Leeds showroom"},
                      {"Town", "Leeds"},
                      {"Quantity", Dec("1000")},
                      {"Required", Day(2025, 4, 11)}});
  row("ATTACHMENTS",
      {{"AttachmentID", 19001}, {"OrderID", 5001}, {"FileName", "artwork-notes.pdf"}, {"Output", 1}});

  // Acme's layout set names a proof-note design of its own.
  const int acme_proof =
      w.DesignVariant("Proof notes", "Standard", "ACME proof note", {{"Proof note", "ACME PROOF NOTE"}});
  ok = ok && acme_proof != 0;
  ok = ok && w.Change("LAYOUTSET", "LayoutSetIDKey", "LayoutSetID", Value(21), {{"ProofLayout", acme_proof}});

  // The proof headers, each with its first line naming the job.
  struct Proof {
    int id, client, company, job;
    const char* reference;
    const char* code;
    const char* name;
    const char* document;
    const char* address;
  };
  const Proof notes[] = {
      {301, 1, 1, 5001, "4001", "ACME", "Acme Widgets Ltd", "5001_proof1.pdf", "Northgate NG1 4AB"},
      {302, 3, 1, 9104, "4002", "CAFE", "Caf\xE9 Lumi\xE8re", "", "Northgate NG3 7LM"},
      {303, 2, 2, 9103, "4003", "BLUE", "Bluebell Florists", "", "Riverside RS2 9QT"}};
  for (const auto& p : notes) {
    row("HEADER", {{"HeaderID", p.id},
                   {"Type", "PF"},
                   {"Reference", p.reference},
                   {"ClientID", p.client},
                   {"CompanyNo", p.company},
                   {"Code", p.code},
                   {"Name", p.name},
                   {"ContactID", p.client},
                   {"Contact", "Sam Buyer"},
                   {"Address", p.address},
                   {"Description", "Proof of job " + std::to_string(p.job)},
                   {"Date", Day(2025, 3, 25)},
                   {"Required", Day(2025, 3, 27)},
                   {"User", "EST"},
                   {"Rep", "JSR"},
                   {"Currency", "GBP"}});
    row("ITEMS", {{"ItemID", 19000 + p.id},
                  {"HeaderID", p.id},
                  {"ItemNo", 1},
                  {"Type", "PF"},
                  {"OrderID", p.job},
                  {"Document", p.document},
                  {"Description", *p.document ? std::string(p.document) : std::string("Proof by post")}});
  }
  return ok;
}

}  // namespace tv::dictionary::demo
