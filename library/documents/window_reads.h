#pragma once
// What a window of a kind's documents reads ahead on a server, stated as
// rows: each row a member file walked or fetched by one of its keys for the
// window's documents at once (File::PrefetchWalks, File::Prefetch), so that
// each document's own walks and fetches are answered from the connection's
// fetch memo. A kind's rows (DocumentKindRow::window_reads) run in their
// order, after the attachments walk its mail row implies; a row's values may
// come from what an earlier row read. Every name is held to the dictionary
// as the library loads.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::lib {

class RowNames;
class WindowDocuments;

// Whether a row walks its file along the key from each value (a document's
// lines, a job's layers) or fetches the record of the key for each value
// (a document's client).
enum class WindowReadWay : std::uint8_t { Walk, Fetch };

struct WindowRead {
  WindowReadWay way = WindowReadWay::Fetch;
  std::string_view file{};  // the member file by its name: "ITEMS", "SSEC::USER"
  std::string_view key{};   // its key by name: "HeaderIDItemNoKey"
  // Where the values of the key's first component come from, whole numbers
  // each once, no zero: empty, the window's document ids; a field of the
  // document ("HDR:ClientID"); a field of the records an earlier row of
  // another file read ("ITM:OrderID": the lines the first earlier row of
  // ITEMS walked; "ORD:QuoteID": the jobs the first earlier row of ORDERS
  // fetched).
  std::string_view from{};
  // A walk whose records each answer their fetch by this key as well (a
  // job's layers, then fetched one by one by their own ids).
  std::string_view unique_key{};
  // A walk from each value and this text in the key's next component (a
  // job's outwork items: "O").
  std::string_view then{};
  // A fetch by a key of two components, the second this whole number for
  // every value (a job's primary delivery point: 1).
  std::optional<std::int32_t> second{};
};

// A walk of `file` along `key` from each value of `from`.
constexpr WindowRead WalkAhead(std::string_view file, std::string_view key, std::string_view from = {},
                               std::string_view unique_key = {}) {
  return {.way = WindowReadWay::Walk, .file = file, .key = key, .from = from, .unique_key = unique_key};
}

// A fetch of `file` by `key` for each value of `from`.
constexpr WindowRead FetchAhead(std::string_view file, std::string_view key, std::string_view from = {}) {
  return {.way = WindowReadWay::Fetch, .file = file, .key = key, .from = from};
}

// One window's rows as they run: the values each source gave, kept for the
// rows after it and for what the kind reads beyond its rows.
class WindowReadRun {
 public:
  // `document_file`: the kind's document file ("HEADER"), whose fields a
  // row's `from` may name.
  WindowReadRun(const WindowDocuments& window, std::string_view document_file);
  const WindowDocuments& window() const { return window_; }
  // The row asked of the server for the window (nothing where the run's
  // connection holds no fetch memo).
  void Run(const WindowRead& row);
  // The values `from` names, as a row's `from` (the rows run so far).
  std::vector<std::int32_t> Values(std::string_view from);

 private:
  const WindowDocuments& window_;
  int document_file_ = -1;       // the dictionary's index of the document file
  std::vector<WindowRead> ran_;  // the rows run so far, in order
  std::map<std::string, std::vector<std::int32_t>, std::less<>> values_;  // by `from`
};

// The names the rows give, held to the dictionary (`names` keeps the first
// that names nothing).
void WindowReadNames(RowNames& names, std::span<const WindowRead> rows);

// What is wrong with the rows of a kind whose documents are `document_file`'s,
// as the end of a sentence ("its window read 3 ..."): a `from` of a file no
// earlier row reads, a `then` or `second` its key has no place for. Empty:
// the rows can run. Their names are known (WindowReadNames).
std::string WindowReadsFault(std::span<const WindowRead> rows, std::string_view document_file);

}  // namespace tv::lib
