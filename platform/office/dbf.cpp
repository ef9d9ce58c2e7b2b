/*
 * Converts between a Table in memory and the bytes of a dBase III file: a header, records of one
 * fixed length, and an end mark. Encode and Write handle a whole table at once, while Writer puts
 * records out one by one. Writer takes its header from Encode with a record count of zero, and
 * Close fills in the real count, so the calls run Create, Append, Close. Failures come back as an
 * empty result or false, with the reason in an error text.
 */
#include "platform/office/dbf.h"

#include <set>

#include "platform/os/kept_files.h"
#include "platform/os/os.h"

namespace tv::dbf {
namespace {

constexpr unsigned char kVersion = 0x03;
constexpr unsigned char kHeaderEnd = 0x0D;
constexpr unsigned char kFileEnd = 0x1A;
// Language driver mark of the Windows ANSI code page (1252).
constexpr unsigned char kAnsiDriver = 0x03;

void Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Lowest byte first, written over bytes that must already exist: 65 in two bytes is 0x41 0x00.
void PutLe(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetLe(std::string_view in, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  // Starts at the highest byte. The cast to unsigned keeps a byte above 0x7F from spreading its
  // sign bit over the result.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

// Checks what the header format can carry before a byte is built, and reports the first problem
// found.
bool CheckFields(const std::vector<Field>& fields, std::string* error) {
  if (fields.empty()) {
    Fail(error, "A dBase table needs at least one field");
    return false;
  }
  std::set<std::string> seen;
  for (const Field& f : fields) {
    bool name_ok = !f.name.empty() && f.name.size() <= kMaxNameLength;
    for (char c : f.name) {
      // Lower-case letters are refused, not converted.
      bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      name_ok = name_ok && ok;
    }
    if (!name_ok || (f.name[0] >= '0' && f.name[0] <= '9')) {
      Fail(error, "Field name \"" + f.name + "\" is not a dBase field name (A-Z, 0-9, _; at most 10)");
      return false;
    }
    // The width is stored in a single byte of the field's description.
    if (f.width < 1 || f.width > kMaxWidth) {
      Fail(error, "Field " + f.name + " has width " + std::to_string(f.width) + " (1 to 254)");
      return false;
    }
    // insert reports false in `second` when the name is already in the set.
    if (!seen.insert(f.name).second) {
      Fail(error, "Field " + f.name + " appears twice");
      return false;
    }
  }
  // The record length has two bytes in the header. 258 fields of width 254 give 65533 and fit; one
  // more gives 65787 and does not.
  if (RecordLength(fields) > 0xFFFF) {
    Fail(error, "The record is longer than 65535 bytes");
    return false;
  }
  return true;
}

}  // namespace

// 32 fixed bytes, 32 for each field and one end mark: two fields make 97.
std::size_t HeaderLength(const std::vector<Field>& fields) { return 32 + 32 * fields.size() + 1; }

std::size_t RecordLength(const std::vector<Field>& fields) {
  std::size_t n = 1;  // the deletion flag
  for (const Field& f : fields) n += static_cast<std::size_t>(f.width);
  return n;
}

std::string Encode(const Table& table, std::string* error) {
  // A successful result holds at least a header, so callers can take an empty string as failure.
  if (!CheckFields(table.fields, error)) return {};
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    if (table.records[r].values.size() != table.fields.size()) {
      Fail(error, "Record " + std::to_string(r + 1) + " has " +
                      std::to_string(table.records[r].values.size()) + " values for " +
                      std::to_string(table.fields.size()) + " fields");
      return {};
    }
  }
  const std::size_t header = HeaderLength(table.fields);
  const std::size_t width = RecordLength(table.fields);
  // Filled with zeros, so name padding and bytes not set below need no further writing.
  std::string out(header, '\0');
  out.reserve(header + width * table.records.size() + 1);

  int y = 0, m = 0, d = 0;
  // An `updated` of zero stands for today.
  YmdFromDate(table.updated ? table.updated : Today(), y, m, d);
  out[0] = static_cast<char>(kVersion);
  // The year is stored as its distance from 1900: 2025 is 125.
  out[1] = static_cast<char>((y - 1900) & 0xFF);
  out[2] = static_cast<char>(m);
  out[3] = static_cast<char>(d);
  PutLe(out, 4, static_cast<std::uint32_t>(table.records.size()), 4);
  PutLe(out, 8, static_cast<std::uint32_t>(header), 2);
  PutLe(out, 10, static_cast<std::uint32_t>(width), 2);
  out[29] = static_cast<char>(kAnsiDriver);
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const Field& f = table.fields[i];
    std::size_t at = 32 + 32 * i;
    // Replaces as many bytes as it writes, so the header keeps its length and the rest of the
    // 11-byte name stays zero.
    out.replace(at, f.name.size(), f.name);
    // Every field is written as character type, whatever its text looks like.
    out[at + 11] = 'C';
    out[at + 16] = static_cast<char>(f.width);
    out[at + 17] = 0;  // decimals
  }
  out[header - 1] = static_cast<char>(kHeaderEnd);

  for (const Record& rec : table.records) {
    out.push_back(rec.deleted ? '*' : ' ');
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      const std::string& v = rec.values[i];
      std::size_t w = static_cast<std::size_t>(table.fields[i].width);
      // Longer values are cut and shorter ones padded with blanks, so every record has the same
      // length: at width 5, "ab" becomes "ab" and three blanks, and "abcdefg" becomes "abcde".
      std::size_t n = std::min(v.size(), w);
      out.append(v, 0, n);
      out.append(w - n, ' ');
    }
  }
  out.push_back(static_cast<char>(kFileEnd));
  return out;
}

bool Write(std::string_view path, const Table& table, std::string* error) {
  std::string bytes = Encode(table, error);
  if (bytes.empty()) return false;
  if (!os::WriteFileAtomic(path, bytes)) {
    Fail(error, "Cannot write the dBase table " + std::string(path));
    return false;
  }
  return true;
}

// Just releases the handle. The end mark and the record count are written by Close, which
// therefore has to be called to complete a table.
Writer::~Writer() {
  if (file_) std::fclose(file_);
}

bool Writer::Create(std::string_view path, std::vector<Field> fields, DayNumber updated) {
  // Finishes a table still open. This must come before the count is reset, as Close writes that
  // count into the old file.
  if (file_) Close();
  error_.clear();
  count_ = 0;
  Table header;
  header.fields = std::move(fields);
  header.updated = updated;
  std::string bytes = Encode(header, &error_);
  if (bytes.empty()) return false;
  bytes.pop_back();  // the end mark goes on at Close
  // Asked before fopen, because opening with "wb" empties an existing file.
  if (std::string kept = os::KeptFileRefusal(path); !kept.empty()) {
    error_ = std::move(kept);
    return false;
  }
  file_ = std::fopen(std::string(path).c_str(), "wb");
  if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = "Cannot create the dBase table " + std::string(path);
    if (file_) std::fclose(file_);
    // A null handle tells Append and Close that no table is open.
    file_ = nullptr;
    return false;
  }
  fields_ = std::move(header.fields);
  return true;
}

bool Writer::Append(const std::vector<std::string>& values) {
  if (!file_) {
    // Keeps an earlier reason, such as why Create failed, instead of covering it with this one.
    if (error_.empty()) error_ = "The dBase table is not open";
    return false;
  }
  // A wrong number of values writes nothing and leaves the table open for further records.
  if (values.size() != fields_.size()) {
    error_ = "A record has " + std::to_string(values.size()) + " values for " +
             std::to_string(fields_.size()) + " fields";
    return false;
  }
  // The leading blank is the deletion flag; records added here are not marked deleted.
  std::string rec(1, ' ');
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    std::size_t w = static_cast<std::size_t>(fields_[i].width);
    std::size_t n = std::min(values[i].size(), w);
    rec.append(values[i], 0, n);
    rec.append(w - n, ' ');
  }
  if (std::fwrite(rec.data(), 1, rec.size(), file_) != rec.size()) {
    error_ = "Cannot add a record to the dBase table";
    return false;
  }
  // Counted after the whole record has been accepted, since Close writes this number into the
  // header.
  ++count_;
  return true;
}

bool Writer::Close() {
  if (!file_) return false;
  std::string count(4, '\0');
  PutLe(count, 0, count_, 4);
  // The order matters: the end mark goes where the last record stopped, and only then does the
  // position move back to byte 4, where the header holds the count.
  bool ok = std::fputc(kFileEnd, file_) != EOF && std::fseek(file_, 4, SEEK_SET) == 0 &&
            std::fwrite(count.data(), 1, 4, file_) == 4;
  // fclose stands first so that the file is closed even after a failed step. It also flushes what
  // is still buffered, so its own failure counts.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) error_ = "Cannot finish the dBase table";
  return ok;
}

std::optional<Table> Decode(std::string_view in, std::string* error) {
  // 33 bytes are the fixed header part and the end mark; fewer would put the reads at fixed
  // positions below out of range.
  if (in.size() < 33 || static_cast<unsigned char>(in[0]) != kVersion) {
    Fail(error, "Not a dBase III table");
    return std::nullopt;
  }
  Table t;
  int year = 1900 + static_cast<unsigned char>(in[1]);
  t.updated = DateFromYmd(year, static_cast<unsigned char>(in[2]), static_cast<unsigned char>(in[3]));
  std::uint32_t count = GetLe(in, 4, 4);
  std::size_t header = GetLe(in, 8, 2);
  std::size_t width = GetLe(in, 10, 2);
  // Keeps the field loop inside the input.
  if (header < 33 || header > in.size()) {
    Fail(error, "The dBase header is damaged");
    return std::nullopt;
  }
  std::size_t at = 32;
  // A description must fit before the header's last byte, and an end mark met earlier stops the
  // list. With a header of 97 bytes, fields are read at 32 and 64.
  while (at + 32 <= header - 1 && static_cast<unsigned char>(in[at]) != kHeaderEnd) {
    std::string_view name = in.substr(at, 11);
    // Without a zero byte, find gives npos and the minimum takes all 11 bytes.
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    // The type byte is not looked at; each field is read as text.
    t.fields.push_back({std::string(name), static_cast<unsigned char>(in[at + 16])});
    at += 32;
  }
  // RecordLength is at least 1, so a width of zero is refused here too.
  if (t.fields.empty() || RecordLength(t.fields) != width) {
    Fail(error, "The dBase field list does not match its record width");
    return std::nullopt;
  }
  // Done before the reserve, so a count larger than the data is refused first. A header of 65 and
  // three records of 11 need 98 bytes; bytes after the records are ignored.
  if (header + static_cast<std::size_t>(count) * width > in.size()) {
    Fail(error, "The dBase table is shorter than its record count");
    return std::nullopt;
  }
  t.records.reserve(count);
  for (std::uint32_t r = 0; r < count; ++r) {
    std::size_t pos = header + static_cast<std::size_t>(r) * width;
    Record rec;
    rec.deleted = in[pos] == '*';
    ++pos;
    for (const Field& f : t.fields) {
      std::string_view v = in.substr(pos, static_cast<std::size_t>(f.width));
      // Padding blanks are dropped and leading ones kept, so a value that ended in blanks when
      // written comes back without them. An all-blank field gives "".
      std::size_t end = v.find_last_not_of(' ');
      rec.values.emplace_back(end == std::string_view::npos ? std::string_view{} : v.substr(0, end + 1));
      pos += static_cast<std::size_t>(f.width);
    }
    t.records.push_back(std::move(rec));
  }
  return t;
}

std::optional<Table> Read(std::string_view path, std::string* error) {
  auto bytes = os::ReadFile(path);
  if (!bytes) {
    Fail(error, "Cannot read the dBase table " + std::string(path));
    return std::nullopt;
  }
  return Decode(*bytes, error);
}

}  // namespace tv::dbf
