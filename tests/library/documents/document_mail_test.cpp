// The document mail routines over the demo data: a quotation prepared and
// written to the outbox, read back as the recipient would get it; the SMS
// notice; the payment link; attachments of the document and standing ones.
#include "library/documents/document_mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/gen/shell_verbs.h"
#include "platform/os/kept_files.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

using tv::testing::Slurp;

namespace tv::lib {
namespace {
namespace fs = std::filesystem;
namespace dict = tv::dictionary;

std::string Header(const std::string& eml, std::string_view name) {
  const std::string head = "\r\n" + eml.substr(0, eml.find("\r\n\r\n"));
  const std::string key = "\r\n" + std::string(name) + ": ";
  auto at = head.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  return head.substr(at, head.find("\r\n", at) - at);
}

std::vector<std::string> AttachmentNames(const std::string& eml) {
  std::vector<std::string> out;
  for (auto at = eml.find("filename=\""); at != std::string::npos; at = eml.find("filename=\"", at + 1))
    out.push_back(eml.substr(at + 10, eml.find('"', at + 10) - at - 10));
  return out;
}

class DocumentMailTest : public tv::testing::LibraryDemoTest {
 protected:
  DocumentMailTest() : LibraryDemoTest({.prefix = "docmail", .open_database = false}) {}
  void SetUp() override {
    dict::GLO::EMAIL = "";
    dict::GLO::SMS = "";
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    gen::SetOutboxFolder(dir_ / "outbox");
    dict::GLO::ATTACHMENTQ.Free();
    Script({});
  }
  void TearDown() override {
    session_in_.reset();
    dict::GLO::ATTACHMENTQ.Free();
    gen::SetOutboxFolder({});
    LibraryDemoTest::TearDown();
    dict::GLO::EMAIL = "";
    dict::GLO::SMS = "";
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
  }
  void Script(ui::Script s) {
    session_in_.reset();
    session_ = std::make_unique<ui::Session>(std::move(s));
    session_in_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  // The quote, its client, contact and layout set in their buffers, as the
  // document procedure has them when it mails.
  void LoadQuote(int id) {
    dict::QTE.QuoteID = id;
    ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
    dict::CLI.ClientID = dict::QTE.ClientID;
    ASSERT_EQ(dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey), 0);
    dict::CON.ContactID = dict::CLI.ContactID;
    ASSERT_EQ(dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey), 0);
    dict::LYT.LayoutSetID = dict::CLI.LayoutSetID;
    ASSERT_EQ(dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey), 0);
  }
  DocumentMail Doc(std::string_view kind, std::string_view method) {
    DocumentMail doc;
    doc.row = FindDocumentMailRow(kind);
    doc.request.OUTPUTTO = method;
    doc.method = OutputMethod(doc.request);
    return doc;
  }
  // The PDF the procedure made, first in the queue.
  void QueuePdf(DocumentMail& doc) {
    ASSERT_TRUE(MakePDFFileName(doc));
    fs::create_directories(fs::path(doc.pdf_path.str()).parent_path());
    std::ofstream(doc.pdf_path.str()) << "%PDF-1.4 quote\n";
    dict::GLO::ATTACHMENTQ.buffer.FileName = doc.pdf_name.view();
    dict::GLO::ATTACHMENTQ.buffer.FullPath = doc.pdf_path.view();
    dict::GLO::ATTACHMENTQ.Add();
  }
  std::vector<fs::path> Messages() const {
    std::vector<fs::path> out;
    if (fs::exists(dir_ / "outbox"))
      for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") out.push_back(e.path());
    return out;
  }
  std::vector<std::string> QueueNames() const {
    std::vector<std::string> out;
    for (const auto& r : dict::GLO::ATTACHMENTQ) out.emplace_back(r.FileName.view());
    return out;
  }

  std::unique_ptr<ui::Session::Scope> session_in_;
};

TEST_F(DocumentMailTest, QuoteIsMailedToItsContactWithTemplateCopiesAndThePdfFirst) {
  Script(ui::Script().Answer("Yes"));  // the attachment that asks first
  LoadQuote(1);
  auto doc = Doc("quotations", "Email");
  doc.request.CCOTHERADDRESS = "sales@demo.invalid";
  doc.request.BCCOTHERADDRESS = "archive@demo.invalid";
  QueuePdf(doc);
  CollectAttachments(doc);
  PrepareEmail(doc);
  auto& send = ThreadSend();
  EXPECT_EQ(send.DIALOG, 0);
  EXPECT_EQ(send.OWNERUSER.view(), "EST");  // blank signee role: the estimator
  EXPECT_EQ(send.REPUSER.view(), "JSR");
  EXPECT_EQ(send.ASSIGNFROM.view(), "Owner");
  EXPECT_EQ(send.OUTPUTTO.view(), "EMAIL");  // no method as given: the method
  EXPECT_EQ(ThreadEmailBuffer().EMAILQUOTEID.get(), 1);
  EXPECT_NE(doc.template_text.find("please find our quotation attached"), std::string::npos);

  const auto out = dict::EMAILDIALOG(send, ThreadEmailBuffer());
  ASSERT_EQ(out.status, dict::MailStatus::Written) << out.error;
  const std::string eml = Slurp(out.file);
  EXPECT_EQ(Header(eml, "To"), "buyer@1.invalid");
  EXPECT_EQ(Header(eml, "Cc"), "sales@demo.invalid");
  EXPECT_EQ(Header(eml, "Bcc"), "archive@demo.invalid");
  EXPECT_NE(eml.find("please find our quotation attached"), std::string::npos);
  // The PDF first; the internal costing is not for output; quote 1003's
  // attachment belongs to another company's quote.
  EXPECT_EQ(AttachmentNames(eml),
            (std::vector<std::string>{"1001A.pdf", "artwork-guide.pdf", "paper-samples.pdf"}));
  ASSERT_EQ(session_->GetTranscript().Messages().size(), 1u);
  EXPECT_EQ(session_->GetTranscript().Messages()[0].text,
            "Do you want to this add the following attachment?\r\n\r\nartwork-guide.pdf");
  EXPECT_EQ(session_->GetTranscript().Messages()[0].caption, "Add attachment?");
}

TEST_F(DocumentMailTest, RecipientFallsBackToTheClientAndWithoutOneTheDialogOpens) {
  LoadQuote(1);
  dict::CON.Email = "";
  auto doc = Doc("quotations", "EMAIL");
  PrepareEmail(doc);
  EXPECT_EQ(ThreadSend().TOADDRESS.view(), "office@1.invalid");
  EXPECT_EQ(ThreadSend().DIALOG, 0);

  dict::CLI.Email = "";
  PrepareEmail(doc);
  EXPECT_EQ(ThreadSend().TOADDRESS.view(), "");
  EXPECT_EQ(ThreadSend().DIALOG, 1);
  EXPECT_EQ(doc.request.SENDDIALOG, 1);

  // Fax goes to the contact's fax number with the fax template.
  dict::CON.Fax = "";
  auto fax = Doc("quotations", "fax");
  PrepareEmail(fax);
  EXPECT_EQ(ThreadSend().TOADDRESS.view(), "+44 1632 960001");
  EXPECT_EQ(ThreadSend().CCOTHERADDRESS.view(), "");
}

TEST_F(DocumentMailTest, ACalleesForcedDialogIsUnseenByItsCaller) {
  LoadQuote(1);
  dict::CON.Email = "";
  dict::CLI.Email = "";
  OutputRequest caller{};
  caller.OUTPUTTO = "EMAIL";
  const std::string passed = RequestBytes(caller);
  // The procedure takes its own copy of the group off its arguments.
  auto procedure = [](std::string group) {
    DocumentMail doc;
    doc.row = FindDocumentMailRow("quotations");
    doc.request = *RequestFromBytes(group);
    doc.method = OutputMethod(doc.request);
    PrepareEmail(doc);
    return doc.request.SENDDIALOG;
  };
  EXPECT_EQ(procedure(passed), 1);
  EXPECT_EQ(caller.SENDDIALOG, 0);
  EXPECT_EQ(RequestBytes(caller), passed);
}

TEST_F(DocumentMailTest, PdfNamesFollowTheDocumentsFolderAndNumber) {
  LoadQuote(1);
  const std::string docs = (dir_ / "documents").string();
  struct Case {
    std::string folder;
    std::string revision;
    std::string filename;
    std::string want;
  };
  const Case cases[] = {
      {docs, "", "", docs + "/quotes/1001.pdf"},
      {docs + "\\", "", "", docs + "/quotes/1001.pdf"},
      {docs + "/", "B", "", docs + "/quotes/1001B.pdf"},
      {docs, "", "/elsewhere/named.pdf", "/elsewhere/named.pdf"},
  };
  for (const auto& c : cases) {
    dict::INI.DocumentsFolder = c.folder;
    dict::QTE.Revision = c.revision;
    auto doc = Doc("quotations", "PDF");
    doc.request.FILENAME = c.filename;
    ASSERT_TRUE(MakePDFFileName(doc)) << c.folder;
    EXPECT_EQ(doc.pdf_path.view(), c.want) << c.folder;
    EXPECT_EQ(doc.pdf_name.view(), fs::path(c.want).filename().string());
  }
  // A path that does not fit fails whole; nothing is cut.
  auto doc = Doc("quotations", "PDF");
  doc.request.FILENAME = "/" + std::string(509, 'x') + ".pdf";
  EXPECT_FALSE(MakePDFFileName(doc));
  EXPECT_EQ(doc.pdf_path.view(), "");
}

// A kind may name a label whose text follows a supplier request's number,
// so that the supplier's PDF never overwrites the client's of that number;
// the client's own PDF, and a kind naming none, keep the plain name.
TEST_F(DocumentMailTest, ASupplierRequestsPdfTakesTheKindsSuffix) {
  LoadQuote(1);
  dict::INI.DocumentsFolder = (dir_ / "documents").string();
  dict::QTE.Revision = "B";
  DocumentMailRow trial = *FindDocumentMailRow("quotations");
  trial.supplier_suffix = "SUP:Code";
  DocumentMailRow plain = trial;
  plain.supplier_suffix = {};
  struct Case {
    const DocumentMailRow* kind;
    bool supplier;
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {&trial, true, "CARD", "1001B-CARD.pdf"},
      {&trial, true, "A/B .x", "1001B-A_B__x.pdf"},
      {&trial, true, "", "1001B.pdf"},
      {&trial, false, "CARD", "1001B.pdf"},
      {&plain, true, "CARD", "1001B.pdf"},
      // The quotations' own row names the supplier's code.
      {FindDocumentMailRow("quotations"), true, "CARD", "1001B-CARD.pdf"},
  };
  for (const auto& c : cases) {
    dict::SUP.Code = c.code;
    DocumentMail doc;
    doc.row = c.kind;
    doc.request.OUTPUTTO = "PDF";
    doc.method = "PDF";
    doc.supplier_request = c.supplier;
    ASSERT_TRUE(MakePDFFileName(doc)) << c.code;
    EXPECT_EQ(doc.pdf_name.view(), c.name) << c.code << " " << c.supplier;
    EXPECT_EQ(doc.pdf_path.view(), (dir_ / "documents" / "quotes" / c.name).string());
  }
}

// A kind with an alternative template takes it when the document asks for
// it, its own template otherwise; a kind without one always its own.
TEST_F(DocumentMailTest, TheAlternativeTemplateOnlyWhenAskedFor) {
  LoadQuote(1);
  dict::LYT.QuoteTemplate = "quote.txt";
  dict::LYT.ProofTemplate = "second.txt";
  std::ofstream(dir_ / "templates" / "email" / "second.txt") << "The second wording\n";
  DocumentMailRow trial = *FindDocumentMailRow("quotations");
  trial.alternative_template = "ProofTemplate";
  struct Case {
    const DocumentMailRow* kind;
    bool alternative;
    const char* file;
  } cases[] = {
      {&trial, true, "second.txt"},
      {&trial, false, "quote.txt"},
      {FindDocumentMailRow("quotations"), true, "quote.txt"},
  };
  for (const auto& c : cases) {
    DocumentMail doc;
    doc.row = c.kind;
    doc.request.OUTPUTTO = "EMAIL";
    doc.method = OutputMethod(doc.request);
    doc.use_alternative = c.alternative;
    PrepareEmail(doc);
    EXPECT_EQ(ThreadSend().TEMPLATE.view(), (dir_ / "templates" / "email" / c.file).string())
        << c.alternative;
  }
}

// Which template a kind's e-mail takes: the layout set's field for the case
// (a supplier request's, a client's order's, the alternative asked for),
// else the kind's own field when that one is blank, else the request's
// (a client's order its OTHERTEMPLATE first). A named file that is missing
// never falls back to another field of the set.
TEST_F(DocumentMailTest, EachKindTakesTheTemplateItsCaseNames) {
  LoadQuote(1);
  const fs::path email = dir_ / "templates" / "email";
  for (const char* name : {"po.txt", "client-po.txt", "inv.txt", "alt.txt", "proposal.txt", "change.txt"})
    std::ofstream(email / name) << name << "\n";
  std::ofstream(dir_ / "request.txt") << "request\n";
  std::ofstream(dir_ / "other.txt") << "other\n";
  const char* kFields[] = {"QuoteTemplate",        "RFQTemplate",        "POrderTemplate",
                           "ClientPOrderTemplate", "InvoiceTemplate",    "AltInvoiceTemplate",
                           "ProposalTemplate",     "ChangeOrderTemplate"};
  struct Case {
    const char* what;
    const char* kind;
    std::vector<std::pair<const char*, const char*>> layout;  // fields left out are blank
    const char* subtype = "";
    bool supplier = false, alternative = false;
    const char* other = "";
    std::string want;
  };
  const std::string request = (dir_ / "request.txt").string();
  const std::string other = (dir_ / "other.txt").string();
  auto in_set = [&](const char* name) { return (email / name).string(); };
  const Case cases[] = {
      {"client's order",
       "purchase orders",
       {{"POrderTemplate", "po.txt"}, {"ClientPOrderTemplate", "client-po.txt"}},
       "CLI",
       false,
       false,
       "other.txt",
       in_set("client-po.txt")},
      {"client's order, no client template",
       "purchase orders",
       {{"POrderTemplate", "po.txt"}},
       "CLI",
       false,
       false,
       "other.txt",
       in_set("po.txt")},
      {"supplier's own order",
       "purchase orders",
       {{"POrderTemplate", "po.txt"}, {"ClientPOrderTemplate", "client-po.txt"}},
       "SUP",
       false,
       false,
       "other.txt",
       in_set("po.txt")},
      {"client's order, none in the set", "purchase orders", {}, "CLI", false, false, "other.txt", other},
      {"client's order, missing file",
       "purchase orders",
       {{"ClientPOrderTemplate", "gone.txt"}},
       "CLI",
       false,
       false,
       "other.txt",
       other},
      {"client's order, no other template", "purchase orders", {}, "CLI", false, false, "", request},
      {"supplier's order, none in the set", "purchase orders", {}, "", false, false, "other.txt", request},
      {"alternative asked for",
       "invoices",
       {{"InvoiceTemplate", "inv.txt"}, {"AltInvoiceTemplate", "alt.txt"}},
       "",
       false,
       true,
       "",
       in_set("alt.txt")},
      {"alternative asked for, blank",
       "invoices",
       {{"InvoiceTemplate", "inv.txt"}},
       "",
       false,
       true,
       "",
       in_set("inv.txt")},
      {"alternative not asked for",
       "invoices",
       {{"InvoiceTemplate", "inv.txt"}, {"AltInvoiceTemplate", "alt.txt"}},
       "",
       false,
       false,
       "",
       in_set("inv.txt")},
      {"supplier request",
       "quotations",
       {{"QuoteTemplate", "quote.txt"}, {"RFQTemplate", "rfq.txt"}},
       "",
       true,
       false,
       "",
       in_set("rfq.txt")},
      {"supplier request, no request template",
       "quotations",
       {{"QuoteTemplate", "quote.txt"}},
       "",
       true,
       false,
       "",
       in_set("quote.txt")},
      {"proposal",
       "proposals",
       {{"QuoteTemplate", "quote.txt"}, {"ProposalTemplate", "proposal.txt"}},
       "",
       false,
       false,
       "",
       in_set("proposal.txt")},
      {"proposal, none in the set",
       "proposals",
       {{"QuoteTemplate", "quote.txt"}},
       "",
       false,
       false,
       "",
       request},
      {"change order",
       "change orders",
       {{"ChangeOrderTemplate", "change.txt"}},
       "",
       false,
       false,
       "",
       in_set("change.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : kFields) dict::FindFieldRef(std::string("LYT:") + f).Set(Value(""));
    for (const auto& [field, value] : c.layout)
      dict::FindFieldRef(std::string("LYT:") + field).Set(Value(value));
    dict::HDR.SubType = c.subtype;
    auto doc = Doc(c.kind, "EMAIL");
    doc.supplier_request = c.supplier;
    doc.use_alternative = c.alternative;
    doc.request.EMAILTEMPLATE = request;
    doc.request.OTHERTEMPLATE = *c.other ? other : "";
    PrepareEmail(doc);
    EXPECT_EQ(ThreadSend().TEMPLATE.view(), c.want);
  }
}

TEST_F(DocumentMailTest, StandingAttachmentsOnceEachUpToTheFirstGap) {
  LoadQuote(1);
  const auto a = dir_ / "terms.pdf";
  const auto b = dir_ / "prices.pdf";
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  std::ofstream(dir_ / "local.ini") << "[SelectLetters]\nAttachment1=" << a.string()
                                    << "\nAttachment2=" << a.string()
                                    << "\nAttachment3=" << (dir_ / "missing.pdf").string()
                                    << "\nAttachment4=/dev/zero\nAttachment5=" << b.string()
                                    << "\nAttachment7=" << b.string() << "x\n"
                                    << "[TenderOptions]\nAttachment1=" << b.string() << "\n";
  auto doc = Doc("quotations", "EMAIL");
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(),
            (std::vector<std::string>{"artwork-guide.pdf", "paper-samples.pdf"}));  // ATTACHMENTS 0

  dict::GLO::ATTACHMENTQ.Free();
  doc.request.ATTACHMENTS = 1;
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(),
            (std::vector<std::string>{"artwork-guide.pdf", "paper-samples.pdf", "terms.pdf", "prices.pdf"}));

  // A supplier request reads its own section.
  dict::GLO::ATTACHMENTQ.Free();
  doc.supplier_request = true;
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames().back(), "prices.pdf");
}

TEST_F(DocumentMailTest, DocumentAttachmentsAreExistingFilesOfThatDocumentOnly) {
  Script(ui::Script().Answer("No"));
  LoadQuote(1);
  auto doc = Doc("quotations", "EMAIL");
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"paper-samples.pdf"}));  // the asking one declined

  // An unlinked name never leaves the kind's folder; a linked path that is no
  // regular file is not attached.
  auto& att = dict::Access::ATTACHMENTS;
  for (auto [id, name, linked, path] :
       {std::tuple{10, "../../tolvan.db", 0, ""}, std::tuple{11, "folder", 1, "/tmp"},
        std::tuple{12, "zero", 1, "/dev/zero"}}) {
    att.Clear();
    dict::ATT.AttachmentID = id;
    dict::ATT.QuoteID = 1;
    dict::ATT.Output = 1;
    dict::ATT.FileName = name;
    dict::ATT.UseFullPath = static_cast<std::uint8_t>(linked);
    dict::ATT.FullPath = path;
    ASSERT_EQ(att.Insert(), 0);
  }
  dict::GLO::ATTACHMENTQ.Free();
  Script(ui::Script().Answer("Yes"));
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"artwork-guide.pdf", "paper-samples.pdf"}));

  // Quote 1003 gets its own attachment and none of 1001's.
  LoadQuote(3);
  dict::GLO::ATTACHMENTQ.Free();
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"riverside-terms.pdf"}));
}

// Read through a run's one file, each document's attachment records are
// those the file holds when it is asked: another document's never, a record
// added between two documents always.
TEST_F(DocumentMailTest, ARunsHeldAttachmentFileReadsEachDocumentAfresh) {
  auto doc = Doc("quotations", "EMAIL");
  auto collect = [&](int quote) {
    LoadQuote(quote);
    dict::GLO::ATTACHMENTQ.Free();
    Script(ui::Script().Answer("Yes"));
    CollectAttachments(doc);
    return QueueNames();
  };
  auto& att = dict::Access::ATTACHMENTS;
  auto sequence = [&] {
    std::vector<std::vector<std::string>> seen;
    seen.push_back(collect(1));
    seen.push_back(collect(3));
    att.Clear();
    dict::ATT.AttachmentID = 20;
    dict::ATT.QuoteID = 3;
    dict::ATT.Output = 1;
    dict::ATT.FileName = "artwork-guide.pdf";
    EXPECT_EQ(att.Insert(), 0);
    seen.push_back(collect(3));
    seen.push_back(collect(1));
    att.Clear();
    dict::ATT.AttachmentID = 20;
    EXPECT_EQ(att.TryFetch(dict::ATT_AttachmentIDKey), 0);
    EXPECT_EQ(att.Delete(), 0);
    seen.push_back(collect(3));
    return seen;
  };
  const auto expected = sequence();
  ASSERT_NE(expected[1], expected[2]);  // the added record counts
  AttachmentRecordsHold held;
  EXPECT_EQ(sequence(), expected);
  {
    AttachmentRecordsHold inner;
    EXPECT_EQ(sequence(), expected);
  }
  EXPECT_EQ(sequence(), expected);
}

// A linked row may name any file: the database, the settings and the
// password files never go with a mail, and a file outside the attachments
// folder goes only when the user confirms it.
TEST_F(DocumentMailTest, LinkedAttachmentsKeepKeptFilesAndAskBeforeLeavingTheFolder) {
  LoadQuote(1);
  const fs::path secret = dir_ / "mail.secret";
  const fs::path outside = dir_ / "outside.pdf";
  std::ofstream(secret) << "hunter2";
  std::ofstream(outside) << "o";
  std::ofstream(dir_ / "local.ini", std::ios::app) << "";
  fs::create_hard_link(dir_ / "tolvan.db", dir_ / "harmless.pdf");
  os::SetKeptFiles({dir_ / "tolvan.db", dir_ / "tolvan.db-journal", dir_ / "local.ini", secret});
  // Kept files made or written anew after they were named (a journal, the
  // settings saved under their name), and other names of them.
  std::ofstream(dir_ / "tolvan.db-journal") << "j";
  fs::create_hard_link(dir_ / "tolvan.db-journal", dir_ / "journal.pdf");
  std::ofstream(dir_ / "local.ini.new") << "[Saved]\n";
  fs::rename(dir_ / "local.ini.new", dir_ / "local.ini");
  fs::create_hard_link(dir_ / "local.ini", dir_ / "saved.pdf");
  auto& att = dict::Access::ATTACHMENTS;
  const struct {
    int id;
    const char* name;
    fs::path path;
  } rows[] = {
      {20, "db.pdf", dir_ / "tolvan.db"},
      {21, "via-dots.pdf", dir_ / "attachments" / ".." / "tolvan.db"},
      {22, "harmless.pdf", dir_ / "harmless.pdf"},  // another name of the database
      {23, "settings.pdf", dir_ / "local.ini"},
      {24, "secret.pdf", secret},
      {25, "outside.pdf", outside},
      {26, "journal.pdf", dir_ / "journal.pdf"},
      {27, "saved.pdf", dir_ / "saved.pdf"},
  };
  for (const auto& r : rows) {
    att.Clear();
    dict::ATT.AttachmentID = r.id;
    dict::ATT.QuoteID = 1;
    dict::ATT.Output = 1;
    dict::ATT.FileName = r.name;
    dict::ATT.UseFullPath = 1;
    dict::ATT.FullPath = r.path.string();
    ASSERT_EQ(att.Insert(), 0);
  }
  auto doc = Doc("quotations", "EMAIL");
  // Unanswered, as in an unattended run: the file outside is not sent.
  Script({});
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(), (std::vector<std::string>{"artwork-guide.pdf", "paper-samples.pdf"}));
  // The user confirms the file outside (after the row that asks first).
  dict::GLO::ATTACHMENTQ.Free();
  Script(ui::Script().Answer("Yes").Answer("Yes"));
  CollectAttachments(doc);
  EXPECT_EQ(QueueNames(),
            (std::vector<std::string>{"artwork-guide.pdf", "paper-samples.pdf", "outside.pdf"}));
  const auto& messages = session_->GetTranscript().Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().text.find(outside.string()), std::string::npos) << messages.back().text;
  os::SetKeptFiles({});
}

// Each existing file as listed: the printing variant has no duplicate test.
TEST_F(DocumentMailTest, PrintingVariantHandsEachListedExistingFileToTheShell) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  Script(ui::Script().Answer("Yes"));
  LoadQuote(1);
  const auto terms = dir_ / "terms.pdf";
  std::ofstream(terms) << "t";
  std::ofstream(dir_ / "local.ini") << "[SelectLetters]\nAttachment1=" << terms.string()
                                    << "\nAttachment2=" << terms.string() << "\nAttachment3=/dev/zero\n";
  auto doc = Doc("quotations", "PRINT");
  doc.request.ATTACHMENTS = 1;
  PrintAttachments(doc);
  const auto quotes = dir_ / "attachments" / "quotes";
  EXPECT_EQ(Slurp(dir_ / "outbox" / "shell.txt"),
            "print\t" + (quotes / "artwork-guide.pdf").string() + "\nprint\t" +
                (dir_ / "attachments" / "shared" / "paper-samples.pdf").string() + "\nprint\t" +
                terms.string() + "\nprint\t" + terms.string() + "\n");
  ASSERT_EQ(session_->GetTranscript().Messages().size(), 1u);
  const auto& asked = session_->GetTranscript().Messages()[0];
  EXPECT_EQ(asked.text, "Do you want to this print the following attachment?\r\n\r\nartwork-guide.pdf");
  EXPECT_EQ(asked.caption, "Print attachment?");
  EXPECT_EQ(asked.icon, "Exclamation");
  EXPECT_TRUE(dict::GLO::ATTACHMENTQ.empty());
}

TEST_F(DocumentMailTest, TemplatesAreCutToTheirNameAndAMissingOneIsSaid) {
  LoadQuote(1);
  dict::LYT.QuoteTemplate = "C:\\Other\\Place\\..\\quote.txt";
  auto doc = Doc("quotations", "EMAIL");
  PrepareEmail(doc);
  EXPECT_EQ(ThreadSend().TEMPLATE.view(), (dir_ / "templates" / "email" / "quote.txt").string());

  // "PDF" addresses like "EMAIL" but reads no layout-set template; the
  // request's missing template is said so and dropped.
  auto pdf = Doc("quotations", "PDF");
  pdf.request.EMAILTEMPLATE = (dir_ / "missing.txt").string();
  PrepareEmail(pdf);
  EXPECT_EQ(ThreadSend().TOADDRESS.view(), "buyer@1.invalid");
  EXPECT_EQ(ThreadSend().TEMPLATE.view(), "");
  ASSERT_FALSE(session_->GetTranscript().Messages().empty());
  const auto& m = session_->GetTranscript().Messages().back();
  EXPECT_EQ(m.text, "WARNING: The email template " + (dir_ / "missing.txt").string() +
                        " was not found, please check your settings.");
  EXPECT_EQ(m.caption, "Template not found");
  EXPECT_EQ(m.icon, "Exclamation");
}

// Without a layout-set template the request's own serves, chosen by the
// document's method: under "ASPARENT" a quote that goes by fax is faxed with
// the fax template, one that goes by e-mail mailed with the e-mail template.
TEST_F(DocumentMailTest, TheRequestsTemplateFollowsTheDocumentsOwnMethod) {
  const fs::path email = dir_ / "request-email.txt", fax = dir_ / "request-fax.txt";
  std::ofstream(email) << "mail\n";
  std::ofstream(fax) << "fax\n";
  const struct {
    const char* outputto;
    const char* method;
    fs::path want;
  } cases[] = {
      {"ASPARENT", "FAX", fax},
      {"ASPARENT", "EMAIL", email},
      {"FAX", "FAX", fax},
      {"EMAIL", "EMAIL", email},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.outputto) + "/" + c.method);
    LoadQuote(1);
    dict::Access::LAYOUTSET.Clear();  // no layout set: no template of its own
    auto doc = Doc("quotations", c.outputto);
    doc.method = c.method;
    doc.request.EMAILTEMPLATE = email.string();
    doc.request.FAXTEMPLATE = fax.string();
    PrepareEmail(doc);
    EXPECT_EQ(ThreadSend().TEMPLATE.view(), c.want.string());
  }
}

// An invoice takes its layout set's template only when the request itself
// says "EMAIL": under "ASPARENT" an invoice that goes by e-mail takes the
// request's template. A quotation takes its set's by its own method.
TEST_F(DocumentMailTest, AnInvoiceUnderAsParentTakesTheRequestsTemplate) {
  const fs::path request = dir_ / "request-email.txt", set = dir_ / "templates" / "email" / "set.txt";
  std::ofstream(request) << "mail\n";
  std::ofstream(set) << "set\n";
  const struct {
    const char* kind;
    const char* outputto;
    fs::path want;
  } cases[] = {
      {"invoices", "EMAIL", set},
      {"invoices", "ASPARENT", request},
      {"quotations", "ASPARENT", set},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.outputto);
    LoadQuote(1);
    dict::LYT.InvoiceTemplate = "set.txt";
    dict::LYT.QuoteTemplate = "set.txt";
    auto doc = Doc(c.kind, c.outputto);
    doc.method = "EMAIL";
    doc.request.EMAILTEMPLATE = request.string();
    PrepareEmail(doc);
    EXPECT_EQ(ThreadSend().TEMPLATE.view(), c.want.string());
  }
}

TEST_F(DocumentMailTest, SmsNoticeOfAnAcknowledgement) {
  LoadQuote(1);  // client, contact and layout set
  struct Case {
    int switch_on;
    int do_not_sms;
    const char* mobile;
    int result;
  };
  const Case cases[] = {
      {1, 0, "07700 900101", 1}, {0, 0, "07700 900101", 0}, {1, 1, "07700 900101", 0}, {1, 0, "", 0}};
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "outbox");
    dict::INI.SMSOn = static_cast<std::int16_t>(c.switch_on);
    dict::CON.DoNotSMS = static_cast<std::uint8_t>(c.do_not_sms);
    dict::CON.Mobile = c.mobile;
    auto doc = Doc("acknowledgements", "EMAIL");
    doc.request.SMSNOTICE = 1;
    PrepareEmail(doc);
    EXPECT_EQ(doc.sms_result, c.result) << c.switch_on << c.do_not_sms << c.mobile;
    // The SMS has its own group: the document's e-mail fields stay.
    EXPECT_EQ(ThreadSend().TOADDRESS.view(), "buyer@1.invalid");
    const auto sms = dir_ / "outbox" / "sms.txt";
    if (c.result == 1) {
      EXPECT_EQ(Slurp(sms), "07700 900101\t44\tSam Buyer\tSMS Message\tYour order is on its way.\n");
    } else {
      EXPECT_FALSE(fs::exists(sms));
    }
  }
}

// The request's sender, where the mail settings allow it; a proof note's
// owner address is that sender too.
TEST_F(DocumentMailTest, SenderAddressOnlyWhenTheMailSettingsAllowIt) {
  LoadQuote(1);
  const struct {
    const char* kind;
    bool allowed;
    const char* from;
    const char* owner;
  } cases[] = {
      {"acknowledgements", false, "", ""},
      {"proof notes", false, "", ""},
      {"acknowledgements", true, "boss@demo.invalid", ""},
      {"proof notes", true, "boss@demo.invalid", "boss@demo.invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.allowed ? " allowed" : ""));
    fs::remove(dir_ / "mail.ini");
    if (c.allowed)
      std::ofstream(dir_ / "mail.ini") << "[Mail]\nSenders=sales@demo.invalid, Boss@demo.invalid\n";
    auto doc = Doc(c.kind, "EMAIL");
    doc.request.EMAILFROMADDRESS = "boss@demo.invalid";
    PrepareEmail(doc);
    EXPECT_EQ(ThreadSend().FROMADDRESS.view(), c.from);
    EXPECT_EQ(ThreadSend().OWNERADDRESS.view(), c.owner);
  }
}

// The country code of the addressee: the client's, a purchase order's
// supplier's.
TEST_F(DocumentMailTest, CountryCodeIsTheAddresseesOwn) {
  LoadQuote(1);
  dict::CLI.CountryCode = "44";
  dict::SUP.CountryCode = "33";
  for (const auto& [kind, code] :
       {std::pair{"quotations", "44"}, std::pair{"invoices", "44"}, std::pair{"purchase orders", "33"}}) {
    auto doc = Doc(kind, "EMAIL");
    PrepareEmail(doc);
    EXPECT_EQ(ThreadSend().COUNTRYCODE.view(), code) << kind;
  }
}

TEST_F(DocumentMailTest, PaymentLinkOnlyForAnUnpaidInvoice) {
  LoadQuote(1);
  auto& hdr = dict::Access::HEADER;
  hdr.Clear();
  dict::HDR.HeaderID = 1;
  dict::HDR.Type = "SI";
  dict::HDR.Reference = "5001";
  dict::HDR.Code = "ACME";
  dict::HDR.Currency = "GBP";
  dict::HDR.CurrencyBalance = Decimal::Parse("120.00");
  ASSERT_EQ(hdr.Insert(), 0);
  struct Case {
    const char* status;
    const char* method;
    const char* provider;
    bool link;
  };
  const Case cases[] = {
      {"Unpaid", "EMAIL", "STRIPE", true}, {"Paid", "EMAIL", "STRIPE", false},
      {"paid", "EMAIL", "STRIPE", false},  {"Unpaid", "FAX", "STRIPE", false},
      {"Unpaid", "EMAIL", "Other", false}, {"", "EMAIL", "paypal", true},
  };
  for (const auto& c : cases) {
    dict::HDR.HeaderID = 1;
    ASSERT_EQ(hdr.TryFetch(dict::HDR_HeaderIDKey), 0);
    dict::HDR.Status = c.status;
    dict::HDR.ExternalURL = "";
    dict::DEF.PaymentGateway = c.provider;
    auto doc = Doc("invoices", c.method);
    PrepareEmail(doc);
    const std::string link(ThreadSend().PAYMENTURL.view());
    EXPECT_EQ(!link.empty(), c.link) << c.status << c.method << c.provider;
    if (c.link) {
      EXPECT_EQ(link.rfind("https://pay.", 0), 0u) << link;
      EXPECT_NE(link.find("reference=5001"), std::string::npos);
    }
    // Preparing the mail stores nothing: the link is kept once the PDF is written.
    ASSERT_EQ(hdr.TryFetch(dict::HDR_HeaderIDKey), 0);
    EXPECT_EQ(dict::HDR.ExternalURL.view(), "");
  }
}

// The link goes into the invoice's own field alone and whole: what else the
// run changed in the header is not written, and a link longer than the
// field is refused with a line naming it, the stored link left as it was.
TEST_F(DocumentMailTest, APaymentLinkIsStoredWholeInItsOwnFieldOnly) {
  auto& hdr = dict::Access::HEADER;
  hdr.Clear();
  dict::HDR.HeaderID = 1;
  dict::HDR.Description = "As stored";
  ASSERT_EQ(hdr.Insert(), 0);
  struct Case {
    std::size_t length;
    bool stored;
  };
  for (const Case c : {Case{256, true}, Case{40, true}, Case{257, false}, Case{1900, false}}) {
    dict::HDR.HeaderID = 1;
    ASSERT_EQ(hdr.TryFetch(dict::HDR_HeaderIDKey), 0);
    const std::string before(dict::HDR.ExternalURL.view());
    dict::HDR.Description = "Changed for the pages only";
    auto send = std::make_unique<dict::EMAILPARAMTYPE>();
    const std::string link = "https://pay.stripe.invalid/pay?r=" + std::string(c.length - 33, 'x');
    send->PAYMENTURL = link;
    const std::string why = StorePaymentLink(*send);
    EXPECT_EQ(why.empty(), c.stored) << c.length << ": " << why;
    if (!c.stored) {
      EXPECT_NE(why.find("HDR:ExternalURL"), std::string::npos) << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
    hdr.Clear();
    dict::HDR.HeaderID = 1;
    ASSERT_EQ(hdr.TryFetch(dict::HDR_HeaderIDKey), 0);
    EXPECT_EQ(dict::HDR.ExternalURL.view(), c.stored ? link : before) << c.length;
    EXPECT_EQ(dict::HDR.Description.view(), "As stored");
  }
  auto none = std::make_unique<dict::EMAILPARAMTYPE>();
  EXPECT_EQ(StorePaymentLink(*none), "");
}

// The acknowledgement of a prepaying client's job: the link to pay the job's
// invoice, and the invoice's PDF beside it, only while the invoice's status
// is not exactly "Paid", whatever the method but fax and whether or not a
// notice goes. The link is asked for from the job's owner; the logged-in user
// is back afterwards.
TEST_F(DocumentMailTest, PrepaidJobsLinkAndInvoiceOnlyWhenDue) {
  auto load = [](int job) {
    dict::ORD.OrderID = job;
    ASSERT_EQ(dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey), 0);
    dict::CLI.ClientID = dict::ORD.ClientID;
    ASSERT_EQ(dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey), 0);
    dict::CON.ContactID = dict::ORD.ContactID;
    ASSERT_EQ(dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey), 0);
    dict::LYT.LayoutSetID = dict::CLI.LayoutSetID;
    ASSERT_EQ(dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey), 0);
  };
  struct Case {
    const char* name;
    const char* payment;
    const char* invoice;
    const char* status;
    const char* method;
    int notice;
    bool link;
  } cases[] = {
      {"unpaid, e-mailed", "prepay", "INV-9001", "Open", "EMAIL", 0, true},
      {"payment kind in capitals", "PREPAY", "INV-9001", "Open", "EMAIL", 0, true},
      {"PDF with the e-mail notice", "Prepay", "INV-9001", "Open", "PDF", 1, true},
      {"PDF without a notice", "Prepay", "INV-9001", "Open", "PDF", 0, true},
      {"printed", "Prepay", "INV-9001", "Open", "PRINT", 0, true},
      {"faxed", "Prepay", "INV-9001", "Open", "FAX", 0, false},
      {"paid", "Prepay", "INV-9001", "Paid", "EMAIL", 0, false},
      {"paid, trailing blanks", "Prepay", "INV-9001", "Paid  ", "EMAIL", 0, false},
      {"paid in capitals is not paid", "Prepay", "INV-9001", "PAID", "EMAIL", 0, true},
      {"paid in small letters is not paid", "Prepay", "INV-9001", "paid", "EMAIL", 0, true},
      {"paid after a blank is not paid", "Prepay", "INV-9001", " Paid", "EMAIL", 0, true},
      {"on account", "Account", "INV-9001", "Open", "EMAIL", 0, false},
      {"no invoice number", "Prepay", "", "Open", "EMAIL", 0, false},
      {"an invoice that is not there", "Prepay", "INV-0000", "Open", "EMAIL", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(5007);
    dict::HDR.Type = "SI";
    dict::HDR.Reference = "INV-9001";
    ASSERT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_TypeReferenceKey), 0);
    dict::HDR.Status = c.status;
    ASSERT_EQ(dict::Access::HEADER.TryUpdate(), 0);
    dict::CLI.Payment = c.payment;
    dict::ORD.InvoiceNo = c.invoice;
    dict::GLO::ATTACHMENTQ.Free();
    auto doc = Doc("acknowledgements", c.method);
    doc.request.EMAILNOTICE = static_cast<std::uint8_t>(c.notice);
    // The record step signs with the job's owner.
    dict::SUser_.User = "EST";
    ASSERT_EQ(dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey), 0);
    Script({});
    PrepareEmail(doc);
    EXPECT_EQ(!Clip(ThreadSend().PAYMENTURL.view()).empty(), c.link);
    std::string asked;
    for (const auto& l : session_->GetTranscript().Lines())
      if (l.find("PAYMENTURL") != std::string::npos) asked += l;
    EXPECT_EQ(asked.find("PAYMENTURL INV-9001 from EST@demo.invalid") != std::string::npos, c.link) << asked;
    EXPECT_EQ(std::string(dict::SUser_.User.view()).substr(0, 3), "JSR");
    bool invoice = false;
    for (const auto& a : dict::GLO::ATTACHMENTQ) invoice |= a.FileName.view() == "Invoice_INV-9001.pdf";
    EXPECT_EQ(invoice, c.link);
  }
}

// The chosen recipients become one To list: contacts first, then users,
// each set in its order, joined by ";" alone; a blank address adds nothing;
// the sets are emptied after, and the attachment queue is the run's own.
TEST_F(DocumentMailTest, ChosenRecipientsMakeOneToList) {
  // Contact 4 has no address.
  dict::CON.ContactID = 4;
  ASSERT_EQ(dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey), 0);
  dict::CON.Email = "";
  ASSERT_EQ(dict::Access::CONTACT.TryUpdate(), 0);
  struct Case {
    std::optional<std::string> answer;
    std::string to;
  };
  const Case cases[] = {
      {"contacts 1; users 3", "buyer@1.invalid;EST@demo.invalid"},
      {"users 3 2; contacts 2", "buyer@2.invalid;JSR@demo.invalid;EST@demo.invalid"},
      {"contacts 4 1", "buyer@1.invalid"},
      {"contacts 4", ""},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(none)"));
    ui::Script script;
    if (c.answer) script.Choose("SELECTRECIPIENTS", *c.answer);
    Script(std::move(script));
    auto& send = ThreadSend();
    send.TOADDRESS = "earlier@run.invalid";
    dict::GLO::ATTACHMENTQ.buffer.FileName = "old.pdf";
    dict::GLO::ATTACHMENTQ.Add();
    CollectRecipients(send);
    EXPECT_EQ(std::string(send.TOADDRESS.view()), c.to);
    EXPECT_EQ(dict::GLO::ATTACHMENTQ.Records(), 0u);
    EXPECT_EQ(dict::CNTTAG_PTRM(kRecipientContacts), 0);
    EXPECT_EQ(dict::CNTTAG_PTRM(kRecipientUsers), 0);
  }
}

// The To list holds 1,024 characters: an address that would not fit whole
// is left out and said, never cut into another address.
TEST_F(DocumentMailTest, AnAddressTheToListCannotHoldIsLeftOutAndSaid) {
  std::string answer = "contacts";
  for (int i = 0; i < 13; ++i) {
    dict::Access::CONTACT.Clear();
    dict::CON.ContactID = 900 + i;
    dict::CON.Email = std::string(70, static_cast<char>('a' + i)) + "@x.invalid";
    ASSERT_EQ(dict::Access::CONTACT.TryInsert(), 0);
    answer += " " + std::to_string(900 + i);
  }
  ui::Script script;
  script.Choose("SELECTRECIPIENTS", answer);
  Script(std::move(script));
  auto& send = ThreadSend();
  CollectRecipients(send);
  const std::string to(send.TOADDRESS.view());
  EXPECT_EQ(to.size(), 12u * 80 + 11);  // twelve addresses and their separators
  EXPECT_EQ(to.find(std::string(70, 'm')), std::string::npos);
  const auto& messages = session_->GetTranscript().Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages.back().failure);
  EXPECT_NE(messages.back().text.find(std::string(70, 'm') + "@x.invalid"), std::string::npos);
}

TEST_F(DocumentMailTest, EveryKindHasItsFolderSectionAndRecipient) {
  for (const auto& k : DocumentMailRows()) {
    EXPECT_FALSE(k.attachment_key.empty()) << k.name;
    EXPECT_FALSE(k.attachment_folder.empty()) << k.name;
    if (k.pdf_folder.empty()) continue;
    EXPECT_FALSE(k.number.empty()) << k.name;
    EXPECT_FALSE(k.ini_section.empty()) << k.name;
    // Every kind has a recipient to fall back on: its own, or the addressee by HDR:DType.
    EXPECT_TRUE(!k.fallback_email.empty() || k.addressee_by_dtype) << k.name;
    EXPECT_FALSE(k.owner.empty() && !k.signee_role) << k.name;
  }
  EXPECT_EQ(FindDocumentMailRow("Purchase Orders")->fallback_email, "SUP:Email");
  EXPECT_EQ(FindDocumentMailRow("nothing"), nullptr);
}

}  // namespace
}  // namespace tv::lib
