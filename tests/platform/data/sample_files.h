#pragma once
// Estimates, clients and specification texts: the files the view tests and
// the view benchmark share, and a scratch folder for their databases. Free of
// the test framework, so the benchmarks include it as well.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace tv::data::samples {

inline constexpr const char* kQuotesJson = R"({
  "file": "QUOTES", "prefix": "QTE", "alias_of": null, "layout": "given", "size": 57,
  "fields": [
    {"name": "QuoteID", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Number", "type": "LONG", "offset": 4, "size": 4},
    {"name": "Code", "type": "CSTRING", "offset": 8, "size": 11},
    {"name": "Date", "type": "DATE", "offset": 19, "size": 4},
    {"name": "CompanyNo", "type": "BYTE", "offset": 23, "size": 1},
    {"name": "Status", "type": "CSTRING", "offset": 24, "size": 21},
    {"name": "SellingPrice1", "type": "DECIMAL", "offset": 45, "size": 8, "digits": 15, "places": 2},
    {"name": "ClientID", "type": "LONG", "offset": 53, "size": 4}
  ],
  "keys": [
    {"name": "QuoteIDKey", "components": [{"field": "QuoteID"}], "unique": true, "primary": true},
    {"name": "DateKey", "components": [{"field": "Date"}, {"field": "Number"}]},
    {"name": "ClientKey", "components": [{"field": "ClientID"}]}
  ]
})";

inline constexpr const char* kClientJson = R"({
  "file": "CLIENT", "prefix": "CLI", "alias_of": null, "layout": "given", "size": 36,
  "fields": [
    {"name": "ClientID", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Code", "type": "CSTRING", "offset": 4, "size": 11},
    {"name": "Town", "type": "CSTRING", "offset": 15, "size": 21}
  ],
  "keys": [
    {"name": "ClientIDKey", "components": [{"field": "ClientID"}], "unique": true, "primary": true}
  ]
})";

inline constexpr const char* kSpecJson = R"({
  "file": "SPECTEXT", "prefix": "SPTXT", "alias_of": null, "layout": "given", "size": 29,
  "fields": [
    {"name": "SpecID", "type": "LONG", "offset": 0, "size": 4},
    {"name": "QuoteID", "type": "LONG", "offset": 4, "size": 4},
    {"name": "Text", "type": "CSTRING", "offset": 8, "size": 21}
  ],
  "keys": [
    {"name": "SpecIDKey", "components": [{"field": "SpecID"}], "unique": true, "primary": true},
    {"name": "QuoteIDKey", "components": [{"field": "QuoteID"}, {"field": "SpecID"}]}
  ]
})";

// A fresh folder in the temporary directory, named by its owner and the
// process, removed with everything in it when the owner goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// TMPDIR at a folder that is not there, for the life of the object: what
// needs a temporary file fails.
class NoTemporaryFolder {
 public:
  NoTemporaryFolder() {
    if (const char* old = ::getenv("TMPDIR")) kept_ = old;
    ::setenv("TMPDIR", "/nonexistent/tolvan-test", 1);
  }
  ~NoTemporaryFolder() {
    if (kept_)
      ::setenv("TMPDIR", kept_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> kept_;
};

}  // namespace tv::data::samples
