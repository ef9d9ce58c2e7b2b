/*
 * Settles where a report goes before the format's own Write produces it. A name set on the
 * generator wins; otherwise the thread's asker supplies one, and an empty answer ends Output with
 * an empty list instead of an error. Both routes pass through NormalisePath and gain the
 * generator's extension if they have none.
 */
#include "platform/gen/report_generator.h"

#include <cctype>

#include "platform/gen/output_file.h"

namespace tv::gen {
namespace {
thread_local FileNameAsker t_asker;
thread_local bool t_asker_ahead = false;
}  // namespace

void SetFileNameAsker(FileNameAsker asker, bool ahead) {
  t_asker = std::move(asker);
  // Stays false without an asker, so clearing the asker also clears the promise of an early
  // answer.
  t_asker_ahead = ahead && t_asker;
}

std::filesystem::path NormalisePath(std::string_view name) {
  std::string s(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  for (auto& c : s)
    if (c == '\\') c = '/';
  // With the slashes already turned, "C:\out\a.pdf" ends as "/out/a.pdf" and "C:a.pdf" as the
  // relative "a.pdf".
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) s.erase(0, 2);
  return std::filesystem::path(s);
}

bool ReportGenerator::SetFileName(std::string_view name) {
  std::filesystem::path p = NormalisePath(name);
  if (p.empty()) {
    file_name_.clear();
    return true;
  }
  // A name such as "out/" names a folder alone; the name set before is kept.
  if (!p.has_filename()) return false;
  if (!p.has_extension()) p += std::string(Extension());
  file_name_ = p.string();
  return true;
}

std::vector<std::filesystem::path> ReportGenerator::Output(const PageSource& pages) {
  if (pages.PageCount() == 0) throw GenError(DisplayName() + ": no pages to write");
  std::filesystem::path file = file_name_;
  if (file.empty()) {
    if (!t_asker) throw GenError(DisplayName() + ": no output file name");
    file = Answered(t_asker(*this));
    if (file.empty()) return {};
  }
  return Write(pages, file);
}

std::filesystem::path ReportGenerator::FileAnsweredAhead() const {
  if (!file_name_.empty()) return file_name_;
  if (!t_asker || !t_asker_ahead) return {};
  return Answered(t_asker(*this));
}

std::filesystem::path ReportGenerator::Answered(std::string_view answer) const {
  if (answer.empty()) return {};
  std::filesystem::path file = NormalisePath(answer);
  if (!file.has_extension()) file += std::string(Extension());
  return file;
}

}  // namespace tv::gen
