// The demo database's row writer, shared by the files that fill it: the
// base company in demo_data.cpp and one file per family of documents and
// reports under demo/, each adding the rows its own procedures print.
#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/core/strfun.h"
#include "platform/designer/store.h"

namespace tv::dictionary::demo {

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

  // Whether a field's text is the whole of what was put in it.
  static bool FitsWhole(std::string_view held, std::string_view given) {
    while (!held.empty() && held.back() == ' ') held.remove_suffix(1);
    while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
    return held == given;
  }

  // A row of `file`. A label starting with '?' may be missing from the schema.
  // `whole_texts`: the row's texts are paths, refused rather than cut when
  // their fields cannot hold them (a cut folder is another folder).
  bool Row(std::string_view file, Fields fields, bool whole_texts = false) {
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
      if (const Value held = ref.Get();
          whole_texts && value.IsString() && held.IsString() && !FitsWhole(held.ToString(), value.ToString()))
        return Fail(fmt::format("{}: \"{}\" does not fit the field {}", file, value.ToString(), name));
    }
    auto st = t->file->Insert();
    if (!st.ok()) return Fail(fmt::format("{}: {}", file, st.message));
    return true;
  }

  // The number of a design of the database by its type and name, 0 when
  // there is none. The shipped designs are installed before any row is
  // written, so that rows can name designs by number (layout-set slots).
  int Design(std::string_view type, std::string_view name) {
    data::Status st;
    auto t = designer::FindType(*db_, type, &st);
    if (!t) return 0;
    auto d = designer::FindDesignByName(*db_, t->number, name, &st);
    return d ? d->number : 0;
  }

  // A design of the demo beside the shipped ones: `base` of `type` stored
  // under `name`, with fixed texts replaced. Answers its number, 0 after
  // recording why it failed.
  int DesignVariant(std::string_view type, std::string_view base, std::string_view name,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> texts) {
    return DesignVariant(type, base, name, [&](designer::Design& d) {
      for (auto& c : d.controls)
        for (const auto& [old_text, new_text] : texts)
          if (c.text == old_text) c.text = std::string(new_text);
    });
  }
  // The same, `edit` making the copy what it is (controls changed, added or
  // left out).
  int DesignVariant(std::string_view type, std::string_view base, std::string_view name,
                    const std::function<void(designer::Design&)>& edit) {
    const int from = Design(type, base);
    designer::Design d;
    if (from == 0 || !designer::LoadDesign(*db_, from, d).ok()) {
      Fail(fmt::format("no design {} of {} to copy", base, type));
      return 0;
    }
    d.name = std::string(name);
    edit(d);
    int number = 0;
    if (auto st = designer::SaveDesign(*db_, d, {}, &number); !st.ok()) {
      Fail(fmt::format("design {}: {}", name, st.message));
      return 0;
    }
    return number;
  }

  // Fields of a row another family wrote (a field this family's documents
  // need on a shared record): the row of `file` whose `key` holds `value`.
  bool Change(std::string_view file, std::string_view key, std::string_view key_field, const Value& value,
              Fields fields) {
    auto* t = Table(file);
    if (!t) return false;
    const int index = t->file->FindKey(key);
    auto id = t->file->Field(key_field);
    if (index < 0 || !id.valid()) return Fail(fmt::format("{} has no key {} on {}", file, key, key_field));
    t->file->Clear();
    id.Set(value);
    if (!t->file->Fetch(index).ok()) return Fail(fmt::format("{}: no row {}", file, value.ToString()));
    for (const auto& [label, v] : fields) {
      auto ref = t->file->Field(label);
      if (!ref.valid()) return Fail(fmt::format("{} has no field {}", file, label));
      ref.Set(v);
    }
    auto st = t->file->Update();
    return st.ok() || Fail(fmt::format("{}: {}", file, st.message));
  }

  // Every row of `file` (read by its `key` on `key_field`): each of the
  // fields given that is blank there gets its value; what a row holds stays.
  bool FillBlanks(std::string_view file, std::string_view key, std::string_view key_field, Fields fields) {
    auto* t = Table(file);
    if (!t) return false;
    auto id = t->file->Field(key_field);
    if (!id.valid()) return Fail(fmt::format("{} has no field {}", file, key_field));
    std::vector<Value> ids;
    {
      auto scan = t->file->OpenScan(data::ScanSpec{});
      while (scan.Next()) ids.push_back(id.Get());
      if (!scan.status().ok()) return Fail(fmt::format("{}: {}", file, scan.status().message));
    }
    const int index = t->file->FindKey(key);
    if (index < 0) return Fail(fmt::format("{} has no key {}", file, key));
    for (const Value& v : ids) {
      t->file->Clear();
      id.Set(v);
      if (!t->file->Fetch(index).ok()) return Fail(fmt::format("{}: no row {}", file, v.ToString()));
      for (const auto& [label, value] : fields) {
        auto ref = t->file->Field(label);
        if (!ref.valid()) return Fail(fmt::format("{} has no field {}", file, label));
        if (Clip(ref.Get().ToString()).empty()) ref.Set(value);
      }
      if (auto st = t->file->Update(); !st.ok()) return Fail(fmt::format("{}: {}", file, st.message));
    }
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

Value Dec(const char* text);
Value Day(int y, int m, int d);
// The id of one of the demo's three job types by its code (LEAFLET 1,
// BROCHURE 2, STATIONERY 3); 0 for any other.
int JobTypeId(std::string_view code);

// A small file the demo's documents attach or read; a ".pdf" is a one-page
// PDF that shows `contents` as its heading and title.
bool DemoFile(const std::filesystem::path& path, std::string_view contents);

// The families' own designs, stored before any family's rows (their numbers
// go into layout-set slots).
bool FillDocumentDesigns(Writer& w);

// One family's rows. Each returns false after the writer recorded why.
bool FillDocuments(Writer& w, const std::filesystem::path& folder);  // quotations and the document frame
bool FillAcknowledgements(Writer& w, const std::filesystem::path& folder);
bool FillDeliveries(Writer& w, const std::filesystem::path& folder);
bool FillListings(Writer& w, const std::filesystem::path& folder);  // master-data listings and enquiries
bool FillWizards(Writer& w, const std::filesystem::path& folder);
bool FillEstimateWizards(Writer& w, const std::filesystem::path& folder);  // estimates, workings, costing
bool FillStockWizards(Writer& w, const std::filesystem::path& folder);     // entries, invoice items, stock
bool FillDispatch(Writer& w, const std::filesystem::path& folder);         // batch output
bool FillInvoices(Writer& w, const std::filesystem::path& folder);         // sales invoices and credit notes
bool FillChangeOrders(Writer& w, const std::filesystem::path& folder);
bool FillSummaryQuotes(Writer& w, const std::filesystem::path& folder);
bool FillProposals(Writer& w, const std::filesystem::path& folder);       // proposal letters
bool FillPurchaseOrders(Writer& w, const std::filesystem::path& folder);  // purchase orders, requisition
bool FillWorks(Writer& w, const std::filesystem::path& folder);           // work sheets, work-to list, labels
bool FillTickets(Writer& w, const std::filesystem::path& folder);         // job tickets, proof notes
bool FillStockSales(Writer& w, const std::filesystem::path& folder);      // stock and sales reports
bool FillCosting(Writer& w, const std::filesystem::path& folder);         // costing analyses
bool FillAnalyses(Writer& w, const std::filesystem::path& folder);        // estimate analysis
bool FillSalesRecovery(Writer& w, const std::filesystem::path& folder);   // sales recovery reports
bool FillStockMore(Writer& w, const std::filesystem::path& folder);       // client stock, allocations
bool FillSalesMore(Writer& w, const std::filesystem::path& folder);    // commission and invoice-line reports
bool FillStatusMore(Writer& w, const std::filesystem::path& folder);   // job status reports
bool FillPunctuality(Writer& w, const std::filesystem::path& folder);  // delivery punctuality, PO status
bool FillAttendance(Writer& w, const std::filesystem::path& folder);   // attendance and shop-floor logs
bool FillTimesheets(Writer& w, const std::filesystem::path& folder);   // time-sheet batches, signatures

}  // namespace tv::dictionary::demo
