// The dictionary's schema as procedures rely on it: fields at the offsets the
// file formats fix, the keys procedures open by name, groups over their
// members, the offered mark, and the new fields stored and read back.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "demo_fixture.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/error_class.h"

namespace tv::dictionary {
namespace {

using classlib::level::Benign;
using testing::DemoDb;

// The generated records hold the same places; the generator asserts every
// member, these name the ones procedures read by position.
static_assert(offsetof(DEFAULTS_Record, Units) == 76);
// These are checked when the test is compiled, so a moved member stops the build. The same places
// appear in the case table below, JobApproval at 2071 for one, which ties the generated record and
// the schema looked up at run time to one number.
static_assert(offsetof(DEFAULTS_Record, JobApproval) == 2071);
static_assert(offsetof(DEFAULTS_Record, PaymentGateway) == 4308);
static_assert(offsetof(TOLVAN_Record, DocumentsFolder) == 261);
static_assert(offsetof(TOLVAN_Record, SMSOn) == 8077);
static_assert(offsetof(LAYOUTSET_Record, DeliverySMSTemplate) == 8181);
static_assert(offsetof(ATTACHMENTS_Record, HeaderID) == 4);
static_assert(offsetof(ORDERS_Record, StockItemID) == 2845);
// The record's size and its bound are held to the same 8182, so neither can change without the
// other.
static_assert(sizeof(ORDERS_Record) == 8182 && ORDERS_Bound == 8182);
static_assert(sizeof(ITEMS_Record) == 6094);

// The name may be a file's name, as in "CLIENT", or its prefix, as in "ORD"; FindFile resolves
// both. The check is an EXPECT because googletest's ASSERT macros return without a value and
// cannot stand in a function that returns one. Pass only names the dictionary holds.
const data::Schema& SchemaNamed(std::string_view file) {
  int i = FindFile(file);
  EXPECT_GE(i, 0) << file;
  return *SchemaOf(static_cast<std::size_t>(i));
}

// The prefix before the colon selects the file, so a label of any file in the dictionary works.
// Null means that the file has no such field; callers assert on it before reading through the
// pointer.
const data::FieldDef* FieldOf(std::string_view label) {
  auto colon = label.find(':');
  const auto& s = SchemaNamed(label.substr(0, colon));
  int f = s.FindField(label);
  return f < 0 ? nullptr : &s.fields[static_cast<std::size_t>(f)];
}

TEST(DictionarySchema, FieldsSitWhereTheFileFormatsPutThem) {
  struct Case {
    const char* label;
    std::uint32_t offset;
    data::FieldType type;
  };
  using T = data::FieldType;
  // Some neighbours lie end to end: InvoiceLayout2 at 977, POrderLayout at 981 and
  // ClientPOrderLayout at 985 are longs of four bytes each. A field inserted or widened ahead of
  // them would move them all, and rows already laid out that way would be read from the wrong
  // bytes.
  const Case cases[] = {
      {"DEF:Units", 76, T::CString},
      {"DEF:JobApproval", 2071, T::Short},
      {"DEF:PrepayTerms", 3304, T::CString},
      {"DEF:CODTerms", 3605, T::CString},
      {"DEF:AccountTerms", 3906, T::CString},
      {"DEF:PaymentGateway", 4308, T::CString},
      {"INI:DocumentsFolder", 261, T::CString},
      {"INI:RememberDesign", 5341, T::Byte},
      {"INI:NoticesOff", 6187, T::Short},
      {"INI:SMSOn", 8077, T::Short},
      {"LYT:QuoteLayout", 905, T::Long},
      {"LYT:DetailedQuoteLayout2", 913, T::Long},
      {"LYT:QuoteLayout3", 921, T::Long},
      {"LYT:AckLayout", 925, T::Long},
      {"LYT:ProductAckLayout", 929, T::Long},
      {"LYT:ProofLayout", 945, T::Long},
      {"LYT:DeliveryLayout", 953, T::Long},
      {"LYT:BoxLabelLayout", 957, T::Long},
      {"LYT:PalletLabelLayout", 961, T::Long},
      {"LYT:InvoiceLayout", 965, T::Long},
      {"LYT:InvoiceLayout2", 977, T::Long},
      {"LYT:POrderLayout", 981, T::Long},
      {"LYT:ClientPOrderLayout", 985, T::Long},
      {"LYT:ServiceAckTemplate", 3044, T::CString},
      {"LYT:AckTemplate", 3301, T::CString},
      {"LYT:AckNoticeTemplate", 3815, T::CString},
      {"LYT:DeliveryTemplate", 4586, T::CString},
      {"LYT:DeliveryNoticeTemplate", 4843, T::CString},
      {"LYT:AckSMSTemplate", 7668, T::CString},
      {"LYT:DeliverySMSTemplate", 8181, T::CString},
      {"ATT:HeaderID", 4, T::Long},
      {"ATT:OrderID", 8, T::Long},
      {"ATT:FullPath", 1406, T::CString},
      {"ATT:FileName", 1919, T::CString},
      {"ATT:Output", 2329, T::Byte},
      {"ATT:Prompt", 2331, T::Byte},
      {"ATT:UseFullPath", 2337, T::Byte},
      {"ORD:StockItemID", 2845, T::Long},
      {"ORD:InvoiceTime", 4626, T::Time},
      {"ITM:TenderBid1", 5012, T::Decimal},
      {"SUser_:VIZLogonDate", 5220, T::Date},
      {"SUser_:VIZLogonTime", 5224, T::Time},
  };
  for (const auto& c : cases) {
    const auto* f = FieldOf(c.label);
    ASSERT_NE(f, nullptr) << c.label;
    EXPECT_EQ(f->offset, c.offset) << c.label;
    EXPECT_EQ(f->type, c.type) << c.label;
  }
}

TEST(DictionarySchema, StatedTypesAreExactDecimals) {
  struct Case {
    const char* label;
    // Digits count both sides of the point. QTW:Quantity1 with 14 and 6 leaves eight digits before
    // it, so 12345678.123456 fills the field exactly.
    int digits, places;
  };
  const Case cases[] = {
      {"CTR:Budget", 9, 2},
      {"CTR:RunQuantity", 15, 2},
      {"ENT:Direct", 13, 2},
      {"ENT:Wages", 13, 2},
      {"STB:OnHand", 11, 2},
      {"STA:InQty", 11, 2},
      {"STA:BalanceQty", 15, 6},
      {"STA:CostRate", 15, 4},
      {"STA:SellPer", 15, 4},
      {"STB:CostPer", 15, 4},
      {"QTW:Speed1", 11, 2},
      {"ORD:EstimatedLabourMarkup", 11, 2},
      {"STA:Quantity", 15, 6},
      {"STA:Onhand", 13, 2},
      {"STA:NumberFrom", 11, 2},
      {"STA:PackQty", 9, 0},
      {"STB:Weight", 15, 5},
      {"ENT:SubQuantity", 15, 6},
      {"ENT:OvertimeWages1", 13, 2},
      // A working's quantities to six places, weights to five, its number up
      // and group whole.
      {"QTW:Quantity1", 14, 6},
      {"QTW:Quantity5", 14, 6},
      {"QTW:Weight1", 14, 5},
      {"QTW:Weight5", 14, 5},
      {"QTW:NoUp", 10, 0},
      {"QTW:Group", 10, 0},
  };
  for (const auto& c : cases) {
    const auto* f = FieldOf(c.label);
    ASSERT_NE(f, nullptr) << c.label;
    // The type is checked as well as the digits, since a floating type could show the same figures
    // and still not hold them exactly.
    EXPECT_EQ(f->type, data::FieldType::Decimal) << c.label;
    EXPECT_EQ(f->digits, c.digits) << c.label;
    EXPECT_EQ(f->places, c.places) << c.label;
  }
  // A working's description holds 512 characters.
  const auto* description = FieldOf("QTW:Description");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->type, data::FieldType::CString);
  // The size includes the terminator: 512 characters and one byte more. The storage test at the
  // end of the file writes a text of exactly that length.
  EXPECT_EQ(description->size, 513u);
}

TEST(DictionarySchema, KeysProceduresOpenByNameExist) {
  struct Case {
    const char* label;
    // The marks stand before the name, descending first: "-^Reference" is a component that sorts
    // downwards and ignores case, and a bare name sorts upwards and heeds it.
    const char* components;  // "-" descending, "^" without case
  };
  const Case cases[] = {
      {"ORD:InvoiceDateKey", "InvoiceDate InvoiceTime Number Revision"},
      {"ORD:ContactIDKey", "ContactID"},
      {"ITMA:TypeRevDateKey", "^Type -Date -^Reference"},
      {"ITM:ClientIDPeriodNoKey", "ClientID Period"},
      {"USRA:NoKey", "No"},
      {"USRA:FullNameKey", "Fullname"},
  };
  for (const auto& c : cases) {
    std::string_view label = c.label;
    const auto& s = SchemaNamed(label.substr(0, label.find(':')));
    // The prefixed label is passed whole; FindKey accepts it as it accepts a bare key name.
    int k = s.FindKey(label);
    ASSERT_GE(k, 0) << c.label;
    // The components are written back in the notation of the table, one space apart, and compared
    // as one text. A component missing, added, out of order or with another direction or case rule
    // therefore fails, and the message shows the whole key.
    std::string got;
    for (const auto& comp : s.keys[static_cast<std::size_t>(k)].components) {
      if (!got.empty()) got += ' ';
      got += std::string(comp.descending ? "-" : "") + (comp.nocase ? "^" : "") + s.fields[comp.field].name;
    }
    EXPECT_EQ(got, c.components) << c.label;
  }
}

TEST(DictionarySchema, NoOfferedFieldIsASecretAndAliasesTakeTheirBasesMarks) {
  int secrets = 0;
  for (std::size_t i = 0; i < Files().size(); ++i) {
    const auto& s = *SchemaOf(i);
    for (const auto& f : s.fields) {
      if (f.secret) ++secrets;
      EXPECT_FALSE(f.offered && f.secret) << f.label;
      // A field without a name has nothing a user could pick it by, so it must not be offered. The
      // message gives the file and offset because such a field has no name to report.
      EXPECT_FALSE(f.offered && !f.Named()) << s.file << " +" << f.offset;
    }
    if (s.alias_of.empty()) continue;
    const auto& base = SchemaNamed(s.alias_of);
    // The marks are compared position by position, so the counts must agree first; otherwise the
    // loop could read past the end of the base's fields.
    ASSERT_EQ(base.fields.size(), s.fields.size()) << s.file;
    for (std::size_t f = 0; f < s.fields.size(); ++f)
      EXPECT_EQ(s.fields[f].offered, base.fields[f].offered) << s.fields[f].label;
  }
  // Without a single secret in the dictionary the rule above would hold trivially. This count
  // shows that the loop really met some.
  EXPECT_GT(secrets, 0);
  // One link, one secret seen through an alias and one ordinary field pin the mark both ways, so a
  // dictionary that offered nothing would fail too.
  EXPECT_FALSE(FieldOf("ORD:ContactID")->offered);
  EXPECT_FALSE(FieldOf("CLIA:TransferSecret")->offered);
  EXPECT_TRUE(FieldOf("ORD:Number")->offered);
}

TEST(DictionarySchema, GroupsNameTheirMembersAsOneBlock) {
  auto group = FindFieldRef("CLI:AddressGroup");
  ASSERT_TRUE(group.valid());
  EXPECT_EQ(group.kind, Kind::Group);
  // Both sides become untyped pointers so that the addresses are compared and not the contents:
  // the group begins at the very byte where Name begins.
  EXPECT_EQ(static_cast<void*>(group.addr), static_cast<void*>(&CLI.Name));
  // The block runs from Name through CountryCode, so a member resized between them changes this
  // number.
  EXPECT_EQ(group.size, 607u);
  const auto* def = FieldOf("CLI:AddressGroup");
  ASSERT_NE(def, nullptr);
  ASSERT_FALSE(def->members.empty());
  const auto& client = SchemaNamed("CLIENT");
  // Members are indexes into the schema's fields, in order, hence the lookup through the client's
  // own field list.
  EXPECT_EQ(client.fields[def->members.front()].name, "Name");
  EXPECT_EQ(client.fields[def->members.back()].name, "CountryCode");
  CLI.Name = "Acme";
  // Written through the member and read through the group, the text shows that both use the same
  // bytes. Only the first four characters are compared, because the block goes on with the rest of
  // Name and the other members.
  EXPECT_EQ(group.Get().ToString().substr(0, 4), "Acme");
  // The record buffer outlives this test, so the name is emptied again for whatever reads it next.
  CLI.Name = "";
  // The other groups resolve too; none of them is a column or a key part.
  for (const char* label : {"OFF:AddressGroup", "SPTXT:TextGroup", "ITM:TenderBidGroup", "MTL:CostRateGroup",
                            "ORD:DAddressGroup", "CLIA:AddressGroup"}) {
    const auto* g = FieldOf(label);
    ASSERT_NE(g, nullptr) << label;
    EXPECT_TRUE(g->group) << label;
    // A group has no column of its own; its bytes belong to its members, which are listed instead.
    EXPECT_TRUE(g->columns.empty()) << label;
    EXPECT_FALSE(g->members.empty()) << label;
  }
}

TEST(DictionarySchema, RecordLabelIsTheWholeFixedLayout) {
  // The label is in lower case on purpose: lookup ignores case, and "record" after the prefix
  // stands for the entire buffer.
  auto rec = FindFieldRef("sup:record");
  ASSERT_TRUE(rec.valid());
  EXPECT_EQ(static_cast<void*>(rec.addr), static_cast<void*>(&SUP));
  EXPECT_EQ(rec.size, sizeof(SUP));
  // One letter more is no match, so the word has to be exact.
  EXPECT_FALSE(FindFieldRef("SUP:RECORDS").valid());
}

// A one-character flag is a CSTRING of two bytes: its character and the
// terminator. One byte would hold only the terminator.
TEST(DictionarySchema, OneCharacterFlagsHoldTheirCharacter) {
  for (const char* label : {"ENT:CostingType", "LBR:CostingType", "CST:CostingType"}) {
    const auto* f = FieldOf(label);
    ASSERT_NE(f, nullptr) << label;
    EXPECT_EQ(f->type, data::FieldType::CString) << label;
    EXPECT_EQ(f->size, 2u) << label;
    const FieldRef ref = FindFieldRef(label);
    ref.Set(Value(std::string("I")));
    EXPECT_EQ(ref.Get().ToString(), "I") << label;
    // Six characters go into a field with room for one: the value is cut to "D", and the
    // terminator keeps the second byte.
    ref.Set(Value(std::string("Direct")));
    EXPECT_EQ(ref.Get().ToString(), "D") << label;
  }
}

// An entry's supplier is a supplier's code, whole: a shorter field would cut
// the code and the entry would name no supplier.
TEST(DictionarySchema, AnEntrysSupplierHoldsAWholeSupplierCode) {
  const auto* entry = FieldOf("ENT:Supplier");
  const auto* code = FieldOf("SUP:Code");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(code, nullptr);
  // The two sizes are compared with each other and not with a number, so the code may be widened
  // as long as both fields change together.
  EXPECT_EQ(entry->size, code->size);
  const FieldRef ref = FindFieldRef("ENT:Supplier");
  // A code of ten characters must come back uncut through the entry's field.
  ref.Set(Value(std::string("INKWORKSUK")));
  EXPECT_EQ(ref.Get().ToString(), "INKWORKSUK");
}

// Fields placed in the stretches a fixed layout leaves unnamed are columns
// like any other: written, read back exactly and searched by their keys.
TEST_F(DemoDb, NewFieldsAreStoredAndFoundByTheirKeys) {
  auto& orders = Access::ORDERS;
  ASSERT_EQ(orders.Open(), Benign);
  // The buffer is shared, so it is cleared before the values are set; otherwise fields left from
  // earlier use would go into the new row.
  orders.Clear();
  ORD.OrderID = 90001;
  ORD.Number = 4711;
  ORD.ContactID = 77;
  ORD.ProjectID = 12;
  // Times count hundredths of a second from 1 at midnight: one hour is 60 * 60 * 100 = 360000,
  // plus 1.
  ORD.InvoiceTime = TimeNumber{360001};  // 01:00:00.00
  ORD.EstimatedLabourMarkup = Decimal::Parse("-12.25");
  ASSERT_EQ(orders.Insert(), Benign) << orders.LastErrorText();
  // Clearing after the insert matters: the values checked below can then come only from the row
  // fetched, not from what was just assigned.
  orders.Clear();
  // The key's fields are set before the fetch, which looks the row up by what the buffer holds.
  // This key has ContactID alone.
  ORD.ContactID = 77;
  ASSERT_EQ(orders.TryFetch(ORD_ContactIDKey), Benign);
  // Copied out first: the record buffer is packed, and the test macros take
  // their arguments by reference.
  const std::int32_t order_id = ORD.OrderID, project_id = ORD.ProjectID;
  EXPECT_EQ(order_id, 90001);
  EXPECT_EQ(project_id, 12);
  EXPECT_EQ(ORD.InvoiceTime.get(), TimeNumber{360001});
  EXPECT_EQ(ORD.EstimatedLabourMarkup.get().ToString(), "-12.25");
  orders.Close();

  auto& items = Access::ITEMS;
  ASSERT_EQ(items.Open(), Benign);
  items.Clear();
  ITM.ItemID = 90002;
  ITM.ClientID = 5;
  ITM.Period = 3;
  ASSERT_EQ(items.Insert(), Benign) << items.LastErrorText();
  items.Clear();
  // Both components of this key are set, and ItemID stays cleared, so finding 90002 afterwards
  // proves that the row was read.
  ITM.ClientID = 5;
  ITM.Period = 3;
  ASSERT_EQ(items.TryFetch(ITM_ClientIDPeriodNoKey), Benign);
  const std::int32_t item_id = ITM.ItemID;
  EXPECT_EQ(item_id, 90002);
  items.Close();

  // A working keeps its quantities' six places, its weights' five and a
  // description of 512 characters.
  auto& workings = Access::WORKINGS;
  ASSERT_EQ(workings.Open(), Benign);
  workings.Clear();
  QTW.WorkingID = 90003;
  // This value uses all fourteen digits, and the weight after it all five places, so a column with
  // less room or a passage through a rounded number would show.
  QTW.Quantity1 = Decimal::Parse("12345678.123456");
  QTW.Weight5 = Decimal::Parse("0.00125");
  QTW.NoUp = Decimal::Parse("16");
  const std::string description(512, 'w');
  QTW.Description = description;
  ASSERT_EQ(workings.Insert(), Benign) << workings.LastErrorText();
  workings.Clear();
  // This row is fetched by its id, the one value set again; the quantity, weight, number up and
  // description have to come from the database.
  QTW.WorkingID = 90003;
  ASSERT_EQ(workings.TryFetch(QTW_WorkingIDKey), Benign);
  EXPECT_EQ(QTW.Quantity1.get().ToString(), "12345678.123456");
  EXPECT_EQ(QTW.Weight5.get().ToString(), "0.00125");
  EXPECT_EQ(QTW.NoUp.get().ToString(), "16");
  // The view is copied to a string and compared in full, so a description cut by even one
  // character fails.
  EXPECT_EQ(std::string(QTW.Description.view()), description);
  workings.Close();
}

}  // namespace
}  // namespace tv::dictionary
