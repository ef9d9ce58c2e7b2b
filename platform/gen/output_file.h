#pragma once
// A file that appears under its name only when it is complete: it is written
// under a temporary name in the same folder and renamed on Commit, so a failed
// or abandoned output never leaves a truncated file that looks finished.
// A staged file of this run (run_files.h) is written in place: its name
// already hides it until its maker puts it under its own.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tv::gen {

class GenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // `cause`: the system's reason alone ("No space left on device"), for a
  // caller that names the file in its own words.
  GenError(const std::string& what, std::string cause) : std::runtime_error(what), cause_(std::move(cause)) {}
  const std::string& cause() const { return cause_; }

 private:
  std::string cause_;
};

class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path final_path);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();  // an uncommitted file is removed

  void Write(std::string_view bytes);
  std::uint64_t Offset() const { return offset_; }
  void Commit();
  const std::filesystem::path& path() const { return final_; }

 private:
  void Flush();
  std::filesystem::path final_;
  std::string temp_;
  int fd_ = -1;
  bool in_place_ = false;  // writing the staged file named, not a copy of it
  std::string buffer_;
  std::uint64_t offset_ = 0;
};

// Writes a whole small file the same way.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tv::gen
