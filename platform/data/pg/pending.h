#pragma once
// An answer on its way: a statement sent in the connection's one pipeline
// (Connection::Send) without waiting, its answer taken once when wanted
// (Connection::Take), or no one's when the handle goes.
//
// One rule says whether an answer still stands, for every answer sent
// ahead (a statement's rows, a read asked for a later statement of its
// text, the catalogue's, a cursor's next rows): it stands while the read
// mark it was sent with stands (read_mark.h), and only in the run's
// transaction it was sent in, or outside any where it was sent outside one
// (inside a transaction, a read sees what the transaction's locks hold). An
// answer that does not stand is dropped as it comes, and its statement is
// run when wanted. An answer sent with no mark stands whatever comes: a
// cursor's next rows (rows of the cursor's declaration, which no later write
// changes, and the cursor has moved past them) and the catalogue's answers
// (of the schema, not of rows: the connection drops them as the schema may
// change, catalogue.cpp).
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/data/pg/read_mark.h"

namespace tv::data::pg {

class Connection;

class Pending {
 public:
  Pending() = default;
  Pending(Pending&& o) noexcept { *this = std::move(o); }
  Pending& operator=(Pending&& o) noexcept;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() { Drop(); }

  // Whether an answer was sent for it and not yet taken.
  explicit operator bool() const { return ticket_ != 0; }
  // Its number, unique on its connection (0: none), for a holder to tell
  // one answer of its from another.
  int Id() const { return ticket_; }

 private:
  friend class Connection;
  void Drop() noexcept;
  Connection* conn_ = nullptr;
  int ticket_ = 0;
  std::optional<ReadMark> read_;   // none: stands whatever comes
  std::uint64_t transaction_ = 0;  // the run's transaction it was sent in (0: none open)
};

}  // namespace tv::data::pg
