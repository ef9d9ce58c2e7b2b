// The batch dispatchers over the demo database, with stand-ins recording
// each document call: which procedure, which document, which arguments, in
// which order; and what the batch leaves behind (tags, stamps, the guard).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/framework/lifecycle.h"
#include "library/output/batch_dispatch.h"
#include "library/output/output_dispatchers.h"
#include "modules/component/window_services.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

struct Call {
  std::string procedure;
  std::int32_t id = 0;  // the document in its buffer at the call
  std::vector<std::string> args;  // after the group
  // Decoded from the first argument, which carries the request as bytes; args therefore starts at
  // the second.
  OutputRequest group{};
  // The value of GlobalRequest while the procedure runs; the table test expects 5.
  std::int32_t request = 0;
  std::vector<std::int32_t> printed;  // the in-memory set a printed procedure reads
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing a database file.
    dir_ = fs::temp_directory_path() / ("dispatch_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    auto made = dict::CreateDemoDatabase(dir_ / "tolvan.db");
    // A fatal failure in SetUp keeps the test body from running against a database that was not
    // made.
    ASSERT_TRUE(made.ok) << made.message;
    dict::SetDatabasePath(dir_ / "tolvan.db");
    dict::GLO::NONTHREADED.LoginUserNo = 17;
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    written_ = (dir_ / "written.pdf").string();
    std::ofstream(written_) << "%PDF-1.4\n";
    // With the approval settings off, unchecked documents are not held back; the acknowledgement
    // test switches JobApproval on for itself.
    dict::DEF.JobApproval = 0;
    dict::DEF.InvoiceApproval = 0;
    dict::DEF.POrderApproval = 0;
    dict::DEF.QuoteApproval = 0;
    dict::SY.CRM = 0;
    // Remembered here and compared in TearDown, so each test also proves that its batches left the
    // guard as they found it, including after a cancel.
    guard_ = component::WE::CantCloseNow;
  }
  void TearDown() override {
    EXPECT_EQ(component::WE::CantCloseNow, guard_);
    // The memory sets the tests tag or a printed procedure reads. A test for a kind with another
    // set must add its number here, or its tags leak into the next test.
    for (int set : {3, 4, 8, 22, 33, 49, 50, 62}) dict::NEWTAG_PTRM(set);
    dict::Access::ORDERS.Clear();
    dict::Access::HEADER.Clear();
    dict::Access::QUOTES.Clear();
    // Closed before the directory goes, since the database file lies in it.
    dict::CloseThreadDatabase();
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up does not turn into a
    // failed test.
    fs::remove_all(dir_, ec);
  }

  // A stand-in that records its call and answers `answer(id)` (a PDF
  // procedure's path; printed procedures answer nothing).
  void Stand(const std::string& name, std::string_view id_field,
             std::function<std::string(std::int32_t)> answer = nullptr) {
    stand_ins_.push_back(std::make_unique<dispatch::StandIn>(name, [this, name, id_field, answer](ProcedureCall& c) {
      Call call;
      call.procedure = name;
      // Read from the record buffer by field name, not from an argument. This proves that the
      // dispatcher had the right record loaded when it made the call.
      call.id = static_cast<std::int32_t>(dict::FindFieldRef(id_field).Get().ToLong());
      call.args.assign(c.args.begin() + 1, c.args.end());
      call.group = *RequestFromBytes(c.args[0]);
      call.request = dict::GlobalRequest;
      // rfind with position 0 is a prefix test. Printed procedures get their documents through a
      // tag set instead of the buffer, so the set is walked here, while it still holds what the
      // dispatcher put there; id 0 ends the walk.
      if (name.rfind("Print", 0) == 0) {
        const int set = name == "PrintInvoices" ? 8 : 3;
        for (auto id = dict::FstTag_PtrM(set); id != 0; id = dict::NXTTAG_PTRM(set)) call.printed.push_back(id);
      }
      calls_.push_back(call);
      // An explicit answer wins, even an empty one; otherwise names starting with PDF return the
      // written file and others return nothing.
      c.result = answer ? answer(call.id) : (name.rfind("PDF", 0) == 0 ? written_ : "");
    }));
  }

  // The defaults describe a checked header of client 1 without a method of its own. The ASSERT
  // returns only from this helper, so a failed insert marks the test as failed but its body still
  // goes on.
  void Header(std::int32_t id, std::string_view type, std::string_view reference, std::string_view respond = "",
              std::int32_t client = 1, std::uint8_t checked = 1) {
    dict::Access::HEADER.Clear();
    dict::HDR.HeaderID = id;
    dict::HDR.Type = type;
    dict::HDR.Reference = reference;
    dict::HDR.RespondBy = respond;
    dict::HDR.ClientID = client;
    dict::HDR.CheckedFlag = checked;
    dict::HDR.Order = 5001;
    ASSERT_EQ(dict::Access::HEADER.TryInsert(), 0);
  }
  void Job(std::int32_t id, std::uint8_t checked = 1) {
    dict::Access::ORDERS.Clear();
    dict::ORD.OrderID = id;
    // The number shown to users is derived from the id: job 13 gets 5013, which is what the error
    // message is searched for.
    dict::ORD.Number = 5000 + id;
    dict::ORD.ClientID = 1;
    dict::ORD.CheckedFlag = checked;
    ASSERT_EQ(dict::Access::ORDERS.TryInsert(), 0);
  }

  // The documents in call order, so comparing with a list checks both which were output and in
  // what sequence.
  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    for (const auto& c : calls_) ids.push_back(c.id);
    return ids;
  }

  // Returns the dispatcher's response: 1 when the batch ran through, even with failed documents,
  // and 2 when it was cancelled. failures_ and messages_ describe the latest run only, while
  // calls_ keeps growing, so a test that runs twice clears calls_ itself.
  int Run(std::string_view procedure, std::vector<std::string> args, ui::Script script = {}) {
    ui::Session session;
    session.SetScript(std::move(script));
    // The scope must be in place before the dispatcher runs, so that its window and messages go to
    // this session and its script.
    ui::Session::Scope scope(session);
    // FindKind's result is dereferenced unchecked, so the name has to be that of a known
    // dispatcher.
    dispatch::Dispatcher d(*dispatch::FindKind(procedure), std::move(args));
    const int response = d.Run();
    failures_ = d.Failures();
    messages_.clear();
    for (const auto& m : session.GetTranscript().Messages()) messages_.push_back(m.caption + "|" + m.text);
    return response;
  }

  // The first argument of each dispatcher, as bytes. By default it names no output method and asks
  // for no stamp.
  std::string Group(std::string_view outputto = "", std::uint8_t setprinted = 0) {
    OutputRequest g{};
    g.OUTPUTTO = outputto;
    g.SETPRINTED = setprinted;
    return RequestBytes(g);
  }

  fs::path dir_;
  std::string written_;
  std::vector<std::unique_ptr<dispatch::StandIn>> stand_ins_;
  std::vector<Call> calls_;
  std::vector<std::string> messages_;
  int failures_ = 0;
  std::int32_t guard_ = 0;
};

// Each kind: three tagged documents, one call each in tag order, with the
// group and the further arguments passed on unchanged; the memory set
// emptied where the kind says so; no disk rows left.
TEST_F(DispatchTest, EveryKindCallsItsProcedureOncePerTaggedDocument) {
  struct Case {
    std::string dispatcher, procedure, type;
    // The tag set in memory and the one on disk. They share a number except for invoices, which
    // use 8 in memory and 91 on disk.
    int set, disk;
    bool memory_cleared;
    std::vector<std::string> further;
  };
  // Forty characters, passed below with two trailing spaces, to show that a long argument reaches
  // the procedure untrimmed.
  const std::string caption(40, 'x');
  const Case cases[] = {
      {"OutputChangeOrders", "PDFChangeOrders", "CO", 49, 49, true, {}},
      {"OutputDeliveryNotes", "PDFDeliveryNotes", "DN", 22, 22, false, {}},
      {"OutputInvoices", "PDFInvoices", "INV", 8, 91, false, {"1"}},
      {"OutputPOrders", "PDFPOrders", "PO", 33, 33, true, {}},
      {"OutputProofNotes", "PDFProofNotes", "PRF", 62, 62, true, {"1"}},
      {"OutputProposals", "PDFProposals", "PRP", 50, 50, true, {"1", caption + "  ", "0", "rest "}},
  };
  // Runs on across the cases, 101 to 103 for the first and 116 to 118 for the last, because all
  // headers go into one table and an id may be inserted only once.
  std::int32_t id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dispatcher);
    calls_.clear();
    stand_ins_.clear();
    Stand(c.procedure, "HDR:HeaderID");
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) {
      // References rise with the ids, as in PRP116, PRP117, PRP118, so proposals, which go by
      // reference, also come out in tag order here.
      Header(++id, c.type, c.type + std::to_string(id));
      ids.push_back(id);
      dict::SetTag_PtrM(c.set, id);
    }
    std::vector<std::string> args{Group("PDF")};
    args.insert(args.end(), c.further.begin(), c.further.end());
    EXPECT_EQ(Run(c.dispatcher, args), 1);
    EXPECT_EQ(Ids(), ids);
    for (const auto& call : calls_) {
      EXPECT_EQ(call.procedure, c.procedure);
      EXPECT_EQ(call.args, c.further);
      EXPECT_EQ(OutputMethod(call.group), "PDF");
      EXPECT_EQ(call.request, 5);
    }
    // Kinds that do not clear their set must leave all three tags for the user; the disk set must
    // be empty for each kind.
    EXPECT_EQ(dict::CNTTAG_PTRM(c.set), c.memory_cleared ? 0 : 3);
    EXPECT_EQ(dict::CNTTAG_(c.disk), 0);
    EXPECT_EQ(failures_, 0);
    dict::NEWTAG_PTRM(c.set);
  }
}

// Tag order and reference order differ on purpose: ids 1, 2, 3 have references C, A, B, so sorting
// by reference gives 2, 3, 1.
TEST_F(DispatchTest, ProposalsGoInReferenceOrder) {
  Stand("PDFProposals", "HDR:HeaderID");
  Header(1, "PRP", "C");
  Header(2, "PRP", "A");
  Header(3, "PRP", "B");
  for (int id : {1, 2, 3}) dict::SetTag_PtrM(50, id);
  EXPECT_EQ(Run("OutputProposals", {Group(), "0", "", "0", ""}), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{2, 3, 1}));
}

// Three jobs for three outcomes: 11 is checked and written, 12 is unchecked and held back by the
// approval setting, 13 is checked but yields no document. Only 11 may be stamped.
TEST_F(DispatchTest, AcknowledgementsPassTheGateAndAreStampedAfterTheirDocument) {
  Job(11);
  Job(12, 0);
  Job(13);
  // The second written job's procedure writes nothing: no stamp, one error.
  Stand("PDFAcknowledgements", "ORD:OrderID", [&](std::int32_t id) { return id == 13 ? std::string() : written_; });
  dict::DEF.JobApproval = 1;
  for (int id : {11, 12, 13}) dict::SetTag_PtrM(4, id);
  // The second argument of Group asks for the stamp; without it AckPrinted would not be expected
  // to change.
  EXPECT_EQ(Run("OutputAcknowledgements", {Group("PDF", 1)}), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{11, 13}));
  // Only job 13 counts. A job held back by the gate is neither a failure nor a message.
  EXPECT_EQ(failures_, 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Job-no 5013: PDFAcknowledgements wrote no document"), std::string::npos) << messages_[0];
  std::map<int, int> stamped;
  for (int id : {11, 12, 13}) {
    // Fetched again by key, so the stamp is read from the database and not from what the batch
    // left in the buffer.
    dict::ORD.OrderID = id;
    ASSERT_EQ(dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey), 0);
    stamped[id] = dict::ORD.AckPrinted;
  }
  EXPECT_EQ(stamped, (std::map<int, int>{{11, 1}, {12, 0}, {13, 0}}));
  // The tags go for all three jobs, the held back and the failed one included.
  EXPECT_EQ(dict::CNTTAG_PTRM(4), 0);
  EXPECT_EQ(dict::CNTTAG_(4), 0);
}

// With nothing tagged, the id in the record buffer decides: 1 gives one call for that job, while a
// cleared buffer gives none. The empty batch still answers 1 and shows no message.
TEST_F(DispatchTest, WithoutTagsTheDocumentInTheBufferIsOutputOrNothing) {
  Stand("PDFAcknowledgements", "ORD:OrderID");
  dict::Access::ORDERS.Clear();
  dict::ORD.OrderID = 1;
  EXPECT_EQ(Run("OutputAcknowledgements", {Group()}), 1);
  EXPECT_EQ(Ids(), std::vector<std::int32_t>{1});
  calls_.clear();
  dict::Access::ORDERS.Clear();
  EXPECT_EQ(Run("OutputAcknowledgements", {Group()}), 1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DispatchTest, ATagOfADeletedDocumentIsDropped) {
  Stand("PDFDeliveryNotes", "HDR:HeaderID");
  Header(1, "DN", "D1");
  dict::SetTag_PtrM(22, 1);
  // No header 77 is ever inserted, so this tag points at nothing. It must neither reach the
  // procedure nor raise an error.
  dict::SetTag_PtrM(22, 77);
  EXPECT_EQ(Run("OutputDeliveryNotes", {Group()}), 1);
  EXPECT_EQ(Ids(), std::vector<std::int32_t>{1});
  EXPECT_TRUE(messages_.empty());
}

// "ASPARENT": the header's method, else the client's; "PRINT" documents are
// printed by one call over exactly them, the user's set given back.
TEST_F(DispatchTest, InvoicesGoByTheirOwnMethodAndPrintOnce) {
  Stand("PDFInvoices", "HDR:HeaderID");
  Stand("PrintInvoices", "HDR:HeaderID");
  dict::Access::CLIENT.Clear();
  dict::CLI.ClientID = 2;
  ASSERT_EQ(dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey), 0);
  // Client 2 gets a method other than printing, so invoice 2, which has none of its own, has to go
  // through the PDF procedure.
  dict::CLI.RespondBy = "Fax";
  ASSERT_EQ(dict::Access::CLIENT.TryUpdate(), 0);
  // Invoices 1 and 4 name printing in different case and must be treated alike. Invoices 2 and 3
  // are blank and fall back on clients 2 and 1.
  Header(1, "INV", "I1", "Print");
  Header(2, "INV", "I2", "", 2);
  Header(3, "INV", "I3", "");
  Header(4, "INV", "I4", "print");
  for (int id : {1, 2, 3, 4}) dict::SetTag_PtrM(8, id);
  EXPECT_EQ(Run("OutputInvoices", {Group("asParent"), "1"}), 1);
  // Two PDF calls, for 2 and 3, and then a single print call for 1 and 4 together, after the PDF
  // ones although invoice 1 was tagged first.
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[0].procedure, "PDFInvoices");
  EXPECT_EQ(calls_[0].id, 2);
  EXPECT_EQ(calls_[1].id, 3);
  EXPECT_EQ(OutputMethod(calls_[0].group), "ASPARENT");  // resolved again by the procedure
  EXPECT_EQ(calls_[2].procedure, "PrintInvoices");
  EXPECT_EQ(calls_[2].printed, (std::vector<std::int32_t>{1, 4}));
  EXPECT_TRUE(calls_[2].args.empty());
  EXPECT_EQ(dict::CNTTAG_PTRM(8), 4);  // the user's selection is back

  calls_.clear();
  // Needs no new tags, as the first run gave the selection back. Printing asked for by the group
  // itself overrides the invoices' own methods, so all four go into one print call.
  EXPECT_EQ(Run("OutputInvoices", {Group("print"), "0"}), 1);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].printed, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(DispatchTest, AMissingProcedureOrAFailedDocumentIsOneErrorAndTheBatchGoesOn) {
  for (int id : {1, 2, 3}) {
    Header(id, "CO", "C" + std::to_string(id));
    dict::SetTag_PtrM(49, id);
  }
  EXPECT_EQ(Run("OutputChangeOrders", {Group()}), 1);
  EXPECT_EQ(failures_, 3);
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_NE(messages_[1].find("OutputChangeOrders: Reference C2: PDFChangeOrders is not available"),
            std::string::npos)
      << messages_[1];

  Stand("PDFChangeOrders", "HDR:HeaderID", [&](std::int32_t id) { return id == 2 ? std::string() : written_; });
  // Tagged again because a change order batch empties its memory set, even when its documents
  // failed.
  for (int id : {1, 2, 3}) dict::SetTag_PtrM(49, id);
  EXPECT_EQ(Run("OutputChangeOrders", {Group()}), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 3}));
  // Counts the second run alone: document 2 failed, and document 3 was still called after it.
  EXPECT_EQ(failures_, 1);
}

TEST_F(DispatchTest, CancelStopsTheBatchAndLeavesNoDiskRows) {
  Stand("PDFProofNotes", "HDR:HeaderID");
  for (int id = 1; id <= 6; ++id) {
    Header(id, "PRF", "P" + std::to_string(id));
    dict::SetTag_PtrM(62, id);
  }
  ui::Script script;
  // The cancel comes after three timer ticks, in the middle of six documents. How many are done by
  // then is not fixed, so the test only asks for more than none and fewer than six.
  script.Window("report$OutputProofNotes_report").AfterTimers(3).Press("&Cancel");
  EXPECT_EQ(Run("OutputProofNotes", {Group(), "0"}, script), 2);
  EXPECT_GT(calls_.size(), 0u);
  EXPECT_LT(calls_.size(), 6u);
  EXPECT_EQ(dict::CNTTAG_(62), 0);
}

TEST_F(DispatchTest, TheApplicationWaitsForTheBatchToEnd) {
  Stand("PDFProofNotes", "HDR:HeaderID");
  for (int id = 1; id <= 4; ++id) {
    Header(id, "PRF", "P" + std::to_string(id));
    dict::SetTag_PtrM(62, id);
  }
  // A global that TearDown does not reset, hence cleared before the run and again at the end.
  component::WE::MustClose = 0;
  ui::Script script;
  // The request to close arrives while documents are still waiting. All four must be output and
  // the response stay 1, with MustClose left at 1 so the wish to close is not lost.
  script.Window("report$OutputProofNotes_report").AfterTimers(2).CloseDown();
  EXPECT_EQ(Run("OutputProofNotes", {Group(), "0"}, script), 1);
  EXPECT_EQ(calls_.size(), 4u);
  EXPECT_EQ(component::WE::MustClose, 1);
  component::WE::MustClose = 0;
}

TEST_F(DispatchTest, AFontOverrideIsAppliedToTheWindowAndGivenBack) {
  component::AnyFont::Fontname = "Liberation Serif";
  component::AnyFont::FontSize = 11;
  dispatch::Dispatcher* seen = nullptr;
  (void)seen;
  Header(1, "DN", "D1");
  dict::SetTag_PtrM(22, 1);
  std::string font_at_call;
  stand_ins_.push_back(std::make_unique<dispatch::StandIn>("PDFDeliveryNotes", [&](ProcedureCall& c) {
    // Read inside the procedure call, as the progress window is open only while the batch runs.
    // Control 0 addresses the window itself; with no current window the text stays empty and the
    // expectation fails.
    if (ui::Window* w = ui::CurrentWindow()) font_at_call = w->Prop(0, ui::prop::FontName).ToString();
    c.result = written_;
  }));
  EXPECT_EQ(Run("OutputDeliveryNotes", {Group()}), 1);
  EXPECT_EQ(font_at_call, "Liberation Serif");
  // Cleared by hand, because these globals are not part of TearDown and would change the font in
  // later tests.
  component::AnyFont::Fontname.clear();
  component::AnyFont::FontSize = 0;
}

TEST_F(DispatchTest, TheProgressWindowShowsTheKindsTexts) {
  // The window is built straight from the kind, without a session or a batch, so its texts can be
  // checked before anything runs.
  const ui::Window w = dispatch::ProgressWindow(*dispatch::FindKind("OutputQuotes"));
  EXPECT_EQ(w.Name(), "report$OutputQuotes_report");
  EXPECT_EQ(w.Caption(), "Output quote letters");
  EXPECT_EQ(w.Prop(6, ui::prop::Text).ToString(), "Quote-no:");
  EXPECT_EQ(w.Find(12)->use_name, "QTE:Revision");
  EXPECT_EQ(w.Prop(20, ui::prop::Text).ToString(), "0% Completed");
  EXPECT_EQ(w.Prop(21, ui::prop::Text).ToString(), "&Cancel");
  const ui::Window i = dispatch::ProgressWindow(*dispatch::FindKind("OutputInvoices"));
  // Control numbers depend on the kind: the progress text and the cancel button are 19 and 20 for
  // invoices but 20 and 21 for quotes, so code that addresses them cannot assume one fixed number.
  EXPECT_EQ(i.Prop(19, ui::prop::Text).ToString(), "0% Completed");
  EXPECT_EQ(i.Prop(20, ui::prop::Text).ToString(), "&Cancel");
  EXPECT_EQ(i.Find(14)->use_name, "HDR:Net");
}

}  // namespace
}  // namespace tv::lib
