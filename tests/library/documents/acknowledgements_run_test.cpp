// The printed acknowledgements run in the process on the demo database: the
// Pause button stops the record process until Restart, which brings the
// timer's interval back; the user's job tags are done with once a run
// started and kept when it never started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/documents/acknowledgements/acknowledgements.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr std::int32_t kJobs = 4;  // the job tag set

class PrintedAcknowledgements : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ackrun_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    RegisterStructures();
    auto made = dict::CreateDemoDatabase(dir_ / "tolvan.db");
    ASSERT_TRUE(made.ok) << made.message;
    dict::SetDatabasePath(dir_ / "tolvan.db");
    data::Status st;
    db_ = dict::ThreadDatabase(st);
    ASSERT_TRUE(db_) << st.message;
    scope_ = std::make_unique<designer::DatabaseScope>(*db_);
    dict::GLO::LocalINIFile = (dir_ / "local.ini").string();
    dict::GLO::MyDocuments = (dir_ / "docs").string();
    dict::GLO::NONTHREADED.CompanyNo = 1;
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    dict::GLO::THREADED.PrintMode = 0;
    ASSERT_EQ(dict::LoadConfiguration(), 0);
    dict::R_D = {};
    dict::NEWTAG_PTRM(kJobs);
  }
  void TearDown() override {
    if (HasFailure() && session_)
      for (const auto& l : session_->GetTranscript().Lines()) std::fprintf(stderr, "  | %s\n", l.c_str());
    dict::NEWTAG_PTRM(kJobs);
    dict::GLO::THREADED.PrintMode = 0;
    scope_.reset();
    dict::CloseThreadDatabase();
    db_.reset();
    fs::remove_all(dir_);
  }

  static void RegisterStructures() {
    static std::vector<std::string> texts;
    if (!texts.empty()) return;
    const char* src = std::getenv("TOLVAN_SOURCE_DIR");
    for (const char* name : {"report$Acknowledgements"}) {
      std::ifstream in(fs::path(src ? src : ".") / "library/resources" / (std::string(name) + ".json"));
      std::stringstream ss;
      ss << in.rdbuf();
      texts.push_back(ss.str());
      ASSERT_FALSE(texts.back().empty()) << name;
      RegisterResource(name, {reinterpret_cast<const unsigned char*>(texts.back().data()), texts.back().size()});
    }
  }

  // Tags the jobs and runs the printed twin to PDF with the script.
  int Run(const std::vector<std::int32_t>& jobs, const std::string& steps) {
    for (auto id : jobs) dict::SetTag_PtrM(kJobs, id);
    auto script = ui::Script::Parse(steps);
    EXPECT_TRUE(script) << steps;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope in(*session_);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    PrintAcknowledgements(request);
    return dict::GlobalResponse;
  }
  bool Written(int job) const { return fs::exists(dir_ / "documents" / "orders" / (std::to_string(job) + ".pdf")); }
  std::string Transcript() const {
    std::string all;
    for (const auto& l : session_->GetTranscript().Lines()) all += l + "\n";
    return all;
  }

  fs::path dir_;
  std::shared_ptr<data::Database> db_;
  std::unique_ptr<designer::DatabaseScope> scope_;
  std::unique_ptr<ui::Session> session_;
};

TEST_F(PrintedAcknowledgements, PauseHoldsTheJobsUntilRestart) {
  // Paused before the first timer: nothing is read until the restart, and
  // the run then completes with every job.
  EXPECT_EQ(Run({5001, 5009}, "window P1$PROGRESSWINDOW\npress Pause\npress Restart\n"), 1);
  EXPECT_TRUE(Written(5001));
  EXPECT_TRUE(Written(5009));
  const std::string t = Transcript();
  EXPECT_NE(t.find("6 \"Pause\""), std::string::npos) << t;
  EXPECT_NE(t.find("6 \"&Restart\""), std::string::npos) << t;
}

TEST_F(PrintedAcknowledgements, PausedThenCancelledPrintsNothing) {
  EXPECT_EQ(Run({5001}, "window P1$PROGRESSWINDOW\npress Pause\npress Cancel\n"), 2);
  EXPECT_FALSE(Written(5001));
}

TEST_F(PrintedAcknowledgements, ARunThatStartedIsDoneWithTheTagsOneThatDidNotKeepsThem) {
  // The printer dialog cancelled: the run never starts and the tags stay.
  dict::GLO::THREADED.PrintMode = 1;
  EXPECT_EQ(Run({5001, 5009}, ""), 2);
  EXPECT_FALSE(Written(5001));
  EXPECT_EQ(dict::CNTTAG_PTRM(kJobs), 2);
  // A run that went on: the tags were printed.
  dict::GLO::THREADED.PrintMode = 0;
  EXPECT_EQ(Run({}, ""), 1);
  EXPECT_TRUE(Written(5001));
  EXPECT_TRUE(Written(5009));
  EXPECT_EQ(dict::CNTTAG_PTRM(kJobs), 0);
}

// A default design the report type names but the database lacks ends the
// PDF twin with "Layout not found/selected": no list of designs is offered
// and nothing is written.
TEST_F(PrintedAcknowledgements, ADefaultDesignThatIsGoneOpensNoPicker) {
  ASSERT_TRUE(db_->Exec("UPDATE R_TYPES SET StandardDesign=987654 WHERE TypeName='Acknowledgements'").ok());
  auto& jobs = dict::Access::ORDERS;
  ASSERT_EQ(jobs.Open(), 0);
  jobs.Clear();
  dict::ORD.OrderID = 5001;
  ASSERT_EQ(jobs.TryFetch(dict::ORD_OrderIDKey), 0);
  session_ = std::make_unique<ui::Session>();
  {
    ui::Session::Scope in(*session_);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    PDFAcknowledgements(request);
  }
  jobs.Close();
  EXPECT_NE(dict::GlobalResponse, 1);
  EXPECT_FALSE(Written(5001));
  const std::string t = Transcript();
  EXPECT_TRUE(t.find("Layout not found/selected") != std::string::npos) << t;
  EXPECT_EQ(t.find("SELECTDESIGN"), std::string::npos) << t;
}

}  // namespace
}  // namespace tv::lib
