/*
 * Checks how the error class names the running procedure, which level it answers, and where an
 * error ends up. Each test that expects boxes puts a session in scope, whose transcript collects
 * them and whose script plays the user. Errors enter through Throw, ThrowFile or Message and go
 * into the history; a sink, when set, receives them as well. Whether a box opens depends on the
 * level, the silent flag and the unattended test.
 */
#include "platform/classlib/error_class.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/session.h"

namespace tv {
namespace {

// Keeps a copy of each record, so that it can be inspected after the throwing call has returned.
struct Sink : ErrorSink {
  std::vector<ErrorRecord> seen;
  void Report(const ErrorRecord& r) override { seen.push_back(r); }
};

TEST(ErrorClass, ACalleesNameGivesWayToItsCallersOnReturn) {
  ErrorClass e;
  e.SetProcedureName("OutputInvoices");
  // Repeated so that a name left behind by one pass would show in the next; the single pop after
  // the loop must then empty the stack.
  for (int doc = 0; doc < 3; ++doc) {
    e.SetProcedureName("PDFInvoices");
    EXPECT_EQ(e.GetProcedureName(), "PDFInvoices");
    e.SetProcedureName();
    EXPECT_EQ(e.GetProcedureName(), "OutputInvoices");
  }
  e.SetProcedureName();
  EXPECT_EQ(e.GetProcedureName(), "");
  e.SetProcedureName();  // one pop too many hurts nobody
  EXPECT_EQ(e.ProcedureDepth(), 0u);
}

TEST(ErrorClass, EachThreadHasItsOwnNames) {
  ErrorClass e;
  e.SetProcedureName("PrintLabour");
  std::string other;
  std::thread t([&] {
    e.SetProcedureName("PrintQuoteEnquiry");
    other = e.GetProcedureName();
    e.SetProcedureName();
  });
  // The thread writes to other without a lock, so it may be read only after the join.
  t.join();
  EXPECT_EQ(other, "PrintQuoteEnquiry");
  EXPECT_EQ(e.GetProcedureName(), "PrintLabour");
}

TEST(ErrorClass, AFileErrorReachesTheSinkWithTheProcedureAndIsShown) {
  ui::Session session;
  ui::Session::Scope scope(session);
  ErrorClass e;
  ErrorStatus status;
  Sink sink;
  e.Init(&status);
  e.SetSink(&sink);
  e.SetProcedureName("PrintLabour");
  EXPECT_EQ(e.ThrowFile(level::Fatal, "LABOUR", 35, "Record not found"), level::Fatal);
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].procedure, "PrintLabour");
  EXPECT_EQ(sink.seen[0].file, "LABOUR");
  // The status object given to Init receives the error code of the file error.
  EXPECT_EQ(status.code, 35);
  const auto& m = session.GetTranscript().Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].caption, "PrintLabour");
  EXPECT_EQ(m[0].icon, ui::icon::Hand);
  EXPECT_NE(m[0].text.find("LABOUR"), std::string::npos);
}

TEST(ErrorClass, LevelsDecideWhatIsShownAndAnswered) {
  // The answers are used up in order: "Yes" turns the first User error into Benign, "No" leaves
  // the second at User.
  ui::Session session(ui::Script().Answer("Yes").Answer("No"));
  ui::Session::Scope scope(session);
  ErrorClass e;
  EXPECT_EQ(e.Throw(level::Benign, "quiet"), level::Benign);
  EXPECT_EQ(session.GetTranscript().Messages().size(), 0u);     // benign: recorded only
  EXPECT_EQ(e.Throw(level::User, "odd value"), level::Benign);  // the user chose to go on
  EXPECT_EQ(e.Throw(level::User, "odd value"), level::User);
  EXPECT_EQ(e.Throw(level::Program, "bug"), level::Program);
  EXPECT_EQ(e.Message("note"), level::Notify);
  // Two User errors, one Program error and one note make four boxes; the history holds five
  // because it includes the benign one.
  EXPECT_EQ(session.GetTranscript().Messages().size(), 4u);
  EXPECT_EQ(e.History().size(), 5u);
  e.SetSilent(true);
  e.Throw(level::Fatal, "unattended");
  EXPECT_EQ(session.GetTranscript().Messages().size(), 4u);
  EXPECT_EQ(e.Last()->message, "unattended");
}

// Unattended, no error opens a box whatever its level: each answers as its
// box's default button would, reaches the sink and the history, and the
// transcript notes what the box would have said.
TEST(ErrorClass, AnUnattendedRunMeetsNoBox) {
  // Static because the lambda has no captures and could not reach a local variable otherwise.
  static bool unattended = false;
  ErrorClass::SetUnattendedTest([] { return unattended; });
  ui::Session session;
  ui::Session::Scope scope(session);
  ErrorClass e;
  Sink sink;
  e.SetSink(&sink);
  e.SetProcedureName("PDFInvoices");
  unattended = true;
  const struct {
    int level, answer;
  } cases[] = {{level::User, level::User},
               {level::Program, level::Program},
               {level::Fatal, level::Fatal},
               {level::Notify, level::Notify}};
  for (const auto& c : cases) EXPECT_EQ(e.Throw(c.level, "no design"), c.answer) << c.level;
  EXPECT_EQ(e.ThrowFile(level::Fatal, "LABOUR", 2, "File Not Found"), level::Fatal);
  // A frame's message that names its procedure already is noted with the name once.
  EXPECT_EQ(e.Throw(level::Fatal, "PDFInvoices: no design of the report type"), level::Fatal);
  // The test function was set on the class, not on this object, so the flag must be false again
  // before other tests throw errors.
  unattended = false;
  EXPECT_TRUE(session.GetTranscript().Messages().empty());
  // Four from the table, one from ThrowFile and one whose message already names the procedure.
  EXPECT_EQ(sink.seen.size(), 6u);
  EXPECT_EQ(e.History().size(), 6u);
  const auto& lines = session.GetTranscript().Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "note not shown, unattended: PDFInvoices: no design");
  // Index 4 is the ThrowFile call, after the four table cases; its file and error code are joined
  // to the text with bars.
  EXPECT_EQ(lines[4], "note not shown, unattended: PDFInvoices: File Not Found|File: LABOUR|Error: 2");
  EXPECT_EQ(lines[5], "note not shown, unattended: PDFInvoices: no design of the report type");
  // Attended again: the box.
  e.Throw(level::Fatal, "no design");
  EXPECT_EQ(session.GetTranscript().Messages().size(), 1u);
}

}  // namespace
}  // namespace tv
