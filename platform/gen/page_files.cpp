/*
 * Plays report pages from their page files, loading the one asked for anew at each call and
 * keeping none. The two OutputPageFiles overloads wrap a list in such a source for a single Output
 * call.
 */
#include "platform/gen/page_files.h"

#include <exception>

#include "platform/gen/output_file.h"
#include "platform/wmf/reader.h"

namespace tv::gen {

void PageFileSource::PlayPage(std::size_t index, wmf::PageSink& sink) const {
  if (index >= pages_.size()) throw GenError("no page " + std::to_string(index + 1));
  wmf::PageFile page = [&] {
    // Only loading is covered, so an error thrown by the sink during Play reaches the caller
    // unchanged.
    try {
      return wmf::PageFile::Load(pages_[index]);
    } catch (const GenError&) {
      throw;
    } catch (const std::exception& e) {
      // Other load errors keep their message but take the type PageSource promises.
      throw GenError(e.what());
    }
  }();
  // The file was checked whole when loaded: playing it hands on a complete page.
  page.Play(sink);
}

std::vector<std::filesystem::path> OutputPageFiles(ReportGenerator& generator,
                                                   const std::vector<std::filesystem::path>& files) {
  return generator.Output(PageFileSource(std::span<const std::filesystem::path>(files)));
}

std::vector<std::filesystem::path> OutputPageFiles(ReportGenerator& generator, const wmf::PageList& pages) {
  return generator.Output(PageFileSource(pages));
}

}  // namespace tv::gen
