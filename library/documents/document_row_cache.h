#pragma once
// The room a document run takes in its connection's row cache: each document
// is read whole to print it and again once its PDF is written (its stamp,
// task and link), and the cache keeps the run's documents between the two
// rather than reading and decoding each twice. On a server, the run holds its
// connection's fetch memo instead (fetch_memo.h): what a fetch by key found
// answers the same fetch again, for the run's documents and the records each
// reads (a currency, a sender, a client, read for document after document).
#include <cstddef>
#include <memory>

#include "platform/classlib/file_manager.h"
#include "platform/data/database.h"

namespace tv::lib {

class RowCacheHold {
 public:
  RowCacheHold() = default;
  RowCacheHold(const RowCacheHold&) = delete;
  RowCacheHold& operator=(const RowCacheHold&) = delete;
  ~RowCacheHold() { Release(); }
  // Grows the budget of the file's connection for `documents` of its
  // records, up to a bound; a cache that is off, or held already, is left.
  // On a server, holds the connection's fetch memo.
  void Hold(classlib::FileManager& fm, std::size_t documents);
  // The budget the connection had before.
  void Release();

 private:
  std::shared_ptr<data::Database> held_;
  std::size_t budget_ = 0;
  bool memo_ = false;  // the fetch memo is held, not the row cache
};

}  // namespace tv::lib
