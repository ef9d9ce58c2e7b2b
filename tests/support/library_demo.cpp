#include "tests/support/library_demo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/resource.h"
#include "tests/support/demo_data.h"

namespace tv::testing {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

namespace {

// The demo as CreateDemoDatabase makes it, built once for all the test
// programs of the build and copied into each test's folder: under the
// sanitizers building it takes seconds, a copy a fraction of that. Empty,
// with a test failure, when it could not be built.
fs::path ProgramDemo() {
  static const fs::path made = SharedBuildFolder("test-demo-library", [](const fs::path& dir) {
    auto built = dict::CreateDemoDatabase(dir / "demo" / "tolvan.db");
    if (!built.ok)
      ADD_FAILURE() << (built.message.empty() ? std::string("the demo database could not be built")
                                              : built.message);
    return built.ok;
  });
  if (made.empty()) ADD_FAILURE() << "no demo database to copy";
  return made.empty() ? made : made / "demo";
}

}  // namespace

void DemoDatabaseTest::SetUp() {
  // A parameterised case's name holds a slash: one folder for it, not a
  // folder inside another that would stay behind.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  dir_ = fs::temp_directory_path() / (prefix_ + "_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  const fs::path demo = ProgramDemo();
  ASSERT_FALSE(demo.empty());
  ASSERT_TRUE(CopyDemoFolder(demo, dir_));
  dict::SetDatabasePath(database());
}

void DemoDatabaseTest::TearDown() {
  dict::CloseThreadDatabase();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void LibraryDemoTest::SetUp() {
  DemoDatabaseTest::SetUp();
  if (HasFatalFailure()) return;
  if (settings_.open_database) {
    data::Status st;
    db_ = dict::ThreadDatabase(st);
    ASSERT_TRUE(db_) << st.message;
    scope_ = std::make_unique<designer::DatabaseScope>(*db_);
  }
  if (settings_.configure) {
    dict::GLO::LocalINIFile = (dir_ / "local.ini").string();
    dict::GLO::MyDocuments = (dir_ / "docs").string();
    dict::GLO::NONTHREADED.CompanyNo = settings_.company;
    dict::GLO::NONTHREADED.LoginUser = settings_.user;
    ASSERT_EQ(dict::LoadConfiguration(), 0);
    dict::R_D = {};
  }
  for (auto set : settings_.tag_sets) dict::NEWTAG_PTRM(set);
}

void LibraryDemoTest::TearDown() {
  if (HasFailure() && session_)
    for (const auto& l : session_->GetTranscript().Lines()) std::fprintf(stderr, "  | %s\n", l.c_str());
  for (auto set : settings_.tag_sets) dict::NEWTAG_PTRM(set);
  scope_.reset();
  dict::CloseThreadDatabase();
  db_.reset();
  DemoDatabaseTest::TearDown();
}

void LibraryDemoTest::RegisterLibraryResources(std::initializer_list<const char*> names) {
  // Kept for the program's life, by name: a registered resource is not
  // copied, and a map's texts stay where they are as others join.
  static std::map<std::string, std::string> texts;
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  const fs::path root = fs::path(src ? src : ".") / "library" / "resources";
  std::vector<fs::path> files;
  if (names.size() == 0) {
    for (const auto& e : fs::directory_iterator(root)) files.push_back(e.path());
  } else {
    for (const char* name : names) files.push_back(root / (std::string(name) + ".json"));
  }
  for (const auto& path : files) {
    const std::string name = path.stem().string();
    if (texts.contains(name)) continue;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string& text = texts.emplace(name, ss.str()).first->second;
    if (names.size() != 0) {
      ASSERT_FALSE(text.empty()) << path;
    }
    RegisterResource(name, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  }
}

}  // namespace tv::testing
