#pragma once
// Loads the report library into the host process, as the system's main
// program does, and gives access to its export table.
#include <filesystem>
#include <string>
#include <string_view>

#include "library/framework/exports.h"

namespace tv::host {

class ReportLibrary {
 public:
  // Loads `path`; on failure ok() is false and error() says why in one line.
  explicit ReportLibrary(const std::filesystem::path& path);
  ~ReportLibrary();
  ReportLibrary(const ReportLibrary&) = delete;
  ReportLibrary& operator=(const ReportLibrary&) = delete;

  bool ok() const { return table_ != nullptr; }
  const std::string& error() const { return error_; }
  const tv::lib::ExportTable& exports() const { return *table_; }
  // Case-insensitive: the exported names are upper case.
  const tv::lib::Export* Find(std::string_view name) const;

 private:
  void* handle_ = nullptr;
  const tv::lib::ExportTable* table_ = nullptr;
  std::string error_;
};

// The library beside the running executable, or TOLVAN_LIBRARY when set.
std::filesystem::path DefaultLibraryPath();

}  // namespace tv::host
