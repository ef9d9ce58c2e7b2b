#include "modules/shell/select_list.h"

#include <string>
#include <vector>

#include "modules/dictionary/gen/SYCONF.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "modules/shell/select_codes.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"

#include "platform/core/datetime.h"

namespace tv::shell {
namespace {

constexpr std::size_t kListedRows = 200;

using enum ListMode;
constexpr SelectList kLists[] = {
    {"SELECTCLIENT", "CLIENT", "CodeKey", "Code", "Name", 1, "ClientID", PickOrTag, "", ""},
    {"SELECTUSER", "USERALIAS", "UserKey", "User", "Fullname", 0, "", Pick, "", ""},
    {"SELECTJOBTYPE", "JOBTYPE", "JobTypeKey", "JobType", "Description", 59, "JobTypeID", Tag, "", ""},
    {"SELECTSUPPLIER", "SUPPLIER", "CodeKey", "Code", "Name", 5, "SupplierID", PickOrTag, "", ""},
    {"SELECTOFFICE", "OFFICE", "OfficeKey", "Office", "Name", 0, "", Pick, "", ""},
    {"SELECTLISTOPTION", "LISTOPTIONS", "FieldNameKey", "Selection", "Selection", 0, "", Pick, "", "FieldName"},
    // The job module's.
    {"SELECTORDER", "ORDERS", "NumberKey", "Number", "Title", 4, "OrderID", PickOrTag, "", ""},
    // The estimating module's item list, by the selection group's type.
    {"SELECTTABLEITEM", "LABOUR", "LabourIDKey", "LabourID", "Description", 7, "LabourID", Tag, "L", ""},
    {"SELECTTABLEITEM", "MATERIAL", "CodeKey", "Code", "Description", 2, "MaterialID", Tag, "M", ""},
    {"SELECTTABLEITEM", "OUTWORK", "CodeKey", "Code", "Description", 11, "OutworkID", Tag, "O", ""},
};

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::string w;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!w.empty()) out.push_back(std::move(w));
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// Whether the code field took the answer whole: "1000x" is no job number and
// a code longer than its field is no code of the file.
bool Holds(const FieldRef& code, std::string_view answer) {
  return EqualsNoCase(Trim(code.Get().ToString()), Trim(answer));
}

}  // namespace

std::span<const SelectList> SelectLists() { return kLists; }

int RunSelectList(std::string_view picker, std::string_view variant) {
  using dictionary::GlobalResponse;
  GlobalResponse = kResponseCancelled;
  const SelectList* list = nullptr;
  for (const auto& l : kLists)
    if (EqualsNoCase(l.picker, picker) && EqualsNoCase(l.variant, variant)) list = &l;
  if (!list || dictionary::GlobalRequest != kRequestSelect) return GlobalResponse;
  classlib::FileManager* fm = dictionary::FindFileManager(list->file);
  if (!fm || fm->UseFile() != 0) return GlobalResponse;
  const int key_index = fm->Schema().FindKey(list->key);
  if (key_index < 0) return GlobalResponse;
  const classlib::KeyRef key{list->file, key_index};
  data::File& file = fm->File();
  auto code = file.Field(list->code);
  auto shown = file.Field(list->shown);
  if (!code.valid()) return GlobalResponse;
  // A list of one part of the file: the part the caller named in the buffer.
  auto within = list->within.empty() ? decltype(code){} : file.Field(list->within);
  const std::string part = within.valid() ? std::string(Trim(within.Get().ToString())) : std::string();
  const auto in_part = [&] { return !within.valid() || Trim(within.Get().ToString()) == part; };
  // A file of company data offers what the reports would show: with several
  // companies and one current, its records and those of no company (0).
  auto company = file.Field("CompanyNo");
  const std::int64_t current = dictionary::GLO::NONTHREADED.CompanyNo;
  const bool by_company = company.valid() && dictionary::SY.MultiSite == 1 && current != 0;
  const auto in_company = [&] {
    if (!by_company) return true;
    const std::int64_t c = company.Get().ToLong();
    return c == 0 || c == current;
  };
  const auto start = [&] {
    fm->Clear();
    if (!within.valid()) return fm->SetKey(key);
    within.Set(Value(part));
    return fm->SetKeyFrom(key);
  };

  // What the list offers, for the transcript; the buffer is put back after.
  const std::vector<std::byte> saved(file.buffer().begin(), file.buffer().end());
  std::string offered;
  std::size_t rows = 0;
  if (start() == 0) {
    while (rows < kListedRows && fm->Next() == 0) {
      if (!in_part()) {
        if (within.valid()) break;
        continue;
      }
      if (!in_company()) continue;
      offered += (rows++ ? "; " : "") + std::string(Trim(code.Get().ToString()));
      if (shown.valid()) offered += " " + std::string(Trim(shown.Get().ToString()));
    }
  }
  std::copy(saved.begin(), saved.end(), file.buffer().begin());

  auto choice = ui::Session::Current().Choose(list->picker, offered);
  if (!choice) return GlobalResponse;
  std::string answer(Trim(*choice));
  bool tags = list->mode == ListMode::Tag;
  if (list->mode != ListMode::Pick && (EqualsNoCase(answer, "tag") || Upper(answer.substr(0, 4)) == "TAG ")) {
    tags = true;
    answer = std::string(Trim(std::string_view(answer).substr(3)));
  }
  if (!tags && within.valid()) {
    // The row of the part whose code is the answer.
    bool found = false;
    if (start() == 0)
      while (!found && fm->Next() == 0 && in_part())
        found = in_company() && EqualsNoCase(Trim(code.Get().ToString()), answer);
    if (!found) {
      std::copy(saved.begin(), saved.end(), file.buffer().begin());
      return GlobalResponse;
    }
    GlobalResponse = kResponseCompleted;
    return GlobalResponse;
  }
  if (!tags) {
    fm->Clear();
    code.Set(Value(answer));
    if (!Holds(code, answer) || fm->TryFetch(key) != 0 || !in_company()) {
      std::copy(saved.begin(), saved.end(), file.buffer().begin());
      return GlobalResponse;
    }
    GlobalResponse = kResponseCompleted;
    return GlobalResponse;
  }
  // Tags: every code must name a record, or nothing changes.
  auto id = file.Field(list->id);
  std::vector<std::int32_t> ids;
  for (const auto& w : Words(answer)) {
    fm->Clear();
    code.Set(Value(w));
    if (!id.valid() || !Holds(code, w) || fm->TryFetch(key) != 0 || !in_company()) {
      std::copy(saved.begin(), saved.end(), file.buffer().begin());
      ui::Session::Current().Note(std::string(list->picker) + ": no " + w);
      return GlobalResponse;
    }
    ids.push_back(static_cast<std::int32_t>(id.Get().ToLong()));
  }
  std::copy(saved.begin(), saved.end(), file.buffer().begin());
  dictionary::NEWTAG_PTRM(list->tag_set);
  for (auto i : ids) dictionary::SetTag_PtrM(list->tag_set, i);
  GlobalResponse = kResponseCompleted;
  return GlobalResponse;
}

std::string MONTHNAME(std::int32_t date, std::uint8_t flag) {
  if (date <= 0) return {};
  const int month = MonthOf(date);
  if (month < 1 || month > 12) return {};
  std::string name(kMonths[month - 1]);
  if (flag == 1) name += " " + std::to_string(YearOf(date));
  return name;
}

void SELECTSUPPLIER(std::int32_t, std::int32_t) { RunSelectList("SELECTSUPPLIER"); }
void SELECTOFFICE(std::int32_t) { RunSelectList("SELECTOFFICE"); }
void SELECTLISTOPTION(std::string_view) { RunSelectList("SELECTLISTOPTION"); }
void SELECTCLIENT(std::int32_t, std::int32_t) { RunSelectList("SELECTCLIENT"); }
void SELECTUSER(std::int32_t) { RunSelectList("SELECTUSER"); }
void SELECTJOBTYPE(std::int32_t, std::int32_t) { RunSelectList("SELECTJOBTYPE"); }

}  // namespace tv::shell
