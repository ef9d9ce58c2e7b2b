#pragma once
// The names a family's rows give (a field by its label, a data file, a key
// of a file, a view's joins) resolved against the dictionary. A row is held
// to the dictionary as the library loads: the first name it gives that
// names nothing refuses the load, in one sentence naming the procedure (or
// row) and the name, rather than crash or go unread in a run.
#include <span>
#include <string>
#include <string_view>

#include "library/framework/view_spec.h"

namespace tv::lib {

class RowNames {
 public:
  // `owner` opens the sentence: "The procedure PrintLabour", "The document
  // kind row \"invoices\"".
  explicit RowNames(std::string owner) : owner_(std::move(owner)) {}

  // Each names its role in the row ("its use_files", "its stamp flag"); an
  // empty name states nothing and passes. Only the first fault is kept.
  RowNames& Field(std::string_view role, std::string_view label);
  RowNames& File(std::string_view role, std::string_view file);
  // A key of `file` by its name ("HeaderIDKey"); an unknown file is said as such.
  RowNames& Key(std::string_view role, std::string_view file, std::string_view key);
  // The view's first file, its order key, and each join's file, key and link
  // fields.
  RowNames& View(std::string_view role, const ViewSpec& view);

  template <class Names>
  RowNames& Fields(std::string_view role, const Names& labels) {
    for (const auto& label : labels) Field(role, label);
    return *this;
  }
  template <class Names>
  RowNames& Files(std::string_view role, const Names& files) {
    for (const auto& file : files) File(role, file);
    return *this;
  }

  // The sentence refusing the first name that names nothing; empty when
  // every one resolves.
  const std::string& Fault() const { return fault_; }

 private:
  void Refuse(std::string_view role, std::string_view name, std::string_view what);
  std::string owner_;
  std::string fault_;
};

struct FrameSpec;

// What every procedure's spec names: its primary file and sort key, its
// view, its record id, its own reads, its company filter's file and the
// files of its batched transactions.
void FrameNames(RowNames& names, const FrameSpec& spec);

// Whether a label names a field of the dictionary's files ("LBR:Code"), and
// a name one of its files ("LABOUR", "LBR", "SSEC::USER").
bool KnownField(std::string_view label);
bool KnownFile(std::string_view file);

}  // namespace tv::lib
