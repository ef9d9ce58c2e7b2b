#pragma once
// The questions a file asks the run's fetch memo (fetch_memo.h): a fetch by
// key, a walk's batch, every record of a leading value, each named by what
// it asks and the values it asks with.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/data/driver.h"

namespace tv::data {

// The values of a fetch's question to the memo, as a fetch and a prefetch
// write them: each cell's kind, number, real and text length as their bytes,
// then its text. Only compared, never read back, so they need no text form,
// which cost a document run on a server more than the look-ups themselves.
inline void QuestionValue(std::string& values, const Cell& c) {
  // The kind, then what that kind holds: a whole number's or a real's
  // bytes, or a text's length and bytes. A question of one whole number
  // then fits in a string's own room, with nothing allocated to ask it.
  char bytes[1 + sizeof(std::uint64_t)];
  bytes[0] = static_cast<char>(c.kind);
  switch (c.kind) {
    case ColumnKind::Null:
      values.append(bytes, 1);
      return;
    case ColumnKind::Int:
      std::memcpy(bytes + 1, &c.i, sizeof c.i);
      break;
    case ColumnKind::Real:
      std::memcpy(bytes + 1, &c.d, sizeof c.d);
      break;
    case ColumnKind::Text:
    case ColumnKind::Blob:
    case ColumnKind::Numeric: {
      const auto length = static_cast<std::uint64_t>(c.s.size());
      std::memcpy(bytes + 1, &length, sizeof length);
      values.append(bytes, sizeof bytes);
      values += c.s;
      return;
    }
  }
  values.append(bytes, sizeof bytes);
}

// The start of a question of the memo: what it asks (a fetch by a key, a
// walk, every record of a leading value) and its numbers, each in seven-bit
// groups; its values follow (QuestionValue). Short enough for a string's
// own room, and made without formatting.
inline std::string QuestionOf(char what, std::initializer_list<std::uint64_t> numbers) {
  std::string q(1, what);
  for (std::uint64_t v : numbers) {
    while (v >= 0x80) {
      q.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    q.push_back(static_cast<char>(v));
  }
  return q;
}
// A fetch by `key`'s first `n` components through the read of `serial`.
inline std::string FetchQuestion(int key, std::size_t n, std::uint64_t serial) {
  return QuestionOf('k', {static_cast<std::uint64_t>(key), n, serial});
}
// A walk's batch: its key, whether it starts from a position, its
// direction, whether the position's row is included, its read's serial,
// the batch's size and the row it starts after.
inline std::string WalkQuestion(int key, bool has_pos, bool backward, bool inclusive, std::uint64_t serial,
                                std::int64_t batch, std::int64_t pos_row) {
  return QuestionOf('w', {static_cast<std::uint64_t>(key), has_pos, backward, inclusive, serial,
                          static_cast<std::uint64_t>(batch), static_cast<std::uint64_t>(pos_row)});
}
// Every record of a leading value of the field `field`, through the read of `serial`.
inline std::string AllQuestion(int field, std::uint64_t serial) {
  return QuestionOf('a', {static_cast<std::uint64_t>(field), serial});
}

}  // namespace tv::data
