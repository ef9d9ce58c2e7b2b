#pragma once
// An estimate prices up to five quantities side by side: each figure that
// depends on the quantity is held five times ("QTE:Profit1" .. "QTE:Profit5")
// and an index field names the column the customer chose. The sales and
// costing reports print column 1; before a record is used they make column 1
// hold the chosen column's figures, in the record buffer only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fieldref.h"

namespace tv::lib {

// The column an index value selects: 0 and 1 are column 1 (nothing chosen,
// or the first), 2 to `columns` their own, anything above the last.
int ChosenColumnOf(std::int64_t index, int columns = 5);

class ChosenColumn {
 public:
  // `index_field` "QTE:JobIndex"; `bases` the figures without their column
  // digit ("QTE:OverallCost", "QTE:Profit" ...), copied in this order.
  ChosenColumn(std::string index_field, std::vector<std::string> bases, int columns = 5);

  // What Apply reads: the index field and every column of every base.
  static std::vector<std::string> Reads(const std::string& index_field, const std::vector<std::string>& bases,
                                        int columns = 5);

  // Column 1 of every base takes the chosen column of the record now in the
  // buffer. Nothing is written back.
  void Apply();

 private:
  void Resolve();
  std::string index_field_;
  std::vector<std::string> bases_;
  int columns_;
  bool resolved_ = false;
  FieldRef index_;
  std::vector<std::vector<FieldRef>> fields_;  // per base: columns 1..n
};

}  // namespace tv::lib
