// Invoices and credit notes: the design choice and the catalogue on their
// own, then both procedures on the demo database in this process (where the
// user's tags live): pages cut per invoice, what differs between the twins,
// the conversion into the invoice's currency, the payment link and the
// attachments of an e-mailed invoice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/documents/document_mail.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_pdfs.h"
#include "library/documents/invoices/PrintInvoices_report.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/file.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;
using tv::testing::Has;

TEST(ChooseInvoiceDesign, TheSetsDesignForAnInvoiceOrACreditNoteElseTheRequestsElseTheRunsOwn) {
  struct Case {
    const char* net;
    bool set;
    std::int32_t set_invoice, set_credit, def, other, starting;
    bool credit;
    std::int32_t design, saved;
  } cases[] = {
      {"600.00", true, 965, 977, 1, 2, 9, false, 965, 1},
      {"-96.00", true, 965, 977, 1, 2, 9, true, 977, 2},
      {"0.00", true, 965, 977, 1, 2, 9, false, 965, 1},  // nothing due is no credit
      {"-0.01", true, 965, 977, 1, 2, 9, true, 977, 2},
      {"-96.00", true, 965, 0, 1, 2, 9, true, 2, 2},  // a set without a credit-note design
      {"600.00", true, 0, 977, 1, 2, 9, false, 1, 1},
      {"600.00", false, 965, 977, 1, 2, 9, false, 1, 1},  // no set: its designs are not looked at
      {"-96.00", false, 965, 977, 1, 2, 9, true, 2, 2},
      {"-96.00", false, 0, 0, 1, 0, 9, true, 9, 9},  // nothing asked: the run's own design
      {"600.00", false, 0, 0, 0, 0, 9, false, 9, 9},
      {"600.00", false, 0, 0, 0, 0, 0, false, 0, 0},  // nothing at all: the design in force stays
  };
  for (const auto& c : cases) {
    const InvoiceDesign d = ChooseInvoiceDesign({.converted_net = Decimal::Parse(c.net),
                                                 .has_layout_set = c.set,
                                                 .set_invoice_design = c.set_invoice,
                                                 .set_credit_design = c.set_credit,
                                                 .default_layout = c.def,
                                                 .other_layout = c.other,
                                                 .starting_design = c.starting});
    SCOPED_TRACE(std::string(c.net) + (c.set ? " set" : " no set"));
    EXPECT_EQ(d.credit_note, c.credit);
    EXPECT_EQ(d.design, c.design);
    EXPECT_EQ(d.saved, c.saved);
  }
}

// The catalogue offers its labels upper-cased, its leading rows first,
// each record once, and never a secret of the records it reads. A label
// comes twice only as a leading image row that its record's block offers
// again: both name the same field.
TEST(InvoiceCatalogue, UpperCasedEachRecordOnceAndNoSecret) {
  const std::string_view locals[] = {"LOC:TabText", "LOC:TabPrompts"};
  const std::vector<std::string> labels = CatalogueLabels(InvoiceCatalogue(), locals);
  ASSERT_GT(labels.size(), 60u);
  EXPECT_EQ(labels.front(), "TAB:TEXTVALUE01");
  // The material offers its picture alone, among the leading rows.
  const std::set<std::string> leading_images = {"SY:COMPANYLOGO", "ORD:IMAGEFILE", "SUSER_:SIGNATURE",
                                                "CMPY:COMPANYLOGO"};
  std::map<std::string, int> seen;
  for (const auto& l : labels) {
    EXPECT_EQ(l, Upper(l));
    ++seen[l];
  }
  for (const auto& [label, times] : seen) EXPECT_EQ(times, leading_images.count(label) ? 2 : 1) << label;
  for (const char* wanted :
       {"GLO:DATE",         "LOC:TABTEXT",      "LOC:TABPROMPTS", "ORD:IMAGEFILE",   "MTL:IMAGEFILE",
        "SUSER_:SIGNATURE", "CMPY:COMPANYLOGO", "HDR:NET",        "HDR:EXTERNALURL", "ITM:NET",
        "ITM:DESCRIPTION",  "CLI:NAME",         "CON:EMAIL",      "CUR:SYMBOL",      "TAX:TAXRATE",
        "OFF:NAME",         "OFFA:NAME",        "SPTXT:BRIEF",    "TXT:TEXTVALUE",   "SY:NAME",
        "CMPY:BANKACCTNO"})
    EXPECT_TRUE(seen.count(wanted)) << wanted;
  for (const char* secret : {"CLI:TRANSFERSECRET", "CON:WEBPASSWORD", "CON:WEBRESETTOKEN", "SY:GOOGLEAPIKEY"})
    EXPECT_FALSE(seen.count(secret)) << secret;
}

// The previewer's PDF target: each twin's title and subject, no author nor
// keywords.
TEST(InvoiceFrame, EachTwinsPdfTargetTexts) {
  const struct {
    bool pdf;
    const char *title, *subject;
  } cases[] = {{true, "Sales invoice", "Sales invoice"}, {false, "KQ Report", "PrintInvoices"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf ? "PDF" : "printed");
    const FrameSpec s = InvoiceFrame(c.pdf);
    EXPECT_EQ(s.output.pdf_title, c.title);
    EXPECT_EQ(s.output.pdf_subject, c.subject);
    EXPECT_EQ(s.output.pdf_author, "");
    EXPECT_EQ(s.output.pdf_keywords, "");
  }
}

class InvoiceRun : public tv::testing::LibraryDemoTest {
 protected:
  InvoiceRun() : LibraryDemoTest({.prefix = "invoice_run", .company = 0, .tag_sets = {tagset::kInvoices}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    gen::SetOutboxFolder(dir_ / "outbox");
    // The session's folders are set once a process: this test's own.
    dict::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
    dict::GLO::EMAIL = (dir_ / "templates" / "email").string();
    for (auto* fm : Files()) ASSERT_EQ(fm->Open(), 0);
  }
  void TearDown() override {
    for (auto* fm : Files()) fm->Close();
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    dict::GLO::EMAIL = "";
    gen::SetOutboxFolder({});
    LibraryDemoTest::TearDown();
  }
  static std::vector<classlib::FileManager*> Files() {
    return {&dict::Access::HEADER, &dict::Access::ITEMS, &dict::Access::DEFAULTS};
  }

  fs::path Invoices() const {
    return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "invoices";
  }

  // The header as stored.
  dict::HEADER_Record Stored(std::int32_t id) {
    dict::Access::HEADER.Clear();
    dict::HDR.HeaderID = id;
    EXPECT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0) << id;
    return dict::HDR;
  }
  void Update(std::int32_t id, const std::function<void()>& change) {
    Stored(id);
    change();
    ASSERT_EQ(dict::Access::HEADER.Update(), 0);
  }
  void Line(std::int32_t item, std::int32_t header, int no, int print, const std::string& description,
            const char* net = "1.00") {
    dict::Access::ITEMS.Clear();
    dict::ITM.ItemID = item;
    dict::ITM.HeaderID = header;
    dict::ITM.ItemNo = static_cast<decltype(dict::ITM.ItemNo)>(no);
    dict::ITM.Type = "SI";
    dict::ITM.PrintLine = static_cast<std::uint8_t>(print);
    dict::ITM.Description = description;
    dict::ITM.Net = Decimal::Parse(net);
    dict::ITM.Total = Decimal::Parse(net);
    ASSERT_EQ(dict::Access::ITEMS.Insert(), 0);
  }
  void Sql(const std::string& statement) { ASSERT_TRUE(db_->Exec(statement).ok()) << statement; }
  // The web tasks logged for an invoice: description and upload flag.
  std::vector<std::pair<std::string, int>> Tasks(std::int32_t id) {
    std::vector<std::pair<std::string, int>> out;
    auto& tasks = dict::Access::WEBTASK;
    EXPECT_EQ(tasks.Open(), 0);
    tasks.Clear();
    if (tasks.SetKeyFrom(dict::WTSK_TaskIDKey) == 0)
      while (tasks.Next() == 0)
        if (dict::WTSK.RecordID == id)
          out.emplace_back(std::string(dict::WTSK.Description.clipped()), +dict::WTSK.UploadPDF);
    tasks.Close();
    return out;
  }
  static std::string PdfInfo(const fs::path& pdf) {
    return tv::testing::RunTool({"pdfinfo", pdf.string()}).out;
  }
  void Defaults(const std::function<void()>& change) {
    dict::Access::DEFAULTS.Clear();
    dict::DEF.RecordID = 1;
    ASSERT_EQ(dict::Access::DEFAULTS.TryFetch(dict::DEF_RecordIDKey), 0);
    change();
    ASSERT_EQ(dict::Access::DEFAULTS.Update(), 0);
  }
  void Gate(int on) {
    Defaults([on] { dict::DEF.InvoiceApproval = static_cast<std::int16_t>(on); });
  }

  // PDFInvoices on the invoice, as its caller has it in the buffer; what
  // the user was shown goes into said_.
  std::string Pdf(std::int32_t id, OutputRequest request, const std::string& script = "",
                  std::uint8_t alternative_template = 0) {
    Stored(id);
    auto parsed = ui::Script::Parse(script);
    EXPECT_TRUE(parsed);
    ui::Session session(std::move(*parsed));
    ui::Session::Scope in(session);
    const std::string path = PDFInvoices(request, alternative_template);
    Said(session);
    return path;
  }
  void Printed(std::initializer_list<std::int32_t> ids, OutputRequest request) {
    for (std::int32_t id : ids) dict::SetTag_PtrM(tagset::kInvoices, id);
    ui::Session session;
    ui::Session::Scope in(session);
    PrintInvoices(request);
    Said(session);
    tags_after_.clear();
    for (std::int32_t id = dict::FstTag_PtrM(tagset::kInvoices); id != 0;
         id = dict::NXTTAG_PTRM(tagset::kInvoices))
      tags_after_.push_back(id);
    dict::NEWTAG_PTRM(tagset::kInvoices);
  }
  void Said(ui::Session& session) {
    said_.clear();
    for (const auto& l : session.GetTranscript().Lines()) said_ += l + "\n";
    for (const auto& m : session.GetTranscript().Messages()) said_ += m.caption + "|" + m.text + "\n";
  }
  static int Pages(const fs::path& pdf) {
    const std::string info = tv::testing::RunTool({"pdfinfo", pdf.string()}).out;
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
  }
  static std::string Text(const fs::path& pdf) {
    return tv::testing::RunTool({"pdftotext", pdf.string(), "-"}).out;
  }
  std::vector<std::string> Mails() const {
    std::vector<std::string> mails;
    if (fs::is_directory(dir_ / "outbox"))
      for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") mails.push_back(tv::testing::Slurp(e.path()));
    return mails;
  }

  std::string said_;
  std::vector<std::int32_t> tags_after_;  // the user's tags as a printed run left them
};

OutputRequest Request(std::string_view method, std::uint8_t set_printed = 0) {
  OutputRequest r{};
  r.OUTPUTTO = method;
  r.SETPRINTED = set_printed;
  r.OVERWRITE = 1;
  return r;
}

// One printed run over invoices of none, one, two and three hundred pages:
// each PDF holds its own invoice's pages and nothing of another's; the
// invoice that printed nothing has no PDF and no stamp.
TEST_F(InvoiceRun, EachInvoiceTakesItsOwnPagesOfTheRun) {
  // Invoice 1241 grows to three hundred pages.
  constexpr int kLines = 300 * 34;
  for (int l = 1; l <= kLines; ++l) Line(900000 + l, 108, 100 + l, 1, "Long line " + std::to_string(l));
  Printed({105, 101, 107, 108}, Request("PDF", 1));
  // The user's tags stay as they were, the one of the invoice that printed nothing too.
  std::sort(tags_after_.begin(), tags_after_.end());
  EXPECT_EQ(tags_after_, (std::vector<std::int32_t>{101, 105, 107, 108}));
  EXPECT_FALSE(fs::exists(Invoices() / "1238.pdf"));
  EXPECT_EQ(Stored(105).Printed, 0);
  EXPECT_EQ(Pages(Invoices() / "1234.pdf"), 1);
  EXPECT_EQ(Pages(Invoices() / "1240.pdf"), 2);
  EXPECT_GE(Pages(Invoices() / "1241.pdf"), 300);
  const std::string one = Text(Invoices() / "1234.pdf"), two = Text(Invoices() / "1240.pdf");
  const std::string many = Text(Invoices() / "1241.pdf");
  EXPECT_TRUE(Has(one, "5,000 A5 leaflets"));
  EXPECT_FALSE(Has(one, "Catalogue page"));
  for (int l : {1, 30, 60}) EXPECT_TRUE(Has(two, "Catalogue page " + std::to_string(l) + "\n")) << l;
  EXPECT_FALSE(Has(two, "leaflets"));
  EXPECT_FALSE(Has(two, "Long line"));
  for (int l : {1, kLines / 2, kLines}) EXPECT_TRUE(Has(many, "Long line " + std::to_string(l) + "\n")) << l;
  EXPECT_FALSE(Has(many, "Catalogue page"));
  for (std::int32_t id : {101, 107, 108}) EXPECT_EQ(Stored(id).Printed, 1) << id;
}

// What the twins do differently, as data: which lines print, which
// invoices an "ASPARENT" run leaves to the other twin, and whose address a
// contact without one shows.
TEST_F(InvoiceRun, TheTwinsDifferOnlyAsTheirRowsSay) {
  Line(990001, 101, 3, 2, "Line flagged 2");
  // A line flagged other than 1: the PDF shows it, the paper does not.
  ASSERT_FALSE(Pdf(101, Request("PDF")).empty()) << said_;
  EXPECT_TRUE(Has(Text(Invoices() / "1234.pdf"), "Line flagged 2"));
  fs::remove(Invoices() / "1234.pdf");
  Printed({101}, Request("PDF"));
  EXPECT_FALSE(Has(Text(Invoices() / "1234.pdf"), "Line flagged 2"));
  EXPECT_TRUE(Has(Text(Invoices() / "1234.pdf"), "Artwork"));

  // "ASPARENT": 1240 goes on paper (its own method "Print"), 1234 by e-mail.
  struct Case {
    bool printed_twin;
    std::int32_t id;
    const char* file;
    bool written;
  } cases[] = {
      {false, 101, "1234.pdf", true},
      {false, 107, "1240.pdf", false},
      {true, 101, "1234.pdf", false},
      {true, 107, "1240.pdf", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printed_twin ? "PrintInvoices " : "PDFInvoices ") + c.file);
    fs::remove_all(Invoices());
    OutputRequest r = Request("ASPARENT");
    r.SENDDIALOG = 0;
    if (c.printed_twin) {
      Printed({c.id}, r);
    } else {
      const std::string path = Pdf(c.id, r, "choose EMAILDIALOG \"send\"\n");
      EXPECT_EQ(path.empty(), !c.written);
    }
    EXPECT_EQ(fs::exists(Invoices() / c.file), c.written);
  }
}

// A run that finds no invoice of its own: the PDF twin's close empties the
// attachment queue, the printed run leaves it as it stands and ends as the
// class library ends an empty run; both say why nothing was written.
TEST_F(InvoiceRun, OnlyThePdfTwinEmptiesTheAttachmentQueueOnClose) {
  for (const bool printed : {false, true}) {
    SCOPED_TRACE(printed ? "PrintInvoices" : "PDFInvoices");
    dict::GLO::ATTACHMENTQ.Free();
    dict::GLO::ATTACHMENTQ.buffer.FileName = "left.pdf";
    dict::GLO::ATTACHMENTQ.Add();
    if (printed) {
      Printed({999999}, Request("PDF"));
    } else {
      dict::Access::HEADER.Clear();
      dict::HDR.HeaderID = 999999;
      ui::Session session;
      ui::Session::Scope in(session);
      EXPECT_EQ(PDFInvoices(Request("PDF"), 0), "");
      Said(session);
    }
    std::vector<std::string> queue;
    for (const auto& q : dict::GLO::ATTACHMENTQ) queue.emplace_back(q.FileName.view());
    EXPECT_EQ(queue, printed ? std::vector<std::string>{"left.pdf"} : std::vector<std::string>{});
    EXPECT_EQ(dict::GlobalResponse, 2);
    EXPECT_TRUE(Has(said_, printed ? "PrintInvoices: none of the 1 records tagged in set"
                                   : "PDFInvoices: the HEADER record 999999 is not one it prints"))
        << said_;
  }
  dict::GLO::ATTACHMENTQ.Free();
}

// Every amount in the invoice's currency on the page, as stored in the
// row; a rate of 0 is 1 only for the base currency, and an amount its field
// cannot hold stops that invoice with a line naming it.
TEST_F(InvoiceRun, AmountsInTheInvoicesCurrencyNeverStored) {
  ASSERT_FALSE(Pdf(102, Request("PDF", 1)).empty()) << said_;
  const std::string page = Text(Invoices() / "1235.pdf");
  for (const char* shown : {"168.20", "33.64", "201.84"}) EXPECT_TRUE(Has(page, shown)) << shown << page;
  EXPECT_FALSE(Has(page, "145.00"));
  const auto row = Stored(102);
  EXPECT_EQ(row.Printed, 1);
  EXPECT_EQ(row.Net.get(), Decimal::Parse("145.00"));
  EXPECT_EQ(row.Tax.get(), Decimal::Parse("29.00"));
  EXPECT_EQ(row.Total.get(), Decimal::Parse("174.00"));

  struct Case {
    std::int32_t id;
    const char* currency;
    const char* rate;
    const char* extras;
    const char* file;
    const char* said;  // nullptr: issued, showing `shown`
    const char* shown;
  } cases[] = {
      {101, "GBP", "0", "0", "1234.pdf", nullptr, "600.00"},
      {101, "", "0", "0", "1234.pdf", nullptr, "600.00"},
      {102, "EUR", "0", "0", "1235.pdf", "invoice 1235 is not issued: its currency EUR has no exchange rate",
       ""},
      {102, "EUR", "2", "999999999.00", "1235.pdf", "invoice 1235 is not issued: HDR:Extras cannot hold", ""},
      {102, "EUR", "2", "400000000.00", "1235.pdf", nullptr, "290.00"},
      // A rate below zero is no rate: never a credit note of the invoice.
      {102, "EUR", "-1000000", "0", "1235.pdf",
       "invoice 1235 is not issued: its currency EUR has no exchange rate", ""},
      {101, "GBP", "-2", "0", "1234.pdf", nullptr, "600.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.currency + " x " + c.rate);
    Update(c.id, [&] {
      dict::HDR.Currency = c.currency;
      dict::HDR.CurrencyRate = Decimal::Parse(c.rate);
      dict::HDR.Extras = Decimal::Parse(c.extras);
      dict::HDR.Printed = 0;
    });
    fs::remove_all(Invoices());
    const std::string path = Pdf(c.id, Request("PDF", 1));
    if (c.said) {
      EXPECT_EQ(path, "");
      EXPECT_FALSE(fs::exists(Invoices() / c.file));
      EXPECT_TRUE(Has(said_, c.said)) << said_;
      EXPECT_EQ(Stored(c.id).Printed, 0);
    } else {
      ASSERT_EQ(path, (Invoices() / c.file).string()) << said_;
      EXPECT_TRUE(Has(Text(Invoices() / c.file), c.shown));
    }
  }
}

// The link: asked for an invoice that still asks to be paid, stored after
// its PDF in HDR:ExternalURL alone; none for a paid invoice, a credit note,
// an unpaid one with nothing left due or one the approval gate holds back.
TEST_F(InvoiceRun, APaymentLinkOnlyWhilePaymentIsDueStoredAfterThePdf) {
  Update(104, [] { dict::HDR.CheckedFlag = 0; });
  Update(108, [] { dict::HDR.CurrencyBalance = Decimal(); });
  Gate(1);
  const auto before = Stored(101);
  Printed({101, 103, 104, 106, 108}, Request("PRINT"));
  const auto after = Stored(101);
  EXPECT_EQ(std::string(after.ExternalURL.view()).rfind("https://pay.", 0), 0u) << said_;
  EXPECT_TRUE(Has(after.ExternalURL.view(), "reference=1234"));
  // Nothing else of the row changed: no stamp was asked for, no amount stored.
  dict::HEADER_Record expected = before;
  expected.ExternalURL = after.ExternalURL.view();
  EXPECT_EQ(std::memcmp(&expected, &after, sizeof expected), 0);
  for (std::int32_t id : {103, 104, 106, 108}) EXPECT_EQ(Stored(id).ExternalURL.view(), "") << id;
  EXPECT_TRUE(fs::exists(Invoices() / "1241.pdf"));
  EXPECT_FALSE(fs::exists(Invoices() / "1237.pdf"));

  // The PDF twin asks with the e-mail; the link is stored only once the PDF
  // is written: a PDF that cannot be written stores nothing.
  Update(101, [] { dict::HDR.ExternalURL = ""; });
  fs::remove_all(Invoices());
  fs::create_directories(Invoices() / "1234.pdf");
  OutputRequest mail = Request("EMAIL");
  EXPECT_EQ(Pdf(101, mail, "choose EMAILDIALOG \"send\"\n"), "");
  EXPECT_EQ(Stored(101).ExternalURL.view(), "");
  EXPECT_TRUE(Mails().empty());
  fs::remove_all(Invoices());
  EXPECT_FALSE(Pdf(101, mail, "choose EMAILDIALOG \"send\"\n").empty()) << said_;
  EXPECT_TRUE(Has(Stored(101).ExternalURL.view(), "reference=1234"));
}

// A foreign-currency invoice's link asks for what the invoice shows is due,
// in that currency: the euro invoice printed at 201.84 is never paid at its
// pound figure.
TEST_F(InvoiceRun, TheLinkAsksForTheBalanceTheInvoiceShows) {
  ASSERT_FALSE(Pdf(102, Request("EMAIL"), "choose EMAILDIALOG \"send\"\n").empty()) << said_;
  EXPECT_TRUE(Has(Text(Invoices() / "1235.pdf"), "201.84"));
  const std::string link(Stored(102).ExternalURL.view());
  EXPECT_TRUE(Has(link, "amount=201.84&currency=EUR")) << link;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(Has(mails[0], "amount=201.84")) << mails[0];
}

// An e-mailed invoice carries its PDF, its own attachments for output and
// the standing ones up to the first gap, when the request asks for them.
TEST_F(InvoiceRun, AnEmailedInvoicesAttachments) {
  struct Case {
    std::uint8_t attachments;
    std::vector<const char*> carried, not_carried;
  } cases[] = {
      {1,
       {"1234.pdf", "terms.pdf", "payment-terms.pdf", "bank-details.pdf"},
       {"pricelist.pdf", "after-the-gap.pdf"}},
      // Its own files go whatever ATTACHMENTS says; the standing list only with 1.
      {0, {"1234.pdf", "terms.pdf"}, {"payment-terms.pdf", "bank-details.pdf", "pricelist.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.attachments));
    fs::remove_all(dir_ / "outbox");
    OutputRequest r = Request("EMAIL");
    r.ATTACHMENTS = c.attachments;
    ASSERT_FALSE(Pdf(101, r, "choose EMAILDIALOG \"send\"\n").empty()) << said_;
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u) << said_;
    EXPECT_TRUE(Has(mails[0], "buyer@1.invalid"));
    for (const char* name : c.carried) EXPECT_TRUE(Has(mails[0], std::string("filename=\"") + name)) << name;
    for (const char* name : c.not_carried) EXPECT_FALSE(Has(mails[0], name)) << name;
  }
  // The caller's flag 1 takes the layout set's alternative invoice template.
  std::ofstream(dir_ / "templates" / "email" / "invoice-alt.htm") << "<p>The other wording.</p>\n";
  auto& sets = dict::Access::LAYOUTSET;
  ASSERT_EQ(sets.Open(), 0);
  dict::LYT.LayoutSetID = 21;
  ASSERT_EQ(sets.TryFetch(dict::LYT_LayoutSetIDKey), 0);
  dict::LYT.AltInvoiceTemplate = "invoice-alt.htm";
  ASSERT_EQ(sets.Update(), 0);
  sets.Close();
  for (const std::uint8_t alternative : {0, 1}) {
    fs::remove_all(dir_ / "outbox");
    ASSERT_FALSE(Pdf(101, Request("EMAIL"), "choose EMAILDIALOG \"send\"\n", alternative).empty()) << said_;
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(Has(mails[0], "The other wording."), alternative == 1);
    EXPECT_EQ(Has(mails[0], "please find your invoice attached"), alternative == 0);
  }
  // A paid invoice's mail asks for no payment.
  fs::remove_all(dir_ / "outbox");
  ASSERT_FALSE(Pdf(106, Request("EMAIL"), "choose EMAILDIALOG \"send\"\n").empty()) << said_;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_FALSE(Has(mails[0], "https://pay."));
}

}  // namespace
}  // namespace tv::lib

namespace tv::lib {
namespace {

// What a run does by its method, for both twins: the PDF twin sends only what
// goes by e-mail or fax (a blank method, or a blank own method under
// "ASPARENT", sends nothing) and names the method as given; the printed twin
// always shows its pages and sends nothing, asking for the link once.
TEST_F(InvoiceRun, EachTwinOutputsAndSendsAsItsMethodSays) {
  struct Case {
    const char* what;
    bool printed;
    const char* method;
    const char* respond_by;
    int mails;
    bool previewed;
  } cases[] = {
      {"e-mailed", false, "Email", "Email", 1, false},
      {"blank method", false, "", "Email", 0, false},
      {"blank own method", false, "ASPARENT", "", 0, false},
      {"PDF", false, "PDF", "Email", 0, false},
      {"printed, e-mail asked", true, "EMAIL", "Email", 0, true},
      {"printed, PDF asked", true, "PDF", "Email", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Update(101, [&] { dict::HDR.RespondBy = c.respond_by; });
    fs::remove_all(dir_ / "outbox");
    fs::remove_all(Invoices());
    ThreadSend().OUTPUTTO = "";
    if (c.printed) {
      Printed({101}, Request(c.method));
    } else {
      EXPECT_FALSE(Pdf(101, Request(c.method), "choose EMAILDIALOG \"send\"\n").empty()) << said_;
    }
    EXPECT_TRUE(fs::exists(Invoices() / "1234.pdf")) << said_;
    EXPECT_EQ(static_cast<int>(Mails().size()), c.mails) << said_;
    EXPECT_EQ(Has(said_, "RPM_REPORTPREVIEW"), c.previewed) << said_;
    if (c.mails == 1) {
      EXPECT_EQ(ThreadSend().OUTPUTTO.view(), c.method);
    }
    // The printed twin asks for the link for its paper, never again for a mail.
    std::size_t asked = 0;
    for (std::size_t at = said_.find("PAYMENTURL 1234"); at != std::string::npos;
         at = said_.find("PAYMENTURL 1234", at + 1))
      ++asked;
    EXPECT_EQ(asked, c.printed || c.mails == 1 ? 1u : 0u) << said_;
  }
}

// The printed twin's link is asked for the invoice's contact alone (no
// address when the contact has none, never the client's) and from the
// logged-in user, whoever's invoice it is.
TEST_F(InvoiceRun, ThePrintedLinkIsForTheContactFromTheLoggedInUser) {
  Update(101, [] { dict::HDR.User = "KLR"; });
  Defaults([] { dict::DEF.PaymentSender = ""; });
  Printed({101}, Request("PDF"));
  EXPECT_TRUE(Has(said_, "PAYMENTURL 1234 from JSR@demo.invalid to buyer@1.invalid\n")) << said_;
  Sql("UPDATE CONTACT SET Email='' WHERE ContactID=1");
  Printed({101}, Request("PDF"));
  EXPECT_TRUE(Has(said_, "PAYMENTURL 1234 from JSR@demo.invalid to \n")) << said_;
}

// The PDF twin's task names the PDF's full path and uploads nothing; the
// printed twin's names the file and uploads it. An invoice stays off the
// portal only for a service job sold from stock: a dead job's or a stock
// product's invoice goes, as its client is set up.
TEST_F(InvoiceRun, EachTwinsWebTaskAndTheInvoicesOwnWebRule) {
  Sql("UPDATE ITEMS SET OrderID=5001 WHERE HeaderID=101");
  struct Case {
    const char* what;
    bool printed;
    const char* type;
    int stock;
    const char* code;
    const char* status;
    bool task;
  } cases[] = {
      {"PDF twin", false, "Product", 0, "", "Open", true},
      {"printed twin", true, "Product", 0, "", "Open", true},
      {"a dead job", false, "Product", 0, "", "Dead", true},
      {"a stock product", false, "Product", 7, "STK-1", "Open", true},
      {"a stock service", false, "Service", 7, "STK-1", "Open", false},
      {"a service without a stock code", true, "Service", 7, "", "Open", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sql("DELETE FROM WEBTASK");
    Sql(std::string("UPDATE ORDERS SET OrderType='") + c.type + "', StockItemID=" + std::to_string(c.stock) +
        ", StockCode='" + c.code + "', Status='" + c.status + "' WHERE OrderID=5001");
    fs::remove_all(Invoices());
    if (c.printed) {
      Printed({101}, Request("PDF"));
    } else {
      ASSERT_FALSE(Pdf(101, Request("PDF")).empty()) << said_;
    }
    const auto tasks = Tasks(101);
    ASSERT_EQ(!tasks.empty(), c.task) << said_;
    for (const auto& [description, upload] : tasks) {
      EXPECT_EQ(description, c.printed ? std::string("1234.pdf") : (Invoices() / "1234.pdf").string());
      EXPECT_EQ(upload, c.printed ? 1 : 0);
    }
  }
}

// A SIGTERM that arrives as the first PDF is put under its name waits for
// the run's stamps and web tasks, then ends the run: every PDF in place is
// stamped and has its tasks, as a run left alone has. (The run is another
// process's: what it wrote is read through a connection of its own.)
TEST_F(InvoiceRun, ASigtermAsThePdfsArePutInPlaceWaitsForTheirStamps) {
  const std::map<std::int32_t, const char*> files{{101, "1234.pdf"}, {107, "1240.pdf"}, {108, "1241.pdf"}};
  const auto reset = [&] {
    Sql("DELETE FROM WEBTASK");
    Sql("UPDATE HEADER SET Printed=0 WHERE HeaderID IN (101, 107, 108)");
    fs::remove_all(Invoices());
  };
  // An invoice's stamp and its tasks (description and upload flag), as stored.
  const auto issued = [&](std::int32_t id) {
    data::Status st;
    auto db = data::Database::Open(database(), data::Database::Mode::OpenExisting, st);
    EXPECT_TRUE(db) << st.message;
    std::string out;
    if (!db) return out;
    auto q = db->Prepare(
        "SELECT 'printed ' || Printed FROM HEADER WHERE HeaderID = ?1 UNION ALL "
        "SELECT * FROM (SELECT Description || ' ' || UploadPDF FROM WEBTASK WHERE RecordID = ?1 ORDER BY "
        "TaskID)",
        st);
    EXPECT_TRUE(q) << st.message;
    if (!q) return out;
    q->BindInt(1, id);
    while (q->Step(st)) out += std::string(q->Column(0).s) + "\n";
    EXPECT_TRUE(st.ok()) << st.message;
    q->Reset();
    return out;
  };
  // What a run left alone stamps and publishes.
  reset();
  Printed({101, 107, 108}, Request("PDF", 1));
  std::map<std::int32_t, std::string> expected;
  for (const auto& [id, file] : files) {
    ASSERT_TRUE(fs::exists(Invoices() / file)) << file << "\n" << said_;
    expected[id] = issued(id);
    EXPECT_TRUE(Has(expected[id], "printed 1\n" + std::string(file) + " 1\n")) << expected[id];
  }

  reset();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Once, as the first PDF takes its name (a second signal would not wait).
    SetPdfPlacedHook([sent = false](const std::string&) mutable {
      if (!std::exchange(sent, true)) ::raise(SIGTERM);
    });
    Printed({101, 107, 108}, Request("PDF", 1));
    std::_Exit(0);  // never reached: the signal ends the run once its stamps are in
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  int in_place = 0;
  for (const auto& [id, file] : files) {
    if (!fs::exists(Invoices() / file)) continue;
    ++in_place;
    EXPECT_EQ(issued(id), expected[id]) << file;
  }
  EXPECT_GE(in_place, 1);
}

// Every invoice's PDF is titled a sales invoice and lies on the paper of the
// run's pages: Letter for a user who does not measure metric, also after a
// design switched between invoices.
TEST_F(InvoiceRun, EveryInvoicePdfIsASalesInvoiceOnTheRunsPaper) {
  struct Case {
    const char* units;
    const char* size;
  } cases[] = {{"Metric", "595.28 x 841.89"}, {"Imperial", "612 x 792"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    Defaults([&] { dict::DEF.Units = c.units; });
    fs::remove_all(Invoices());
    Printed({108, 101, 106}, Request("PDF"));
    for (const char* file : {"1241.pdf", "1234.pdf", "2001.pdf"}) {
      const std::string info = PdfInfo(Invoices() / file);
      EXPECT_TRUE(Has(info, std::string("Page size:       ") + c.size)) << file << "\n" << info;
      EXPECT_TRUE(Has(info, "Title:           Sales invoice\n")) << file << "\n" << info;
      EXPECT_TRUE(Has(info, "Subject:         Sales invoice\n")) << file << "\n" << info;
    }
  }
}

// A line's field the invoice's design prints and no step of the kind reads
// (its job column, ITM:Order) comes with the lines read narrowed all the
// same: the invoices print as they do with every record read whole.
TEST_F(InvoiceRun, ALineFieldOnlyTheDesignPrintsComesWithTheNarrowedLines) {
  const auto reads = DocumentMemberReads();
  ASSERT_EQ(std::find(reads.begin(), reads.end(), std::string_view("ITM:Order")), reads.end());
  Sql("UPDATE ITEMS SET \"Order\" = 987654 WHERE HeaderID IN (101, 107)");
  std::string texts[2];
  for (const bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    fs::remove_all(Invoices());
    Printed({101, 107}, Request("PDF"));
    data::ForceWholeReads(false);
    texts[whole ? 1 : 0] = Text(Invoices() / "1234.pdf") + Text(Invoices() / "1240.pdf");
  }
  EXPECT_GE(tv::testing::Count(texts[0], "987654"), 2) << texts[0];
  EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace tv::lib
