#pragma once
// The description of one data file: its fields with their byte places in the
// record buffer, its keys, and how each field is kept in its SQLite column.
// Schemas come from the dictionary's JSON files (turned into constant tables
// at build time) or, in tests and designs kept outside, from JSON text.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/kinds.h"

namespace tv::data {

enum class FieldType : std::uint8_t {
  Byte,
  Short,
  UShort,
  Long,
  ULong,
  SReal,
  Real,
  Decimal,
  Date,
  Time,
  String,
  CString,
  Raw,
};

std::string_view FieldTypeName(FieldType t);  // "LONG", "STRING", ...
bool FieldTypeFromName(std::string_view name, FieldType& out);
Kind KindOf(FieldType t);  // Raw is Kind::Group

// How a field's value sits in its column.
enum class Storage : std::uint8_t {
  Integer,      // BYTE..ULONG
  RealNum,      // SREAL, REAL
  ScaledInt,    // DECIMAL up to 18 digits: the value times 10^places, exact and sortable
  DecimalText,  // wider DECIMAL: fixed-width text that sorts as the number does
  DateText,     // "YYYY-MM-DD", '' for no date
  TimeText,     // "HH:MM:SS.hh", '' for no time
  Text,         // STRING (trailing blanks clipped) and CSTRING, UTF-8
  Blob,         // RAW ranges, kept byte for byte
  None,         // overlays another field's bytes: not a column of its own
};

struct FieldDef {
  std::string name;   // label without prefix; empty for an unnamed byte range
  std::string label;  // "LBR:Description"; empty for an unnamed byte range
  FieldType type = FieldType::Raw;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;  // whole field, all elements of a dimensioned field
  std::uint8_t digits = 0;
  std::uint8_t places = 0;
  std::uint16_t dim = 0;  // 0 or 1: scalar; n: n elements of size / n bytes
  std::string picture;
  std::string prompt;
  std::string choices;
  bool secret = false;
  // May a catalogue, a query-wizard field list or a wizard column offer the
  // field? Never a secret or an unnamed range; a group only where marked.
  bool offered = true;
  bool added = false;  // a range the file's layout leaves to no field, kept as a blob
  // A group names the fields over its bytes as one string; it adds no bytes
  // and no column. A group may span no bytes at all (a heading of a list).
  bool group = false;
  std::vector<std::uint16_t> members;  // a group's fields, indexes into Schema::fields

  Storage storage = Storage::None;
  std::vector<std::string> columns;  // one per element; empty when Storage::None
  // A second name of a scalar field's column for statements written by hand
  // ("Type_" for a column "Type"): a column the database computes from the
  // field's own, never written.
  std::string sql_name;

  std::uint16_t Elements() const { return dim > 1 ? dim : 1; }
  std::uint32_t ElementSize() const { return dim > 1 ? size / dim : size; }
  bool Named() const { return !name.empty(); }
};

struct KeyComponent {
  std::uint16_t field = 0;  // index into Schema::fields
  bool descending = false;
  bool nocase = false;
};

struct KeyDef {
  std::string name;   // "OrderIDKey"
  std::string label;  // "ORD:OrderIDKey"
  std::vector<KeyComponent> components;
  bool unique = false;
  bool primary = false;
  bool autonumber = false;
  bool inferred = false;
};

class Schema {
 public:
  std::string file;    // "LABOUR", "SSEC::USER"
  std::string prefix;  // "LBR"
  std::string table;   // SQLite table: the file name, or the aliased file's for an alias
  std::string alias_of;
  bool given_layout = false;
  std::uint32_t size = 0;  // bytes of the record buffer
  // Bytes of the layout the file format fixes; fields past it extend the
  // record buffer and the table but never the fixed layout. Equals size when
  // nothing extends it.
  std::uint32_t bound = 0;
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;

  // Field by label, case-insensitive, with or without the prefix ("LBR:Code",
  // "lbr:code", "Code"). -1 when unknown. A prefix other than this file's
  // does not match.
  int FindField(std::string_view label) const;
  // Key by name, with or without prefix. -1 when unknown.
  int FindKey(std::string_view name) const;
  // The fields a catalogue, a query-wizard field list or a wizard column may
  // offer, in record order: named, marked offered, never secret.
  std::vector<int> OfferedFields() const;
  const KeyDef& PrimaryKey() const { return keys[primary_]; }
  int PrimaryKeyIndex() const { return primary_; }
  // Whether some key begins with field `field` (an index of it serves a range of that field).
  bool KeyLeadsWith(int field) const;

  // Checks the layout and derives what the loader leaves open: fills gaps with
  // unnamed byte ranges, marks overlays, names the columns, builds the lookups.
  // Returns an empty text or the reason the schema cannot be used.
  std::string Finish();

 private:
  std::unordered_map<std::string, int> by_name_;  // upper-case name without prefix
  std::unordered_map<std::string, int> key_by_name_;
  int primary_ = 0;
};

// A schema as constant data. The dictionary's schemas are generated at build
// time from its schema files into tables of this form, so that a run reads no
// schema text. Texts are offsets into one pool of zero-terminated strings
// (offset 0 is the empty text): the tables hold no pointers the loader would
// have to relocate at start.
struct FieldSpec {
  enum Flag : std::uint8_t { kSecret = 1, kGroup = 2, kOffered = 4 };
  std::uint32_t name = 0, picture = 0, prompt = 0, choices = 0, sql_name = 0;
  std::uint32_t offset = 0, size = 0;
  std::uint16_t dim = 0;
  FieldType type = FieldType::Raw;
  std::uint8_t digits = 0, places = 0;
  std::uint8_t flags = 0;
};

struct KeyComponentSpec {
  enum Flag : std::uint8_t { kDescending = 1, kNocase = 2 };
  std::uint16_t field = 0;  // index into the schema's fields, groups counted
  std::uint8_t flags = 0;
};

struct KeySpec {
  enum Flag : std::uint8_t { kUnique = 1, kPrimary = 2, kAutonumber = 4, kInferred = 8 };
  std::uint32_t name = 0;
  std::uint16_t first = 0, count = 0;  // its components in SchemaSpec::components
  std::uint8_t flags = 0;
};

struct SchemaSpec {
  const char* pool = "";
  std::uint32_t file = 0, prefix = 0, alias_of = 0;
  std::uint32_t size = 0, bound = 0;
  bool given_layout = false;
  // Fields in record order with the groups among them, as a schema file
  // declares them; an alias has none of its own.
  std::span<const FieldSpec> fields;
  std::span<const KeySpec> keys;
  std::span<const KeyComponentSpec> components;
};

// The schema the tables describe, finished as a parsed one is. On failure
// returns null and sets `error`.
std::shared_ptr<const Schema> BuildSchema(const SchemaSpec& spec, std::string& error);

// Parses one schema file. On failure returns null and sets `error`.
std::shared_ptr<const Schema> LoadSchemaJson(std::string_view json, std::string& error);
// The schema of an alias: the base file's fields and keys, its own file name
// and prefix, the base file's table.
std::shared_ptr<const Schema> MakeAlias(const Schema& base, std::string_view file, std::string_view prefix);

}  // namespace tv::data
