#pragma once
// One output generator: writes the pages of a report to a file in its format.
// Display name and icon are fixed at construction (the target list is filled
// before any output); Setup may run before every output and more than once.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gen/page_source.h"

namespace tv::gen {

class ReportGenerator {
 public:
  virtual ~ReportGenerator() = default;
  virtual std::string DisplayName() const = 0;
  virtual std::string DisplayIcon() const = 0;
  virtual std::string_view Extension() const = 0;  // ".pdf"

  // The generator's own set-up: the per-output state back to its defaults.
  virtual void Setup() {}

  // A name without an extension gets the generator's; "\" separates folders
  // as "/" does. Answers false for a name that cannot be used (blank names
  // are accepted: they mean "ask when writing").
  virtual bool SetFileName(std::string_view name);
  const std::string& FileName() const { return file_name_; }

  // Writes the pages and answers the files written, the main one first. An
  // empty answer means no file was asked for (the user gave no name). Bad
  // pages or an unwritable file throw GenError and leave no file behind.
  std::vector<std::filesystem::path> Output(const PageSource& pages);
  // The file Output would write now without asking the user: the
  // generator's own name, or the asker's answer where it was given ahead
  // (SetFileNameAsker); empty where the user would be asked.
  std::filesystem::path FileAnsweredAhead() const;
  // Whether the user has already been told, in the generator's own words,
  // why its last output failed; the caller then adds no message of its own.
  virtual bool FailureShown() const { return false; }

 protected:
  virtual std::vector<std::filesystem::path> Write(const PageSource& pages,
                                                   const std::filesystem::path& file) = 0;

 private:
  // The asker's answer as a file: the generator's extension where it has none.
  std::filesystem::path Answered(std::string_view answer) const;
  std::string file_name_;
};

// The answer a user gives in the save dialog when a generator has no file
// name: the host's --out path, a script's answer, or blank for "cancelled".
// Per thread; without one, the output is refused with a clear error.
using FileNameAsker = std::function<std::string(const ReportGenerator&)>;
// `ahead`: the asker answers without the user (a name given before the
// run), so that an output may be begun before it is asked for.
void SetFileNameAsker(FileNameAsker asker, bool ahead = false);

// "\" and "/" both separate folders; a leading drive ("C:") means nothing here.
std::filesystem::path NormalisePath(std::string_view name);

}  // namespace tv::gen
