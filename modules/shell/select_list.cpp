#include "modules/shell/select_list.h"

#include <string>
#include <vector>

#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "modules/shell/select_codes.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"

namespace tv::shell {
namespace {

constexpr std::size_t kListedRows = 200;

constexpr SelectList kLists[] = {
    {"SELECTCLIENT", "CLIENT", "CodeKey", "Code", "Name", 0, ""},
    {"SELECTUSER", "USERALIAS", "UserKey", "User", "Fullname", 0, ""},
    {"SELECTJOBTYPE", "JOBTYPE", "JobTypeKey", "JobType", "Description", 59, "JobTypeID"},
};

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

}  // namespace

std::span<const SelectList> SelectLists() { return kLists; }

int RunSelectList(std::string_view picker) {
  using dictionary::GlobalResponse;
  GlobalResponse = kResponseCancelled;
  const SelectList* list = nullptr;
  for (const auto& l : kLists)
    if (EqualsNoCase(l.picker, picker)) list = &l;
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

  // What the list offers, for the transcript; the buffer is put back after.
  const std::vector<std::byte> saved(file.buffer().begin(), file.buffer().end());
  std::string offered;
  fm->Clear();
  std::size_t rows = 0;
  if (fm->SetKey(key) == 0) {
    while (rows < kListedRows && fm->Next() == 0) {
      offered += (rows++ ? "; " : "") + std::string(Trim(code.Get().ToString()));
      if (shown.valid()) offered += " " + std::string(Trim(shown.Get().ToString()));
    }
  }
  std::copy(saved.begin(), saved.end(), file.buffer().begin());

  auto choice = ui::Session::Current().Choose(list->picker, offered);
  if (!choice) return GlobalResponse;
  if (list->tag_set == 0) {
    fm->Clear();
    code.Set(Value(std::string(Trim(*choice))));
    if (fm->TryFetch(key) != 0) {
      std::copy(saved.begin(), saved.end(), file.buffer().begin());
      return GlobalResponse;
    }
    GlobalResponse = kResponseCompleted;
    return GlobalResponse;
  }
  // Tags: every code must name a record, or nothing changes.
  auto id = file.Field(list->id);
  std::vector<std::int32_t> ids;
  for (const auto& w : Words(*choice)) {
    fm->Clear();
    code.Set(Value(w));
    if (!id.valid() || fm->TryFetch(key) != 0) {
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

void SELECTCLIENT(std::int32_t, std::int32_t) { RunSelectList("SELECTCLIENT"); }
void SELECTUSER(std::int32_t) { RunSelectList("SELECTUSER"); }
void SELECTJOBTYPE(std::int32_t, std::int32_t) { RunSelectList("SELECTJOBTYPE"); }

}  // namespace tv::shell
