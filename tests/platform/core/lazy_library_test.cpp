// Libraries few runs use are loaded at their first use: a run that never
// reaches a server, writes no workbook or archive, sends no mail and opens no
// finished PDF again does not load them, and a library that cannot be loaded
// is a reason, not a crash.
#include <link.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/core/lazy_library.h"

namespace tv {
namespace {

bool Mapped(const std::string& soname) {
  struct Seek {
    std::string name;
    bool found = false;
  } seek{soname};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Seek*>(data);
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        if (path.size() >= s->name.size() && path.compare(path.size() - s->name.size(), s->name.size(), s->name) == 0)
          s->found = true;
        return 0;
      },
      &seek);
  return seek.found;
}

TEST(LazyLibrary, TheRuntimeStartsWithoutTheLibrariesFewRunsUse) {
  for (const char* soname : {"libpq.so.5", "libcurl.so.4", "libxlsxwriter.so.4", "libzip.so.4", "libqpdf.so.29",
                             "libgnutls.so.30", "libtolvan_qpdf.so"})
    EXPECT_FALSE(Mapped(soname)) << soname;
}

TEST(LazyLibrary, ALibraryThatCannotLoadSaysWhy) {
  const LazyLibrary missing("libtolvan-no-such-library.so.7");
  std::string why;
  EXPECT_FALSE(missing.Load(why));
  EXPECT_NE(why.find("libtolvan-no-such-library.so.7"), std::string::npos) << why;

  const LazyLibrary zlib("libz.so.1");
  why.clear();
  EXPECT_TRUE(zlib.Load(why)) << why;
  using Version = const char* (*)();
  auto version = reinterpret_cast<Version>(zlib.Function("zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(std::string(version()), "");
}

}  // namespace
}  // namespace tv
