// Libraries few runs use are loaded at their first use: a run that never
// reaches a server, writes no workbook or archive, sends no mail, opens no
// finished PDF again, prints and previews no page, reads no picture and
// embeds no font does not load them, and a library that cannot be loaded is
// a reason, not a crash.
#include "platform/core/lazy_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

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
        if (path.size() >= s->name.size() &&
            path.compare(path.size() - s->name.size(), s->name.size(), s->name) == 0)
          s->found = true;
        return 0;
      },
      &seek);
  return seek.found;
}

TEST(LazyLibrary, TheRuntimeStartsWithoutTheLibrariesFewRunsUse) {
  for (const char* soname :
       {"libpq.so.5", "libcurl.so.4", "libxlsxwriter.so.4", "libzip.so.4", "libqpdf.so.29", "libgnutls.so.30",
        "libtolvan_qpdf.so", "libcairo.so.2", "libX11.so.6", "libharfbuzz-subset.so.0", "libharfbuzz.so.0"})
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

// A library that lacks a function the runtime needs is not loaded, and says
// which; none of them ends the program.
TEST(LazyLibrary, AMissingFunctionIsAReasonNotAnAbort) {
  const LazyLibrary zlib("libz.so.1", LazyLibrary::Place::kSearchPath,
                         {"zlibVersion", "tolvan_no_such_function"});
  std::string why;
  EXPECT_FALSE(zlib.Load(why));
  EXPECT_NE(why.find("has no function tolvan_no_such_function"), std::string::npos) << why;
  EXPECT_THROW(zlib.Function("zlibVersion"), std::runtime_error);
}

// A function the library was loaded with is at hand while another thread
// loads a library (the program loads its report library while a thread of
// its own reaches the server): the loader, whose look-ups wait for the
// other's loading, is not asked again.
TEST(LazyLibrary, ItsFunctionsAreAtHandWhileAnotherThreadLoadsALibrary) {
  const LazyLibrary zlib("libz.so.1", LazyLibrary::Place::kSearchPath, {"zlibVersion"});
  std::string why;
  ASSERT_TRUE(zlib.Load(why)) << why;
  int holding[2], release[2];
  ASSERT_EQ(::pipe(holding), 0);
  ASSERT_EQ(::pipe(release), 0);
  ::setenv("TOLVAN_TEST_HOLDING", std::to_string(holding[1]).c_str(), 1);
  ::setenv("TOLVAN_TEST_RELEASE", std::to_string(release[0]).c_str(), 1);
  const std::string holder =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libtolvan_loader_holder.so").string();
  std::thread loading([&] {
    if (void* h = ::dlopen(holder.c_str(), RTLD_NOW | RTLD_LOCAL)) ::dlclose(h);
  });
  char byte = 0;
  ASSERT_EQ(::read(holding[0], &byte, 1), 1) << "the holding library was not loaded: " << holder;
  auto found = std::async(std::launch::async, [&] { return zlib.Function("zlibVersion"); });
  const bool at_hand = found.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  loading.join();
  EXPECT_TRUE(at_hand);
  EXPECT_NE(found.get(), nullptr);
  ::unsetenv("TOLVAN_TEST_HOLDING");
  ::unsetenv("TOLVAN_TEST_RELEASE");
  for (int fd : {holding[0], holding[1], release[0], release[1]}) ::close(fd);
}

// A plugin beside the runtime that is not a whole shared object (cut short,
// a pipe or a folder in its place) is refused before the loader maps it.
TEST(LazyLibrary, ADamagedPluginIsRefusedBeforeItIsLoaded) {
  std::string made = (std::filesystem::temp_directory_path() / "tolvan_lazyXXXXXX").string();
  ASSERT_NE(::mkdtemp(made.data()), nullptr);
  const std::string dir = std::filesystem::canonical(made).string();
  // The runtime's own folder, then up to the root, whatever its depth.
  std::string up;
  for (int i = 0; i < 64; ++i) up += "../";
  std::ifstream self("/proc/self/exe", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 8192u);
  std::ofstream(dir + "/cut.so", std::ios::binary) << whole.substr(0, 8192);
  ASSERT_EQ(::mkfifo((dir + "/pipe.so").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir + "/folder.so").c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* said;
  } cases[] = {{"cut.so", "is damaged or cut short"},
               {"pipe.so", "is not a regular file"},
               {"folder.so", "is not a regular file"}};
  for (const auto& c : cases) {
    const std::string soname = up + dir.substr(1) + "/" + c.name;
    const LazyLibrary plugin(soname.c_str(), LazyLibrary::Place::kBesideRuntime);
    std::string why;
    EXPECT_FALSE(plugin.Load(why)) << c.name;
    EXPECT_NE(why.find(c.said), std::string::npos) << why;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
