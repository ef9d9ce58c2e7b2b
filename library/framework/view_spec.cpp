#include "library/framework/view_spec.h"

#include "modules/dictionary/registry.h"
#include "platform/classlib/file_manager.h"
#include "platform/data/view.h"

namespace tv::lib {

namespace dict = tv::dictionary;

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

}  // namespace tv::lib
