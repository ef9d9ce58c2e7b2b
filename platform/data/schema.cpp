/*
 * Builds and checks the description of a file's record: which bytes each field takes, which fields
 * own a table column, and which keys order the rows. LoadSchemaJson and BuildSchema fill in fields
 * and keys from two input forms, then both hand over to Finish, which derives missing sizes,
 * settles storage and column names, fills the lookup maps and picks the primary key. FindField and
 * FindKey read those maps, so they find nothing until Finish has run. Errors travel as text, an
 * empty text meaning success. MakeAlias copies a schema and runs Finish again, so its steps must
 * stand being repeated.
 */
#include "platform/data/schema.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/cp1252.h"

namespace tv::data {
namespace {

struct TypeInfo {
  FieldType type;
  std::string_view name;
  std::uint32_t size;  // 0: sized by the field
};

// Names must be in capitals here, because FieldTypeFromName puts its input in capitals and
// compares exactly. A size of 0 switches off Finish's fixed-size check, except for DECIMAL, whose
// size Finish works out from the digits.
constexpr TypeInfo kTypes[] = {
    {FieldType::Byte, "BYTE", 1}, {FieldType::Short, "SHORT", 2},     {FieldType::UShort, "USHORT", 2},
    {FieldType::Long, "LONG", 4}, {FieldType::ULong, "ULONG", 4},     {FieldType::SReal, "SREAL", 4},
    {FieldType::Real, "REAL", 8}, {FieldType::Decimal, "DECIMAL", 0}, {FieldType::Date, "DATE", 4},
    {FieldType::Time, "TIME", 4}, {FieldType::String, "STRING", 0},   {FieldType::CString, "CSTRING", 0},
    {FieldType::Raw, "RAW", 0},
};

// The cast to unsigned char matters: texts may hold Windows-1252 bytes above 127, and toupper is
// undefined for the negative values a signed char would give. Names are stored and looked up
// through this one function, so both sides fold alike.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Gives the column form for a field that owns its bytes; Finish overrides it with Storage::None
// for groups and overlays. A DECIMAL must have its digits set by then, since they choose between
// two forms.
Storage StorageOf(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
      return Storage::Integer;
    case FieldType::SReal:
    case FieldType::Real:
      return Storage::RealNum;
    case FieldType::Decimal:
      // Eighteen nines still fit a signed 64-bit integer, whose limit is about 9.22 * 10^18;
      // nineteen nines do not, so wider decimals are kept as text.
      return f.digits <= 18 ? Storage::ScaledInt : Storage::DecimalText;
    case FieldType::Date:
      return Storage::DateText;
    case FieldType::Time:
      return Storage::TimeText;
    case FieldType::String:
    case FieldType::CString:
      return Storage::Text;
    case FieldType::Raw:
      return Storage::Blob;
  }
  return Storage::Blob;
}

// Strips "PFX:" when it is this file's prefix. A different prefix gives nullopt.
bool StripPrefix(std::string_view prefix, std::string_view& label) {
  // A label without a colon is accepted as it stands, so callers may pass "Name" as well as
  // "PFX:Name".
  auto colon = label.rfind(':');
  if (colon == std::string_view::npos) return true;
  // "SSEC::USER"-style labels never reach here as field labels; a field label
  // has exactly one prefix separator.
  std::string_view p = label.substr(0, colon);
  if (Upper(p) != Upper(prefix)) return false;
  // The label stays a view into the caller's text, now starting past the colon. On a mismatch
  // above it is left untouched.
  label = label.substr(colon + 1);
  return true;
}

}  // namespace

std::string_view FieldTypeName(FieldType t) {
  for (const auto& ti : kTypes)
    if (ti.type == t) return ti.name;
  return "RAW";
}

// Accepts the name in either case. On an unknown name `out` keeps its old value, so the result
// must be tested before `out` is used.
bool FieldTypeFromName(std::string_view name, FieldType& out) {
  std::string u = Upper(name);
  for (const auto& ti : kTypes)
    if (ti.name == u) {
      out = ti.type;
      return true;
    }
  return false;
}

// The switch has no default; the return after it serves a value outside the listed types. Raw
// bytes map to Kind::Group, the one pairing here whose names differ.
Kind KindOf(FieldType t) {
  switch (t) {
    case FieldType::Byte:
      return Kind::Byte;
    case FieldType::Short:
      return Kind::Short;
    case FieldType::UShort:
      return Kind::UShort;
    case FieldType::Long:
      return Kind::Long;
    case FieldType::ULong:
      return Kind::ULong;
    case FieldType::SReal:
      return Kind::SReal;
    case FieldType::Real:
      return Kind::Real;
    case FieldType::Decimal:
      return Kind::Decimal;
    case FieldType::Date:
      return Kind::Date;
    case FieldType::Time:
      return Kind::Time;
    case FieldType::String:
      return Kind::String;
    case FieldType::CString:
      return Kind::CString;
    case FieldType::Raw:
      return Kind::Group;
  }
  return Kind::None;
}

// Returns an index into `fields`, or -1 for an unknown name or another file's prefix. Overlays and
// groups are found too, as Finish enters them by name even though they own no column.
int Schema::FindField(std::string_view label) const {
  if (!StripPrefix(prefix, label)) return -1;
  auto it = by_name_.find(Upper(label));
  return it == by_name_.end() ? -1 : it->second;
}

// Indexes come out in the order of `fields`. Finish has by then cleared the flag on secret and
// nameless fields, so after it neither shows up here.
std::vector<int> Schema::OfferedFields() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].offered) out.push_back(static_cast<int>(i));
  return out;
}

int Schema::FindKey(std::string_view name) const {
  if (!StripPrefix(prefix, name)) return -1;
  auto it = key_by_name_.find(Upper(name));
  return it == key_by_name_.end() ? -1 : it->second;
}

// The emptiness test comes first because front() on an empty vector is undefined, and a key may
// lack components until Finish has refused it.
bool Schema::KeyLeadsWith(int field) const {
  return std::any_of(keys.begin(), keys.end(), [&](const KeyDef& k) {
    return !k.components.empty() && static_cast<int>(k.components.front().field) == field;
  });
}

// Returns an empty text on success, otherwise the first problem met. An error leaves the schema
// partly worked out, which is why the loaders and MakeAlias then return null instead of the
// schema.
std::string Schema::Finish() {
  if (file.empty()) return "the schema names no file";
  if (prefix.empty()) return fmt::format("{}: no prefix", file);
  if (size == 0) return fmt::format("{}: record size 0", file);
  // An alias shares the table of the file it stands for. A table name already set is kept, which
  // lets MakeAlias carry the base's name through.
  if (table.empty()) table = alias_of.empty() ? file : alias_of;

  // Drop the byte ranges a previous Finish added, so that Finish can run again.
  std::erase_if(fields, [](const FieldDef& f) { return f.added; });

  // A bound of 0 means the fixed layout fills the record. The filled-in number is stored, so a
  // second run sees that number and not 0.
  if (bound == 0) bound = size;
  if (bound > size)
    return fmt::format("{}: the fixed layout of {} bytes exceeds the record size {}", file, bound, size);

  for (auto& f : fields) {
    // A group is only a named range over other fields' bytes: it gets a range check and a label,
    // and skips the type and size rules below.
    if (f.group) {
      if (f.name.empty()) return fmt::format("{}: a group needs a name", file);
      if (f.dim > 1 || f.type != FieldType::Raw)
        return fmt::format("{}:{}: a group is a byte range", prefix, f.name);
      if (std::uint64_t{f.offset} + f.size > size)
        return fmt::format("{}:{}: bytes {}..{} lie beyond the record size {}", prefix, f.name, f.offset,
                           f.offset + f.size, size);
      f.label = prefix + ":" + f.name;
      continue;
    }
    std::uint32_t n = f.Elements();
    std::uint32_t fixed = 0;
    for (const auto& ti : kTypes)
      if (ti.type == f.type) fixed = ti.size;
    if (f.type == FieldType::Decimal) {
      // Inverts the size formula below, taking the odd digit count that fills the bytes: 5 bytes
      // an element give 5 * 2 - 1 = 9 digits, and 9 / 2 + 1 is 5 again. With 16 bytes it gives 31,
      // the most allowed.
      if (f.digits == 0 && f.size > 0) f.digits = static_cast<std::uint8_t>(f.size / n * 2 - 1);
      if (f.digits == 0 || f.digits > 31)
        return fmt::format("{}:{}: DECIMAL needs 1 to 31 digits", prefix, f.name);
      if (f.places > f.digits) return fmt::format("{}:{}: more places than digits", prefix, f.name);
      // Two digits to a byte, with half a byte left for the sign: 6 and 7 digits both take 4
      // bytes.
      fixed = f.digits / 2 + 1;
    }
    // A size left out is derived for the whole array: a LONG of 3 elements gets 4 * 3 = 12 bytes.
    // STRING, CSTRING and RAW have no fixed size, so they must state theirs or fail on the next
    // line.
    if (f.size == 0 && fixed) f.size = fixed * n;
    if (f.size == 0) return fmt::format("{}:{}: size 0", prefix, f.name);
    if (f.size % n != 0)
      return fmt::format("{}:{}: size {} is not a multiple of {} elements", prefix, f.name, f.size, n);
    if (fixed && f.ElementSize() != fixed)
      return fmt::format("{}:{}: {} takes {} bytes, the field has {}", prefix, f.name, FieldTypeName(f.type),
                         fixed, f.ElementSize());
    // The sum is made in 64 bits, since offset plus size could wrap in 32 and slip under the
    // record size.
    if (std::uint64_t{f.offset} + f.size > size)
      return fmt::format("{}:{}: bytes {}..{} lie beyond the record size {}", prefix, f.name, f.offset,
                         f.offset + f.size, size);
    f.label = f.name.empty() ? std::string{} : prefix + ":" + f.name;
  }

  // A field whose bytes another field already covers is an overlay: it reads
  // and writes those bytes, but the column belongs to the first field. Bytes no
  // stored field covers become byte ranges of their own, so that a row always
  // holds the whole buffer.
  std::vector<std::size_t> order(fields.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // At the same offset the wider field comes first and so gets the column: of a 4-byte and a
  // 10-byte field both at 0, the 10-byte one is stored and the other becomes its overlay. Equal
  // ranges keep their declared order through the stable sort.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (fields[a].offset != fields[b].offset) return fields[a].offset < fields[b].offset;
    return fields[a].size > fields[b].size;
  });
  // In that order a field overlaps the stored fields before it exactly when
  // one of them ends past its start; the stored fields cover disjoint ranges,
  // and the bytes between them are the gaps.
  std::uint64_t stored_end = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;
  for (auto i : order) {
    auto& f = fields[i];
    // Groups leave stored_end alone; counting their bytes as covered would turn their members into
    // overlays and leave those bytes with no column.
    if (f.group) {
      f.storage = Storage::None;
      continue;
    }
    // A partial overlap counts as well. With bytes 0..8 stored, a field over 6..12 becomes an
    // overlay and stored_end stays 8, so bytes 8..12 end up in a later stored field or in a gap.
    const bool overlaps = stored_end > f.offset;
    f.storage = overlaps ? Storage::None : StorageOf(f);
    if (overlaps) continue;
    if (f.offset > stored_end) gaps.emplace_back(static_cast<std::uint32_t>(stored_end), f.offset);
    stored_end = std::uint64_t{f.offset} + f.size;
  }
  if (stored_end < size) gaps.emplace_back(static_cast<std::uint32_t>(stored_end), size);
  // Gaps are appended only after the walk, so indexes held in `order` and in the keys' components
  // still point at the same fields, and the references taken in the loop above are not cut off by
  // a reallocation.
  for (const auto& [b, e] : gaps) {
    FieldDef gap;
    gap.type = FieldType::Raw;
    gap.offset = b;
    gap.size = e - b;
    gap.added = true;
    gap.storage = Storage::Blob;
    fields.push_back(std::move(gap));
  }

  // Column names: the field's name, "Name_1".. for the elements of an array,
  // "_raw_<offset>" for a nameless range; unique regardless of case, as
  // SQLite compares column names.
  // Each name is put in capitals once: a run builds the schemas of the files
  // it opens, some of hundreds of fields, before its first row.
  std::unordered_set<std::string> used{"ROWID", "OID", "_ROWID_"};
  // The three names already in the set are SQLite's own names for the row id. A field called OID
  // therefore gets the column OID_2, and the row id stays reachable.
  used.reserve(fields.size() + 3);
  // Returns the wanted name, or the first free one with a number from 2 up. If an array Qty has
  // taken Qty_2, a later field named Qty_2 gets the column Qty_2_2.
  auto unique = [&](std::string want) {
    if (used.insert(Upper(want)).second) return want;
    for (int n = 2;; ++n) {
      std::string name = fmt::format("{}_{}", want, n);
      if (used.insert(Upper(name)).second) return name;
    }
  };
  by_name_.clear();
  by_name_.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto& f = fields[i];
    f.columns.clear();
    if (f.secret || !f.Named()) f.offered = false;
    // Field names must differ in more than case, since FindField could reach only one of them.
    // Columns may clash and are renamed; fields may not.
    if (f.Named() && !by_name_.emplace(Upper(f.name), static_cast<int>(i)).second)
      return fmt::format("{}: two fields are named {}", file, f.name);
    // Collects the named fields lying wholly inside the group, overlays included and other groups
    // left out. The list is emptied first because Finish may run again on a copy that already has
    // it.
    if (f.group) {
      f.members.clear();
      for (std::size_t m = 0; m < fields.size(); ++m) {
        const auto& g = fields[m];
        if (m != i && !g.group && g.Named() && g.offset >= f.offset &&
            g.offset + g.size <= f.offset + f.size && g.size > 0)
          f.members.push_back(static_cast<std::uint16_t>(m));
      }
    }
    if (f.storage == Storage::None) continue;
    std::string base = f.Named() ? f.name : fmt::format("_raw_{}", f.offset);
    if (f.Elements() == 1)
      f.columns.push_back(unique(base));
    else
      for (int e = 1; e <= f.Elements(); ++e) f.columns.push_back(unique(fmt::format("{}_{}", base, e)));
    // A second column name needs a field of one element and is refused on a clash, never renamed.
    // It is then reserved, so a later field wanting the same name gets a numbered one.
    if (!f.sql_name.empty()) {
      if (f.Elements() != 1 || used.count(Upper(f.sql_name)))
        return fmt::format("{}: field {}: the second column name {} is taken", file, f.name, f.sql_name);
      used.insert(Upper(f.sql_name));
    }
  }

  key_by_name_.clear();
  primary_ = -1;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    auto& key = keys[k];
    if (key.components.empty()) return fmt::format("{}:{}: a key needs components", prefix, key.name);
    for (const auto& c : key.components) {
      if (c.field >= fields.size()) return fmt::format("{}:{}: component out of range", prefix, key.name);
      const auto& f = fields[c.field];
      // A component has to be a single column of its own, which rules out groups, overlays and
      // arrays.
      if (f.storage == Storage::None || f.Elements() != 1)
        return fmt::format("{}:{}: {} cannot be a key component", prefix, key.name, f.label);
    }
    key.label = prefix + ":" + key.name;
    key_by_name_.emplace(Upper(key.name), static_cast<int>(k));
    // The first key marked primary wins. If none is marked, the first unique key is taken below,
    // and the flags are then rewritten so that exactly one key carries the mark.
    if (key.primary && primary_ < 0) primary_ = static_cast<int>(k);
  }
  if (primary_ < 0)
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (keys[k].unique) {
        primary_ = static_cast<int>(k);
        break;
      }
  if (primary_ < 0) return fmt::format("{}: no unique key to serve as primary key", file);
  for (std::size_t k = 0; k < keys.size(); ++k) keys[k].primary = static_cast<int>(k) == primary_;
  for (const auto& key : keys)
    if (key.autonumber) {
      const auto& f = fields[key.components.back().field];
      // Only whole-number types pass; a DECIMAL is stored as a scaled integer or text and is
      // refused even with no places.
      if (f.storage != Storage::Integer)
        return fmt::format("{}:{}: an autonumber key ends in an integer field", prefix, key.name);
    }
  return {};
}

std::shared_ptr<const Schema> LoadSchemaJson(std::string_view text, std::string& error) {
  // With exceptions switched off, bad JSON comes back as a discarded value, which the next test
  // turns into an error text.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto s = std::make_shared<Schema>();
  try {
    // The records hold their texts in Windows-1252: a text with a character
    // it has no form for is refused, never replaced.
    auto str = [](const nlohmann::json& o, const char* k) -> std::string {
      // A missing or null entry reads as an empty text, just as `num` gives 0 and `flag` gives
      // false. Finish relies on this, taking 0 as "work it out". An entry of the wrong type throws
      // and ends in the handler below.
      auto it = o.find(k);
      if (it == o.end() || it->is_null()) return {};
      const auto text = it->get<std::string>();
      std::string offending;
      // Converting here makes one character one byte, as in the records: an e with an acute accent
      // is two bytes in UTF-8 and one in Windows-1252.
      auto held = Cp1252ExactlyFromUtf8(text, &offending);
      if (!held)
        throw std::invalid_argument(fmt::format("{} \"{}\" has a character outside Windows-1252", k, text));
      return *held;
    };
    auto num = [](const nlohmann::json& o, const char* k) -> std::int64_t {
      auto it = o.find(k);
      return it == o.end() || it->is_null() ? 0 : it->get<std::int64_t>();
    };
    auto flag = [](const nlohmann::json& o, const char* k) {
      auto it = o.find(k);
      return it != o.end() && !it->is_null() && it->get<bool>();
    };
    s->file = str(j, "file");
    s->prefix = str(j, "prefix");
    s->alias_of = str(j, "alias_of");
    s->given_layout = str(j, "layout") == "given";
    s->size = static_cast<std::uint32_t>(num(j, "size"));
    s->bound = static_cast<std::uint32_t>(num(j, "bound"));
    if (auto it = j.find("fields"); it != j.end())
      for (const auto& jf : *it) {
        FieldDef f;
        f.name = str(jf, "name");
        if (!FieldTypeFromName(str(jf, "type"), f.type)) {
          error = fmt::format("{}: field {}: unknown type \"{}\"", s->file, f.name, str(jf, "type"));
          return nullptr;
        }
        auto offset = num(jf, "offset"), size = num(jf, "size"), digits = num(jf, "digits"),
             places = num(jf, "places"), dim = num(jf, "dim");
        // The ranges are tested before the narrowing casts, which would otherwise hide a bad
        // number: a dim of 70000 would become 4464 in 16 bits. The cap on offset and size also
        // keeps their sum within 32 bits.
        if (offset < 0 || size < 0 || digits < 0 || digits > 31 || places < 0 || places > 31 || dim < 0 ||
            dim > 65535 || offset > 0xFFFFFFF || size > 0xFFFFFFF) {
          error = fmt::format("{}: field {}: a number out of range", s->file, f.name);
          return nullptr;
        }
        f.offset = static_cast<std::uint32_t>(offset);
        f.size = static_cast<std::uint32_t>(size);
        f.digits = static_cast<std::uint8_t>(digits);
        f.places = static_cast<std::uint8_t>(places);
        f.dim = static_cast<std::uint16_t>(dim);
        f.picture = str(jf, "picture");
        f.prompt = str(jf, "prompt");
        f.choices = str(jf, "choices");
        f.secret = flag(jf, "secret");
        f.sql_name = str(jf, "sql_name");
        if (auto io = jf.find("offered"); io != jf.end() && !io->is_null()) f.offered = io->get<bool>();
        s->fields.push_back(std::move(f));
      }
    // Groups go ahead of the first field at or after their offset, as a
    // record declares them.
    if (auto it = j.find("groups"); it != j.end())
      for (const auto& jg : *it) {
        FieldDef g;
        g.name = str(jg, "name");
        g.group = true;
        auto offset = num(jg, "offset"), size = num(jg, "size");
        if (offset < 0 || size < 0 || offset > 0xFFFFFFF || size > 0xFFFFFFF) {
          error = fmt::format("{}: group {}: a number out of range", s->file, g.name);
          return nullptr;
        }
        g.offset = static_cast<std::uint32_t>(offset);
        g.size = static_cast<std::uint32_t>(size);
        g.picture = str(jg, "picture");
        g.prompt = str(jg, "prompt");
        // A group is offered only where the file says so: catalogues bind
        // its members, not the block.
        g.offered = false;
        if (auto io = jg.find("offered"); io != jg.end() && !io->is_null()) g.offered = io->get<bool>();
        // Groups already inserted are passed over, so two groups at one offset keep the order the
        // file gives them. A group with no field at or after its offset goes to the end.
        auto at = std::find_if(s->fields.begin(), s->fields.end(),
                               [&](const FieldDef& f) { return !f.group && f.offset >= g.offset; });
        s->fields.insert(at, std::move(g));
      }
    if (s->size > 0x1000000) {
      error = fmt::format("{}: record size {} too large", s->file, s->size);
      return nullptr;
    }
    // Keys name their components by label; resolve them before Finish adds
    // the byte ranges (which only append).
    std::unordered_map<std::string, int> names;
    // This must follow the insertion of the groups, which shifts the indexes of the fields behind
    // them.
    for (std::size_t i = 0; i < s->fields.size(); ++i)
      if (!s->fields[i].name.empty()) names.emplace(Upper(s->fields[i].name), static_cast<int>(i));
    if (auto it = j.find("keys"); it != j.end())
      for (const auto& jk : *it) {
        KeyDef k;
        k.name = str(jk, "name");
        k.unique = flag(jk, "unique");
        k.primary = flag(jk, "primary");
        k.autonumber = flag(jk, "autonumber");
        k.inferred = flag(jk, "inferred");
        if (auto ic = jk.find("components"); ic != jk.end())
          for (const auto& jc : *ic) {
            std::string_view label;
            // `label` is a view into this string, so the string has to live until the lookup is
            // done.
            std::string owned = str(jc, "field");
            label = owned;
            auto colon = label.rfind(':');
            // The prefix is dropped without being compared, unlike in FindField; the name alone
            // decides.
            if (colon != std::string_view::npos) label = label.substr(colon + 1);
            auto f = names.find(Upper(label));
            if (f == names.end()) {
              error = fmt::format("{}: key {}: no field {}", s->file, k.name, owned);
              return nullptr;
            }
            KeyComponent c;
            c.field = static_cast<std::uint16_t>(f->second);
            c.descending = flag(jc, "descending");
            c.nocase = flag(jc, "nocase");
            k.components.push_back(c);
          }
        s->keys.push_back(std::move(k));
      }
  } catch (const nlohmann::json::exception& e) {
    error = fmt::format("{}: {}", s->file.empty() ? std::string("schema") : s->file, e.what());
    return nullptr;
  } catch (const std::invalid_argument& e) {
    error = fmt::format("{}: {}", s->file.empty() ? std::string("schema") : s->file, e.what());
    return nullptr;
  }
  error = s->Finish();
  if (!error.empty()) return nullptr;
  return s;
}

// Texts are offsets into one pool of zero-terminated strings, copied byte for byte with no
// conversion. Groups arrive as ordinary entries with a flag, already in their place, so nothing is
// inserted and component indexes can be used directly.
std::shared_ptr<const Schema> BuildSchema(const SchemaSpec& spec, std::string& error) {
  auto text = [&](std::uint32_t at) { return std::string(spec.pool + at); };
  auto s = std::make_shared<Schema>();
  s->file = text(spec.file);
  s->prefix = text(spec.prefix);
  s->alias_of = text(spec.alias_of);
  s->given_layout = spec.given_layout;
  s->size = spec.size;
  s->bound = spec.bound;
  s->fields.reserve(spec.fields.size());
  for (const auto& sf : spec.fields) {
    FieldDef f;
    f.name = text(sf.name);
    f.type = sf.type;
    f.offset = sf.offset;
    f.size = sf.size;
    f.digits = sf.digits;
    f.places = sf.places;
    f.dim = sf.dim;
    f.picture = text(sf.picture);
    f.prompt = text(sf.prompt);
    f.choices = text(sf.choices);
    f.sql_name = text(sf.sql_name);
    f.secret = sf.flags & FieldSpec::kSecret;
    f.group = sf.flags & FieldSpec::kGroup;
    f.offered = sf.flags & FieldSpec::kOffered;
    s->fields.push_back(std::move(f));
  }
  s->keys.reserve(spec.keys.size());
  for (const auto& sk : spec.keys) {
    KeyDef k;
    k.name = text(sk.name);
    k.unique = sk.flags & KeySpec::kUnique;
    k.primary = sk.flags & KeySpec::kPrimary;
    k.autonumber = sk.flags & KeySpec::kAutonumber;
    k.inferred = sk.flags & KeySpec::kInferred;
    // Tested before subspan, which is undefined for a range past the end. The field index of each
    // component is left to Finish, which checks it against the fields.
    if (std::size_t{sk.first} + sk.count > spec.components.size()) {
      error = fmt::format("{}: key {}: components out of range", s->file, k.name);
      return nullptr;
    }
    for (const auto& sc : spec.components.subspan(sk.first, sk.count)) {
      KeyComponent c;
      c.field = sc.field;
      c.descending = sc.flags & KeyComponentSpec::kDescending;
      c.nocase = sc.flags & KeyComponentSpec::kNocase;
      k.components.push_back(c);
    }
    s->keys.push_back(std::move(k));
  }
  // On success this also clears whatever text the caller had in `error`.
  error = s->Finish();
  if (!error.empty()) return nullptr;
  return s;
}

// Gives the same record and table under another file name and prefix. An alias of an alias points
// at the first file, not at the one between. Finish runs again because labels contain the prefix;
// it returns null if that fails, without the reason.
std::shared_ptr<const Schema> MakeAlias(const Schema& base, std::string_view file, std::string_view prefix) {
  auto s = std::make_shared<Schema>(base);
  s->alias_of = base.alias_of.empty() ? base.file : base.alias_of;
  s->table = base.table;
  s->file = std::string(file);
  s->prefix = std::string(prefix);
  if (!s->Finish().empty()) return nullptr;
  return s;
}

}  // namespace tv::data
