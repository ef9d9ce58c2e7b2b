#pragma once
// Texts as the runtime compares them, for SQLite to sort by. Columns hold
// UTF-8; a record holds Windows-1252 bytes, and an order text compares those
// bytes (trailing blanks ignored, optionally upper-cased). A scan that sorts
// in SQL must give the same order as sorting the records would, so its text
// terms use these collations instead of SQLite's own.
#include <cstddef>
#include <string_view>

struct sqlite3;

namespace tv::data {

inline constexpr const char* kRecordTextCollation = "tv_record_text";
inline constexpr const char* kRecordUpperCollation = "tv_record_upper";
// Stored dates ("YYYY-MM-DD") and times ("HH:MM[:SS[.hh]]") compared as the
// day and time numbers a record's field gives ('' is none, the smallest);
// midnight, stored as 24:00, is the earliest time of a day.
inline constexpr const char* kRecordDateCollation = "tv_record_date";
inline constexpr const char* kRecordTimeCollation = "tv_record_time";

// Adds the collations to a connection; answers SQLite's result code.
int RegisterRecordCollations(sqlite3* db);

// UTF-8 from the database into a record's bytes, without allocating: at most
// `cap` bytes; a character the code page lacks becomes '?', a malformed byte
// is taken as it is. Answers the bytes written.
std::size_t Cp1252Into(std::string_view in, char* out, std::size_t cap);

}  // namespace tv::data
