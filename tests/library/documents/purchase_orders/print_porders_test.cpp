// The purchase order's design table and catalogues, and both twins run in
// this process over the demo orders: 3001 (PAPERCO, two paper lines), 3002
// (FINISHCO's lamination for ACME's job, in euros at 1.15), 3003 (company
// 2's RIVPAPER, whose layout set is gone) and 3004 (not approved).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/documents/document_member_reads.h"
#include "library/documents/purchase_orders/PrintPOrders_report.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/designer/store.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

TEST(POrderDesignTable, OwnersSetElseTheCallersDesignForTheKindOfOrder) {
  struct Case {
    bool set, client;
    std::int32_t set_design, default_layout, other_layout, in_use;
    std::int32_t wanted, saved;
    bool direct;
  } cases[] = {
      // A layout set naming a design: that design, unless it is loaded.
      {true, false, 30, 10, 20, 5, 30, 10, false},
      {true, true, 31, 10, 20, 5, 31, 20, false},
      {true, false, 30, 10, 20, 30, 0, 10, false},
      // A layout set naming none: the caller's design for the kind of order.
      {true, false, 0, 10, 20, 5, 10, 10, false},
      {true, true, 0, 10, 20, 5, 20, 20, false},
      // No layout set: the caller's design for the kind of order.
      {false, false, 0, 10, 20, 5, 10, 10, false},
      {false, true, 0, 10, 20, 5, 20, 20, false},
      {false, true, 0, 10, 20, 20, 0, 20, false},
      // Neither: the run's own design (1), fetched as it is.
      {true, true, 0, 10, 0, 5, 1, 0, true},
      {false, false, 0, 0, 20, 5, 1, 0, true},
      {false, true, 0, 10, 0, 5, 1, 0, true},
      {false, true, 0, 10, 0, 1, 0, 0, true},
  };
  for (const auto& c : cases) {
    const POrderDesign d =
        ChoosePOrderDesign({c.set, c.client, c.set_design, c.default_layout, c.other_layout, c.in_use, 1});
    EXPECT_EQ(d.wanted, c.wanted) << c.set << c.client << " " << c.set_design << "/" << c.in_use;
    EXPECT_EQ(d.saved, c.saved) << c.set << c.client;
    EXPECT_EQ(d.direct, c.direct) << c.set << c.client;
  }
}

// What each twin hands the previewer and names its outputs, as the user
// meets them: the PDF twin's numbered pages without a connector, its palette
// and upper-case help file; the printed twin's option bytes and spreadsheet.
TEST(POrderFrame, EachTwinsPreviewerTextsAndOutputNames) {
  struct Case {
    DocumentTwin twin;
    std::array<std::uint8_t, 6> options;
    const char* page_text;
    const char* connector;
    std::int32_t palette;
    const char* help;
    const char* spreadsheet;
  } cases[] = {
      {DocumentTwin::Pdf, {18, 0, 1, 132, 128, 115}, "PageNumber##", "", 256, "TOLVAN.HLP", ""},
      {DocumentTwin::Printed,
       {18, 0, 25, 132, 128, 123},
       "Page ###",
       "of",
       0,
       "Tolvan.hlp",
       "Purchase-order"},
  };
  for (const auto& c : cases) {
    const FrameSpec s = POrderFrame(c.twin);
    SCOPED_TRACE(s.procedure);
    EXPECT_EQ(s.previewer.options, c.options);
    EXPECT_EQ(s.previewer.page_text, c.page_text);
    EXPECT_EQ(s.previewer.connector_text, c.connector);
    EXPECT_EQ(s.previewer.new_palette, c.palette);
    EXPECT_EQ(s.previewer.restore_help, c.help);
    EXPECT_EQ(s.previewer.col_correction, 500);
    EXPECT_EQ(s.previewer.row_correction, 10);
    if (*c.spreadsheet) {
      EXPECT_EQ(s.output.spreadsheet_stem, c.spreadsheet);
    }
  }
}

std::size_t IndexOf(const std::vector<std::string>& labels, const std::string& label) {
  return static_cast<std::size_t>(std::find(labels.begin(), labels.end(), label) - labels.begin());
}

TEST(POrderCatalogue, TwinsOfferTheSameRecordsInOrder) {
  const auto pdf =
      CatalogueLabels(POrderCatalogue(DocumentTwin::Pdf),
                      std::vector<std::string_view>{"LOC:Net", "LOC:Tax", "LOC:ItemTotal", "LOC:ItemNet",
                                                    "LOC:Total", "LOC:ItemTax", "LOC:DiscountAmt",
                                                    "LOC:Signature", "LOC:TabPrompts", "LOC:TabText"});
  const auto printed =
      CatalogueLabels(POrderCatalogue(DocumentTwin::Printed),
                      std::vector<std::string_view>{"LOC:Signature", "LOC:TabPrompts", "LOC:TabText"});
  ASSERT_GT(pdf.size(), 60u);
  EXPECT_EQ(pdf.front(), "TAB:TEXTVALUE01");
  EXPECT_EQ(pdf[60], "LOC:NET");
  EXPECT_EQ(printed[60], "LOC:SIGNATURE");
  struct Case {
    const char* label;
    bool in_pdf, in_printed;
  } cases[] = {
      {"LOC:DISCOUNTAMT", true, false},
      {"TXT:TEXTVALUE", true, false},
      {"CMPY:COMPANYLOGO", true, true},
      {"HDR:REFERENCE", true, true},
      {"NTE:NOTES", true, true},
      {"TAX:TAXCODE", true, true},
      {"OW:DESCRIPTION", true, true},
      {"MTL:DESCRIPTION", true, true},
      // Never offered: a secret, the company numbers the company filter
      // tests, the records' identifiers and links.
      {"SUP:TRANSFERSECRET", false, false},
      {"HDR:COMPANYNO", false, false},
      {"MTL:COMPANYNO", false, false},
      {"MTL:MATERIALID", false, false},
      {"SUP:LAYOUTSETID", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IndexOf(pdf, c.label) < pdf.size(), c.in_pdf) << c.label;
    EXPECT_EQ(IndexOf(printed, c.label) < printed.size(), c.in_printed) << c.label;
  }
  // The records follow one another in the same order in both twins.
  for (const auto* labels : {&pdf, &printed}) {
    // The records begin after the leading rows, which end with the logo.
    const auto records =
        labels->begin() + static_cast<std::ptrdiff_t>(IndexOf(*labels, "CMPY:COMPANYLOGO")) + 1;
    std::vector<std::size_t> at;
    for (const char* first : {"HDR:", "SUP:", "ITM:", "CON:", "ORD:", "SUSER_:", "MTL:", "OW:", "CUR:",
                              "SPTXT:", "TAX:", "NTE:", "CLI:", "SY:", "CMPY:"}) {
      const auto it =
          std::find_if(records, labels->end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
      ASSERT_NE(it, labels->end()) << first;
      at.push_back(static_cast<std::size_t>(it - labels->begin()));
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  }
}

class POrderRun : public tv::testing::LibraryDemoTest {
 protected:
  POrderRun()
      : LibraryDemoTest({.prefix = "porder_run", .company = 0, .tag_sets = {tagset::kPurchaseOrders}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(dict::Access::HEADER.Open(), 0);
    gen::SetOutboxFolder(dir_ / "outbox");
  }
  void TearDown() override {
    gen::SetOutboxFolder({});
    dict::DEF.POrderApproval = 0;
    dict::Access::HEADER.Close();
    LibraryDemoTest::TearDown();
  }
  std::filesystem::path Orders() const {
    return std::filesystem::path(std::string(dict::INI.DocumentsFolder.clipped())) / "porders";
  }
  std::string Text(const std::string& name) const {
    return tv::testing::RunTool({"pdftotext", "-layout", (Orders() / name).string(), "-"}).out;
  }
  // The PDF twin for one header, as a dispatcher or the host calls it.
  std::string Pdf(std::int32_t header, const char* method, const char* script = "", bool hardcopy = false) {
    dict::HDR.HeaderID = header;
    EXPECT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0) << header;
    OutputRequest request{};
    request.OUTPUTTO = method;
    request.OVERWRITE = 1;
    request.SETPRINTED = 1;
    request.HARDCOPY = hardcopy ? 1 : 0;
    auto parsed = ui::Script::Parse(script);
    EXPECT_TRUE(parsed);
    ui::Session session(std::move(*parsed));
    ui::Session::Scope in(session);
    return PDFPOrders(request);
  }
  void Printed(std::initializer_list<std::int32_t> headers) {
    for (std::int32_t id : headers) dict::SetTag_PtrM(tagset::kPurchaseOrders, id);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    request.SETPRINTED = 1;
    ui::Session session;
    ui::Session::Scope in(session);
    PrintPOrders(request);
  }
  // A column of a stored row, as the database holds it.
  std::string Stored(const std::string& sql) const {
    std::string out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(database().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        if (const auto* text = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(text);
      sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
  }
  std::string Mails() const {
    std::string all;
    if (std::filesystem::is_directory(dir_ / "outbox"))
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "outbox"))
        all += tv::testing::Slurp(e.path());
    return all;
  }
};

TEST_F(POrderRun, OnePdfPerOrderInItsSuppliersWordsAndItsCurrency) {
  const std::string path = Pdf(201, "PDF");
  EXPECT_EQ(path, (Orders() / "3001.pdf").string());
  const std::string first = Text("3001.pdf");
  for (const char* shown : {"Paper Company Ltd", "130gsm silk", "605.00", "Deliver to the goods entrance"})
    EXPECT_TRUE(tv::testing::Has(first, shown)) << shown << "\n" << first;
  EXPECT_EQ(Stored("SELECT Document FROM HEADER WHERE HeaderID = 201"), path);
  // The lines are the design's second detail; its first and third never print.
  EXPECT_FALSE(tv::testing::Has(first, "End of order")) << first;
  // Euros at 1.15: the order prints 230.00, the database keeps 200.00.
  Pdf(202, "PDF");
  const std::string second = Text("3002.pdf");
  EXPECT_TRUE(tv::testing::Has(second, "230.00")) << second;
  EXPECT_FALSE(tv::testing::Has(second, "200.00")) << second;
  EXPECT_EQ(Stored("SELECT Net FROM HEADER WHERE HeaderID = 202"), "20000");
  EXPECT_EQ(Stored("SELECT Net FROM ITEMS WHERE ItemID = 18003"), "20000");
}

// An order in a currency without a rate is refused in the words every
// document kind refuses in, naming the order: nothing of it is written.
TEST_F(POrderRun, AnOrderWithoutItsRateIsNotIssued) {
  dict::HDR.HeaderID = 202;
  ASSERT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0);
  const std::string reference(dict::HDR.Reference.clipped());
  dict::HDR.CurrencyRate = Decimal::Parse("0");
  ASSERT_EQ(dict::Access::HEADER.Update(), 0);
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  request.SETPRINTED = 1;
  ui::Session session;
  ui::Session::Scope in(session);
  EXPECT_EQ(PDFPOrders(request), "");
  std::string said;
  for (const auto& l : session.GetTranscript().Lines()) said += l + "\n";
  for (const auto& m : session.GetTranscript().Messages()) said += m.text + "\n";
  EXPECT_TRUE(tv::testing::Has(said, "PDFPOrders: purchase order " + reference +
                                         " is not issued: its currency EUR has no exchange rate"))
      << said;
  EXPECT_FALSE(std::filesystem::exists(Orders() / "3002.pdf"));
  EXPECT_EQ(Stored("SELECT Printed FROM HEADER WHERE HeaderID = 202"), "0");
}

TEST_F(POrderRun, AnUnapprovedOrderWaitsWhileTheGateIsOn) {
  dict::DEF.POrderApproval = 1;
  EXPECT_EQ(Pdf(204, "PDF"), "");
  EXPECT_FALSE(std::filesystem::exists(Orders() / "3004.pdf"));
  EXPECT_EQ(Stored("SELECT Printed FROM HEADER WHERE HeaderID = 204"), "0");
  dict::DEF.POrderApproval = 0;
  EXPECT_EQ(Pdf(204, "PDF"), (Orders() / "3004.pdf").string());
}

TEST_F(POrderRun, MailGoesToTheContactElseTheSupplier) {
  Pdf(202, "fax");
  const std::string fax = tv::testing::Slurp(dir_ / "outbox" / "mail.txt");
  EXPECT_TRUE(tv::testing::Has(fax, "fax 01632 960123")) << fax;
  std::filesystem::remove_all(dir_ / "outbox");
  Pdf(201, "EMAIL");
  const std::string mail = Mails();
  EXPECT_TRUE(tv::testing::Has(mail, "orders@paperco.invalid")) << mail;
  EXPECT_TRUE(tv::testing::Has(mail, "3001.pdf")) << mail;
}

// An order is stamped and sent only once its PDF was written and kept: not
// when the user declines the sending after a cancelled preview, nor when
// the PDF cannot be written; the answer then names no file.
TEST_F(POrderRun, NothingIsSentOrStampedWithoutItsPdf) {
  EXPECT_EQ(Pdf(201, "EMAIL", "answer Yes\nchoose RPM_REPORTPREVIEW abort\nanswer No\n", true), "");
  EXPECT_FALSE(std::filesystem::exists(Orders() / "3001.pdf"));
  EXPECT_EQ(Mails(), "");
  EXPECT_EQ(Stored("SELECT Printed FROM HEADER WHERE HeaderID = 201"), "0");
  // The orders' folder is a file: no PDF can be written there.
  std::filesystem::remove_all(Orders());
  std::ofstream(Orders()) << "not a folder\n";
  EXPECT_EQ(Pdf(201, "EMAIL"), "");
  EXPECT_EQ(Mails(), "");
  EXPECT_EQ(Stored("SELECT Printed FROM HEADER WHERE HeaderID = 201"), "0");
  std::filesystem::remove(Orders());
}

// The printed run: one PDF per approved order, nothing of one order's
// client on the next, no master record written for a layout set that is
// gone, and the user's tags emptied.
TEST_F(POrderRun, ThePrintedRunKeepsEachOrdersPdf) {
  dict::DEF.POrderApproval = 1;
  const std::string riverside = Stored("SELECT LayoutSetID FROM SUPPLIER WHERE SupplierID = 18002");
  Printed({202, 201, 203, 204});
  for (const char* name : {"3001.pdf", "3002.pdf", "3003.pdf"})
    EXPECT_TRUE(std::filesystem::is_regular_file(Orders() / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(Orders() / "3004.pdf"));
  EXPECT_TRUE(tv::testing::Has(Text("3002.pdf"), "Acme Widgets Ltd"));
  // 3003 follows ACME's 3002 in the run.
  EXPECT_FALSE(tv::testing::Has(Text("3003.pdf"), "Acme"));
  EXPECT_FALSE(tv::testing::Has(Text("3001.pdf"), "Acme"));
  EXPECT_EQ(Stored("SELECT LayoutSetID FROM SUPPLIER WHERE SupplierID = 18002"), riverside);
  EXPECT_EQ(riverside, "98");
  EXPECT_EQ(dict::CNTTAG_PTRM(tagset::kPurchaseOrders), 0);
}

// Each order in the design its owner's layout set names: FINISHCO's own
// design for its order, and the run's design again for PAPERCO's next,
// which has no layout set.
TEST_F(POrderRun, EachOrderPrintsInItsOwnersDesign) {
  auto& header = dict::Access::HEADER;
  header.Clear();
  dict::HDR.HeaderID = 200;
  dict::HDR.Type = "PO";
  dict::HDR.Reference = "3000";
  dict::HDR.SupplierID = 18001;
  dict::HDR.CheckedFlag = 1;
  dict::HDR.CurrencyRate = Decimal::Parse("1");
  ASSERT_EQ(header.TryInsert(), 0);
  auto& items = dict::Access::ITEMS;
  ASSERT_EQ(items.Open(), 0);
  items.Clear();
  dict::ITM.ItemID = 18098;
  dict::ITM.HeaderID = 200;
  dict::ITM.ItemNo = 1;
  dict::ITM.Type = "PO";
  dict::ITM.PrintLine = 1;
  dict::ITM.OutworkID = 18002;
  dict::ITM.Code = "CLICK";
  ASSERT_EQ(items.TryInsert(), 0);
  items.Close();
  Printed({200, 201});
  EXPECT_TRUE(tv::testing::Has(Text("3000.pdf"), "Purchase order to a finisher")) << Text("3000.pdf");
  const std::string next = Text("3001.pdf");
  EXPECT_TRUE(tv::testing::Has(next, "Purchase order")) << next;
  EXPECT_FALSE(tv::testing::Has(next, "to a finisher")) << next;
}

// The printed run prints each order's attachment records meant to go out
// (output flag 1 or 2) after its preview, in its own previewer settings.
TEST_F(POrderRun, ThePrintedRunPrintsEveryAttachmentMeantToGoOut) {
  dict::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
  auto& att = dict::Access::ATTACHMENTS;
  ASSERT_EQ(att.Open(), 0);
  for (const auto& [output, printed] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, true}}) {
    SCOPED_TRACE(output);
    std::filesystem::remove_all(dir_ / "outbox");
    dict::ATT.AttachmentID = 18001;
    ASSERT_EQ(att.TryFetch(dict::ATT_AttachmentIDKey), 0);
    dict::ATT.Output = static_cast<std::uint8_t>(output);
    ASSERT_EQ(att.Update(), 0);
    dict::SetTag_PtrM(tagset::kPurchaseOrders, 201);
    OutputRequest request{};
    request.OUTPUTTO = "PRINT";
    request.ATTACHMENTS = 1;
    auto script = ui::Script::Parse("choose RPM_REPORTPREVIEW close\nanswer Yes\n");
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    {
      ui::Session::Scope in(session);
      PrintPOrders(request);
    }
    std::string transcript;
    for (const auto& l : session.GetTranscript().Lines()) transcript += l + "\n";
    EXPECT_TRUE(
        tv::testing::Has(transcript, "preview of PrintPOrders, 1 page(s); options 18,0,25,132,128,123"))
        << transcript;
    const auto shell = dir_ / "outbox" / "shell.txt";
    const std::string shelled = std::filesystem::exists(shell) ? tv::testing::Slurp(shell) : std::string();
    EXPECT_EQ(tv::testing::Has(shelled, "spec-sheet.pdf"), printed) << shelled;
  }
  att.Close();
  dict::GLO::NONTHREADED.AttachmentsFolder = "";
}

// A material's picture is the file its record names: the demo's silk names
// its picture file whole, as the order hands it to the image control.
TEST_F(POrderRun, TheDemoMaterialNamesItsPictureFile) {
  const std::string image = Stored("SELECT ImageFile FROM MATERIAL WHERE MaterialID = 101");
  EXPECT_TRUE(std::filesystem::is_regular_file(image)) << image;
}

// Both twins' progress window offers "&Cancel" and no other button.
TEST_F(POrderRun, TheProgressWindowOnlyCancels) {
  const auto w = ui::Window::Load("report$PrintPOrders_report", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(w);
  std::vector<std::string> buttons;
  for (int feq : w->Controls())
    if (w->Find(feq)->type == ui::ctl::Button) buttons.push_back(w->Prop(feq, ui::prop::Text).ToString());
  EXPECT_EQ(buttons, std::vector<std::string>{"&Cancel"});
}

// The PDF twin takes the previewer's destination from the print mode as the
// printed one does: a mode that asks for the printer first and is cancelled
// writes nothing.
TEST_F(POrderRun, ThePdfTwinFollowsThePrintMode) {
  for (const auto& [mode, written] : {std::pair{5, false}, std::pair{1, false}, std::pair{2, true}}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove_all(Orders());
    dict::GLO::THREADED.PrintMode = static_cast<std::uint8_t>(mode);
    const std::string path = Pdf(201, "PDF", "choose \"Select Printer\" cancel\n");
    dict::GLO::THREADED.PrintMode = 0;
    EXPECT_EQ(!path.empty(), written) << path;
    EXPECT_EQ(std::filesystem::exists(Orders() / "3001.pdf"), written);
  }
}

// The printed twin shows the supplier's fax where the order's contact has
// none (FINISHCO's contact has neither fax nor e-mail); the PDF twin shows
// the contact as it is.
TEST_F(POrderRun, OnlyThePrintedOrderFillsTheContactFromTheSupplier) {
  auto type = designer::FindType(*db_, "Purchase orders");
  ASSERT_TRUE(type);
  auto standard = designer::FindDesignByName(*db_, type->number, "Standard");
  ASSERT_TRUE(standard);
  designer::Design d;
  ASSERT_TRUE(designer::LoadDesign(*db_, standard->number, d).ok());
  d.name = "With the contact's fax";
  designer::Control fax;
  fax.band = designer::band::Detail;
  fax.detail = 2;
  fax.x = 5300;
  fax.y = 420;
  fax.width = 1900;
  fax.height = 200;
  fax.use = "CON:Fax";
  fax.picture = "@s25";
  d.controls.push_back(fax);
  int number = 0;
  ASSERT_TRUE(designer::SaveDesign(*db_, d, {}, &number).ok());
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  request.OTHERLAYOUT = number;
  request.DEFAULTLAYOUT = number;
  dict::HDR.HeaderID = 202;
  ASSERT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0);
  {
    ui::Session session;
    ui::Session::Scope in(session);
    PDFPOrders(request);
  }
  EXPECT_FALSE(tv::testing::Has(Text("3002.pdf"), "01632 960123")) << Text("3002.pdf");
  std::filesystem::remove_all(Orders());
  dict::SetTag_PtrM(tagset::kPurchaseOrders, 202);
  {
    ui::Session session;
    ui::Session::Scope in(session);
    PrintPOrders(request);
  }
  const std::string printed = Text("3002.pdf");
  EXPECT_TRUE(tv::testing::Has(printed, "01632 960123")) << printed;
  // Its totals, in euros, as the PDF twin's.
  EXPECT_TRUE(tv::testing::Has(printed, "276.00")) << printed;
}

// A line whose job is gone shows no job, estimate or specification of the
// line before, in both twins.
TEST_F(POrderRun, ALineWithoutItsJobShowsNone) {
  auto& items = dict::Access::ITEMS;
  ASSERT_EQ(items.Open(), 0);
  items.Clear();
  dict::ITM.ItemID = 18099;
  dict::ITM.HeaderID = 201;
  dict::ITM.ItemNo = 3;
  dict::ITM.Type = "PO";
  dict::ITM.PrintLine = 1;
  dict::ITM.OrderID = 99999;
  dict::ITM.Code = "NOJOB";
  ASSERT_EQ(items.TryInsert(), 0);
  items.Close();
  auto line_of = [](const std::string& text, const std::string& what) {
    const auto at = text.find(what);
    if (at == std::string::npos) return std::string();
    const auto from = text.rfind('\n', at);
    return text.substr(from == std::string::npos ? 0 : from + 1, text.find('\n', at) - from);
  };
  Pdf(201, "PDF");
  std::string line = line_of(Text("3001.pdf"), "NOJOB");
  ASSERT_FALSE(line.empty());
  EXPECT_FALSE(tv::testing::Has(line, "1010")) << line;
  std::filesystem::remove_all(Orders());
  Printed({201});
  line = line_of(Text("3001.pdf"), "NOJOB");
  ASSERT_FALSE(line.empty());
  EXPECT_FALSE(tv::testing::Has(line, "1010")) << line;
}

// The fields a purchase order's design prints of its supplier, lines and
// their materials, and no step of the kind reads, come with those records
// read narrowed all the same: the orders print as they do read whole.
TEST_F(POrderRun, FieldsOnlyTheDesignPrintsComeWithTheNarrowedMembers) {
  const auto reads = DocumentMemberReads();
  for (const std::string_view printed : {"SUP:Name", "ITM:Quantity", "MTL:Description"})
    ASSERT_EQ(std::find(reads.begin(), reads.end(), printed), reads.end()) << printed;
  ASSERT_TRUE(db_->Exec("UPDATE SUPPLIER SET Name = 'Narrowly Read Supplier' WHERE SupplierID = "
                        "(SELECT SupplierID FROM HEADER WHERE HeaderID = 201)")
                  .ok());
  std::string texts[2];
  for (const bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    std::filesystem::remove_all(Orders());
    Printed({201, 202});
    data::ForceWholeReads(false);
    texts[whole ? 1 : 0] = Text("3001.pdf") + Text("3002.pdf");
  }
  EXPECT_TRUE(tv::testing::Has(texts[0], "Narrowly Read Supplier")) << texts[0];
  EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace tv::lib
