/*
 * Checks names against the dictionary and keeps the first failure as a finished sentence. Each
 * check returns the object itself, so checks chain, and their order decides which fault is
 * reported. Field, File and Key let an empty name pass, whereas KnownField and KnownFile answer
 * false for one.
 */
#include "library/framework/row_names.h"

#include <vector>

#include "library/framework/report_frame.h"
#include "modules/dictionary/registry.h"
#include "platform/data/schema.h"

namespace tv::lib {

namespace dict = tv::dictionary;

bool KnownField(std::string_view label) { return !label.empty() && dict::IsFieldLabel(label); }

bool KnownFile(std::string_view file) { return !file.empty() && dict::FindFile(file) >= 0; }

void RowNames::Refuse(std::string_view role, std::string_view name, std::string_view what) {
  if (!fault_.empty()) return;
  fault_ = owner_ + " names \"" + std::string(name) + "\" as " + std::string(role) + ", which is " +
           std::string(what) + ".";
}

RowNames& RowNames::Field(std::string_view role, std::string_view label) {
  if (!label.empty() && !KnownField(label)) Refuse(role, label, "no field of the dictionary");
  return *this;
}

RowNames& RowNames::File(std::string_view role, std::string_view file) {
  if (!file.empty() && !KnownFile(file)) Refuse(role, file, "no data file of the dictionary");
  return *this;
}

RowNames& RowNames::Key(std::string_view role, std::string_view file, std::string_view key) {
  if (key.empty()) return *this;
  const int i = dict::FindFile(file);
  // File words the refusal here, so a key given with an empty file name raises no fault.
  if (i < 0) return File(role, file);
  if (!dict::FileHasKey(static_cast<std::size_t>(i), key))
    Refuse(role, key, "no key of the file " + std::string(file));
  return *this;
}

RowNames& RowNames::View(std::string_view role, const ViewSpec& view) {
  const std::string of = std::string(role) + "'s ";
  File(of + "first file", view.primary);
  if (!view.primary.empty()) Key(of + "order key", view.primary, view.order_key);
  // A join's link fields are its parent member's, by label or by name.
  std::vector<std::string_view> members{view.primary};
  // Member 0 is the view's first file and member n the nth join. While the second join is checked
  // the list holds two files, so parent 1 means the first join's file and parent 2 is skipped
  // without a fault.
  const auto link = [&](int member, const std::vector<std::string>& fields) {
    if (member < 0 || static_cast<std::size_t>(member) >= members.size()) return;
    const int i = dict::FindFile(members[static_cast<std::size_t>(member)]);
    if (i < 0) return;
    for (const auto& f : fields)
      if (!dict::FileHasField(static_cast<std::size_t>(i), f))
        Refuse(of + "join link", f,
               "no field of the file " + std::string(members[static_cast<std::size_t>(member)]));
  };
  for (const ViewJoin& j : view.joins) {
    File(of + "joined file", j.file);
    Key(of + "join key", j.file, j.key);
    link(j.parent, j.link);
    link(j.else_member, j.else_link);
    // Added only after its own links are checked, so a join resolves links against earlier members
    // alone.
    members.push_back(j.file);
  }
  return *this;
}

void FrameNames(RowNames& names, const FrameSpec& s) {
  names.File("its primary file", s.primary_file).Key("its sort key", s.primary_file, s.sort_key);
  ViewSpec view = s.view;
  // The copy's first file is replaced by the walked file, so the order key and joins are checked
  // against that one and the spec stays unchanged.
  view.primary = s.WalkedFile();
  names.View("its view", view);
  names.Field("its record id", s.record_id_field).Fields("a read of its records", s.record_reads);
  names.File("its company filter's file", s.company_prefix);
  names.Files("a file of its transactions", s.transaction_files);
}

}  // namespace tv::lib
