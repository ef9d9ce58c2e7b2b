#pragma once
// Generators from page files: the pages of a report as the print engine left
// them in the temporary folder, read (and checked) one at a time.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/gen/page_source.h"
#include "platform/gen/report_generator.h"
#include "platform/wmf/page_list.h"

namespace tv::gen {

class PageFileSource final : public PageSource {
 public:
  // Keeps the list given.
  explicit PageFileSource(std::vector<std::filesystem::path>&& files) : owned_(files), pages_(owned_) {}
  explicit PageFileSource(std::span<const std::filesystem::path> files) : owned_(files), pages_(owned_) {}
  // Reads the caller's list, which must outlive the source: the queue of a
  // long report is not copied for each output.
  explicit PageFileSource(const wmf::PageList& pages) : pages_(pages) {}
  PageFileSource(const PageFileSource&) = delete;
  PageFileSource& operator=(const PageFileSource&) = delete;

  std::size_t PageCount() const override { return pages_.size(); }
  // A damaged or foreign page file throws GenError naming it.
  void PlayPage(std::size_t index, wmf::PageSink& sink) const override;

 private:
  wmf::PageList owned_;
  const wmf::PageList& pages_;
};

// Convenience: a generator's output of the listed page files.
std::vector<std::filesystem::path> OutputPageFiles(ReportGenerator& generator,
                                                   const std::vector<std::filesystem::path>& files);
std::vector<std::filesystem::path> OutputPageFiles(ReportGenerator& generator, const wmf::PageList& pages);

}  // namespace tv::gen
