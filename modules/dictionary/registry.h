#pragma once
// The dictionary's files: one entry per data file (generated from the schema
// folder), the schemas built from them, the calling thread's connection and
// the lookups by name that run-time binding needs.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "platform/classlib/file_manager.h"
#include "platform/classlib/relation_manager.h"
#include "platform/data/database.h"
#include "platform/data/schema.h"

namespace tv::dictionary {

struct FileInfo {
  std::string_view file;           // "LABOUR", "SSEC::USER"
  std::string_view prefix;         // "LBR"
  std::string_view alias_of;       // "" or the aliased file
  const data::SchemaSpec* schema;  // the schema file as constant tables
  std::size_t size;
  std::span<std::byte> (*buffer)();  // the calling thread's buffer (or the process's)
  classlib::FileManager& (*access)();
  classlib::RelationManager& (*relate)();
};

// Every data file, in file-name order (generated).
std::span<const FileInfo> Files();
// The file's schema; null only if its schema file is unusable (the generator
// refuses those, so this does not happen in a built system).
const std::shared_ptr<const data::Schema>& SchemaOf(std::size_t index);
// By file name or prefix, case-insensitive ("labour", "LBR", "SSEC::USER"). -1 when unknown.
int FindFile(std::string_view file_or_prefix);
// The table a file's rows are in, as its schema names it (an alias's is
// the file it aliases), without the schema made; empty when unknown.
std::string_view TableOf(std::string_view file_or_prefix);
// The calling thread's manager of a file, or null.
classlib::FileManager* FindFileManager(std::string_view file_or_prefix);
classlib::RelationManager* FindRelationManager(std::string_view file_or_prefix);
// A field of the calling thread's buffers by its label ("LBR:Code", "ord:datein");
// "SUP:RECORD" is the whole record (its fixed layout) as one block.
FieldRef FindFieldRef(std::string_view label);

// Names held to the dictionary without building a schema or a buffer: the
// library holds every name its rows give to the dictionary as it loads, and
// building every file's schema and buffer for that took most of a run's
// start. Each answers as its counterpart does:
// whether SchemaOf(index)->FindField(label) finds a field ("LBR:Code", "Code"),
bool FileHasField(std::size_t index, std::string_view label);
// whether SchemaOf(index)->FindKey(name) finds a key,
bool FileHasKey(std::size_t index, std::string_view name);
// how many parts that key has (-1: no such key),
int KeyParts(std::size_t index, std::string_view name);
// and whether FindFieldRef(label) names a field.
bool IsFieldLabel(std::string_view label);

// The database: a file in the data folder. Setting the path closes nothing;
// threads that have a connection keep it until CloseThreadDatabase.
void SetDatabasePath(const std::filesystem::path& path);
std::filesystem::path DatabasePath();
// The data folder (settings such as mail.ini live there). The host sets it;
// without one it is the database file's folder, or, when the database is a
// server, the folder named by TOLVAN_DATA, else "data".
void SetDataFolder(const std::filesystem::path& dir);
std::filesystem::path DataFolder();
inline constexpr std::string_view kDatabaseFileName = "tolvan.db";
// The calling thread's connection, opened on first use. A missing or damaged
// database gives null and a Status saying so.
std::shared_ptr<data::Database> ThreadDatabase(data::Status& status);
// Closes the calling thread's files and lets go of its connection.
void CloseThreadDatabase();
// Makes `db`, opened on DatabasePath(), the calling thread's connection, so
// that a connection the caller has already made is not made twice.
void AdoptThreadDatabase(std::shared_ptr<data::Database> db);

namespace detail {
// Builds the thread's file manager of the file at `index` (generated code).
classlib::FileManager MakeFile(std::size_t index, std::span<std::byte> buffer);
}  // namespace detail

}  // namespace tv::dictionary
