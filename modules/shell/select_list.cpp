#include "modules/shell/select_list.h"

#include <optional>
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

namespace tv::shell {
namespace {

constexpr std::size_t kListedRows = 200;

using enum ListMode;
constexpr SelectList kLists[] = {
    {"SELECTCLIENT", "CLIENT", "CodeKey", "Code", "Name", 1, "ClientID", PickOrTag, "", ""},
    {"SELECTUSER", "USERALIAS", "UserKey", "User", "Fullname", 0, "", Pick, "", ""},
    {"SELECTJOBTYPE", "JOBTYPE", "JobTypeKey", "JobType", "Description", 59, "JobTypeID", Tag, "", ""},
    // One job type picked into the buffer (a code entry's look-up).
    {"SELECTJOBTYPE", "JOBTYPE", "JobTypeKey", "JobType", "Description", 0, "", Pick, "pick", ""},
    {"SELECTSUPPLIER", "SUPPLIER", "CodeKey", "Code", "Name", 5, "SupplierID", PickOrTag, "", ""},
    {"SELECTOFFICE", "OFFICE", "OfficeKey", "Office", "Name", 0, "", Pick, "", ""},
    {"SELECTLISTOPTION", "LISTOPTIONS", "FieldNameKey", "Selection", "Selection", 0, "", Pick, "",
     "FieldName"},
    // The estimating module's outcome codes an estimate was won or lost by.
    {"VIEWRESULTS", "RESULTS", "CodeKey", "Code", "Code", 9, "ResultID", Tag, "", ""},
    // The estimating module's machines by code, and the departments by number.
    {"SELECTMACHINE", "MACHINE", "CodeKey", "Code", "Description", 0, "", Pick, "", ""},
    {"VIEWDEPTS", "DEPT", "DeptIDKey", "DeptID", "Name", 0, "", Pick, "", ""},
    // The job module's.
    {"SELECTORDER", "ORDERS", "NumberKey", "Number", "Title", 4, "OrderID", PickOrTag, "", ""},
    // The estimating module's item list, by the selection group's type.
    {"SELECTTABLEITEM", "LABOUR", "LabourIDKey", "LabourID", "Description", 7, "LabourID", Tag, "L", ""},
    {"SELECTTABLEITEM", "MATERIAL", "CodeKey", "Code", "Description", 2, "MaterialID", Tag, "M", ""},
    {"SELECTTABLEITEM", "OUTWORK", "CodeKey", "Code", "Description", 11, "OutworkID", Tag, "O", ""},
    // The dictionary module's recipient chooser: one answer, a part per list.
    {"SELECTRECIPIENTS", "CONTACT", "ContactIDKey", "ContactID", "Name", 67, "ContactID", Tag, "contacts",
     ""},
    {"SELECTRECIPIENTS", "USERALIAS", "NoKey", "No", "Fullname", 68, "No", Tag, "users", ""},
};

constexpr std::string_view kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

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

// One list opened on its file: the offered rows, the lookup of an answer and
// the tagging of several, shared by the single pickers and the recipient
// chooser, whose one answer fills two lists.
class OpenList {
 public:
  explicit OpenList(const SelectList& list) : list_(list) {
    fm_ = dictionary::FindFileManager(list.file);
    if (!fm_ || fm_->UseFile() != 0) return;
    const int key_index = fm_->Schema().FindKey(list.key);
    if (key_index < 0) return;
    key_ = classlib::KeyRef{list.file, key_index};
    data::File& file = fm_->File();
    code_ = file.Field(list.code);
    shown_ = file.Field(list.shown);
    if (!code_.valid()) return;
    // A list of one part of the file: the part the caller named in the buffer.
    if (!list.within.empty()) within_ = file.Field(list.within);
    part_ = within_.valid() ? std::string(Trim(within_.Get().ToString())) : std::string();
    // A file of company data offers what the reports would show: with several
    // companies and one current, its records and those of no company (0).
    company_ = file.Field("CompanyNo");
    current_ = dictionary::GLO::NONTHREADED.CompanyNo;
    by_company_ = company_.valid() && dictionary::SY.MultiSite == 1 && current_ != 0;
    saved_.assign(file.buffer().begin(), file.buffer().end());
    usable_ = true;
  }
  bool usable() const { return usable_; }
  const SelectList& list() const { return list_; }

  bool InPart() const { return !within_.valid() || Trim(within_.Get().ToString()) == part_; }
  bool InCompany() const {
    if (!by_company_) return true;
    const std::int64_t c = company_.Get().ToLong();
    return c == 0 || c == current_;
  }
  int Start() {
    fm_->Clear();
    if (!within_.valid()) return fm_->SetKey(key_);
    within_.Set(Value(part_));
    return fm_->SetKeyFrom(key_);
  }
  void Restore() { std::copy(saved_.begin(), saved_.end(), fm_->File().buffer().begin()); }

  // What the list offers, for the transcript; the buffer is put back after.
  std::string Offered() {
    std::string offered;
    std::size_t rows = 0;
    if (Start() == 0) {
      while (rows < kListedRows && fm_->Next() == 0) {
        if (!InPart()) {
          if (within_.valid()) break;
          continue;
        }
        if (!InCompany()) continue;
        if (rows++) offered += "; ";
        offered += Trim(code_.Get().ToString());
        if (shown_.valid()) {
          offered += ' ';
          offered += Trim(shown_.Get().ToString());
        }
      }
    }
    Restore();
    return offered;
  }

  // The record of the part whose code is the answer, left in the buffer;
  // else the buffer as it was.
  bool PickInPart(std::string_view answer) {
    bool found = false;
    if (Start() == 0)
      while (!found && fm_->Next() == 0 && InPart())
        found = InCompany() && EqualsNoCase(Trim(code_.Get().ToString()), answer);
    if (!found) Restore();
    return found;
  }
  bool Pick(std::string_view answer) {
    if (within_.valid()) return PickInPart(answer);
    if (Fetch(answer)) return true;
    Restore();
    return false;
  }

  // The ids of the records the answer's codes name; nullopt (with a line
  // naming the first code that names none) unless every one does.
  std::optional<std::vector<std::int32_t>> Ids(std::string_view answer, std::string* missing = nullptr) {
    auto id = fm_->File().Field(list_.id);
    std::vector<std::int32_t> ids;
    for (const auto& w : Words(answer)) {
      if (!id.valid() || !Fetch(w)) {
        Restore();
        ui::Session::Current().Note(std::string(list_.picker) + ": no " + w);
        if (missing) *missing = w;
        return std::nullopt;
      }
      ids.push_back(static_cast<std::int32_t>(id.Get().ToLong()));
    }
    Restore();
    return ids;
  }

 private:
  bool Fetch(std::string_view code) {
    fm_->Clear();
    code_.Set(Value(code));
    return Holds(code_, code) && fm_->TryFetch(key_) == 0 && InCompany();
  }

  const SelectList& list_;
  classlib::FileManager* fm_ = nullptr;
  classlib::KeyRef key_{};
  FieldRef code_, shown_, within_, company_;
  std::string part_;
  std::int64_t current_ = 0;
  bool by_company_ = false;
  std::vector<std::byte> saved_;
  bool usable_ = false;
};

void FillTagSet(std::int32_t set, const std::vector<std::int32_t>& ids) {
  dictionary::NEWTAG_PTRM(set);
  for (auto i : ids) dictionary::SetTag_PtrM(set, i);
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
  OpenList open(*list);
  if (!open.usable()) return GlobalResponse;

  auto choice = ui::Session::Current().Choose(list->picker, open.Offered());
  if (!choice) return GlobalResponse;
  std::string answer(Trim(*choice));
  bool tags = list->mode == ListMode::Tag;
  if (list->mode != ListMode::Pick && (EqualsNoCase(answer, "tag") || Upper(answer.substr(0, 4)) == "TAG ")) {
    tags = true;
    answer = std::string(Trim(std::string_view(answer).substr(3)));
  }
  if (!tags) {
    if (open.Pick(answer)) GlobalResponse = kResponseCompleted;
    return GlobalResponse;
  }
  // Tags: every code must name a record, or nothing changes.
  auto ids = open.Ids(answer);
  if (!ids) return GlobalResponse;
  FillTagSet(list->tag_set, *ids);
  GlobalResponse = kResponseCompleted;
  return GlobalResponse;
}

namespace {
thread_local std::string t_recipients_unread;
}  // namespace

const std::string& RecipientsAnswerUnread() { return t_recipients_unread; }

void SELECTRECIPIENTS(std::string_view kind, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
  // The choice of an earlier run never stands in for this one's: whatever
  // the answer, the sets hold only what it chose.
  t_recipients_unread.clear();
  std::vector<OpenList> lists;
  for (const auto& l : kLists)
    if (l.picker == "SELECTRECIPIENTS") lists.emplace_back(l);
  std::string offered;
  for (auto& open : lists) {
    dictionary::NEWTAG_PTRM(open.list().tag_set);
    if (open.usable())
      offered += (offered.empty() ? "" : " | ") + std::string(open.list().variant) + ": " + open.Offered();
  }
  auto choice = ui::Session::Current().Choose("SELECTRECIPIENTS", std::string(kind) + " " + offered);
  if (!choice) return;
  // "contacts 1 4; users 3": each part names its list, then the codes.
  std::vector<std::vector<std::int32_t>> chosen(lists.size());
  std::string_view rest(*choice);
  while (!rest.empty()) {
    const auto semi = rest.find(';');
    // tv::Trim, the view: the file is compiled in one batch with others of
    // the namespace, whose helpers of that name return copies.
    const std::string_view part = tv::Trim(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    if (part.empty()) continue;
    const auto blank = part.find_first_of(" \t");
    const std::string_view name = part.substr(0, blank);
    const std::string_view codes =
        blank == std::string_view::npos ? std::string_view{} : part.substr(blank + 1);
    std::size_t i = 0;
    while (i < lists.size() && !EqualsNoCase(lists[i].list().variant, name)) ++i;
    if (i == lists.size() || !lists[i].usable()) {
      ui::Session::Current().Note("SELECTRECIPIENTS: no list " + std::string(name));
      t_recipients_unread = "the recipients' answer names no list " + std::string(name);
      return;
    }
    std::string missing;
    auto ids = lists[i].Ids(codes, &missing);
    // One code that names nobody chooses nobody: a mail to part of what the
    // user meant is not what was asked for.
    if (!ids) {
      t_recipients_unread = "the recipients' answer names no " + std::string(name) + " " + missing;
      return;
    }
    chosen[i].insert(chosen[i].end(), ids->begin(), ids->end());
  }
  for (std::size_t i = 0; i < lists.size(); ++i) FillTagSet(lists[i].list().tag_set, chosen[i]);
}

std::string MONTHNAME(std::int32_t date, std::uint8_t flag) {
  if (date <= 0) return {};
  const int month = MonthOf(date);
  if (month < 1 || month > 12) return {};
  std::string name(kMonths[month - 1]);
  if (flag == 1) {
    name += ' ';
    name += std::to_string(YearOf(date));
  }
  return name;
}

void SELECTSUPPLIER(std::int32_t, std::int32_t) { RunSelectList("SELECTSUPPLIER"); }
void SELECTOFFICE(std::int32_t) { RunSelectList("SELECTOFFICE"); }
void SELECTLISTOPTION(std::string_view) { RunSelectList("SELECTLISTOPTION"); }
void SELECTCLIENT(std::int32_t, std::int32_t) { RunSelectList("SELECTCLIENT"); }
void SELECTUSER(std::int32_t) { RunSelectList("SELECTUSER"); }
void SELECTJOBTYPE(std::int32_t, std::int32_t) { RunSelectList("SELECTJOBTYPE"); }

}  // namespace tv::shell
