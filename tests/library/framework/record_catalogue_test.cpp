// The record catalogue: leading rows, then one block per record in record
// order from the dictionary's offered marks, optionally cut to a subset.
// Label sets are compared, never row totals.
#include "library/framework/record_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "library/documents/deliveries/delivery_catalogues.h"
#include "library/framework/design_catalogue.h"
#include "library/listings/master/PrintLabour_report.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/layout.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using Labels = std::vector<std::string>;

const data::Schema& SchemaNamed(std::string_view file) {
  int i = dict::FindFile(file);
  EXPECT_GE(i, 0) << file;
  return *dict::SchemaOf(static_cast<std::size_t>(i));
}

bool Has(const Labels& l, std::string_view label) {
  return std::find(l.begin(), l.end(), Upper(label)) != l.end();
}

Labels QueueLabels(DesignFieldQueue& q) {
  Labels out;
  for (const auto& e : q.q) out.emplace_back(e.FIELDNAME.clipped());
  return out;
}

// The records whose given layout the catalogue offers less the stretches of
// ids, flags and system fields: each block holds none of those stretches,
// none of the secrets, and the labelled fields around them.
TEST(RecordCatalogue, BlocksLeaveOutSystemStretchesAndSecrets) {
  struct Case {
    const char* file;
    std::vector<const char*> offered;
    std::vector<const char*> withheld;
  };
  const Case cases[] = {
      {"ORDERS",
       {"ORD:Spec", "ORD:Number", "ORD:ImageFile"},
       {"ORD:ContactID", "ORD:StockItemID", "ORD:CompanyNo"}},
      {"SPECTEXT", {}, {}},
      {"CLIENT", {"CLI:Name", "CLI:Email"}, {"CLI:TransferSecret"}},
      {"HEADER", {"HDR:Reference", "HDR:Printed", "HDR:Document", "HDR:DType"}, {}},
      {"ITEMS", {"ITM:PrintLine", "ITM:Type"}, {}},
      {"CONTACT",
       {"CON:Notes", "CON:Email", "CON:Mobile", "CON:AccountID"},
       {"CON:ContactID", "CON:ClientID", "CON:SupplierID", "CON:WebPassword", "CON:WebResetToken"}},
      {"SSEC::USER", {"SUser_:Signature", "SUser_:User"}, {"SUser_:No", "SUser_:GoogleNextSyncToken"}},
      {"SUPPLIER", {"SUP:Name"}, {"SUP:TransferSecret", "SUP:SupplierID"}},
      {"SYCONF", {"SY:CompanyLogo", "SY:Name"}, {"SY:GoogleAPIKey"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto& s = SchemaNamed(c.file);
    Labels block = BlockLabels({c.file, {}});
    ASSERT_FALSE(block.empty());
    for (const char* l : c.offered) EXPECT_TRUE(Has(block, l)) << l;
    for (const char* l : c.withheld) EXPECT_FALSE(Has(block, l)) << l;
    // Record order (the system record's catalogue order is its own), and
    // only what the dictionary marks offered.
    std::uint32_t last = 0;
    for (const auto& label : block) {
      int i = s.FindField(label);
      ASSERT_GE(i, 0) << label;
      const auto& f = s.fields[static_cast<std::size_t>(i)];
      EXPECT_TRUE(f.offered && !f.secret) << label;
      if (std::string_view(c.file) != "SYCONF") {
        EXPECT_GE(f.offset, last) << label;
      }
      last = f.offset;
    }
    // Nothing of a fixed layout's extension past its bound is offered.
    for (const auto& label : block)
      EXPECT_LT(s.fields[static_cast<std::size_t>(s.FindField(label))].offset, s.bound);
  }
}

// The records documents bind keep the layouts their file formats fix; what
// we add lies past them.
TEST(RecordCatalogue, DocumentRecordsKeepTheirFixedLayouts) {
  const std::pair<const char*, std::uint32_t> layouts[] = {
      {"ORDERS", 8182}, {"SPECTEXT", 12040}, {"CLIENT", 7587},    {"HEADER", 11912},
      {"ITEMS", 6094},  {"CONTACT", 2328},   {"SSEC::USER", 5428}};
  for (auto [file, bound] : layouts) {
    const auto& s = SchemaNamed(file);
    EXPECT_EQ(s.bound, bound) << file;
    EXPECT_GE(s.size, bound) << file;
  }
}

TEST(RecordCatalogue, HeaderFieldsInsideTheExcludedStretchesStayOut) {
  const auto& s = SchemaNamed("HEADER");
  Labels block = BlockLabels({"HEADER", {}});
  struct Range {
    std::uint32_t at, bytes;
  };
  for (Range r :
       {Range{501, 48}, Range{553, 12}, Range{804, 18}, Range{4028, 4}, Range{8324, 21}, Range{11883, 1}})
    for (const auto& f : s.fields)
      if (f.Named() && f.offset >= r.at && f.offset < r.at + r.bytes) {
        EXPECT_FALSE(Has(block, f.label)) << f.label;
      }
}

TEST(RecordCatalogue, AnAliasOffersItsBaseFieldsUnderItsOwnPrefix) {
  Labels client = BlockLabels({"CLIENT", {}});
  Labels alias = BlockLabels({"CLIENTALIAS", {}});
  ASSERT_EQ(alias.size(), client.size());
  for (std::size_t i = 0; i < client.size(); ++i) {
    ASSERT_EQ(client[i].rfind("CLI:", 0), 0u) << client[i];
    EXPECT_EQ(alias[i], "CLIA:" + client[i].substr(4));
  }
  EXPECT_FALSE(Has(alias, "CLIA:TransferSecret"));
}

TEST(RecordCatalogue, NoBlockOffersASecret) {
  for (std::size_t i = 0; i < dict::Files().size(); ++i) {
    const auto& s = dict::SchemaOf(i);
    ASSERT_TRUE(s);
    Labels block = BlockLabels({std::string(dict::Files()[i].file), {}});
    for (const auto& f : s->fields)
      if (f.secret) {
        EXPECT_FALSE(Has(block, f.label)) << f.label;
      }
  }
}

// The dictionary's own files never mark a secret offered (loading would drop
// the mark silently; the source must not carry it).
TEST(RecordCatalogue, NoSchemaFileMarksASecretOffered) {
  const char* source = std::getenv("TOLVAN_SOURCE_DIR");
  ASSERT_TRUE(source);
  std::size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(source) / "modules" /
                                                               "dictionary" / "schema")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    auto j = nlohmann::json::parse(in);
    ++read;
    if (!j.contains("fields")) continue;
    for (const auto& f : j["fields"])
      if (f.value("secret", false)) {
        EXPECT_FALSE(f.value("offered", false)) << entry.path().filename() << " " << f.value("name", "");
      }
  }
  EXPECT_EQ(read, dict::Files().size());
}

TEST(RecordCatalogue, SubsetKeepsRecordOrderAndNeverASecret) {
  Labels subset =
      BlockLabels({"CONTACT", {"CON:Email", "con:webpassword", "CON:Firstname", "CON:NoSuchField"}});
  EXPECT_EQ(subset, (Labels{"CON:FIRSTNAME", "CON:EMAIL"}));
}

TEST(RecordCatalogue, LeadingRowsResolveTabsGlobalsLocalsAndOfferedFields) {
  CatalogueSpec spec{{"TAB:TextValue02", "tab:textprompt30", "GLO:Date", "LOC:TabText", "CON:Email",
                      "CON:WebPassword", "ORD:ContactID", "TAB:TextValue31", "LOC:Unknown"},
                     {}};
  CString<100> local;
  local = "mine";
  const CatalogueLocal locals[] = {{"LOC:TabText", RefOf(local)}};
  DesignFieldQueue q;
  EXPECT_EQ(FillCatalogue(q, spec, locals), 5u);
  EXPECT_EQ(QueueLabels(q),
            (Labels{"TAB:TEXTVALUE02", "TAB:TEXTPROMPT30", "GLO:DATE", "LOC:TABTEXT", "CON:EMAIL"}));
  const std::string_view local_labels[] = {"LOC:TabText"};
  EXPECT_EQ(CatalogueLabels(spec, local_labels), QueueLabels(q));

  // Every reference reads the calling thread's storage.
  dict::GLO::TABSPECS[1] = "Matt laminate";
  EXPECT_EQ(q.Lookup("TAB:TextValue02")->Get().ToString(), "Matt laminate");
  dict::GLO::TABPROMPTS[29] = "Finish";
  EXPECT_EQ(q.Lookup("TAB:TextPrompt30")->Get().ToString(), "Finish");
  EXPECT_EQ(q.Lookup("LOC:TabText")->Get().ToString(), "mine");
  dict::FindFieldRef("CON:Email").Set(Value("anna@example.com"));
  EXPECT_EQ(q.Lookup("con:email")->Get().ToString(), "anna@example.com");
}

TEST(RecordCatalogue, BlocksFollowTheLeadingRowsAndARepeatAddsNothing) {
  CatalogueSpec spec{{"GLO:Time"}, {{"CURRENCY", {}}, {"DEPT", {}}, {"CURRENCY", {}}}};
  DesignFieldQueue q;
  std::size_t added = FillCatalogue(q, spec);
  Labels got = QueueLabels(q);
  EXPECT_EQ(added, got.size());
  EXPECT_EQ(got, CatalogueLabels(spec));
  Labels want{"GLO:TIME"};
  for (const char* f : {"CURRENCY", "DEPT"}) {
    Labels b = BlockLabels({f, {}});
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(got, want);
  EXPECT_FALSE(Has(got, "CUR:CurrencyID"));
}

// The labour list offers its globals and the user's signature, then its five
// records as the dictionary marks them.
TEST(RecordCatalogue, LabourListOffersItsGlobalsAndFiveRecords) {
  Labels got = CatalogueLabels(LabourCatalogue());
  Labels want{"GLO:DATE", "GLO:TIME", "GLO:LOGINUSER", "SUSER_:SIGNATURE"};
  for (const char* f : {"LABOUR", "SYCONF", "SSEC::USER", "DEPT", "CURRENCY"}) {
    Labels b = BlockLabels({f, {}});
    EXPECT_FALSE(b.empty()) << f;
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(got, want);
  for (const char* l : {"LBR:Category", "LBR:CompanyNo", "SY:GoogleAPIKey", "SUser_:GoogleNextSyncToken"})
    EXPECT_FALSE(Has(got, l)) << l;
  for (const char* l : {"LBR:Code", "DPT:Name", "CUR:Symbol"}) EXPECT_TRUE(Has(got, l)) << l;
}

TEST(RecordCatalogue, DeliveryNoteTwinsDifferInContactAndCurrency) {
  const std::string_view locals[] = {"LOC:TabPrompts", "LOC:TabText"};
  Labels pdf = CatalogueLabels(PdfDeliveryNoteCatalogue(), locals);
  Labels printed = CatalogueLabels(PrintedDeliveryNoteCatalogue(), locals);
  // Any case binds; a contact's notes only in the PDF twin, its e-mail in both,
  // the currency only in the printed one.
  EXPECT_TRUE(Has(pdf, "con:notes"));
  EXPECT_FALSE(Has(printed, "CON:Notes"));
  EXPECT_TRUE(Has(pdf, "CON:Email"));
  EXPECT_TRUE(Has(printed, "CON:Email"));
  EXPECT_FALSE(Has(pdf, "CUR:Symbol"));
  EXPECT_TRUE(Has(printed, "CUR:Symbol"));
  for (const Labels* l : {&pdf, &printed}) {
    EXPECT_TRUE(Has(*l, "TAB:TextValue01") && Has(*l, "TAB:TextPrompt30") && Has(*l, "LOC:TabText"));
    EXPECT_TRUE(Has(*l, "ORD:ImageFile") && Has(*l, "MTL:ImageFile") && Has(*l, "CMPY:CompanyLogo"));
    EXPECT_TRUE(Has(*l, "CLIA:Name") && Has(*l, "SUP:Name") && Has(*l, "ORDP:Name") &&
                Has(*l, "TXT:TextValue"));
    for (const char* secret :
         {"CON:WebPassword", "CON:WebResetToken", "CLI:TransferSecret", "CLIA:TransferSecret",
          "SUP:TransferSecret", "SY:GoogleAPIKey", "SUser_:GoogleNextSyncToken"})
      EXPECT_FALSE(Has(*l, secret)) << secret;
    // An id of the header, inside a stretch the catalogue leaves out.
    EXPECT_FALSE(Has(*l, "HDR:HeaderID"));
    // No label is longer than a use-name.
    for (const auto& label : *l) EXPECT_LE(label.size(), 32u) << label;
  }
  // The printed twin has exactly nine contact fields.
  EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                          [](const std::string& l) { return l.rfind("CON:", 0) == 0; }),
            9);
  // Besides the contact block and the currency, both twins hold the same labels.
  auto strip = [](const Labels& l) {
    std::set<std::string> s;
    for (const auto& x : l)
      if (x.rfind("CON:", 0) != 0 && x.rfind("CUR:", 0) != 0) s.insert(x);
    return s;
  };
  EXPECT_EQ(strip(pdf), strip(printed));
}

}  // namespace
}  // namespace tv::lib
