#pragma once
// Generators from page files: the pages of a report as the print engine left
// them in the temporary folder, read (and checked) one at a time.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/gen/page_source.h"
#include "platform/gen/report_generator.h"

namespace tv::gen {

class PageFileSource final : public PageSource {
 public:
  // Keeps the list given.
  explicit PageFileSource(std::vector<std::filesystem::path>&& files)
      : owned_(std::move(files)), files_(owned_) {}
  // Reads the caller's list, which must outlive the source: the queue of a
  // long report is not copied for each output.
  explicit PageFileSource(std::span<const std::filesystem::path> files) : files_(files) {}
  PageFileSource(const PageFileSource&) = delete;
  PageFileSource& operator=(const PageFileSource&) = delete;

  std::size_t PageCount() const override { return files_.size(); }
  // A damaged or foreign page file throws GenError naming it.
  void PlayPage(std::size_t index, wmf::PageSink& sink) const override;

 private:
  std::vector<std::filesystem::path> owned_;
  std::span<const std::filesystem::path> files_;
};

// Convenience: a generator's output of the listed page files.
std::vector<std::filesystem::path> OutputPageFiles(ReportGenerator& generator,
                                                   const std::vector<std::filesystem::path>& files);

}  // namespace tv::gen
