// Every row of every family names only what the dictionary holds: the
// document kinds' rows, their twins' and mail rows, the dispatchers' rows,
// every procedure's tag-copy rule and every listing's spec, each taken from
// the library's own tables. A name put wrong into a row refuses the
// library's load with one sentence naming the procedure and the name,
// rather than crash a run or go unread in it.
#include "library/framework/row_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "library/documents/batch_dispatch.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_mail.h"
#include "library/documents/output_dispatcher_table.h"
#include "library/framework/exports.h"
#include "library/framework/tagged_copy.h"
#include "library/listings/listing_rows.h"
#include "library/listings/master/PrintLabour_report.h"
#include "library/wizards/wizard_rows.h"
#include "library/wizards/wizard_tables.h"
#include "platform/core/resource.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

constexpr std::string_view kMistyped = "PrintMistypedLabour";

// A listing whose spec names a file that is not there, beside its spec as
// every listing's ListingRows is.
ListingSpec MistypedSpec() {
  ListingSpec l = LabourSpec();
  l.frame.procedure = std::string(kMistyped);
  l.use_files.push_back("CURENCY");
  return l;
}
const ListingRows kMistypedRows{&MistypedSpec};

bool Registered(std::string_view procedure) {
  const auto table = RegisteredProcedures();
  return std::any_of(table.begin(), table.end(), [&](const Export& e) { return e.name == Upper(procedure); });
}

TEST(RowNames, EveryRowOfEveryFamilyNamesWhatTheDictionaryHolds) {
  for (const DocumentTwinRow& t : DocumentTwinRows()) EXPECT_EQ(DocumentNamesFault(t.procedure), "");
  for (const dispatch::DispatchKind& k : dispatch::Kinds()) EXPECT_EQ(dispatch::DispatchNamesFault(k), "");
  for (const tagset::TaggedCopy& rule : tagset::TaggedCopies())
    EXPECT_EQ(tagset::TaggedCopyNamesFault(rule), "");
  const std::vector<ListingSpec> listings = CheckedListingSpecs();
  EXPECT_FALSE(listings.empty());
  for (const ListingSpec& l : listings) {
    if (l.frame.procedure == kMistyped) continue;
    SCOPED_TRACE(l.frame.procedure);
    // Each checked spec is a registered procedure's.
    EXPECT_TRUE(Registered(l.frame.procedure));
    EXPECT_EQ(ListingNamesFault(l), "");
  }
  const std::vector<WizardSpec> wizards = CheckedWizardSpecs();
  EXPECT_FALSE(wizards.empty());
  for (const WizardSpec& w : wizards) {
    SCOPED_TRACE(w.frame.procedure);
    EXPECT_TRUE(Registered(w.frame.procedure));
    // Its tables are read here, so every field they name is held too.
    std::string error;
    wizards::LoadWizardTables(w.tables, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(WizardNamesFault(w), "");
  }
  // Every document kind's twin, every listing and every wizard in the library is held
  // to the dictionary as it loads: the only refusal is the mistyped one.
  for (const std::string& r : LoadRefusals()) EXPECT_NE(r.find(kMistyped), std::string::npos) << r;
}

TEST(RowNames, AListingNamingNoFileRefusesTheLibraryAtLoad) {
  const std::string said =
      "The procedure PrintMistypedLabour names \"CURENCY\" as a file of its use_files, "
      "which is no data file of the dictionary.";
  const auto refusals = LoadRefusals();
  EXPECT_NE(std::find(refusals.begin(), refusals.end(), said), refusals.end());
}

// A name put wrong into a row of each family, and the sentence that
// refuses it.
TEST(RowNames, ANameWrongInARowIsSaidInOneSentence) {
  struct Case {
    const char* fault;
    std::function<std::string()> check;
    std::string said;
  };
  const auto listing = [](auto&& change) {
    return [change] {
      ListingSpec l = LabourSpec();
      change(l);
      return ListingNamesFault(l);
    };
  };
  const auto invoices = [](auto&& change) {
    return [change] {
      DocumentTwinRow twin = *FindDocumentTwinRow("PDFInvoices");
      DocumentKindRow kind = *FindDocumentKindRow("invoices");
      DocumentMailRow mail = *FindDocumentMailRow("invoices");
      change(twin, kind, mail);
      return DocumentNamesFault("PDFInvoices", twin, kind, mail);
    };
  };
  const std::vector<std::string_view> mistyped_files = {"HEADER", "ITEMZ"};
  const auto wizard = [](auto&& change) {
    return [change] {
      WizardSpec w = CheckedWizardSpecs().front();
      w.frame.procedure = "PrintSomeWizard";
      change(w);
      return WizardNamesFault(w);
    };
  };
  const Case cases[] = {
      {"a file the run uses", listing([](ListingSpec& l) { l.use_files = {"CURENCY"}; }),
       "The procedure PrintLabour names \"CURENCY\" as a file of its use_files, which is no data file of the "
       "dictionary."},
      {"a file the run opens", listing([](ListingSpec& l) {
         l.relate_files = {"DEPT", "DEPTS"};
       }),
       "The procedure PrintLabour names \"DEPTS\" as a file of its relate_files, which is no data file of "
       "the "
       "dictionary."},
      {"a read of the records", listing([](ListingSpec& l) {
         l.frame.record_reads = {"SUP:Name", "SUP:Nmae"};
       }),
       "The procedure PrintLabour names \"SUP:Nmae\" as a read of its records, which is no field of the "
       "dictionary."},
      {"a join's key", listing([](ListingSpec& l) {
         l.frame.view.joins = {{"DEPT", "DeptKey"}};
       }),
       "The procedure PrintLabour names \"DeptKey\" as its view's join key, which is no key of the file "
       "DEPT."},
      {"a join's link", listing([](ListingSpec& l) {
         l.frame.view.joins = {{"DEPT", "DeptIDKey", {"DeptIdent"}}};
       }),
       "The procedure PrintLabour names \"DeptIdent\" as its view's join link, which is no field of the file "
       "LABOUR."},
      {"the record id", listing([](ListingSpec& l) { l.frame.record_id_field = "LBR:LabourId2"; }),
       "The procedure PrintLabour names \"LBR:LabourId2\" as its record id, which is no field of the "
       "dictionary."},
      {"a tag test", listing([](ListingSpec& l) {
         TagTest t;
         t.id_field = "LBR:Labour";
         l.tag_tests = {t};
       }),
       "The procedure PrintLabour names \"LBR:Labour\" as a tag test's id field, which is no field of the "
       "dictionary."},
      {"a kind row's stamp flag",
       invoices([](DocumentTwinRow&, DocumentKindRow& k, DocumentMailRow&) { k.stamp.flag = "HDR:Printd"; }),
       "The document procedure PDFInvoices names \"HDR:Printd\" as its kind's stamp flag, which is no field "
       "of "
       "the dictionary."},
      {"a kind row's id key",
       invoices([](DocumentTwinRow&, DocumentKindRow& k, DocumentMailRow&) { k.id_key = "HeaderKey"; }),
       "The document procedure PDFInvoices names \"HeaderKey\" as its kind's id key, which is no key of the "
       "file "
       "HEADER."},
      {"a twin row's file",
       invoices([&](DocumentTwinRow& t, DocumentKindRow&, DocumentMailRow&) { t.files = mistyped_files; }),
       "The document procedure PDFInvoices names \"ITEMZ\" as a file its twin row reads, which is no data "
       "file "
       "of the dictionary."},
      {"a mail row's number",
       invoices([](DocumentTwinRow&, DocumentKindRow&, DocumentMailRow& m) { m.number = "HDR:Refrence"; }),
       "The document procedure PDFInvoices names \"HDR:Refrence\" as its mail row's number, which is no "
       "field "
       "of the dictionary."},
      {"a key a window reads ahead by", invoices([](DocumentTwinRow&, DocumentKindRow& k, DocumentMailRow&) {
         static constexpr WindowRead rows[] = {WalkAhead("ITEMS", "HeaderIDItemKey")};
         k.window_reads = rows;
       }),
       "The document procedure PDFInvoices names \"HeaderIDItemKey\" as a key its kind reads ahead by, which "
       "is no key of the file ITEMS."},
      {"a window read's values no earlier row reads",
       invoices([](DocumentTwinRow&, DocumentKindRow& k, DocumentMailRow&) {
         static constexpr WindowRead rows[] = {FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
                                               WalkAhead("ITEMS", "HeaderIDItemNoKey")};
         k.window_reads = rows;
       }),
       "The document procedure PDFInvoices's kind row: its window read 1 (ORDERS) takes its values from "
       "ITM:OrderID, which no earlier row reads."},
      {"a window read's second value its key has no place for",
       invoices([](DocumentTwinRow&, DocumentKindRow& k, DocumentMailRow&) {
         static constexpr WindowRead rows[] = {
             {.way = WindowReadWay::Fetch, .file = "CLIENT", .key = "ClientIDKey", .second = 1}};
         k.window_reads = rows;
       }),
       "The document procedure PDFInvoices's kind row: its window read 1 (CLIENT) fetches by a second value "
       "its key has no place for."},
      {"a mail row's template", invoices([](DocumentTwinRow&, DocumentKindRow&, DocumentMailRow& m) {
         m.email_template = "InvoiceTemplat";
       }),
       "The document procedure PDFInvoices names \"LYT:InvoiceTemplat\" as a template of its mail row, which "
       "is "
       "no field of the dictionary."},
      {"a tag-copy rule's id field",
       [] {
         return tagset::TaggedCopyNamesFault({"PrintLabour", 7, 7, "LBR:LabourIDD", false});
       },
       "The procedure PrintLabour names \"LBR:LabourIDD\" as its tag copy's id field, which is no field of "
       "the "
       "dictionary."},
      {"a dispatcher's prompt",
       [] {
         dispatch::DispatchKind k = *dispatch::FindKind("OutputInvoices");
         k.prompts[0].label = "HDR:Referense";
         return dispatch::DispatchNamesFault(k);
       },
       "The dispatcher OutputInvoices names \"HDR:Referense\" as a prompt's field, which is no field of the "
       "dictionary."},
      {"a wizard's join", wizard([](WizardSpec& w) {
         w.frame.view.joins.push_back({"ORDRES", "OrderIDKey"});
       }),
       "The procedure PrintSomeWizard names \"ORDRES\" as its view's joined file, which is no data file of "
       "the "
       "dictionary."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(), c.said) << c.fault;
  // The first wrong name of a row is the one said.
  EXPECT_EQ(RowNames("The row").Field("a", "LBR:Code").Field("b", "LBR:Nope").File("c", "NOFILE").Fault(),
            "The row names \"LBR:Nope\" as b, which is no field of the dictionary.");
}

// Holding a listing to the dictionary reads only the names of its `ListingSpec`: the
// query wizard's field definitions, made from the schemas, are made only
// when a run reads them, once for every copy of the `ListingSpec`.
TEST(RowNames, HoldingAListingMakesNoQueryDefinitions) {
  int with_query = 0;
  for (ListingSpec& l : CheckedListingSpecs()) {
    if (!l.criteria || !l.criteria->query || l.frame.procedure == kMistyped) continue;
    SCOPED_TRACE(l.frame.procedure);
    EXPECT_EQ(ListingNamesFault(l), "");
    const DefinitionsText& definitions = l.criteria->query->definitions;
    if (definitions.Ready()) continue;
    ++with_query;
    const DefinitionsText copy = definitions;
    EXPECT_FALSE(definitions.empty()) << "made when read";
    EXPECT_TRUE(copy.Ready());
    EXPECT_EQ(&copy.Text(), &definitions.Text());
  }
  EXPECT_GT(with_query, 0);
}

// A wizard's tables as the load holds them: every field its detail
// controls, its catalogue and its query fields name, said as a run reading
// the tables would find it; a row never offered (secret) is not held, and
// tables a run would refuse are left to the run.
TEST(RowNames, AWizardsTablesAreHeldAsARunReadsThem) {
  struct Case {
    const char* fault;
    std::string controls, catalogue, query;
    std::string said;
  };
  const std::string controls = "FLDEQUATE\tDESC\tTOTAL\n15\tORD:Number\t-1\n16\tORD:Code\t0\n";
  const std::string catalogue =
      "DESC\tNAME\tISSTRING\tPICTURE\tSECRET\r\nCode\tORD:Code\t1\t@s20\t0\r\n\r\nNo\tORD:Number\t0\t@"
      "n8\t0\r\n";
  const std::string query = "NAME\tPICTURE\tSIZE\tTYPE\tCONTROL\tOPTIONS\nORD:Code\t@s20\t20\t1\t1\t\n";
  const std::string said = "The procedure PrintSomeWizard names ";
  const Case cases[] = {
      {"every name the dictionary's", controls, catalogue, query, ""},
      {"a detail control", controls + "17\tORD:Nmber\t0\n", catalogue, query,
       said + "\"ORD:Nmber\" as a detail control's field, which is no field of the dictionary."},
      // The catalogue is held in the order a run sorts it, by the name in capitals.
      {"two catalogue columns", controls, catalogue + "Z\tORD:Zed\t1\t@s1\t0\nA\tORD:Aye\t1\t@s1\t0\n", query,
       said + "\"ORD:AYE\" as a column of its catalogue, which is no field of the dictionary."},
      {"a query field", controls, catalogue, query + "ORD:Cdoe\t@s20\t20\t1\t1\t\n",
       said + "\"ORD:Cdoe\" as a query field, which is no field of the dictionary."},
      {"a catalogue column never offered", controls, catalogue + "S\tORD:Secrt\t1\t@s1\t1\n", query, ""},
      {"a damaged catalogue, which the run refuses", controls, catalogue + "D\tORD:Damagd\t1\n", query, ""},
      {"a damaged query table: the others are held", controls + "17\tORD:Nmber\t0\n", catalogue,
       query + "ORD:Cdoe\t@s20\n",
       said + "\"ORD:Nmber\" as a detail control's field, which is no field of the dictionary."},
  };
  const std::string sorts = "KEYDESC\tKEYSORT\nNumber\tORD:Number\n";
  const auto bytes = [](const std::string& text) {
    return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  };
  for (const Case& c : cases) {
    RegisterResource("WIZ_HELDTEST_CONTROLS", bytes(c.controls));
    RegisterResource("WIZ_HELDTEST_CATALOGUE", bytes(c.catalogue));
    RegisterResource("WIZ_HELDTEST_SORTS", bytes(sorts));
    RegisterResource("WIZ_HELDTEST_QUERY", bytes(c.query));
    WizardSpec w = CheckedWizardSpecs().front();
    w.frame.procedure = "PrintSomeWizard";
    w.tables = "HELDTEST";
    EXPECT_EQ(WizardNamesFault(w), c.said) << c.fault;
  }
  for (const char* table : {"CONTROLS", "CATALOGUE", "SORTS", "QUERY"})
    UnregisterResource(std::string("WIZ_HELDTEST_") + table);
}

}  // namespace
}  // namespace tv::lib
