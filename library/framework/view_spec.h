#pragma once
// How a report describes the view it walks: a first file and the files
// joined to it, each to an earlier member. Listings, wizards, documents,
// the batch dispatchers and the query wizard's child query all state their
// views this way and build them through BuildView, so "which record is the
// parent" means the same everywhere.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv::data {
class View;
}

namespace tv::lib {

// A file joined into a view. `parent` is the member it hangs on: 0 the
// view's first file, n the n-th join of the list (joins hang only on
// earlier members). The key's leading components take the parent's `link`
// fields in order; with none given, the parent's fields of the same names.
struct ViewJoin {
  ViewJoin(std::string file, std::string key, std::vector<std::string> link = {}, bool inner = false,
           int parent = 0, bool to_one = false)
      : file(std::move(file)),
        key(std::move(key)),
        link(std::move(link)),
        inner(inner),
        parent(parent),
        to_one(to_one) {}
  // The same join hung on another member: ViewJoin{"CONTACT", "ContactIDKey"}.On(1).
  ViewJoin On(int member) const {
    ViewJoin j = *this;
    j.parent = member;
    return j;
  }
  // The same join linked by an earlier member's fields where its own link
  // fields are all blank: ViewJoin{"DEPT", "DeptIDKey", {"CST:DeptID"}}.Else(3, {"MTL:DeptID"}).
  ViewJoin Else(int member, std::vector<std::string> fields) const {
    ViewJoin j = *this;
    j.else_member = member;
    j.else_link = std::move(fields);
    return j;
  }
  // The same join keeping only the first matching record.
  ViewJoin ToOne() const {
    ViewJoin j = *this;
    j.to_one = true;
    return j;
  }

  std::string file;               // "CLIENT"
  std::string key;                // "ClientIDKey"
  std::vector<std::string> link;  // {"TF_:Ptr"}; empty: same names
  bool inner = false;             // a row without a match is dropped, not kept blank
  int parent = 0;
  bool to_one = false;   // only the first matching record joins
  int else_member = -1;  // with else_link: the second link (Else)
  std::vector<std::string> else_link;
};

// A join that drops a row of its parent without a match.
inline ViewJoin InnerJoin(std::string file, std::string key, std::vector<std::string> link = {}) {
  return ViewJoin(std::move(file), std::move(key), std::move(link), true);
}

struct ViewSpec {
  std::string primary;  // "LABOUR"; a report frame's empty: its primary file
  std::vector<ViewJoin> joins;
  std::string order_key;  // the view's own key order; empty: the walk's
};

// The joins a run is known to read before its view is opened, as what it
// prints says (`printed[k]`: it prints a field of the k-th join): each it
// prints a field of, each that drops rows, and each member one of these
// hangs on or links by. Where it prints no field of any join (a wizard's
// columns are chosen as it runs), every one. A join read only for the run's
// conditions or orders is not known then.
std::vector<bool> JoinsRead(std::span<const ViewJoin> joins, const std::vector<bool>& printed);

// The view over the thread's files. Null when a file is unknown or a join
// cannot be made (a key or link field that is not there, a parent that is
// not an earlier member); `error` then says which, in one line.
std::unique_ptr<data::View> BuildView(const ViewSpec& spec, std::string& error);

}  // namespace tv::lib
