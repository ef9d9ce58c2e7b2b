// The batch dispatchers over the demo database, with stand-ins recording
// each document call: which procedure, which document, which arguments, in
// which order; and what the batch leaves behind (tags, stamps, the guard).
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/documents/batch_dispatch.h"
#include "library/documents/output_dispatcher_table.h"
#include "library/documents/quotes/OutputQuotes_report.h"
#include "library/framework/lifecycle.h"
#include "library/framework/progress_appearance.h"
#include "library/framework/report_colour.h"
#include "library/output/quote_dispatch.h"
#include "modules/component/window_services.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/resource.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ini/ini.h"
#include "platform/office/dbf.h"
#include "platform/os/os.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

// The merge columns' table, registered from the source tree: a test links
// the library's archive, in which nothing pulls the embedded resources in.
class MergeTable : public ::testing::Environment {
 public:
  void SetUp() override {
    // TOLVAN_SOURCE_DIR names the root of the source tree; without it the path is taken from the
    // working directory, so the test program then has to be started in that root.
    const char* src = std::getenv("TOLVAN_SOURCE_DIR");
    // A file that can't be read becomes an empty text, which the assertion below reports. A fatal
    // failure in a global environment keeps googletest from running the tests at all, so a wrong
    // path shows up once, here, and not as a puzzling failure in the letter merge.
    text_ = os::ReadFile(std::string(src ? src : ".") + "/library/resources/MERGE11.tsv").value_or("");
    ASSERT_FALSE(text_.empty());
    // The resource is handed over as a pointer and a length into text_, not as a string of its
    // own, so text_ must not change or go away after this.
    RegisterResource("MERGE11", {reinterpret_cast<const unsigned char*>(text_.data()), text_.size()});
  }

 private:
  // A member, not a local of SetUp, so that the registered bytes last as long as the environment,
  // which googletest keeps until the end of the program.
  std::string text_;
};
// The initialiser runs before main, early enough for the environment to be set up ahead of the
// first test. googletest owns the object and deletes it, so nothing here may do so.
const auto* const kMergeTable = ::testing::AddGlobalTestEnvironment(new MergeTable);

// A snapshot taken inside the call. The record buffers, tag sets and current window are shared
// state that the batch goes on changing, so a test can't read these values afterwards.
struct Call {
  std::string procedure;
  std::int32_t id = 0;            // the document in its buffer at the call
  std::vector<std::string> args;  // after the group
  OutputRequest group{};
  std::int32_t request = 0;
  std::vector<std::int32_t> printed;  // the in-memory set a printed procedure reads
  std::int32_t design = 0;            // the design left in the design record
  bool window_shown = false;          // the dispatcher's progress window is shown
};

class DispatchTest : public tv::testing::LibraryDemoTest {
 protected:
  // The tag sets named here are the in-memory selections the tests below fill: 3 quotes, 4
  // acknowledgements, 8 invoices, 22 delivery notes, 33 purchase orders, 49 change orders, 50
  // proposals, 62 proof notes. A test for a further kind has to add its set.
  DispatchTest()
      : LibraryDemoTest({.prefix = "dispatch",
                         .open_database = false,
                         .configure = false,
                         .tag_sets = {3, 4, 8, 22, 33, 49, 50, 62}}) {}
  void SetUp() override {
    LibraryDemoTest::SetUp();
    // A failed ASSERT in the base class only returns from that function, so the failure must be
    // asked for before the database records are used.
    if (HasFatalFailure()) return;
    dict::GLO::NONTHREADED.LoginUserNo = 17;
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    written_ = (dir_ / "written.pdf").string();
    std::ofstream(written_) << "%PDF-1.4\n";
    // With the approval settings off, a record's CheckedFlag holds nothing back. A test of a gate
    // turns on the one setting it needs.
    dict::DEF.JobApproval = 0;
    dict::DEF.InvoiceApproval = 0;
    dict::DEF.POrderApproval = 0;
    dict::DEF.QuoteApproval = 0;
    dict::SY.CRM = 0;
    // Taken last, once the fixture is ready, so that TearDown can compare it with the value the
    // batches leave.
    guard_ = component::WE::CantCloseNow;
  }
  // The guard is compared after the test body in this one place, so a dispatcher that raises it
  // without lowering it again fails whichever test ran it, including those that cancel or fail a
  // document.
  void TearDown() override {
    EXPECT_EQ(component::WE::CantCloseNow, guard_);
    dict::Access::ORDERS.Clear();
    dict::Access::HEADER.Clear();
    dict::Access::QUOTES.Clear();
    LibraryDemoTest::TearDown();
  }

  // A stand-in that records its call and answers `answer(id)` (a PDF
  // procedure's path; printed procedures answer nothing).
  void Stand(const std::string& name, std::string_view id_field,
             std::function<std::string(std::int32_t)> answer = nullptr) {
    stand_ins_.push_back(
        std::make_unique<dispatch::StandIn>(name, [this, name, id_field, answer](ProcedureCall& c) {
          Call call;
          call.procedure = name;
          call.id = static_cast<std::int32_t>(dict::FindFieldRef(id_field).Get().ToLong());
          // Argument 0 is the request group in its byte form and is decoded separately below; the
          // rest is compared as passed.
          call.args.assign(c.args.begin() + 1, c.args.end());
          call.group = *RequestFromBytes(c.args[0]);
          call.request = dict::GlobalRequest;
          call.design = dict::R_D.DesignNumber;
          // With no current window the flag stays false; otherwise a Hide property of 1 means
          // hidden and any other value counts as shown.
          if (ui::Window* w = ui::CurrentWindow())
            call.window_shown = w->Prop(0, ui::prop::Hide).ToLong() != 1;
          // A printed procedure gets no document of its own but reads the tagged set, so the set
          // is walked here, while the call runs; the dispatcher puts the user's selection back
          // afterwards. PrintInvoices reads set 8, the quote printers read set 3.
          if (name.rfind("Print", 0) == 0) {
            const int set = name == "PrintInvoices" ? 8 : 3;
            for (auto id = dict::FstTag_PtrM(set); id != 0; id = dict::NXTTAG_PTRM(set))
              call.printed.push_back(id);
          }
          calls_.push_back(call);
          // The test's own answer comes first. Without one, a name that starts with "PDF" answers
          // the existing file and anything else an empty path. An empty path from a PDF procedure
          // is what the dispatcher takes for a document that was not written.
          c.result = answer ? answer(call.id) : (name.rfind("PDF", 0) == 0 ? written_ : "");
        }));
  }

  // Inserts a header for the tests to tag. An empty `respond` leaves the choice of output method
  // to the client, and `checked` matters only while an approval setting is on.
  void Header(std::int32_t id, std::string_view type, std::string_view reference,
              std::string_view respond = "", std::int32_t client = 1, std::uint8_t checked = 1) {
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
  // The number is derived from the id, so that messages can be foretold: job 13 appears as "Job-no
  // 5013".
  void Job(std::int32_t id, std::uint8_t checked = 1) {
    dict::Access::ORDERS.Clear();
    dict::ORD.OrderID = id;
    dict::ORD.Number = 5000 + id;
    dict::ORD.ClientID = 1;
    dict::ORD.CheckedFlag = checked;
    ASSERT_EQ(dict::Access::ORDERS.TryInsert(), 0);
  }

  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    for (const auto& c : calls_) ids.push_back(c.id);
    return ids;
  }

  // Runs one dispatcher under a scripted session of its own. Session and dispatcher end with this
  // function, so everything a test looks at is copied into members before the return. The scope
  // must be in place before the dispatcher is made and run, as it makes the scripted session the
  // current one.
  int Run(std::string_view procedure, std::vector<std::string> args, ui::Script script = {}) {
    ui::Session session;
    session.SetScript(std::move(script));
    ui::Session::Scope scope(session);
    auto d = dispatch::MakeDispatcher(procedure, std::move(args));
    const int response = d->Run();
    failures_ = d->Failures();
    toolbar_ = d->Toolbar();
    messages_.clear();
    // Caption and text are joined by a bar, so that one comparison covers both.
    for (const auto& m : session.GetTranscript().Messages()) messages_.push_back(m.caption + "|" + m.text);
    lines_ = session.GetTranscript().Lines();
    return response;
  }

  // The fields not given stay zero or blank. DISPLAYPROGRESS is therefore 0 in the groups made
  // here; a test that needs other fields fills an OutputRequest itself and encodes it with
  // RequestBytes.
  std::string Group(std::string_view outputto = "", std::uint8_t setprinted = 0) {
    OutputRequest g{};
    g.OUTPUTTO = outputto;
    g.SETPRINTED = setprinted;
    return RequestBytes(g);
  }

  std::string written_;
  std::vector<std::unique_ptr<dispatch::StandIn>> stand_ins_;
  std::vector<Call> calls_;
  std::vector<std::string> messages_;
  std::vector<std::string> lines_;
  std::vector<int> toolbar_;
  int failures_ = 0;
  std::int32_t guard_ = 0;
};

// Each kind: three tagged documents, one call each in tag order, with the
// group and the further arguments passed on unchanged; the memory set
// emptied where the kind says so; no disk rows left.
TEST_F(DispatchTest, EveryKindCallsItsProcedureOncePerTaggedDocument) {
  // `set` is the in-memory selection and `disk` the set whose stored rows are counted after the
  // run. They share a number except for invoices, which are selected in 8 and stored in 91.
  struct Case {
    std::string dispatcher, procedure, type;
    int set, disk;
    bool memory_cleared;
    std::vector<std::string> further;
  };
  // Forty characters, passed below with two blanks behind them, and "rest " with one: trimming or
  // cutting an argument on its way through would make the comparison fail.
  const std::string caption(40, 'x');
  const Case cases[] = {
      {"OutputChangeOrders", "PDFChangeOrders", "CO", 49, 49, true, {}},
      {"OutputDeliveryNotes", "PDFDeliveryNotes", "DN", 22, 22, false, {}},
      {"OutputInvoices", "PDFInvoices", "INV", 8, 91, false, {"1"}},
      {"OutputPOrders", "PDFPOrders", "PO", 33, 33, true, {}},
      {"OutputProofNotes", "PDFProofNotes", "PRF", 62, 62, true, {"1"}},
      {"OutputProposals", "PDFProposals", "PRP", 50, 50, true, {"1", caption + "  ", "0", "rest "}},
  };
  std::int32_t id = 16100;  // ids no demo header holds
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dispatcher);
    calls_.clear();
    stand_ins_.clear();
    Stand(c.procedure, "HDR:HeaderID");
    std::vector<std::int32_t> ids;
    // Ids and references rise together, so the expected order holds whether a kind walks by tag or
    // by reference. The sixth kind, proposals, gets 16116 to 16118 with the references PRP16116 to
    // PRP16118.
    for (int i = 0; i < 3; ++i) {
      ++id;
      Header(id, c.type, c.type + std::to_string(id));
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
      EXPECT_TRUE(call.window_shown);
    }
    // The kinds differ here: delivery notes and invoices keep the user's three tags, the other
    // four end with an empty selection.
    EXPECT_EQ(dict::CNTTAG_PTRM(c.set), c.memory_cleared ? 0 : 3);
    EXPECT_EQ(dict::CNTTAG_(c.disk), 0);
    EXPECT_EQ(failures_, 0);
    // Kinds that keep their selection still hold three tags at this point, so the set is emptied
    // by hand.
    dict::NEWTAG_PTRM(c.set);
  }
}

// The references are given out against the order of the ids: A belongs to 2, B to 3 and C to 1.
// Walking by id would give 1, 2, 3, so only sorting by reference yields 2, 3, 1.
TEST_F(DispatchTest, ProposalsGoInReferenceOrder) {
  Stand("PDFProposals", "HDR:HeaderID");
  Header(1, "PRP", "C");
  Header(2, "PRP", "A");
  Header(3, "PRP", "B");
  for (int id : {1, 2, 3}) dict::SetTag_PtrM(50, id);
  EXPECT_EQ(Run("OutputProposals", {Group(), "0", "", "0", ""}), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{2, 3, 1}));
}

TEST_F(DispatchTest, AcknowledgementsPassTheGateAndAreStampedAfterTheirDocument) {
  // Three jobs for three outcomes: 11 is checked and written, 12 is unchecked and held back by the
  // gate, 13 is checked but its procedure writes nothing. Job 12 is passed over silently; only 13
  // counts as a failure.
  Job(11);
  Job(12, 0);
  Job(13);
  // The second written job's procedure writes nothing: no stamp, one error.
  Stand("PDFAcknowledgements", "ORD:OrderID",
        [&](std::int32_t id) { return id == 13 ? std::string() : written_; });
  // Turned on after SetUp has set it to 0; without it job 12 would go out like the others.
  dict::DEF.JobApproval = 1;
  for (int id : {11, 12, 13}) dict::SetTag_PtrM(4, id);
  EXPECT_EQ(Run("OutputAcknowledgements", {Group("PDF", 1)}), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{11, 13}));
  EXPECT_EQ(failures_, 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "OutputAcknowledgements|Job-no 5013: PDFAcknowledgements wrote no document");
  // The jobs are read back from the table, as the buffer would show the last job alone. A stamp
  // set before the document was written would show as 1 for job 13.
  std::map<int, int> stamped;
  for (int id : {11, 12, 13}) {
    dict::ORD.OrderID = id;
    ASSERT_EQ(dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey), 0);
    stamped[id] = dict::ORD.AckPrinted;
  }
  EXPECT_EQ(stamped, (std::map<int, int>{{11, 1}, {12, 0}, {13, 0}}));
  EXPECT_EQ(dict::CNTTAG_PTRM(4), 0);
  EXPECT_EQ(dict::CNTTAG_(4), 0);
}

TEST_F(DispatchTest, WithoutTagsTheDocumentInTheBufferIsOutputOrNothing) {
  Stand("PDFAcknowledgements", "ORD:OrderID");
  dict::Access::ORDERS.Clear();
  // The id is only put into the buffer and no tag is set, so the one expected call can come from
  // nowhere but the buffer.
  dict::ORD.OrderID = 5001;
  EXPECT_EQ(Run("OutputAcknowledgements", {Group()}), 1);
  EXPECT_EQ(Ids(), std::vector<std::int32_t>{5001});
  calls_.clear();
  // With the buffer cleared as well there is nothing to output. That is no error: the run still
  // answers 1, without a call or a message.
  dict::Access::ORDERS.Clear();
  EXPECT_EQ(Run("OutputAcknowledgements", {Group()}), 1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DispatchTest, ATagOfADeletedDocumentIsDropped) {
  Stand("PDFDeliveryNotes", "HDR:HeaderID");
  Header(1, "DN", "D1");
  dict::SetTag_PtrM(22, 1);
  // No header with id 77 was inserted. The batch must pass over such a tag without a message and
  // still output the note that exists.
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
  // Invoice 2 has no method of its own and belongs to this client, so "Fax" is what "ASPARENT"
  // finds for it. As that is not "PRINT", the invoice goes to PDFInvoices.
  dict::CLI.RespondBy = "Fax";
  ASSERT_EQ(dict::Access::CLIENT.TryUpdate(), 0);
  Header(1, "INV", "I1", "Print");
  Header(2, "INV", "I2", "", 2);
  Header(3, "INV", "I3", "");
  Header(4, "INV", "I4", "print");
  // Invoices 1 and 4 say "Print" in different letter case, 2 and 3 say nothing. The expected calls
  // are therefore 2 and 3 as PDF, followed by one print call that finds 1 and 4 in the set.
  for (int id : {1, 2, 3, 4}) dict::SetTag_PtrM(8, id);
  EXPECT_EQ(Run("OutputInvoices", {Group("asParent"), "1"}), 1);
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[0].procedure, "PDFInvoices");
  EXPECT_EQ(calls_[0].id, 2);
  EXPECT_EQ(calls_[1].id, 3);
  EXPECT_EQ(OutputMethod(calls_[0].group), "ASPARENT");  // resolved again by the procedure
  EXPECT_EQ(calls_[2].procedure, "PrintInvoices");
  EXPECT_EQ(calls_[2].printed, (std::vector<std::int32_t>{1, 4}));
  // The further argument "1" goes to the PDF procedure only; the print procedure gets the group
  // and nothing else.
  EXPECT_TRUE(calls_[2].args.empty());
  EXPECT_EQ(dict::CNTTAG_PTRM(8), 4);  // the user's selection is back

  calls_.clear();
  // The caller's own "print" overrules the invoices' methods: all four go into a single print call
  // and no PDF is made. The selection given back by the first run is used again here without new
  // tags.
  EXPECT_EQ(Run("OutputInvoices", {Group("print"), "0"}), 1);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].printed, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(DispatchTest, AMissingProcedureOrAFailedDocumentIsOneErrorAndTheBatchGoesOn) {
  for (int id : {1, 2, 3}) {
    Header(id, "CO", "C" + std::to_string(id));
    dict::SetTag_PtrM(49, id);
  }
  {
    const dispatch::StandIn missing("PDFChangeOrders", nullptr);
    EXPECT_EQ(Run("OutputChangeOrders", {Group()}), 1);
  }
  EXPECT_EQ(failures_, 3);
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[1], "OutputChangeOrders|Reference C2: PDFChangeOrders is not available");

  Stand("PDFChangeOrders", "HDR:HeaderID",
        [&](std::int32_t id) { return id == 2 ? std::string() : written_; });
  // The first run emptied the selection, as it does for change orders even when the documents
  // fail, so the tags have to be set again.
  for (int id : {1, 2, 3}) dict::SetTag_PtrM(49, id);
  EXPECT_EQ(Run("OutputChangeOrders", {Group()}), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 3}));
  // Only document 2 answers an empty path. The ids above show that 3 was still called after it, so
  // one failure does not end the batch.
  EXPECT_EQ(failures_, 1);
}

// A document the user stopped (its procedure ends cancelled with no file and
// no error) is no failure of the batch: nothing is said, the batch goes on,
// and the run ends cancelled, as it did not output all it was given. A
// procedure that failed as well still counts as a failure.
TEST_F(DispatchTest, ADocumentTheUserCancelledIsNoFailureAndTheRunEndsCancelled) {
  // Both cases end document 2 with an empty path and a cancelled response and differ only in
  // whether the procedure reports an error first. With the error the document counts as failed:
  // the run answers 1, with one failure but two messages, the procedure's own among them.
  const struct {
    const char* name;
    bool raises;
    int response, failures;
    std::size_t messages;
  } cases[] = {
      {"cancelled", false, 2, 0, 0},
      {"cancelled after its own failure", true, 1, 1, 2},
  };
  for (int id : {1, 2, 3}) Header(id, "CO", "C" + std::to_string(id));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stand_ins_.clear();
    calls_.clear();
    Stand("PDFChangeOrders", "HDR:HeaderID", [&](std::int32_t id) {
      if (id != 2) return written_;
      if (c.raises) LibraryErrors()->Throw(level::Program, "PDFChangeOrders: the PDF could not be written");
      // An empty path alone would be counted as a failure; the response set beside it is what
      // marks the document as cancelled by the user.
      dict::GlobalResponse = classlib::response::Cancelled;
      return std::string();
    });
    // Change orders leave their set empty after a run, so the second case needs its own tags.
    for (int id : {1, 2, 3}) dict::SetTag_PtrM(49, id);
    EXPECT_EQ(Run("OutputChangeOrders", {Group()}), c.response);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(failures_, c.failures);
    EXPECT_EQ(messages_.size(), c.messages);
  }
}

TEST_F(DispatchTest, CancelStopsTheBatchAndLeavesNoDiskRows) {
  Stand("PDFProofNotes", "HDR:HeaderID");
  for (int id = 1; id <= 6; ++id) {
    Header(id, "PRF", "P" + std::to_string(id));
    dict::SetTag_PtrM(62, id);
  }
  ui::Script script;
  // The button is pressed after three timer events of the progress window, in the middle of the
  // batch. The test asks for more than none and fewer than six calls, not for an exact number, so
  // it does not depend on how many documents one timer event handles.
  script.Window("report$OutputProofNotes_report").AfterTimers(3).Press("&Cancel");
  EXPECT_EQ(Run("OutputProofNotes", {Group(), "0"}, script), 2);
  EXPECT_GT(calls_.size(), 0u);
  EXPECT_LT(calls_.size(), 6u);
  // A cancelled run has to remove its stored rows just as a finished one does.
  EXPECT_EQ(dict::CNTTAG_(62), 0);
}

TEST_F(DispatchTest, TheApplicationWaitsForTheBatchToEnd) {
  Stand("PDFProofNotes", "HDR:HeaderID");
  for (int id = 1; id <= 4; ++id) {
    Header(id, "PRF", "P" + std::to_string(id));
    dict::SetTag_PtrM(62, id);
  }
  // MustClose is global to the program, so it is cleared before the run to show that the request
  // sets it, and cleared again at the end so that later tests don't find a pending close.
  component::WE::MustClose = 0;
  ui::Script script;
  // The request to close arrives after two timer events, yet all four documents are output and the
  // run answers 1, not 2. The request is kept in MustClose and does not act as a cancel.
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
  // Made without Stand, as the font has to be read from the progress window while the call runs;
  // that window is gone once Run returns.
  stand_ins_.push_back(std::make_unique<dispatch::StandIn>("PDFDeliveryNotes", [&](ProcedureCall& c) {
    if (ui::Window* w = ui::CurrentWindow()) font_at_call = w->Prop(0, ui::prop::FontName).ToString();
    c.result = written_;
  }));
  EXPECT_EQ(Run("OutputDeliveryNotes", {Group()}), 1);
  EXPECT_EQ(font_at_call, "Liberation Serif");
  // The override is global, so it is taken back by hand; left in place it would change the windows
  // of later tests.
  component::AnyFont::Fontname.clear();
  component::AnyFont::FontSize = 0;
}

TEST_F(DispatchTest, TheProgressWindowShowsTheKindsTexts) {
  // Control numbers are not the same for all kinds. The quote window has its percentage at 20 and
  // Cancel at 21, the invoice window at 19 and 20. A control added to a kind moves the numbers
  // that these checks rely on.
  const ui::Window w = dispatch::ProgressWindow(*dispatch::FindKind("OutputQuotes"));
  EXPECT_EQ(w.Name(), "report$OutputQuotes_report");
  EXPECT_EQ(w.Caption(), "Output quote letters");
  EXPECT_EQ(w.Prop(6, ui::prop::Text).ToString(), "Quote-no:");
  EXPECT_EQ(w.Find(12)->use_name, "QTE:Revision");
  EXPECT_EQ(w.Prop(20, ui::prop::Text).ToString(), "0% Completed");
  EXPECT_EQ(w.Prop(21, ui::prop::Text).ToString(), "&Cancel");
  // The last control hosts the word processor of the letter merge.
  ASSERT_NE(w.Find(22), nullptr);
  EXPECT_EQ(w.Find(22)->use_name, "?SMWORD");
  const ui::Window i = dispatch::ProgressWindow(*dispatch::FindKind("OutputInvoices"));
  EXPECT_EQ(i.Prop(19, ui::prop::Text).ToString(), "0% Completed");
  EXPECT_EQ(i.Prop(20, ui::prop::Text).ToString(), "&Cancel");
  EXPECT_EQ(i.Find(14)->use_name, "HDR:Net");
  // The word processor's control belongs to the quotations alone; in the invoice window nothing
  // comes after Cancel.
  EXPECT_EQ(i.Find(21), nullptr);
}

// The progress window takes its colours from the settings record: the prompt
// and header boxes plain or shaded towards a lighter colour, the defaults
// when the settings give none, the title and last value in the header text
// colour; the title in the header band zooms with the toolbar.
TEST_F(DispatchTest, TheProgressWindowTakesTheSettingsColours) {
  namespace ap = appearance;
  struct Case {
    const char* name;
    std::int16_t prompt_shading;
    std::int32_t prompt, prompt2;
    std::int16_t header_shading;
    std::int32_t window, text;
    // expected: prompt box fill, background, gradient to (-2: none); header
    // box fill, background (-2: not set), gradient to; text colour
    std::int64_t p_fill, p_back, p_to, h_fill, h_back, h_to, text_colour;
  };
  // A second prompt colour replaces the box's background, not the end of the shading: with
  // 0x102030 and 0x0000FF the fill stays 0x102030, the background becomes 0x0000FF and the
  // gradient still runs to the lightened first colour. The expected gradients are worked out with
  // LightenColour itself, so the test proves which colour is used and where, not the arithmetic of
  // lightening.
  const Case cases[] = {
      {"defaults", 0, 0, 0, 0, 0, 0, 0x998877, 0x998877, -2, 0x666666, -1, -2, 0xFFFFFF},
      {"plain colours", 0, 0x010203, 0x040506, 0, 0x0A0B0C, 0x00FF00, 0x010203, 0x040506, -2, 0x0A0B0C,
       0x0A0B0C, -2, 0x00FF00},
      {"second colour missing", 0, 0x010203, 0, 0, 0, 0, 0x010203, 0x010203, -2, 0x666666, -1, -2, 0xFFFFFF},
      {"shaded", 1, 0x102030, 0, 1, 0x405060, 0x123456, 0x102030, 0x102030, LightenColour(0x102030, 40),
       0x405060, -2, LightenColour(0x405060, 40), 0x123456},
      {"shaded with a second colour", 1, 0x102030, 0x0000FF, 0, 0, 0, 0x102030, 0x0000FF,
       LightenColour(0x102030, 40), 0x666666, -1, -2, 0xFFFFFF},
  };
  Header(1, "DN", "D1");
  // The whole settings record is copied and put back after the loop, as the cases overwrite
  // several of its fields.
  const auto saved = dict::INI;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dict::INI.PromptShading = c.prompt_shading;
    dict::INI.PromptColour = c.prompt;
    dict::INI.PromptColour2 = c.prompt2;
    dict::INI.HeaderShading = c.header_shading;
    dict::INI.WindowColour = c.window;
    dict::INI.HeaderTextColour = c.text;
    dict::INI.HandCursor = 1;
    dict::SetTag_PtrM(22, 1);
    std::map<std::string, std::int64_t> seen;
    auto stand = std::make_unique<dispatch::StandIn>("PDFDeliveryNotes", [&](ProcedureCall& call) {
      ui::Window* w = ui::CurrentWindow();
      ASSERT_NE(w, nullptr);
      auto prop = [w](int feq, int p, int index = 0) {
        // An absent property is noted as -2, because -1 is a real value in the table: the header
        // box's background with the default colours.
        return w->HasProp(feq, p, index) ? w->Prop(feq, p, index).ToLong() : -2;
      };
      seen["p_fill"] = prop(2, ap::Fill);
      seen["p_back"] = prop(2, ui::prop::Background);
      seen["p_to"] = prop(2, ap::GradientTo);
      seen["p_gradient"] = prop(2, ap::Gradient);
      seen["h_fill"] = prop(3, ap::Fill);
      seen["h_back"] = prop(3, ui::prop::Background);
      seen["h_to"] = prop(3, ap::GradientTo);
      seen["title"] = prop(5, ap::FontColour, 3);
      seen["last"] = prop(15, ap::FontColour, 3);
      seen["title_clear"] = prop(5, ap::Transparent);
      seen["thermometer_flat"] = prop(18, ui::prop::Flat);
      seen["cancel_flat"] = prop(20, ui::prop::Flat);
      seen["hand"] = w->Prop(20, ui::prop::Cursor).ToString() == "~Hand.cur";
      call.result = written_;
    });
    ASSERT_EQ(Run("OutputDeliveryNotes", {Group()}), 1);
    EXPECT_EQ(seen["p_fill"], c.p_fill);
    EXPECT_EQ(seen["p_back"], c.p_back);
    EXPECT_EQ(seen["p_to"], c.p_to);
    // The gradient switch must be there exactly when a target colour is: 1 with a target, absent
    // without one.
    EXPECT_EQ(seen["p_gradient"], c.p_to == -2 ? -2 : 1);
    EXPECT_EQ(seen["h_fill"], c.h_fill);
    EXPECT_EQ(seen["h_back"], c.h_back);
    EXPECT_EQ(seen["h_to"], c.h_to);
    EXPECT_EQ(seen["title"], c.text_colour);
    EXPECT_EQ(seen["last"], c.text_colour);
    EXPECT_EQ(seen["title_clear"], 1);
    EXPECT_EQ(seen["thermometer_flat"], 1);
    EXPECT_EQ(seen["cancel_flat"], -2);  // Cancel stands at the foot, not in the header band
    EXPECT_EQ(seen["hand"], 1);
    // Control 5, the title, is the only one the dispatcher lists for the toolbar.
    EXPECT_EQ(toolbar_, std::vector<int>{5});
  }
  dict::INI = saved;
}

// F5 and the screen captures work in the batch window as in every report
// window, the capture naming the dispatcher.
TEST_F(DispatchTest, TheBatchWindowTakesTheReportKeys) {
  Stand("PDFDeliveryNotes", "HDR:HeaderID");
  Header(1, "DN", "D1");
  dict::SetTag_PtrM(22, 1);
  // Cleared first, so that the name found after the run must have been put there by the keys
  // pressed in this window.
  dict::GLO::LastProcedure = "";
  ui::Script script;
  script.Window("report$OutputDeliveryNotes_report")
      .Key(ui::ParseKey("Ctrl+F11"))
      .Key(ui::ParseKey("Ctrl+F12"))
      .Key(ui::ParseKey("F5"));
  EXPECT_EQ(Run("OutputDeliveryNotes", {Group()}, script), 1);
  // Looks for a part of a transcript line, so the check does not depend on what else the line
  // holds.
  auto noted = [this](std::string_view what) {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(noted("SCREENCAPTURE ActiveWindow"));
  EXPECT_TRUE(noted("SCREENCAPTURE Desktop"));
  EXPECT_EQ(dict::GLO::LastProcedure.view(), "OutputDeliveryNotes");
  EXPECT_EQ(Ids(), std::vector<std::int32_t>{1});
}

// ---------------------------------------------------------------------------
// Quotations.

TEST(QuoteStyleTable, StylesChooseTheLetterAndWhereItsDesignComesFrom) {
  using dispatch::DesignFrom;
  using dispatch::QuoteKind;
  struct Case {
    std::string client, job_type, type;
    DesignFrom first, second;
    QuoteKind kind;
  };
  // The client's style is looked at first and the job type's counts only under "JOBTYPE":
  // "Summary" with a detailed job type still gives the summary letter. Under "JOBTYPE" anything
  // but "DETAILED" gives a summary letter, and a client without a style gets the detailed one.
  // Case and trailing blanks make no difference.
  const Case cases[] = {
      {"JOBTYPE", "DETAILED", "Detailed quotes", DesignFrom::JobType, DesignFrom::OtherLayout,
       QuoteKind::Detailed},
      {"jobtype ", "detailed", "Detailed quotes", DesignFrom::JobType, DesignFrom::OtherLayout,
       QuoteKind::Detailed},
      {"JOBTYPE", "CUSTOM", "Estimates", DesignFrom::JobType, DesignFrom::DefaultLayout, QuoteKind::Summary},
      {"JOBTYPE", "", "Estimates", DesignFrom::JobType, DesignFrom::DefaultLayout, QuoteKind::Summary},
      {"Summary", "DETAILED", "Estimates", DesignFrom::LayoutSummary, DesignFrom::DefaultLayout,
       QuoteKind::Summary},
      {"DETAILED", "", "Detailed quotes", DesignFrom::LayoutDetailed, DesignFrom::OtherLayout,
       QuoteKind::Detailed},
      {"", "SUMMARY", "Detailed quotes", DesignFrom::LayoutDetailed, DesignFrom::OtherLayout,
       QuoteKind::Detailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client + "/" + c.job_type);
    const auto& row = dispatch::QuoteStyle(c.client, c.job_type);
    EXPECT_EQ(row.report_type, c.type);
    EXPECT_EQ(row.first, c.first);
    EXPECT_EQ(row.second, c.second);
    EXPECT_EQ(row.kind, c.kind);
  }
  // The flag chooses between the printing procedure, when true, and the one that writes a PDF.
  EXPECT_EQ(dispatch::ProcedureFor(QuoteKind::Detailed, true), "PrintDetailedQuotes");
  EXPECT_EQ(dispatch::ProcedureFor(QuoteKind::Summary, false), "PDFSummaryQuotes");
}

// Adds the four letter procedures and a known quote style for three clients, so that a test can
// foretell procedure and design from a quote's client. The quotes themselves come from the demo
// database.
class QuoteDispatchTest : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    Stand("PDFDetailedQuotes", "QTE:QuoteID");
    Stand("PDFSummaryQuotes", "QTE:QuoteID");
    Stand("PrintDetailedQuotes", "QTE:QuoteID");
    Stand("PrintSummaryQuotes", "QTE:QuoteID");
    // Read from the database, not written down as numbers, so that the expectations follow the
    // demo data. Zero means the report type is missing, and the tests could then not tell a
    // standard design from none.
    detailed_standard_ = Standard("Detailed quotes");
    summary_standard_ = Standard("Estimates");
    ASSERT_NE(detailed_standard_, 0);
    ASSERT_NE(summary_standard_, 0);
    // Client 1 detailed, 3 summary, 4 by job type (leaflets detailed, design 4242).
    Style(1, "DETAILED");
    Style(3, "SUMMARY");
    Style(4, "JOBTYPE");
    dict::Access::JOBTYPE.Clear();
    dict::TYP.JobTypeID = 1;
    ASSERT_EQ(dict::Access::JOBTYPE.TryFetch(dict::TYP_JobTypeIDKey), 0);
    dict::TYP.QuoteStyle = "DETAILED";
    // The job type's own design is set to the standard detailed one, so a quote that takes its
    // style from the job type is expected with detailed_standard_.
    dict::TYP.QuoteLayout = detailed_standard_;
    ASSERT_EQ(dict::Access::JOBTYPE.TryUpdate(), 0);
  }
  std::int32_t Standard(std::string_view type) {
    dict::Access::R_TYPES.Clear();
    dict::R_T.TypeName = type;
    if (dict::Access::R_TYPES.TryFetch(dict::R_T_TypeNameKey) != 0) return 0;
    return dict::R_T.StandardDesign;
  }
  // The client is fetched before the change, so that the update writes back its other fields, such
  // as its layout set, as they were.
  void Style(std::int32_t client, std::string_view style) {
    dict::Access::CLIENT.Clear();
    dict::CLI.ClientID = client;
    ASSERT_EQ(dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey), 0);
    dict::CLI.QuoteStyle = style;
    ASSERT_EQ(dict::Access::CLIENT.TryUpdate(), 0);
  }
  // Changes a quote that must already exist; an unknown id ends in a failed assertion in this
  // helper, which does not stop the test that called it.
  void Quote(std::int32_t id, std::string_view respond, std::uint8_t checked = 1) {
    dict::Access::QUOTES.Clear();
    dict::QTE.QuoteID = id;
    ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
    dict::QTE.RespondBy = respond;
    dict::QTE.CheckedFlag = checked;
    ASSERT_EQ(dict::Access::QUOTES.TryUpdate(), 0);
  }
  // The supplier-request flag is the fifth argument, counting the group as the first. The others
  // are fixed, with blanks behind "Origination" to show that they are passed on untrimmed.
  int RunQuotes(std::string group, std::string supplier = "0") {
    return Run("OutputQuotes", {std::move(group), "1", "Origination  ", "0", supplier, "free"});
  }
  std::int32_t detailed_standard_ = 0, summary_standard_ = 0;
};

TEST_F(QuoteDispatchTest, EachQuoteGoesOutAsItsStyleSaysInNumberOrder) {
  // Tagged from the highest to the lowest, so the rising order of the calls comes from the
  // dispatcher and not from the order of tagging.
  for (int id : {7, 6, 5, 4, 1}) dict::SetTag_PtrM(3, id);
  EXPECT_EQ(RunQuotes(Group("PDF")), 1);
  // 1005 is an incomplete customer quotation: a warning, no output.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            "Quote status warning|WARNING: The status for quotation number 1005 is currently set to "
            "\"Incomplete\", this record has been ignored.");
  ASSERT_EQ(Ids(), (std::vector<std::int32_t>{1, 4, 6, 7}));
  // The five arguments after the group, which makes six with it; the group is compared on its own.
  const std::vector<std::string> six{"1", "Origination  ", "0", "0", "free"};
  // Acme's layout set names a letter of its own.
  dict::Access::LAYOUTSET.Clear();
  dict::LYT.LayoutSetID = 21;
  ASSERT_EQ(dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey), 0);
  const std::int32_t acme_letter = dict::LYT.DetailedQuoteLayout2;
  ASSERT_NE(acme_letter, 0);
  // So does Cafe's, for its summary letters.
  dict::Access::CLIENT.Clear();
  dict::CLI.ClientID = 3;
  ASSERT_EQ(dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey), 0);
  dict::Access::LAYOUTSET.Clear();
  dict::LYT.LayoutSetID = dict::CLI.LayoutSetID;
  ASSERT_EQ(dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey), 0);
  const std::int32_t cafe_letter = dict::LYT.SummaryQuoteLayout2;
  ASSERT_NE(cafe_letter, 0);
  // If the set's letter were the standard one, the check below could not tell which of the two
  // rules had chosen it.
  ASSERT_NE(cafe_letter, summary_standard_);
  // In the order of the calls, that is for the quotes 1, 4, 6 and 7.
  const std::pair<std::string, std::int32_t> expected[] = {
      {"PDFDetailedQuotes", acme_letter},  // the client's layout-set design
      {"PDFSummaryQuotes", cafe_letter},
      {"PDFDetailedQuotes", detailed_standard_},  // no layout-set design: the standard one
      {"PDFDetailedQuotes", acme_letter},         // a request for quotation is not held back
  };
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    SCOPED_TRACE(calls_[i].id);
    EXPECT_EQ(calls_[i].procedure, expected[i].first);
    EXPECT_EQ(calls_[i].design, expected[i].second);
    EXPECT_EQ(calls_[i].args, six);
    EXPECT_EQ(calls_[i].request, 5);
    EXPECT_FALSE(calls_[i].window_shown);  // DISPLAYPROGRESS 0
  }
  // All five tags remain, the one of the quote that was held back included.
  EXPECT_EQ(dict::CNTTAG_PTRM(3), 5);  // the printed letters read the selection again
  EXPECT_EQ(dict::CNTTAG_(91), 0);
}

TEST_F(QuoteDispatchTest, GatesAndTheSupplierRequest) {
  // Quote 4 is the unchecked one; 1 and 5 are marked as checked below, so the approval setting
  // holds back 4 alone. Quote 5 is the incomplete quotation, which would be left out with a
  // warning if the supplier flag were "0".
  Quote(4, "", 0);
  dict::DEF.QuoteApproval = 1;
  for (int id : {1, 4, 5}) dict::SetTag_PtrM(3, id);
  Quote(1, "", 1);
  Quote(5, "", 1);
  // With the supplier-request flag the incomplete quote goes out; the
  // unchecked one stays back all the same.
  EXPECT_EQ(RunQuotes(Group("PDF"), "1"), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 5}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(QuoteDispatchTest, TheGroupIsEachQuotesOwnAndPrintedLettersGoInOneCall) {
  // One quote for each way through "ASPARENT": 1 names the word processor, 4 names nothing, 2 and
  // 8 ask for print in different letter case. Four quotes make three calls, as the last two share
  // one.
  Quote(1, "word");
  Quote(2, "Print");
  Quote(4, "");
  Quote(8, "PRINT");
  for (int id : {1, 2, 4, 8}) dict::SetTag_PtrM(3, id);
  OutputRequest g{};
  g.OUTPUTTO = "AsParent";
  // These fields are set so that the first call can show them cleared and the second can show them
  // back: the changes made for quote 1 must not reach quote 4.
  g.HARDCOPY = 1;
  g.EMAILNOTICE = 1;
  g.DISPLAYPROGRESS = 1;
  g.FILENAME = "/somewhere/letter.docx";
  EXPECT_EQ(RunQuotes(RequestBytes(g)), 1);
  ASSERT_EQ(calls_.size(), 3u);
  // "WORD" under "ASPARENT": a PDF with the letter's settings, no name of its own.
  EXPECT_EQ(calls_[0].id, 1);
  EXPECT_EQ(OutputMethod(calls_[0].group), "PDF");
  EXPECT_EQ(calls_[0].group.HARDCOPY, 0);
  EXPECT_EQ(calls_[0].group.EMAILNOTICE, 0);
  EXPECT_EQ(calls_[0].group.DISPLAYPROGRESS, 0);
  EXPECT_EQ(calls_[0].group.SETPRINTED, 1);
  EXPECT_EQ(std::string(calls_[0].group.FILENAME.clipped()), "");
  // The next quote has the caller's group again.
  EXPECT_EQ(calls_[1].id, 4);
  EXPECT_EQ(OutputMethod(calls_[1].group), "ASPARENT");
  EXPECT_EQ(calls_[1].group.HARDCOPY, 1);
  EXPECT_EQ(std::string(calls_[1].group.FILENAME.clipped()), "/somewhere/letter.docx");
  // Both printed quotes in one call after the walk, the user's set back afterwards.
  EXPECT_EQ(calls_[2].procedure, "PrintDetailedQuotes");
  EXPECT_EQ(calls_[2].printed, (std::vector<std::int32_t>{2, 8}));
  EXPECT_EQ(dict::CNTTAG_PTRM(3), 4);
  // No merge: the group never said "WORD".
  EXPECT_FALSE(fs::exists(dir_ / "Merge11.dbf"));
}

// "WORD": every quote written as PDF becomes a row of Merge11.dbf in number
// order, and the rows are merged into the user's letter, which stays as it was.
TEST_F(QuoteDispatchTest, TheLetterMergeWritesTheTableAndTheMergedLetter) {
  const fs::path printing = dir_ / "Printing", docs = dir_ / "docs";
  fs::create_directories(printing);
  fs::create_directories(docs);
  // Mail and documents that leave the program go to a folder of the test; the setting is global
  // and is taken back at the end.
  gen::SetOutboxFolder((dir_ / "outbox").string());
  dict::INI.DataFolder = dir_.string();
  dict::GLO::PRINTING = printing.string();
  dict::GLO::MyDocuments = docs.string();
  const std::string letter = (printing / "Quote letter.docx").string();
  {
    int err = 0;
    zip_t* z = zip_open(letter.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // libzip reads a buffer source when the archive is closed, not when it is added, and the 0
    // below tells it not to free the memory. The text therefore has to stay alive until zip_close.
    static const std::string body =
        "<?xml version=\"1.0\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p><w:r><w:t>Quote &lt;Number&gt;, sort code &lt;OurBankSort&gt;</w:t></w:r></w:p>"
        "<w:sectPr/></w:body></w:document>";
    zip_source_t* s = zip_source_buffer(z, body.data(), body.size(), 0);
    ASSERT_GE(zip_file_add(z, "word/document.xml", s, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
  }
  // Kept to compare byte by byte after the run: the merge must write a new file and leave the
  // user's letter alone.
  const std::string before = os::ReadFile(letter).value();
  // Stored without hyphens and expected in the letter as 12-34-56, so the value has to pass
  // through the merge column's formatting.
  dict::CMPY.BankSort = "123456";
  for (int id : {4, 2, 1}) dict::SetTag_PtrM(3, id);
  OutputRequest g{};
  g.OUTPUTTO = "WORD";
  g.FILENAME = letter;
  EXPECT_EQ(RunQuotes(RequestBytes(g)), 1);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 4}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  auto table = dbf::Read((dir_ / "Merge11.dbf").string());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->fields.size(), 122u);
  ASSERT_EQ(table->records.size(), 3u);
  EXPECT_EQ(os::ReadFile(letter).value(), before);
  const fs::path merged = docs / "Quote letter merged.docx";
  ASSERT_TRUE(fs::exists(merged));
  int err = 0;
  zip_t* z = zip_open(merged.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  zip_stat_t st;
  zip_stat_init(&st);
  // The unpacked size is needed first, to make the buffer large enough for the whole part.
  ASSERT_EQ(zip_stat(z, "word/document.xml", 0, &st), 0);
  std::string text(st.size, '\0');
  zip_file_t* f = zip_fopen(z, "word/document.xml", 0);
  zip_fread(f, text.data(), st.size);
  zip_fclose(f);
  // Closes the archive without writing anything back, which suits one that was opened only for
  // reading.
  zip_discard(z);
  // Each search starts where the last number was found, so the three numbers must stand in the
  // letter in rising order, not merely occur in it.
  std::size_t at = 0;
  for (const char* number : {"1001", "1002", "1004"}) {
    at = text.find(number, at);
    ASSERT_NE(at, std::string::npos) << number;
  }
  EXPECT_NE(text.find("sort code 12-34-56"), std::string::npos);
  gen::SetOutboxFolder({});
}

// The customer-relations link follows a quote whose first activity
// reference is set; a second reference alone links nothing.
TEST_F(QuoteDispatchTest, TheLinkFollowsTheFirstActivityReferenceAlone) {
  dict::SY.CRM = 1;
  // The letter the link names.
  const std::string documents = dict::INI.DocumentsFolder.str();
  // The documents folder is pointed at the test's own directory; the old value is kept and put
  // back at the end, as the settings record is shared.
  dict::INI.DocumentsFolder = (dir_ / "documents").string();
  fs::create_directories(dir_ / "documents" / "quotes");
  std::ofstream(dir_ / "documents" / "quotes" / "1001A.pdf") << "%PDF-1.4\n";
  ASSERT_EQ(dict::Relate::CRMLINKS.Open(), 0);
  // Counts the rows of the link table. The cases compare the count before and after a run, so
  // links already in the database, or made by an earlier case, do no harm.
  auto links = [] { return dict::Access::CRMLINKS.File().Records(); };
  const struct {
    const char* name;
    std::int32_t first, second;
    std::int64_t links;
  } cases[] = {
      {"the second reference alone", 0, 2, 0},
      {"both references", 1, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t before = links();
    dict::Access::QUOTES.Clear();
    dict::QTE.QuoteID = 1;
    ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
    dict::QTE.ActivityID = c.first;
    dict::QTE.ActivityID2 = c.second;
    ASSERT_EQ(dict::Access::QUOTES.TryUpdate(), 0);
    dict::SetTag_PtrM(3, 1);
    EXPECT_EQ(RunQuotes(Group("PDF")), 1);
    EXPECT_EQ(links() - before, c.links);
    // Quotes keep their tags after a run, so the set is emptied before the next case tags the
    // quote again.
    dict::NEWTAG_PTRM(3);
  }
  dict::Relate::CRMLINKS.Close();
  dict::INI.DocumentsFolder = documents;
}

TEST_F(QuoteDispatchTest, PDFQuotesSettlesTheDefaultDesigns) {
  // With both designs zero, each falls back to its own standard: DEFAULTLAYOUT to the summary
  // letter's, OTHERLAYOUT to the detailed letter's.
  OutputRequest g{};
  dispatch::SettleDefaultDesigns(g);
  EXPECT_EQ(std::int32_t{g.DEFAULTLAYOUT}, summary_standard_);
  EXPECT_EQ(std::int32_t{g.OTHERLAYOUT}, detailed_standard_);
  // A design that exists stays; the local INI file's remembered one comes
  // before the standard design.
  const std::string ini = (dir_ / "local.ini").string();
  dict::GLO::LocalINIFile = ini;
  // The two designs are deliberately crossed: the remembered default is the detailed standard and
  // the given other design is the summary standard. Falling back to the standard designs would
  // give the opposite pair, so the result shows that neither value was replaced.
  ASSERT_TRUE(PutIni("SelectLetters", "DefaultLayout", Value(std::int64_t{detailed_standard_}), ini));
  OutputRequest h{};
  h.OTHERLAYOUT = summary_standard_;
  dispatch::SettleDefaultDesigns(h);
  EXPECT_EQ(std::int32_t{h.DEFAULTLAYOUT}, detailed_standard_);
  EXPECT_EQ(std::int32_t{h.OTHERLAYOUT}, summary_standard_);
  dict::GLO::LocalINIFile = "";
}

TEST_F(QuoteDispatchTest, PDFQuotesRunsTheQuotesAsPDF) {
  dict::SetTag_PtrM(3, 3);
  // PDFQuotes is called directly and not through Run, so the test has to supply the session
  // itself.
  ui::Session session;
  ui::Session::Scope scope(session);
  OutputRequest g{};
  // Asks for print on purpose: PDFQuotes must replace the method, so the one call goes out as
  // "PDF".
  g.OUTPUTTO = "Print";
  PDFQuotes(RequestBytes(g), 0);
  EXPECT_EQ(dict::GlobalResponse, 1);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(OutputMethod(calls_[0].group), "PDF");
  // The group came in without designs, so a default design in the call shows that they were
  // settled before the quotes were run.
  EXPECT_EQ(std::int32_t{calls_[0].group.DEFAULTLAYOUT}, summary_standard_);
}

}  // namespace
}  // namespace tv::lib
