#pragma once
// The "WORD" method of the quotation batch: each dispatched quote adds one
// row of the 122 merge columns; when the batch window closes the rows are
// merged into the user's letter. The rows are gathered in a private table
// (a run of its own never mixes its rows with another's) that becomes
// "Merge11.dbf" in the data folder only when the merge starts. A run without
// rows merges nothing; a cancelled file dialog abandons the merge after its
// message.
#include <string>
#include <vector>

#include "library/output/merge_columns.h"
#include "platform/office/dbf.h"
#include "platform/office/merge.h"

namespace tv::output {

inline constexpr char kMergeTableName[] = "Merge11.dbf";

class QuoteMerge {
 public:
  // `window`: the batch window hosting the word processor; `data_folder`
  // receives "Merge11.dbf"; `printing_folder` is where the file dialog opens.
  QuoteMerge(office::IWordProcessor& word, long window, std::string data_folder, std::string printing_folder,
             const std::vector<MergeColumn>& columns = MergeColumns());
  ~QuoteMerge();
  QuoteMerge(const QuoteMerge&) = delete;
  QuoteMerge& operator=(const QuoteMerge&) = delete;

  // Row steps of one quote: `row` holds one Windows-1252 text per column.
  void AddRow(const std::vector<std::string>& row);
  int Rows() const { return rows_; }

  // Merge steps, at the close of the batch window. `filename` is the group's
  // FILENAME: the merge document, or blank / missing to ask for one (the
  // chosen path is written back). True when the word processor was given
  // the rows.
  bool Merge(std::string& filename);

  const std::string& TablePath() const { return table_; }

 private:
  void TableMessage(const std::string& text);

  office::IWordProcessor& word_;
  long window_;
  std::string data_folder_;
  std::string printing_folder_;
  const std::vector<MergeColumn>& columns_;
  std::string table_;    // <data>/Merge11.dbf
  std::string private_;  // the rows of this run until the merge
  dbf::Writer writer_;
  bool created_ = false;
  int rows_ = 0;
};

}  // namespace tv::output
