/*
 * Builds a view from its description, join by join in list order, and works backwards from the
 * printed joins to those a run reads. Both parts count members alike: 0 is the first file and the
 * join at index k is member k + 1.
 */
#include "library/framework/view_spec.h"

#include "modules/dictionary/registry.h"
#include "platform/classlib/file_manager.h"
#include "platform/data/view.h"

namespace tv::lib {

namespace dict = tv::dictionary;

// Any failure returns at once and drops the half-built view, so the caller gets a whole view or
// null.
std::unique_ptr<data::View> BuildView(const ViewSpec& spec, std::string& error) {
  error.clear();
  classlib::FileManager* first = dict::FindFileManager(spec.primary);
  if (first == nullptr) {
    error = "no data file " + spec.primary;
    return nullptr;
  }
  auto view = std::make_unique<data::View>(first->File());
  if (!spec.order_key.empty() && !view->SetOrderKey(spec.order_key)) {
    error = view->LastError();
    return nullptr;
  }
  for (const ViewJoin& j : spec.joins) {
    classlib::FileManager* fm = dict::FindFileManager(j.file);
    if (fm == nullptr) {
      error = "no data file " + j.file;
      return nullptr;
    }
    const int member = view->Join(fm->File(), j.key, j.link, j.inner, j.parent);
    if (member < 0) {
      error = j.file + ": " + view->LastError();
      return nullptr;
    }
    if (!j.else_link.empty() && !view->JoinElse(member, j.else_member, j.else_link)) {
      error = j.file + ": " + view->LastError();
      return nullptr;
    }
    if (j.to_one) view->JoinToOne(member);
  }
  return view;
}

std::vector<bool> JoinsRead(std::span<const ViewJoin> joins, const std::vector<bool>& printed) {
  std::vector<bool> read(joins.size(), false);
  bool any = false;
  // From the last back: joins hang only on earlier members.
  for (std::size_t k = joins.size(); k-- > 0;) {
    const bool shown = k < printed.size() && printed[k];
    any = any || shown;
    read[k] = read[k] || shown || joins[k].inner;
    if (!read[k]) continue;
    // With B hung on A and only B printed, k = 1 marks index 0, and A is then found already
    // marked. Members 0 and -1 name no join, and the test against k refuses a later one.
    for (const int member : {joins[k].parent, joins[k].else_member})
      if (member > 0 && static_cast<std::size_t>(member) <= k)
        read[static_cast<std::size_t>(member) - 1] = true;
  }
  if (!any) read.assign(joins.size(), true);
  return read;
}

}  // namespace tv::lib
