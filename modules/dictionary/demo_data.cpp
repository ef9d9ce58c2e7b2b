// The demo database: a small printing company in two parts (two company
// numbers), enough for every report of the first subsystems to print
// something real. Everything is fixed: dates are given, not taken from the
// clock, so two builds give the same rows.
#include <fmt/format.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/designer/store.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"

namespace tv::dictionary {
namespace {

using Fields = std::initializer_list<std::pair<std::string_view, Value>>;

class Writer {
 public:
  explicit Writer(std::shared_ptr<data::Database> db) : db_(std::move(db)) {}

  // Every file exists as a table, rows or not.
  bool CreateAll() {
    for (std::size_t i = 0; i < Files().size(); ++i) {
      if (!Files()[i].alias_of.empty()) continue;
      if (!Table(Files()[i].file)) return false;
    }
    return true;
  }

  // A row of `file`. A label starting with '?' may be missing from the schema.
  bool Row(std::string_view file, Fields fields) {
    auto* t = Table(file);
    if (!t) return false;
    t->file->Clear();
    for (const auto& [label, value] : fields) {
      bool optional = !label.empty() && label[0] == '?';
      auto name = optional ? label.substr(1) : label;
      auto ref = t->file->Field(name);
      if (!ref.valid()) {
        if (optional) continue;
        return Fail(fmt::format("{} has no field {}", file, name));
      }
      ref.Set(value);
    }
    auto st = t->file->Insert();
    if (!st.ok()) return Fail(fmt::format("{}: {}", file, st.message));
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  struct Tab {
    std::vector<std::byte> buf;
    std::unique_ptr<data::File> file;
  };
  Tab* Table(std::string_view name) {
    auto it = tables_.find(std::string(name));
    if (it != tables_.end()) return &it->second;
    int i = FindFile(name);
    if (i < 0 || !SchemaOf(i)) {
      Fail(fmt::format("no data file {}", name));
      return nullptr;
    }
    auto& schema = SchemaOf(i);
    Tab t;
    t.buf.resize(schema->size);
    t.file = std::make_unique<data::File>(schema, t.buf);
    auto st = t.file->Open(db_);
    if (!st.ok()) {
      Fail(st.message);
      return nullptr;
    }
    return &tables_.emplace(std::string(name), std::move(t)).first->second;
  }
  bool Fail(std::string msg) {
    if (error_.empty()) error_ = std::move(msg);
    return false;
  }

  std::shared_ptr<data::Database> db_;
  std::map<std::string, Tab> tables_;
  std::string error_;
};

Value Dec(const char* text) { return Value(Decimal::Parse(text)); }
Value Day(int y, int m, int d) { return Value(static_cast<std::int64_t>(DateFromYmd(y, m, d))); }

// A small file the demo's documents attach or read.
bool DemoFile(const std::filesystem::path& path, std::string_view contents) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}

// What the documents' mail needs: contacts reachable by e-mail, fax and
// mobile, a layout set naming templates that exist, the payment provider,
// and attachments of quotes 1001 and 1003 (the second company's) in an
// attachments folder: one that asks first, one linked by its full path, one
// not for output.
bool FillMail(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  const auto email = folder / "templates" / "email";
  const auto sms = folder / "templates" / "sms";
  const auto attachments = folder / "attachments";
  const std::pair<std::filesystem::path, std::string_view> files[] = {
      {email / "quote.txt", "Dear customer,\n\nplease find our quotation attached.\n\nKind regards\n"},
      {email / "rfq.txt", "Dear supplier,\n\nplease quote for the work described.\n"},
      {email / "ack.txt", "Thank you for your order.\n"},
      {email / "notice.txt", "Your order has been received.\n"},
      {sms / "sms.txt", "Your order is on its way.\n"},
      {attachments / "quotes" / "artwork-guide.pdf", "%PDF-1.4 artwork guide\n"},
      {attachments / "quotes" / "internal-costing.txt", "not for customers\n"},
      {attachments / "quotes" / "riverside-terms.pdf", "%PDF-1.4 Riverside Press terms\n"},
      {attachments / "shared" / "paper-samples.pdf", "%PDF-1.4 paper samples\n"},
  };
  for (const auto& [path, text] : files) ok = ok && DemoFile(path, text);

  row("LAYOUTSET", {{"LayoutSetID", 1}, {"Name", "Standard"}, {"QuoteTemplate", "quote.txt"},
                    {"?RFQTemplate", "rfq.txt"}, {"AckTemplate", "ack.txt"}, {"NoticeTemplate", "notice.txt"},
                    {"SMSTemplate", "sms.txt"}});
  row("ATTACHMENTS", {{"AttachmentID", 1}, {"QuoteID", 1}, {"FileName", "artwork-guide.pdf"}, {"Output", 1},
                      {"Prompt", 1}});
  row("ATTACHMENTS", {{"AttachmentID", 2}, {"QuoteID", 1}, {"FileName", "paper-samples.pdf"}, {"Output", 1},
                      {"UseFullPath", 1}, {"FullPath", (attachments / "shared" / "paper-samples.pdf").string()}});
  row("ATTACHMENTS", {{"AttachmentID", 3}, {"QuoteID", 1}, {"FileName", "internal-costing.txt"}, {"Output", 0}});
  row("ATTACHMENTS", {{"AttachmentID", 4}, {"QuoteID", 3}, {"FileName", "riverside-terms.pdf"}, {"Output", 1}});
  return ok;
}

bool Fill(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  row("TOLVAN", {{"RecordID", 1}, {"DataFolder", folder.string()}, {"DocumentsFolder", (folder / "documents").string()},
                  {"?SMSNotices", 1}});
  row("SYCONF", {{"RecordID", 1}, {"MultiSite", 1}, {"BaseCurrency", "GBP"}, {"Name", kDemoGroupName}, {"Town", "Northgate"},
                 {"Country", "United Kingdom"}, {"?BaseCurrency", "GBP"}, {"?Currency", "GBP"}});
  row("DEFAULTS", {{"RecordID", 1}, {"Units", "Metric"}, {"QuoteStyle", "Standard"}, {"StatusDaysBack", 30},
                   {"OrderOverdueAfter", 7}, {"?PaymentProvider", "STRIPE"},
                   {"?PaymentFromAddress", "accounts@demo.invalid"}});
  row("COMPANY", {{"CompanyNo", 1}, {"Name", "Northgate Print"}, {"Town", "Northgate"}, {"Active", 1},
                  {"Email", "office@northgate.invalid"}});
  row("COMPANY", {{"CompanyNo", 2}, {"Name", "Riverside Press"}, {"Town", "Riverside"}, {"Active", 1},
                  {"Email", "office@riverside.invalid"}});

  // The pound and euro signs are single Windows-1252 bytes in the buffer.
  row("CURRENCY", {{"CurrencyID", 1}, {"Currency", "GBP"}, {"Symbol", "\xA3"}, {"Description", "Pound sterling"},
                   {"SellRate", Dec("1.0000")}, {"BuyRate", Dec("1.0000")}});
  row("CURRENCY", {{"CurrencyID", 2}, {"Currency", "EUR"}, {"Symbol", "\x80"}, {"Description", "Euro"},
                   {"SellRate", Dec("1.1600")}, {"BuyRate", Dec("1.1500")}});
  row("CURRENCY", {{"CurrencyID", 3}, {"Currency", "USD"}, {"Symbol", "$"}, {"Description", "US dollar"},
                   {"SellRate", Dec("1.2700")}, {"BuyRate", Dec("1.2600")}});

  struct User {
    int no;
    const char* code;
    const char* first;
    const char* last;
    int company;
    int level;
  };
  const User users[] = {{1, "ADM", "Alex", "Admin", 0, 9},     {2, "JSR", "Jane", "Rep", 1, 3},
                        {3, "EST", "Ed", "Estimator", 1, 5},   {4, "OPR", "Olly", "Operator", 1, 1},
                        {5, "RPR", "Rita", "Rep", 2, 3},       {6, "RES", "Ravi", "Estimator", 2, 5},
                        {7, "ROP", "Rosa", "Operator", 2, 1}};
  for (const auto& u : users)
    row("SSEC::USER", {{"No", u.no}, {"User", u.code}, {"FirstName", u.first}, {"LastName", u.last},
                       {"Fullname", fmt::format("{} {}", u.first, u.last)}, {"CompanyNo", u.company},
                       {"Level", u.level}, {"Email", fmt::format("{}@demo.invalid", u.code)}});

  struct Dept {
    int id;
    const char* code;
    const char* name;
    const char* category;
    int seq;
  };
  const Dept depts[] = {{1, "STU", "Studio", "Pre-press", 10},       {2, "PRE", "Plate making", "Pre-press", 20},
                        {3, "LIT", "Litho press room", "Printing", 30}, {4, "DIG", "Digital print", "Printing", 40},
                        {5, "FIN", "Finishing", "Finishing", 50},       {6, "DES", "Despatch", "Despatch", 60}};
  for (const auto& d : depts)
    row("DEPT", {{"DeptID", d.id}, {"Code", d.code}, {"Name", d.name}, {"InvoiceName", d.name},
                 {"Category", d.category}, {"Sequence", d.seq}, {"Standard", Dec("32.50")}});

  // Labour items of both companies and shared ones (company 0).
  struct Labour {
    int id;
    int company;
    int dept;
    const char* code;
    const char* desc;
    const char* category;
    const char* rate;
    int seq;
  };
  const Labour labour[] = {
      {1, 0, 1, "ART", "Artwork and typesetting", "Studio", "45.00", 10},
      {2, 0, 1, "PROOF", "PDF proof", "Studio", "15.00", 20},
      {3, 1, 2, "PLATE", "CTP plate output", "Pre-press", "12.50", 30},
      {4, 1, 3, "SM52", "Two-colour litho make-ready", "Litho", "65.00", 40},
      {5, 1, 3, "SM74", "Four-colour litho running", "Litho", "95.00", 50},
      {6, 2, 4, "DIGI", "Digital press running", "Digital", "55.00", 60},
      {7, 2, 4, "WIDE", "Wide-format printing", "Digital", "48.00", 70},
      {8, 1, 5, "GUIL", "Guillotine", "Finishing", "38.00", 80},
      {9, 2, 5, "FOLD", "Folding", "Finishing", "35.00", 90},
      {10, 2, 5, "STITCH", "Saddle stitching", "Finishing", "40.00", 100},
      {11, 0, 6, "PACK", "Packing and despatch", "Despatch", "25.00", 110},
      {12, 1, 5, "LAM", "Lamination", "Finishing", "42.00", 120},
  };
  for (const auto& l : labour)
    row("LABOUR", {{"LabourID", l.id}, {"CompanyNo", l.company}, {"DeptID", l.dept}, {"Code", l.code},
                   {"Description", l.desc}, {"Category", l.category}, {"Sequence", l.seq},
                   {"Standard", Dec(l.rate)}, {"CostRate1", Dec(l.rate)}, {"SellRate1", Dec(l.rate)},
                   {"Method", "Hourly"}});

  // Report types and their standard designs are the designer's: one per
  // designed report of the system, installed below in the same transaction.

  row("JOBTYPE", {{"JobTypeID", 1}, {"JobType", "LEAFLET"}, {"Description", "Leaflets and flyers"}});
  row("JOBTYPE", {{"JobTypeID", 2}, {"JobType", "BROCHURE"}, {"Description", "Stitched brochures"}});
  row("JOBTYPE", {{"JobTypeID", 3}, {"JobType", "STATIONERY"}, {"Description", "Letterheads and cards"}});

  struct Client {
    int id;
    const char* code;
    const char* name;
    const char* town;
    const char* rep;
  };
  const Client clients[] = {{1, "ACME", "Acme Widgets Ltd", "Northgate", "JSR"},
                            {2, "BLUE", "Bluebell Florists", "Riverside", "RPR"},
                            {3, "CAFE", "Caf\xE9 Lumi\xE8re", "Northgate", "JSR"}};
  for (const auto& c : clients) {
    row("CLIENT", {{"ClientID", c.id}, {"Code", c.code}, {"Name", c.name}, {"Town", c.town}, {"Rep", c.rep},
                   {"ContactID", c.id}, {"Contact", "Sam Buyer"}, {"?CompanyNo", c.id == 2 ? 2 : 1},
                   {"Email", fmt::format("office@{}.invalid", c.id)}, {"Fax", fmt::format("+44 1632 96000{}", c.id)},
                   {"CountryCode", "44"}, {"LayoutSetID", 1}});
    row("CONTACT", {{"ContactID", c.id}, {"ClientID", c.id}, {"Account", c.code}, {"Firstname", "Sam"},
                    {"Lastname", "Buyer"}, {"Name", "Sam Buyer"}, {"Email", fmt::format("buyer@{}.invalid", c.id)},
                    {"Fax", fmt::format("+44 1632 96010{}", c.id)}, {"Mobile", fmt::format("07700 90010{}", c.id)},
                    {"Primary", 1}});
  }

  struct Quote {
    int id;
    int client;
    int company;
    const char* title;
    const char* jobtype;
    int jobtypeid;
    const char* est;
    const char* rep;
    int qty1, qty2;
    const char* price1;
    const char* price2;
    int day;
  };
  const Quote quotes[] = {
      {1, 1, 1, "A5 leaflets, four colour both sides", "LEAFLET", 1, "EST", "JSR", 5000, 10000, "420.00", "610.00", 3},
      {2, 1, 1, "A4 brochure, 16 pages", "BROCHURE", 2, "EST", "JSR", 1000, 2500, "1890.00", "3120.00", 7},
      {3, 2, 2, "Business cards", "STATIONERY", 3, "RES", "RPR", 500, 1000, "65.00", "89.00", 12},
      {4, 3, 1, "Menu cards, laminated", "LEAFLET", 1, "EST", "JSR", 250, 500, "145.00", "198.00", 18},
  };
  for (const auto& q : quotes)
    row("QUOTES", {{"QuoteID", q.id}, {"Number", 1000 + q.id}, {"ClientID", q.client}, {"CompanyNo", q.company},
                   {"Code", clients[q.client - 1].code}, {"Name", clients[q.client - 1].name}, {"Title", q.title},
                   {"JobType", q.jobtype}, {"JobTypeID", q.jobtypeid}, {"Estimator", q.est}, {"Rep", q.rep},
                   {"Date", Day(2025, 3, q.day)}, {"Quantity1", q.qty1}, {"Quantity2", q.qty2},
                   {"SellingPrice1", Dec(q.price1)}, {"SellingPrice2", Dec(q.price2)}, {"Status", "Pending"},
                   {"Contact", "Sam Buyer"}});
  ok = ok && FillMail(w, folder);
  return ok;
}

}  // namespace

bool IsDemoDatabase(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // Read only, and without creating a file that is not there.
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    return false;
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  auto text = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      if (const auto* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
    sqlite3_finalize(st);
    return out;
  };
  if (text("PRAGMA application_id") == std::to_string(kDemoApplicationId)) return true;
  // Demo databases built before they were marked: known by the demo's group name.
  return text("SELECT Name FROM SYCONF ORDER BY rowid LIMIT 1") == kDemoGroupName;
}

DemoResult CreateDemoDatabase(const std::filesystem::path& path) {
  DemoResult result;
  std::error_code ec;
  auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::filesystem::create_directories(folder, ec);
  auto tmp = path;
  tmp += ".building";
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(tmp.string() + ext, ec);
  {
    data::Status st;
    std::shared_ptr<data::Database> db = data::Database::Open(tmp, data::Database::Mode::Create, st);
    if (!db) {
      result.message = st.message;
      return result;
    }
    Writer w(db);
    auto begun = db->Begin(std::chrono::milliseconds(5000));
    bool ok = begun.ok() && w.CreateAll() && Fill(w, std::filesystem::absolute(folder, ec));
    data::Status designs;
    if (ok) {
      designs = designer::InstallStandardDesigns(*db);
      ok = designs.ok();
    }
    if (!ok) {
      result.message = !begun.ok() ? begun.message : !designs.ok() ? designs.message : w.error();
      db->Rollback();
    } else {
      auto c = db->Commit();
      if (!c.ok()) result.message = c.message;
      ok = c.ok() && db->Exec("PRAGMA application_id=" + std::to_string(kDemoApplicationId)).ok() &&
           db->Exec("PRAGMA wal_checkpoint(TRUNCATE)").ok();
    }
    if (!ok) {
      if (result.message.empty()) result.message = "the demo database could not be written";
      db.reset();
      for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(tmp.string() + ext, ec);
      return result;
    }
  }
  // Only a complete file replaces the old one.
  for (const char* ext : {"-wal", "-shm"}) std::filesystem::remove(path.string() + ext, ec);
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    result.message = fmt::format("cannot move the demo database into place: {}", ec.message());
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace tv::dictionary
