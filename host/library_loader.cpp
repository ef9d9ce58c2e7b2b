/*
 * Opens a shared library, asks its entry function for the export table, and publishes the table
 * only once each check has passed. A failure leaves table_ null and a one-line reason in error_,
 * so callers test ok() before they use exports().
 */
#include "host/library_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tv::host {

ReportLibrary::ReportLibrary(const std::filesystem::path& path) {
  // RTLD_NOW: a missing symbol is a load error here, not a crash in the middle of a report.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = ::dlerror();
    error_ = "cannot load the report library " + path.string() + ": " + (why ? why : "unknown error");
    return;
  }
  auto fn = reinterpret_cast<TolvanExportsFn>(::dlsym(handle_, "tolvan_exports"));
  if (fn == nullptr) {
    error_ = path.string() + " is not a report library (it has no export table)";
    return;
  }
  const tv::lib::ExportTable* table = fn();
  // The version is compared before any other field is read, since another version may lay the
  // table out differently.
  if (table == nullptr || table->version != tv::lib::ExportTable::kVersion) {
    error_ = path.string() + " has an export table of another version";
    return;
  }
  if (!table->refusal.empty()) {
    error_ = path.string() + " refuses to load: " + std::string(table->refusal);
    return;
  }
  table_ = table;
}

ReportLibrary::~ReportLibrary() {
  // A refused library is still open here, because the failed checks leave handle_ set.
  if (handle_ != nullptr) ::dlclose(handle_);
}

const tv::lib::Export* ReportLibrary::Find(std::string_view name) const {
  if (!ok()) return nullptr;
  std::string upper(name);
  // The unsigned char parameter keeps negative char values out of toupper, where they are
  // undefined.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const auto& e : table_->procedures)
    if (e.name == upper) return &e;
  return nullptr;
}

std::filesystem::path DefaultLibraryPath() {
  if (const char* env = std::getenv("TOLVAN_LIBRARY"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a slash in the name, dlopen searches the system's library paths.
  if (ec) return "libtolvan.so";
  return self.parent_path() / "libtolvan.so";
}

}  // namespace tv::host
