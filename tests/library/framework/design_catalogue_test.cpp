// The design field queue is generated from the dictionary's field tables:
// record order, only the fields marked offered (never a secret), one listing
// per file, and every reference reads the live record buffer.
#include "library/framework/design_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/layout.h"
#include "platform/core/strfun.h"
#include "platform/data/schema.h"

namespace tv::lib {
namespace {

std::shared_ptr<const data::Schema> LoadSchemaFile(const std::string& file) {
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  std::string root = src ? src : ".";
  std::ifstream in(root + "/modules/dictionary/schema/" + file + ".json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto s = data::LoadSchemaJson(ss.str(), error);
  EXPECT_TRUE(s) << file << ": " << error;
  return s;
}

TEST(DesignCatalogue, FileInRecordOrderWithOnlyOfferedFields) {
  auto labour = LoadSchemaFile("LABOUR");
  ASSERT_TRUE(labour);
  std::vector<std::byte> buffer(labour->size);
  DesignFieldQueue q;
  std::size_t added = q.AddFile(*labour, buffer);
  EXPECT_GT(added, 100u);
  for (const char* label : {"LBR:Category", "LBR:CompanyNo"}) {
    int i = labour->FindField(label);
    ASSERT_GE(i, 0) << label;
    EXPECT_FALSE(labour->fields[static_cast<std::size_t>(i)].offered) << label;
  }
  EXPECT_EQ(q.Records(), added);
  EXPECT_FALSE(q.Find("LBR:CATEGORY"));
  EXPECT_FALSE(q.Find("LBR:CompanyNo"));
  ASSERT_TRUE(q.Find("lbr:code"));  // any case finds it
  EXPECT_EQ(q.q.buffer.FIELDNAME.clipped(), "LBR:CODE");
  // Record order: offsets never go back.
  std::uintptr_t last = 0;
  for (const auto& e : q.q) {
    auto at = reinterpret_cast<std::uintptr_t>(e.FIELD.addr);
    EXPECT_GE(at, last) << e.FIELDNAME.str();
    last = at;
  }
}

// Look-ups by name go through an index of the rows: the first row of a name
// wins, rows added after a look-up are found, and a freed queue finds nothing.
TEST(DesignCatalogue, ALookUpFindsTheFirstRowOfANameAsTheQueueGrows) {
  tv::FString<10> a("first"), b("second"), c("third");
  DesignFieldQueue q;
  q.AddCatalogueField(RefOf(a), "LOC:TEXT");
  EXPECT_FALSE(q.Find("LOC:OTHER"));
  q.AddCatalogueField(RefOf(b), "LOC:TEXT");
  q.AddCatalogueField(RefOf(c), "LOC:OTHER");
  auto text = q.Lookup("loc:text");
  ASSERT_TRUE(text);
  EXPECT_EQ(Clip(text->Get().ToString()), "first");
  auto other = q.Lookup("LOC:Other ");
  ASSERT_TRUE(other);
  EXPECT_EQ(Clip(other->Get().ToString()), "third");
  EXPECT_EQ(q.q.buffer.FIELDNAME.clipped(), "LOC:OTHER");
  q.Free();
  EXPECT_FALSE(q.Find("LOC:TEXT"));
  q.AddCatalogueField(RefOf(b), "LOC:TEXT");
  text = q.Lookup("LOC:TEXT");
  ASSERT_TRUE(text);
  EXPECT_EQ(Clip(text->Get().ToString()), "second");
}

TEST(DesignCatalogue, ReferencesReadTheLiveBuffer) {
  auto labour = LoadSchemaFile("LABOUR");
  ASSERT_TRUE(labour);
  std::vector<std::byte> buffer(labour->size);
  DesignFieldQueue q;
  q.AddFile(*labour, buffer);
  auto code = q.Lookup("LBR:Code");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->kind, Kind::CString);
  code->Set(Value("PLATE"));
  EXPECT_EQ(code->Get().ToString(), "PLATE");
  int idx = labour->FindField("LBR:Code");
  ASSERT_GE(idx, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()) + labour->fields[idx].offset), "PLATE");
}

TEST(DesignCatalogue, OffersNoSecret) {
  for (const char* file : {"SYCONF", "SSEC__USER"}) {
    auto s = LoadSchemaFile(file);
    ASSERT_TRUE(s);
    std::vector<std::byte> buffer(s->size);
    DesignFieldQueue q;
    q.AddFile(*s, buffer);
    int secrets = 0;
    for (const auto& f : s->fields) {
      if (!f.secret) continue;
      ++secrets;
      EXPECT_FALSE(q.Find(f.label)) << f.label << " is secret";
    }
    EXPECT_GT(secrets, 0) << file << " has a secret the test means to check";
  }
}

// The job record's catalogue is the given layout's labelled fields less the
// stretches the layout leaves to the dictionary (ids, flags, markups) and
// the groups: 308 names, none of them in those stretches.
TEST(DesignCatalogue, JobRecordOffersItsLabelledLayoutOnly) {
  auto orders = LoadSchemaFile("ORDERS");
  ASSERT_TRUE(orders);
  std::vector<std::byte> buffer(orders->size);
  DesignFieldQueue q;
  EXPECT_EQ(q.AddFile(*orders, buffer), 308u);
  for (const char* label : {"ORD:ContactID", "ORD:ProjectID", "ORD:InvoiceTime", "ORD:StockItemID",
                            "ORD:EstimatedPaperMarkup", "ORD:DAddressGroup", "ORD:CompanyNo"})
    EXPECT_FALSE(q.Find(label)) << label;
  for (const char* label : {"ORD:Spec", "ORD:Number", "ORD:Close"}) EXPECT_TRUE(q.Find(label)) << label;
}

TEST(DesignCatalogue, SecondListingOfAFileAddsNothing) {
  auto dept = LoadSchemaFile("DEPT");
  ASSERT_TRUE(dept);
  std::vector<std::byte> buffer(dept->size);
  DesignFieldQueue q;
  std::size_t first = q.AddFile(*dept, buffer);
  EXPECT_GT(first, 0u);
  EXPECT_EQ(q.AddFile(*dept, buffer), 0u);
  EXPECT_EQ(q.Records(), first);
}

TEST(DesignCatalogue, ShortBufferOffersNothing) {
  auto dept = LoadSchemaFile("DEPT");
  ASSERT_TRUE(dept);
  std::vector<std::byte> buffer(dept->size - 1);
  DesignFieldQueue q;
  EXPECT_EQ(q.AddFile(*dept, buffer), 0u);
}

TEST(DesignCatalogue, DuplicateNameFindsTheFirst) {
  DesignFieldQueue q;
  std::int32_t a = 1, b = 2;
  q.AddCatalogueField(RefOf(a), "GLO:X");
  q.AddCatalogueField(RefOf(b), "GLO:X");
  auto r = q.Lookup("glo:x");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->addr, &a);
  // A name longer than the queue's 50 characters is cut when stored.
  q.AddCatalogueField(RefOf(a), std::string(60, 'A'));
  EXPECT_EQ(q.q.At(3).FIELDNAME.clipped().size(), 50u);
}

}  // namespace
}  // namespace tv::lib
