// Every test program starts with the fonts pinned and knows where the source
// and build trees are, whether CTest or a developer started it.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    ::setenv("FONTCONFIG_FILE", TOLVAN_SOURCE_DIR_PATH "/tests/fonts.conf", 0);
    ::setenv("TOLVAN_SOURCE_DIR", TOLVAN_SOURCE_DIR_PATH, 0);
    ::setenv("TOLVAN_BINARY_DIR", TOLVAN_BINARY_DIR_PATH, 0);
  }
} const environment;
}  // namespace
