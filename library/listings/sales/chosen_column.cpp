/*
 * Overwrites column 1 of an estimate's figures with those of the chosen quantity, in the record
 * buffer, looking the field references up on the first call and reusing them afterwards.
 */
#include "library/listings/sales/chosen_column.h"

#include <utility>

#include "modules/dictionary/registry.h"

namespace tv::lib {

int ChosenColumnOf(std::int64_t index, int columns) {
  if (index <= 1) return 1;
  if (index >= columns) return columns;
  return static_cast<int>(index);
}

ChosenColumn::ChosenColumn(std::string index_field, std::vector<std::string> bases, int columns)
    : index_field_(std::move(index_field)), bases_(std::move(bases)), columns_(columns) {}

std::vector<std::string> ChosenColumn::Reads(const std::string& index_field,
                                             const std::vector<std::string>& bases, int columns) {
  std::vector<std::string> labels{index_field};
  for (const auto& base : bases)
    for (int c = 1; c <= columns; ++c) labels.push_back(base + std::to_string(c));
  return labels;
}

void ChosenColumn::Resolve() {
  // The buffers are the thread's: looked up once, at the first record.
  index_ = dictionary::FindFieldRef(index_field_);
  fields_.clear();
  for (const auto& base : bases_) {
    auto& columns = fields_.emplace_back();
    for (int c = 1; c <= columns_; ++c) columns.push_back(dictionary::FindFieldRef(base + std::to_string(c)));
  }
  resolved_ = true;
}

// The source column is left as it was, so a second call on the same record changes nothing more.
void ChosenColumn::Apply() {
  if (!resolved_) Resolve();
  if (!index_.valid()) return;
  const int column = ChosenColumnOf(index_.Get().ToLong(), columns_);
  if (column == 1) return;
  for (const auto& columns : fields_) {
    // Columns count from 1 and the vector from 0: index 3 reads element 2, and an index of 7 over
    // five columns is held to 5 and reads element 4.
    const FieldRef& from = columns[static_cast<std::size_t>(column - 1)];
    if (columns[0].valid() && from.valid()) columns[0].Set(from.Get());
  }
}

}  // namespace tv::lib
