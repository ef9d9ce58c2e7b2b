// Every test program starts with the fonts pinned, the library's own rules
// checked as it runs (what a run reads and locks: TOLVAN_STRICT), and knows
// where the source and build trees are, whether CTest or a developer started it.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    ::setenv("FONTCONFIG_FILE", TOLVAN_SOURCE_DIR_PATH "/tests/fonts.conf", 0);
    ::setenv("TOLVAN_SOURCE_DIR", TOLVAN_SOURCE_DIR_PATH, 0);
    ::setenv("TOLVAN_BINARY_DIR", TOLVAN_BINARY_DIR_PATH, 0);
    ::setenv("TOLVAN_STRICT", "1", 0);
  }
} const environment;
}  // namespace
