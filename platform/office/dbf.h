#pragma once
// dBase III tables of character fields, as the mail merge hands them to the
// word processor: version byte 0x03, the date of the last update, the record
// count, a header of 32 bytes plus 32 per field plus the 0x0D terminator,
// records led by the deletion flag (' ' or '*'), values blank padded to the
// field width, 0x1A after the last record. Values are Windows-1252 bytes (as
// record buffers hold them); the file is written through a temporary file in
// the same folder, so a failed write leaves any earlier table as it was.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/datetime.h"

namespace tv::dbf {

// Longest field name and width of a 'C' field.
inline constexpr std::size_t kMaxNameLength = 10;
inline constexpr int kMaxWidth = 254;

struct Field {
  std::string name;  // upper case, 1 to 10 characters
  int width = 1;     // 1 to 254
};

struct Record {
  bool deleted = false;
  std::vector<std::string> values;  // one per field, trailing blanks kept off
};

struct Table {
  std::vector<Field> fields;
  std::vector<Record> records;
  DayNumber updated = 0;  // the header's date; 0 writes today's date
};

// Header and record sizes of a field list.
std::size_t HeaderLength(const std::vector<Field>& fields);
std::size_t RecordLength(const std::vector<Field>& fields);

// The field list is checked (names, widths, duplicates) and every record must
// hold one value per field; values longer than their field are cut. An error
// is one line in `error` and gives "" / false.
std::string Encode(const Table& table, std::string* error = nullptr);
bool Write(std::string_view path, const Table& table, std::string* error = nullptr);

// Reads a table written by any dBase III writer; fields of other types than
// 'C' are read as their text. Values come back without trailing blanks.
// A table filled one record at a time, for batches too large to rewrite per
// record: Create writes the header, Append one record each, Close the record
// count and the end mark. A failure leaves the writer failed with `Error()`.
class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool Create(std::string_view path, std::vector<Field> fields, DayNumber updated = 0);
  bool Append(const std::vector<std::string>& values);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  std::uint32_t Count() const { return count_; }
  const std::string& Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::vector<Field> fields_;
  std::uint32_t count_ = 0;
  std::string error_;
};

std::optional<Table> Decode(std::string_view bytes, std::string* error = nullptr);
std::optional<Table> Read(std::string_view path, std::string* error = nullptr);

}  // namespace tv::dbf
