// The facts of a document kind are its row and its twins' rows; the tag-copy
// rules, the dispatcher rows and the twins' specs are derived from them.
// These checks hold the derived tables to the rows and to each other, so
// that a derivation gone wrong is caught before a dispatcher walks the wrong
// tag set or two kinds write one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "library/documents/batch_dispatch.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_mail.h"
#include "library/documents/document_member_reads.h"
#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/framework/tagged_copy.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

std::string_view FileOf(std::string_view label) { return label.substr(0, label.find(':')); }

TEST(DocumentKindTables, EveryDispatcherWalksTheSetOfItsOwnDocuments) {
  for (const dispatch::DispatchKind& k : dispatch::Kinds()) {
    SCOPED_TRACE(std::string(k.procedure));
    const auto rule = tagset::FindTaggedCopy(k.procedure);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->orphan_field, k.id_field);
    if (!k.gate_flag.empty()) {
      EXPECT_EQ(FileOf(k.gate_flag), FileOf(k.id_field)) << "the gate is the document's own flag";
    }
    if (k.print_procedure.empty()) continue;
    // "PRINT" rows go to the printed procedure through the set it reads.
    const auto printed = tagset::FindTaggedCopy(k.print_procedure);
    ASSERT_TRUE(printed.has_value()) << k.print_procedure;
    EXPECT_EQ(printed->memory_set, k.print_set);
    EXPECT_EQ(printed->orphan_field, k.id_field);
  }
}

TEST(DocumentKindTables, EveryCopiedSetIsANamedSet) {
  std::set<std::int32_t> named;
  for (const auto& s : tagset::kTagSets) named.insert(s.number);
  for (const auto& rule : tagset::TaggedCopies()) {
    EXPECT_TRUE(named.count(rule.memory_set)) << rule.procedure << " reads " << rule.memory_set;
    EXPECT_TRUE(named.count(rule.disk_set)) << rule.procedure << " writes " << rule.disk_set;
  }
}

TEST(DocumentKindTables, KindsSharingAFolderNumberTheirPdfsAlike) {
  // Two kinds writing into one folder by different numbers would overwrite
  // each other's PDFs; only twins of one kind may share a folder.
  std::map<std::string_view, const DocumentMailRow*> by_folder;
  for (const DocumentMailRow& k : DocumentMailRows()) {
    if (k.pdf_folder.empty()) continue;
    EXPECT_FALSE(k.number.empty()) << k.name << " makes PDFs without a number";
    auto [it, fresh] = by_folder.emplace(k.pdf_folder, &k);
    if (fresh) continue;
    EXPECT_EQ(it->second->number, k.number) << k.name << " and " << it->second->name;
    EXPECT_EQ(it->second->revision, k.revision) << k.name << " and " << it->second->name;
  }
}

TEST(DocumentKindTables, EveryProcedureHasOneCopyRule) {
  std::set<std::string> seen;
  for (const auto& rule : tagset::TaggedCopies())
    EXPECT_TRUE(seen.insert(Upper(rule.procedure)).second) << rule.procedure << " has two rules";
}

TEST(DocumentKindTables, EveryRowNamesItsMailRowAndItsDispatcher) {
  for (const DocumentKindRow& k : DocumentKindRows()) {
    SCOPED_TRACE(std::string(k.kind));
    EXPECT_NE(FindDocumentMailRow(k.kind), nullptr);
    EXPECT_EQ(FileOf(k.id_field), FileOf(k.gate_flag.empty() ? k.id_field : k.gate_flag));
    if (k.dispatcher.empty()) continue;
    const dispatch::DispatchKind* d = dispatch::FindKind(k.dispatcher);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->document_file, k.document_file);
    EXPECT_EQ(d->id_field, k.id_field);
    EXPECT_EQ(d->id_key, k.id_key);
    EXPECT_EQ(d->gate_switch, k.gate_switch);
    EXPECT_EQ(d->gate_flag, k.gate_flag);
    EXPECT_EQ(d->pdf_procedure, k.dispatch_pdf);
    EXPECT_EQ(d->print_procedure, k.dispatch_print);
    const auto rule = tagset::FindTaggedCopy(k.dispatcher);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->memory_set, k.tag_set);
    EXPECT_EQ(rule->disk_set, k.dispatch_disk_set);
  }
  for (const DocumentTwinRow& t : DocumentTwinRows()) {
    SCOPED_TRACE(std::string(t.procedure));
    const DocumentKindRow* k = FindDocumentKindRow(t.kind);
    ASSERT_NE(k, nullptr);
    if (!t.mail_row.empty()) {
      EXPECT_NE(FindDocumentMailRow(t.mail_row), nullptr);
    }
    const auto rule = tagset::FindTaggedCopy(t.procedure);
    EXPECT_EQ(rule.has_value(), t.twin == DocumentTwin::Printed) << "only a printed twin copies tags";
    if (!rule) continue;
    EXPECT_EQ(rule->memory_set, k->tag_set);
    EXPECT_EQ(rule->disk_set, k->tag_set);
    EXPECT_EQ(rule->orphan_field, k->id_field);
    EXPECT_EQ(rule->empty_memory_set, k->empty_memory_set);
  }
}

// The rules the kinds' procedures copied their tags by when the rules were
// written out by hand: the derivation must give every one of them again.
TEST(DocumentKindTables, TheDerivedCopyRulesAreTheKindsRules) {
  struct Want {
    std::string_view procedure;
    std::int32_t memory_set, disk_set;
    std::string_view orphan_field;
    bool empty_memory_set;
  };
  const Want wants[] = {
      {"OutputAcknowledgements", 4, 4, "ORD:OrderID", true},
      {"OutputChangeOrders", 49, 49, "HDR:HeaderID", true},
      {"OutputDeliveryNotes", 22, 22, "HDR:HeaderID", false},
      {"OutputInvoices", 8, 91, "HDR:HeaderID", false},
      {"OutputPOrders", 33, 33, "HDR:HeaderID", true},
      {"OutputProofNotes", 62, 62, "HDR:HeaderID", true},
      {"OutputProposals", 50, 50, "HDR:HeaderID", true},
      {"OutputQuotes", 3, 91, "QTE:QuoteID", false},
      {"PrintAcknowledgements", 4, 4, "ORD:OrderID", true},
      {"PrintChangeOrders", 49, 49, "HDR:HeaderID", true},
      {"PrintDeliveryNotes", 22, 22, "HDR:HeaderID", false},
      {"PrintDetailedQuotes", 3, 3, "QTE:QuoteID", false},
      {"PrintInvoices", 8, 8, "HDR:HeaderID", false},
      {"PrintJobSheets", 4, 4, "ORD:OrderID", false},
      {"PrintPOrders", 33, 33, "HDR:HeaderID", true},
      {"PrintProofNotes", 62, 62, "HDR:HeaderID", true},
      {"PrintProposals", 50, 50, "HDR:HeaderID", true},
      {"PrintSummaryQuotes", 3, 3, "QTE:QuoteID", false},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(std::string(w.procedure));
    const auto rule = tagset::FindTaggedCopy(w.procedure);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->memory_set, w.memory_set);
    EXPECT_EQ(rule->disk_set, w.disk_set);
    EXPECT_EQ(rule->orphan_field, w.orphan_field);
    EXPECT_EQ(rule->empty_memory_set, w.empty_memory_set);
    EXPECT_FALSE(rule->keep_disk_rows);
  }
}

// Each kind's mail row names the layout-set templates its e-mail takes, and
// each one is a text field of the layout set: a name the set lacks would
// read blank and quietly send the request's template instead. A client's
// own template goes with the sub-type that chooses it.
TEST(DocumentKindTables, EveryMailRowNamesItsLayoutSetTemplates) {
  const int file = dictionary::FindFile("LAYOUTSET");
  ASSERT_GE(file, 0);
  const data::Schema& layout_set = *dictionary::SchemaOf(static_cast<std::size_t>(file));
  for (const DocumentMailRow& k : DocumentMailRows()) {
    SCOPED_TRACE(std::string(k.name));
    EXPECT_EQ(k.client_subtype.empty(), k.client_template.empty());
    for (std::string_view field :
         {k.email_template, k.alternative_template, k.request_template, k.service_template, k.client_template,
          k.notice_template, k.sms_template}) {
      if (field.empty()) continue;
      const int f = layout_set.FindField("LYT:" + std::string(field));
      ASSERT_GE(f, 0) << field;
      EXPECT_EQ(layout_set.fields[static_cast<std::size_t>(f)].type, data::FieldType::CString) << field;
    }
  }
}

TEST(DocumentKindTables, ATwinsSpecTakesItsRows) {
  struct Case {
    std::string_view procedure;
    std::string_view mail_row;
    std::int32_t tag_set;
    bool empty_memory_set, stamp_always;
    // The row's domain, owner and date; a delivery note's date is its
    // latest job's, which the kind finds itself.
    std::string_view domain, parent, date;
  };
  const Case cases[] = {
      {"PDFAcknowledgements", "acknowledgements", 0, false, true, "ORD:DomainID", "ORD:ClientID",
       "ORD:CreatedOn"},
      {"PrintAcknowledgements", "acknowledgements", 4, true, true, "ORD:DomainID", "ORD:ClientID",
       "ORD:CreatedOn"},
      {"PDFDeliveryNotes", "delivery notes", 0, false, false, "HDR:DomainID", "HDR:ParentID", ""},
      {"PrintDeliveryNotes", "printed delivery notes", 22, false, true, "HDR:DomainID", "HDR:ParentID", ""},
      {"PDFDetailedQuotes", "quotations", 0, false, false, "QTE:DomainID", "QTE:ClientID", "QTE:CreatedOn"},
      {"PrintDetailedQuotes", "quotations", 3, false, false, "QTE:DomainID", "QTE:ClientID", "QTE:CreatedOn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procedure));
    DocumentSpec d;
    ASSERT_TRUE(DocumentDefaults(d, c.procedure));
    EXPECT_EQ(d.mail_row, c.mail_row);
    EXPECT_EQ(d.tag_set, c.tag_set);
    // A run empties the set it read, which only a printed twin reads.
    EXPECT_EQ(d.view == DocumentView::TagSet && d.kind_row.empty_memory_set, c.empty_memory_set);
    EXPECT_EQ(d.twin_row.stamp_always, c.stamp_always);
    EXPECT_EQ(d.domain_field, c.domain);
    EXPECT_EQ(d.parent_field, c.parent);
    EXPECT_EQ(d.date_field, c.date);
    EXPECT_EQ(d.view, c.tag_set == 0 ? DocumentView::OneRecord : DocumentView::TagSet);
  }
}

// What the twins share unless their kind says otherwise: a blank method
// sends nothing, a document's own files go whatever ATTACHMENTS says, and a
// printed twin names each PDF itself and writes it without the PDF writer's
// progress window. Every twin is in the table.
TEST(DocumentKindTables, EveryTwinsSharedDefaultsOrWhatItsKindSays) {
  using A = OwnAttachments;
  struct Case {
    std::string_view procedure;
    std::string_view blank_method;
    OwnAttachments own;
    bool pdf_twin;  // reads FILENAME and may show the writer's progress window
  };
  const Case cases[] = {
      {"PDFDetailedQuotes", "Email", A::UnlessNone, true},
      {"PrintDetailedQuotes", "PRINT", A::UnlessNone, false},
      {"PDFSummaryQuotes", "Email", A::UnlessNone, true},
      {"PrintSummaryQuotes", "PRINT", A::UnlessNone, false},
      {"PDFProposals", "", A::WithList, true},
      {"PrintProposals", "", A::WithList, false},
      {"PDFAcknowledgements", "", A::Always, true},
      {"PrintAcknowledgements", "", A::Always, false},
      {"PDFChangeOrders", "", A::Always, true},
      {"PrintChangeOrders", "", A::Always, false},
      {"PDFDeliveryNotes", "", A::Always, true},
      {"PrintDeliveryNotes", "", A::Always, false},
      {"PDFInvoices", "", A::Always, true},
      {"PrintInvoices", "", A::Always, false},
      {"PDFPOrders", "", A::Always, true},
      {"PrintPOrders", "", A::Always, false},
      {"PDFProofNotes", "", A::Always, true},
      {"PrintProofNotes", "", A::Always, false},
      {"PrintJobSheets", "", A::Always, false},
      {"PrintWorkSheets", "", A::Always, false},
  };
  // A twin the table does not name has the shared defaults.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const DocumentTwinRow& t : DocumentTwinRows())
    if (std::none_of(all.begin(), all.end(), [&](const Case& c) { return c.procedure == t.procedure; }))
      all.push_back({t.procedure, "", A::Always, t.twin == DocumentTwin::Pdf});
  for (const Case& c : all) {
    SCOPED_TRACE(std::string(c.procedure));
    DocumentSpec d;
    ASSERT_TRUE(DocumentDefaults(d, c.procedure));
    EXPECT_EQ(d.blank_method, c.blank_method);
    EXPECT_EQ(static_cast<int>(d.kind_row.own_attachments), static_cast<int>(c.own));
    // The printed quotation letter takes FILENAME too (a batch is refused it).
    EXPECT_EQ(d.twin_row.twin == DocumentTwin::Pdf || d.twin_row.reads_file_name,
              c.pdf_twin || c.procedure == "PrintDetailedQuotes");
    EXPECT_EQ(d.pdf_progress, c.pdf_twin);
  }
}

// A twin's spec holds its own twin row and its kind's row, whose flags the
// steps read: each twin's spec has every flag its rows state, and no other
// twin's or kind's.
TEST(DocumentKindTables, EveryTwinsSpecHoldsItsOwnRows) {
  for (const DocumentTwinRow& t : DocumentTwinRows()) {
    SCOPED_TRACE(std::string(t.procedure));
    const DocumentKindRow* k = FindDocumentKindRow(t.kind);
    ASSERT_NE(k, nullptr);
    DocumentSpec d;
    ASSERT_TRUE(DocumentDefaults(d, t.procedure));
    EXPECT_EQ(d.twin_row.procedure, t.procedure);
    EXPECT_EQ(d.twin_row.twin, t.twin);
    EXPECT_EQ(d.kind_row.kind, k->kind);
    const auto twin_flags = [](const DocumentTwinRow& r) {
      return std::vector<int>{r.stamp_always,
                              r.always_previews,
                              r.web_task_by_path,
                              r.pdf_takes_callers_design,
                              r.reads_file_name,
                              r.sends_document,
                              static_cast<int>(r.saved_design)};
    };
    const auto kind_flags = [](const DocumentKindRow& r) {
      return std::vector<int>{
          r.empty_memory_set, r.pdf_mailed_on_request,       r.extras_before_pdf,
          r.printed_only,     r.document_alone_after_output, static_cast<int>(r.own_attachments)};
    };
    EXPECT_EQ(twin_flags(d.twin_row), twin_flags(t));
    EXPECT_EQ(kind_flags(d.kind_row), kind_flags(*k));
    // The twin's design: a PDF twin's from the request's default unless its
    // row takes the caller's.
    EXPECT_EQ(d.Design() == DocumentDesign::TwoStageDefault,
              t.twin == DocumentTwin::Pdf && !t.pdf_takes_callers_design);
  }
  // A printed-only kind has its printed twin alone: a PDF twin of it would
  // write no PDF unless asked, and return none.
  for (const DocumentTwinRow& t : DocumentTwinRows()) {
    const DocumentKindRow* k = FindDocumentKindRow(t.kind);
    if (k && k->printed_only) {
      EXPECT_EQ(t.twin, DocumentTwin::Printed) << t.procedure;
    }
  }
}

// The question before an attachment that asks first: its icon, and the
// printed variant's words, by kind. The table names each kind that keeps its
// own words; a kind that is a twin's own mail row (the printed delivery
// notes) asks as its twin's kind does, and any other in the shared words.
TEST(DocumentKindTables, EveryKindAsksAboutAnAttachmentInItsOwnWords) {
  constexpr std::string_view kPrint = "Do you want to this print the following attachment?";
  constexpr std::string_view kOutput = "Do you want to this output the following attachment?";
  constexpr std::string_view kOutputBare = "Do you want to output the following attachment?";
  struct Case {
    std::string_view kind, icon, question, caption;
  };
  const Case cases[] = {
      {"change orders", "Exclamation", kOutputBare, "Print attachment?"},
      {"delivery notes", "Exclamation", kOutput, "Add attachment?"},
      {"invoices", "Question", kOutput, "Add attachment?"},
      {"purchase orders", "Question", kPrint, "Print attachment?"},
      {"proof notes", "Question", kOutputBare, "Print attachment?"},
      {"job tickets", "Question", kPrint, "Print attachment?"},
  };
  for (const Case& c : cases) EXPECT_NE(FindDocumentMailRow(c.kind), nullptr) << c.kind;
  for (const DocumentMailRow& k : DocumentMailRows()) {
    SCOPED_TRACE(std::string(k.name));
    std::string_view asks_as = k.name;
    for (const DocumentTwinRow& t : DocumentTwinRows())
      if (t.mail_row == k.name) asks_as = t.kind;
    Case want{k.name, "Exclamation", kPrint, "Print attachment?"};
    for (const Case& c : cases)
      if (c.kind == asks_as) want = c;
    EXPECT_EQ(k.ask_icon, want.icon);
    EXPECT_EQ(k.print_question, want.question);
    EXPECT_EQ(k.print_caption, want.caption);
  }
}

TEST(DocumentKindTables, EveryTwinTellsTheHostWhenItsPagesReachThePreviewer) {
  // The host refuses a file to save the run to when the pages would not
  // reach the previewer: a twin registered as always previewing, while its
  // rows say it previews only by method, would take --out and write nothing
  // there.
  const auto table = RegisteredProcedures();
  for (const DocumentTwinRow& t : DocumentTwinRows()) {
    SCOPED_TRACE(std::string(t.procedure));
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const Export& e) { return e.name == Upper(t.procedure); });
    ASSERT_NE(it, table.end());
    const OwnFiles expected = t.twin == DocumentTwin::Pdf ? OwnFiles::OrHardcopy
                              : t.always_previews         ? OwnFiles::None
                                                          : OwnFiles::OrPrinted;
    EXPECT_EQ(static_cast<int>(it->own_files), static_cast<int>(expected));
  }
}

// A kind's file registered without its twin rows, or a twin registered as
// the other one: it is not exported, and the library refuses to load with
// one sentence naming the procedure and the row.
std::string PDFNoRows(const OutputRequest&) { return {}; }
void PrintNoRows(const OutputRequest&) {}
const DocumentKindRegistration kNoRows = ExportedKind<&PDFNoRows, &PrintNoRows>("PDFNoRows", "PrintNoRows");

TEST(DocumentKindTables, AKindWithoutItsRowsIsRefusedAtLoad) {
  const std::string said[] = {
      "The document procedure PDFNoRows has no twin row in the document kinds' rows.",
      "The document procedure PrintNoRows has no twin row in the document kinds' rows.",
  };
  const auto refusals = LoadRefusals();
  for (const std::string& sentence : said)
    EXPECT_NE(std::find(refusals.begin(), refusals.end(), sentence), refusals.end()) << sentence;
  EXPECT_EQ(
      DocumentRowsFault("PrintInvoices", DocumentTwin::Pdf),
      "The document procedure PrintInvoices is registered as the PDF twin, but its twin row says it is the "
      "printed one.");
  EXPECT_EQ(DocumentRowsFault("PrintInvoices", DocumentTwin::Printed), "");
  EXPECT_TRUE(kNoRows.twins.empty());
  const auto table = RegisteredProcedures();
  for (std::string_view name : {"PDFNOROWS", "PRINTNOROWS"})
    EXPECT_TRUE(std::none_of(table.begin(), table.end(), [&](const Export& e) { return e.name == name; }))
        << name;
  DocumentSpec d;
  EXPECT_FALSE(DocumentDefaults(d, "PDFNoRows"));
}

// Every twin registered by its kind's file has whole rows: the real library
// loads.
TEST(DocumentKindTables, EveryRegisteredTwinsRowsAreWhole) {
  for (const DocumentTwinRow& t : DocumentTwinRows()) EXPECT_EQ(DocumentRowsFault(t.procedure, t.twin), "");
  for (const std::string& r : LoadRefusals()) EXPECT_NE(r.find("NoRows"), std::string::npos) << r;
}

// The members' reads are what the documents' code names: every field of a
// member's file that the documents' code, the frame's helpers and the output
// parts name (as dict::CLI.Email or "CLI:Email") is in the table, so that a
// read added to the code is never left blank by a narrowed member; and every
// label of the table names a field of the dictionary.
TEST(DocumentMemberReads, EveryMemberFieldTheDocumentsCodeNamesIsRead) {
  const auto reads = DocumentMemberReads();
  std::set<std::string> table(reads.begin(), reads.end());
  std::set<std::string> prefixes;
  for (const std::string& label : table) {
    EXPECT_TRUE(tv::dictionary::FindFieldRef(label).valid()) << label;
    prefixes.insert(label.substr(0, label.find(':')));
  }
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::regex named(R"re((?:dict::([A-Z_]+)\.|"([A-Z_]+):)([A-Za-z0-9_]+))re");
  std::size_t files = 0, named_members = 0;
  for (const char* folder : {"library/documents", "library/framework", "library/output"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(src) / folder)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++files;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator();
           ++it) {
        const std::string prefix = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        if (!prefixes.count(prefix)) continue;
        const std::string label = prefix + ":" + (*it)[3].str();
        ++named_members;
        EXPECT_TRUE(table.count(label))
            << label << " is named in " << e.path().string() << " but not read with the members";
      }
    }
  EXPECT_GT(files, 100u);
  EXPECT_GT(named_members, table.size());
}

}  // namespace
}  // namespace tv::lib
