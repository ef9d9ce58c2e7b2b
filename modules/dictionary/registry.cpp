#include "modules/dictionary/registry.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "modules/dictionary/globals.h"
#include "platform/core/unread.h"
#include "platform/data/pg/connection.h"

namespace tv::dictionary {
namespace {

// The dictionary's names are ASCII, their case ignored.
constexpr unsigned char UpperAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are mostly written as the dictionary spells them.
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperAscii(c));
  return out;
}

// The file an alias is made from: the last of the name it gives that is
// no alias itself; -1 when there is none.
int AliasBase(std::size_t index) {
  const auto files = Files();
  int base = -1;
  for (std::size_t b = 0; b < files.size(); ++b)
    if (b != index && files[b].alias_of.empty() && SameText(files[b].file, files[index].alias_of))
      base = static_cast<int>(b);
  return base;
}

// Each file's schema is read the first time it is asked for: a run uses a
// few of the files, and reading them all cost most of a short run's start.
struct SchemaSlot {
  std::once_flag once;
  std::shared_ptr<const data::Schema> schema;
};

SchemaSlot* Slots() {
  static const std::unique_ptr<SchemaSlot[]> slots(new SchemaSlot[Files().size()]);
  return slots.get();
}

std::mutex g_path_mu;
std::filesystem::path g_path;
std::filesystem::path g_data_folder;

thread_local std::shared_ptr<data::Database> t_db;
thread_local std::filesystem::path t_db_path;

}  // namespace

const std::shared_ptr<const data::Schema>& SchemaOf(std::size_t index) {
  const auto files = Files();
  if (index >= files.size()) throw std::out_of_range("no data file of that number");
  SchemaSlot& slot = Slots()[index];
  std::call_once(slot.once, [&] {
    const FileInfo& f = files[index];
    if (f.alias_of.empty()) {
      std::string error;
      slot.schema = data::BuildSchema(*f.schema, error);
      return;
    }
    // An alias is built from the file it names.
    if (const int b = AliasBase(index); b >= 0)
      if (const auto& base = SchemaOf(static_cast<std::size_t>(b)))
        slot.schema = data::MakeAlias(*base, f.file, f.prefix);
  });
  return slot.schema;
}

namespace {

// A name's hash with its case ignored, as the schema's look-ups ignore it:
// a letter's two cases differ in the bit 0x20 alone, which is set in every
// byte. Bytes that differ in that bit and are no letters hash alike too, and
// are told apart by their comparison. Eight bytes at a time (the bytes past a
// name's end count as blanks, and its length is hashed with it).
std::size_t BlindHash(std::string_view s) {
  constexpr std::uint64_t kCaseBits = 0x2020202020202020ull, kMix = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 14695981039346656037ull ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ (w | kCaseBits)) * kMix;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  if (i < s.size()) std::memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ (w | kCaseBits)) * kMix;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

// A file's names, looked up by their hash with the case ignored (open
// addressing, at most half the slots taken): the library's rows name tens of
// thousands of labels as it loads, each looked up here.
class NameSet {
 public:
  void Build(const std::vector<std::string_view>& names) {
    std::size_t size = 16;
    while (size < names.size() * 2) size *= 2;
    slots_.assign(size, Slot{});
    for (const std::string_view n : names) {
      const std::size_t h = BlindHash(n);
      std::size_t i = h & (size - 1);
      while (!slots_[i].name.empty()) i = (i + 1) & (size - 1);
      slots_[i] = {h, n};
    }
  }
  bool Holds(std::string_view name) const {
    if (slots_.empty() || name.empty()) return false;
    const std::size_t h = BlindHash(name), mask = slots_.size() - 1;
    for (std::size_t i = h & mask; !slots_[i].name.empty(); i = (i + 1) & mask)
      if (slots_[i].hash == h && SameText(slots_[i].name, name)) return true;
    return false;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::string_view name;  // empty: a free slot (no name is empty)
  };
  std::vector<Slot> slots_;
};

// The names of a file's fields and keys as its schema holds them: read from
// its constant tables (an alias's from the file it is made from), the first
// time they are asked for.
struct Names {
  std::string_view prefix;
  NameSet fields, keys;
};

struct NamesSlot {
  std::once_flag once;
  // Set once the names are made: the library's rows ask for a file's names
  // tens of thousands of times as it loads, and a flag already passed still
  // costs call_once its thread's state.
  std::atomic<bool> made{false};
  Names names;
};

// A file's prefix and the constant tables its names are read from (an
// alias's from the file it is made from; null when there is none).
const data::SchemaSpec* SpecOf(std::size_t index, std::string_view& prefix) {
  const auto files = Files();
  const FileInfo& f = files[index];
  if (f.alias_of.empty()) {
    prefix = f.schema->pool + f.schema->prefix;
    return f.schema;
  }
  prefix = f.prefix;
  const int b = AliasBase(index);
  return b < 0 ? nullptr : files[static_cast<std::size_t>(b)].schema;
}

const Names& NamesOf(std::size_t index) {
  const auto files = Files();
  static const std::unique_ptr<NamesSlot[]> slots(new NamesSlot[files.size()]);
  NamesSlot& slot = slots[index];
  if (slot.made.load(std::memory_order_acquire)) return slot.names;
  std::call_once(slot.once, [&] {
    const data::SchemaSpec* spec = SpecOf(index, slot.names.prefix);
    if (!spec) return;
    std::vector<std::string_view> names;
    names.reserve(spec->fields.size());
    for (const auto& field : spec->fields)
      if (const std::string_view name(spec->pool + field.name); !name.empty()) names.push_back(name);
    slot.names.fields.Build(names);
    names.clear();
    for (const auto& key : spec->keys)
      if (const std::string_view name(spec->pool + key.name); !name.empty()) names.push_back(name);
    slot.names.keys.Build(names);
  });
  slot.made.store(true, std::memory_order_release);
  return slot.names;
}

// As the schema reads a label: a prefix, when it has one, must be the file's.
bool WithoutPrefix(std::string_view prefix, std::string_view& label) {
  // The last colon, looked for by the library's search (the library's rows
  // name tens of thousands of labels as it loads).
  const void* found = label.empty() ? nullptr : ::memrchr(label.data(), ':', label.size());
  if (!found) return true;
  const auto colon = static_cast<std::size_t>(static_cast<const char*>(found) - label.data());
  if (!SameText(label.substr(0, colon), prefix)) return false;
  label = label.substr(colon + 1);
  return true;
}

}  // namespace

bool FileHasField(std::size_t index, std::string_view label) {
  if (index >= Files().size()) return false;
  const Names& names = NamesOf(index);
  return WithoutPrefix(names.prefix, label) && names.fields.Holds(label);
}

bool FileHasKey(std::size_t index, std::string_view name) {
  if (index >= Files().size()) return false;
  const Names& names = NamesOf(index);
  return WithoutPrefix(names.prefix, name) && names.keys.Holds(name);
}

int KeyParts(std::size_t index, std::string_view name) {
  if (!FileHasKey(index, name)) return -1;
  std::string_view prefix;
  const data::SchemaSpec* spec = SpecOf(index, prefix);
  (void)WithoutPrefix(prefix, name);
  for (const auto& key : spec->keys)
    if (SameText(spec->pool + key.name, name)) return key.count;
  return -1;
}

namespace {

// Every field's label, its file's prefix and its name ("ORD:Number"), of the
// files their labels name (what comes before a label's first colon finds the
// file, as FindFile finds it): the labels IsFieldLabel finds a field for,
// looked up in one step, as the library's rows name tens of thousands of
// them as it loads. Made the first time asked.
const NameSet& FieldLabels() {
  struct Made {
    std::string text;  // every label, one after another
    NameSet set;
  };
  // Kept to the program's end, never taken apart.
  static const Made* const made = [] {
    auto* m = new Made;
    const auto files = Files();
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // each label's place in the text
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string_view prefix;
      const data::SchemaSpec* spec = SpecOf(i, prefix);
      if (!spec || prefix.empty() || FindFile(prefix.substr(0, prefix.find(':'))) != static_cast<int>(i))
        continue;
      for (const auto& field : spec->fields) {
        const std::string_view name(spec->pool + field.name);
        // A name with a colon is read up to its last one, as no field's.
        if (name.empty() || name.find(':') != std::string_view::npos) continue;
        spans.emplace_back(m->text.size(), prefix.size() + 1 + name.size());
        m->text.append(prefix).append(1, ':').append(name);
      }
    }
    std::vector<std::string_view> labels;
    labels.reserve(spans.size());
    for (const auto& [at, length] : spans) labels.emplace_back(m->text.data() + at, length);
    m->set.Build(labels);
    return m;
  }();
  return made->set;
}

}  // namespace

bool IsFieldLabel(std::string_view label) {
  // The file by what comes before the first colon, as FindFieldRef finds it.
  const auto colon = label.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (FieldLabels().Holds(label)) return true;
  return SameText(label.substr(colon + 1), "RECORD") && FindFile(label.substr(0, colon)) >= 0;
}

int FindFile(std::string_view name) {
  // Every file by its name and its prefix, in capitals; of two files a name
  // could mean, the first in the table.
  static const std::unordered_map<std::string, int> index = [] {
    std::unordered_map<std::string, int> map;
    auto files = Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
      map.try_emplace(Capitals(files[i].file), static_cast<int>(i));
      map.try_emplace(Capitals(files[i].prefix), static_cast<int>(i));
    }
    return map;
  }();
  const auto it = index.find(Capitals(name));
  return it == index.end() ? -1 : it->second;
}

std::string_view TableOf(std::string_view name) {
  const int i = FindFile(name);
  if (i < 0) return {};
  const FileInfo& f = Files()[static_cast<std::size_t>(i)];
  if (f.alias_of.empty()) return f.file;
  const int base = AliasBase(static_cast<std::size_t>(i));
  return base < 0 ? std::string_view() : Files()[static_cast<std::size_t>(base)].file;
}

namespace {

// The label and file of the field of the calling thread's buffers at `addr`.
std::string NameOfField(const void* addr) {
  const auto* at = static_cast<const std::byte*>(addr);
  const auto files = Files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::span<std::byte> buffer = files[i].buffer();
    if (buffer.empty() || at < buffer.data() || at >= buffer.data() + buffer.size()) continue;
    const auto offset = static_cast<std::size_t>(at - buffer.data());
    if (const auto& schema = SchemaOf(i))
      for (const auto& f : schema->fields)
        if (f.storage != data::Storage::None && offset >= f.offset && offset < f.offset + f.size)
          return f.label + " of " + std::string(files[i].file);
    return std::string(files[i].file) + "'s record";
  }
  return {};
}

const bool kFieldsNamed = [] {
  SetUnreadFieldNamer(&NameOfField);
  return true;
}();

}  // namespace

classlib::FileManager* FindFileManager(std::string_view name) {
  int i = FindFile(name);
  return i < 0 ? nullptr : &Files()[i].access();
}

classlib::RelationManager* FindRelationManager(std::string_view name) {
  int i = FindFile(name);
  return i < 0 ? nullptr : &Files()[i].relate();
}

namespace {

FieldRef LookUpFieldRef(std::string_view label) {
  auto colon = label.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  int index = FindFile(label.substr(0, colon));
  if (index < 0) return {};
  auto& fm = Files()[static_cast<std::size_t>(index)].access();
  FieldRef ref = fm.File().Field(label);
  if (ref.valid() || !SameText(label.substr(colon + 1), "RECORD")) return ref;
  // "PFX:RECORD" is the record as one block: the bytes of its fixed layout.
  const auto& schema = SchemaOf(static_cast<std::size_t>(index));
  auto buffer = Files()[static_cast<std::size_t>(index)].buffer();
  if (!schema || buffer.size() < schema->bound) return {};
  ref.addr = buffer.data();
  ref.kind = Kind::Group;
  ref.size = schema->bound;
  return ref;
}

struct LabelHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view label) const { return std::hash<std::string_view>{}(label); }
};

}  // namespace

FieldRef FindFieldRef(std::string_view label) {
  // A label names the same place in the thread's record buffers for the
  // thread's life: each label a run reads again and again (a document's
  // amounts, its lines' fields) is looked up once. A label that names no
  // field is not kept: such labels may come from what a user typed.
  thread_local std::unordered_map<std::string, FieldRef, LabelHash, std::equal_to<>> found = [] {
    std::unordered_map<std::string, FieldRef, LabelHash, std::equal_to<>> map;
    map.reserve(8192);
    return map;
  }();
  if (const auto it = found.find(label); it != found.end()) return it->second;
  FieldRef ref = LookUpFieldRef(label);
  if (ref.valid()) found.emplace(std::string(label), ref);
  return ref;
}

void SetDatabasePath(const std::filesystem::path& path) {
  std::lock_guard lock(g_path_mu);
  g_path = path;
}

std::filesystem::path DatabasePath() {
  std::lock_guard lock(g_path_mu);
  if (!g_path.empty()) return g_path;
  // Without a host's choice: the data folder named by the environment, else
  // "data" under the working folder.
  const char* dir = std::getenv("TOLVAN_DATA");
  return std::filesystem::path(dir && *dir ? dir : "data") / kDatabaseFileName;
}

void SetDataFolder(const std::filesystem::path& dir) {
  std::lock_guard lock(g_path_mu);
  g_data_folder = dir;
}

std::filesystem::path DataFolder() {
  {
    std::lock_guard lock(g_path_mu);
    if (!g_data_folder.empty()) return g_data_folder;
  }
  // A server's address is no folder.
  const auto db = DatabasePath();
  if (!data::pg::IsServerUrl(db.string()))
    return db.has_parent_path() ? db.parent_path() : std::filesystem::path(".");
  const char* dir = std::getenv("TOLVAN_DATA");
  return std::filesystem::path(dir && *dir ? dir : "data");
}

std::shared_ptr<data::Database> ThreadDatabase(data::Status& status) {
  auto path = DatabasePath();
  if (t_db && t_db_path == path) {
    status = {};
    return t_db;
  }
  // The setting names a file or, as postgresql://..., a server.
  auto db = data::Database::OpenSetting(path.string(), data::Database::Mode::OpenExisting, status);
  if (!db) return nullptr;
  GLO::CONNECTION = db->IsServer() ? "SQL" : "";
  t_db = std::move(db);
  t_db_path = path;
  return t_db;
}

void AdoptThreadDatabase(std::shared_ptr<data::Database> db) {
  if (!db) return;
  GLO::CONNECTION = db->IsServer() ? "SQL" : "";
  t_db = std::move(db);
  t_db_path = DatabasePath();
}

void CloseThreadDatabase() {
  for (const auto& f : Files()) {
    auto& fm = f.access();
    while (fm.Opened()) fm.Close();
    if (fm.FileMade()) fm.File().Close();
  }
  t_db.reset();
  t_db_path.clear();
}

namespace detail {
classlib::FileManager MakeFile(std::size_t index, std::span<std::byte> buffer) {
  return classlib::FileManager(Files()[index].file, &SchemaOf, index, buffer, &ThreadDatabase);
}
}  // namespace detail

}  // namespace tv::dictionary
