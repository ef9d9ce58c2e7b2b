/*
 * Turns a kind's rows into reads made ahead for all the documents of a window at once. For each
 * row, Run looks up the file and key by name, gets the starting numbers from Values, asks for the
 * walks or fetches, and then adds the row to the run. Values goes back through the rows already
 * run to work out a label's numbers, and keeps each answer for later rows, so the order of the
 * rows matters. The last two functions check the rows' names, order and key shapes without running
 * them.
 */
#include "library/documents/window_reads.h"

#include <algorithm>

#include "library/documents/document_row_cache.h"
#include "library/framework/row_names.h"
#include "modules/dictionary/registry.h"
#include "platform/core/value.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// "ITM:OrderID" gives "ITM"; a label with no colon is returned whole, since substr takes npos as
// "to the end".
std::string_view PrefixOf(std::string_view label) { return label.substr(0, label.find(':')); }

// The dictionary's index of the file a label's prefix names; -1 for none.
int FileOfLabel(std::string_view label) { return label.empty() ? -1 : dict::FindFile(PrefixOf(label)); }

// The first of `rows` that reads the file of `from`'s prefix: the source of
// its values. Null for none.
const WindowRead* SourceOf(std::span<const WindowRead> rows, std::string_view from) {
  // An unknown prefix gives -1, and so would a row's unknown file; the `file >= 0` test stops the
  // two from matching.
  const int file = FileOfLabel(from);
  for (const WindowRead& r : rows)
    if (file >= 0 && dict::FindFile(r.file) == file) return &r;
  return nullptr;
}

void Sorted(std::vector<std::int32_t>& values) {
  // Unique removes only neighbours that are equal, so the sort has to come before it: {7, 0, 3, 7}
  // becomes {3, 7}.
  values.erase(std::remove(values.begin(), values.end(), 0), values.end());
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

WindowReadRun::WindowReadRun(const WindowDocuments& window, std::string_view document_file)
    : window_(window), document_file_(dict::FindFile(document_file)) {}

std::vector<std::int32_t> WindowReadRun::Values(std::string_view from) {
  if (from.empty()) return {window_.ids().begin(), window_.ids().end()};
  // An empty answer is kept too, so ask for a label only after the row that reads its file has
  // run.
  if (const auto kept = values_.find(from); kept != values_.end()) return kept->second;
  std::vector<std::int32_t> values;
  if (FileOfLabel(from) == document_file_) {
    values = window_.Numbers(from);
  } else if (const WindowRead* source = SourceOf(ran_, from)) {
    classlib::FileManager* fm = dict::FindFileManager(source->file);
    const int key = fm ? fm->File().FindKey(source->key) : -1;
    // Goes back one source at a time until the window's ids. With ORDERS fetched from
    // "ITM:OrderID" and ITEMS walked from the ids, "ORD:QuoteID" asks for "ITM:OrderID", which
    // asks for "". `source` stays valid meanwhile, as Values adds nothing to ran_.
    const std::vector<std::int32_t> leading = Values(source->from);
    if (key >= 0 && source->way == WindowReadWay::Walk) {
      // The records the walks brought, from the memo.
      values = WalkNumbers(*fm, key, leading, from);
    } else if (key >= 0) {
      // The records fetched, each from the memo as the run's own fetch asks.
      const data::Schema& schema = fm->Schema();
      const std::string& key_label =
          schema.fields[schema.keys[static_cast<std::size_t>(key)].components[0].field].label;
      for (const std::int32_t v : leading)
        values.push_back(FetchedNumber(*fm, key, key_label, Value(std::int64_t{v}), from));
      Sorted(values);
    }
  }
  return values_.emplace(std::string(from), std::move(values)).first->second;
}

void WindowReadRun::Run(const WindowRead& row) {
  classlib::FileManager* fm = dict::FindFileManager(row.file);
  const int key = fm ? fm->File().FindKey(row.key) : -1;
  if (key >= 0) {
    const std::vector<std::int32_t> values = Values(row.from);
    if (row.way == WindowReadWay::Walk) {
      const int unique = row.unique_key.empty() ? -1 : fm->File().FindKey(row.unique_key);
      std::vector<Value> then;
      if (!row.then.empty()) then.emplace_back(std::string(row.then));
      WalksAhead(*fm, key, values, unique, then);
    } else if (row.second) {
      std::vector<std::vector<std::int32_t>> keys;
      keys.reserve(values.size());
      // Values {12, 15} with a second of 1 give the keys {12, 1} and {15, 1}.
      for (const std::int32_t v : values) keys.push_back({v, *row.second});
      FetchesAhead(*fm, key, keys);
    } else {
      FetchesAhead(*fm, key, values);
    }
  }
  // Added last, so that a row is not taken as the source of its own values; a row whose file or
  // key is unknown is added as well.
  ran_.push_back(row);
}

void WindowReadNames(RowNames& names, std::span<const WindowRead> rows) {
  for (const WindowRead& r : rows)
    names.File("a file its kind reads ahead", r.file)
        .Key("a key its kind reads ahead by", r.file, r.key)
        .Key("a key its kind's walk ahead answers", r.file, r.unique_key)
        .Field("a field its kind reads ahead by", r.from);
}

std::string WindowReadsFault(std::span<const WindowRead> rows, std::string_view document_file) {
  const int document = dict::FindFile(document_file);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const WindowRead& r = rows[i];
    const std::string which = "its window read " + std::to_string(i + 1) + " (" + std::string(r.file) + ")";
    const int file = dict::FindFile(r.file);
    // A name the dictionary lacks is WindowReadNames' to report, so the row is passed over here.
    if (file < 0) continue;
    const int parts = dict::KeyParts(static_cast<std::size_t>(file), r.key);
    if (parts < 0) continue;
    // Only the rows before this one count: row 3 (i = 2) may draw on rows 1 and 2.
    if (!r.from.empty() && FileOfLabel(r.from) != document && !SourceOf(rows.first(i), r.from))
      return which + " takes its values from " + std::string(r.from) + ", which no earlier row reads";
    if (!r.then.empty() && (r.way != WindowReadWay::Walk || parts < 2))
      return which + " starts at a second value its key has no place for";
    // Run builds keys of exactly two numbers, so a key of three components is refused as well.
    if (r.second && (r.way != WindowReadWay::Fetch || parts != 2))
      return which + " fetches by a second value its key has no place for";
  }
  return {};
}

}  // namespace tv::lib
