#include "library/framework/exports.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <string>

#include "library/framework/lifecycle.h"

namespace tv::lib {
namespace {

std::vector<Export>& Table() {
  static std::vector<Export> table;
  return table;
}

std::deque<std::string>& Names() {
  // A deque never moves its elements, so the views in Table() stay valid.
  static std::deque<std::string> names;
  return names;
}

}  // namespace

Registration::Registration(std::string_view name, std::string_view prototype, std::size_t argc,
                           ProcedureAdapter call, OwnFiles own_files) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  auto& names = Names();
  names.push_back(std::move(upper));
  Table().push_back(Export{names.back(), prototype, argc, call, own_files});
}

std::span<const Export> RegisteredProcedures() {
  auto& t = Table();
  std::sort(t.begin(), t.end(), [](const Export& a, const Export& b) { return a.name < b.name; });
  return t;
}

}  // namespace tv::lib

extern "C" __attribute__((visibility("default"))) const tv::lib::ExportTable* tolvan_exports() {
  static tv::lib::ExportTable table{tv::lib::ExportTable::kVersion, &tv::lib::ReportInit, &tv::lib::ReportKill,
                                    tv::lib::RegisteredProcedures()};
  return &table;
}
