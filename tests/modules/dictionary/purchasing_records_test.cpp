// The material, supplier and office records as the purchase orders, the
// requisition and the job sheets read them: fields at their stated places
// with their stated pictures, the keys opened by name, the choice lists the
// query wizard offers, and what no catalogue may offer.
#include <gtest/gtest.h>

#include <string>

#include "modules/dictionary/registry.h"

namespace tv::dictionary {
namespace {

// The part of the label before the colon picks the file: MTL and SUP have files of their own, and
// any other prefix is looked up in OFFICE, so a test of a fourth file needs a new branch here.
// Null means either the file or the field was not found, and the loops below check for it before
// they read the field.
const data::FieldDef* RecordField(std::string_view label) {
  const auto colon = label.find(':');
  const int file = FindFile(label.substr(0, colon) == "MTL"   ? "MATERIAL"
                            : label.substr(0, colon) == "SUP" ? "SUPPLIER"
                                                              : "OFFICE");
  if (file < 0) return nullptr;
  const auto& s = *SchemaOf(static_cast<std::size_t>(file));
  // FindField takes the whole label, prefix included. Its answer is tested for a negative before
  // the cast, because -1 as an unsigned index would lie far beyond the fields.
  const int f = s.FindField(label);
  return f < 0 ? nullptr : &s.fields[static_cast<std::size_t>(f)];
}

TEST(PurchasingRecords, FieldsSitWhereTheLayoutsPutThem) {
  using T = data::FieldType;
  struct Case {
    const char* label;
    std::uint32_t offset;
    T type;
    // For a CSTRING the bytes count the terminator: MTL:Finish shows 25 characters by "@s25" and
    // takes 26 bytes. The picture does not give the size, though, since MTL:Notes takes 1000 bytes
    // and shows 255 characters.
    std::uint32_t bytes;
    const char* picture;
  };
  const Case cases[] = {
      {"MTL:Notes", 0, T::CString, 1000, "@s255"},
      {"MTL:Finish", 2803, T::CString, 26, "@s25"},
      {"MTL:Type", 3210, T::CString, 11, "@s10"},
      {"MTL:UserNote2", 4587, T::CString, 1025, "@s255"},
      {"MTL:CostMinQty", 5792, T::Decimal, 8, "@n14.2"},
      {"MTL:SellPer", 6105, T::Decimal, 6, "@n8"},
      {"MTL:MinCharge", 6354, T::Decimal, 7, "@n10.2"},
      {"MTL:CombineOnPO", 6551, T::Byte, 1, "@n3"},
      {"MTL:LastDeliveryDate", 6901, T::Date, 4, "@d17"},
      {"MTL:BuyQtyPeriod12", 7137, T::Decimal, 7, "@n14.2"},
      {"MTL:JobWidth", 7361, T::Decimal, 7, "@n10.2"},
      {"MTL:POrderReqd", 8034, T::Byte, 1, "@n3"},
      {"MTL:Inactive", 8900, T::Byte, 1, "@n3"},
      {"MTL:Flag", 8903, T::Byte, 1, "@n3"},
      {"SUP:SupplierID", 0, T::Long, 4, ""},
      {"SUP:TwitterURL", 1297, T::CString, 81, "@s80"},
      {"SUP:STerms", 2275, T::CString, 36, "@s35"},
      {"SUP:TaxDistrict", 3574, T::CString, 31, "@s30"},
      {"SUP:User1", 4130, T::CString, 257, "@s255"},
      {"SUP:BoxWeight", 5986, T::Decimal, 6, "@n9.4"},
      {"SUP:ExportedBy", 6615, T::CString, 4, "@s3"},
      {"SUP:Tag", 6642, T::Byte, 1, "@n3"},
      {"OFF:OfficeID", 0, T::Long, 4, ""},
      {"OFF:Subref", 1301, T::CString, 36, "@s35"},
      {"OFF:ShippingDays", 3196, T::Long, 4, "@n4"},
      {"OFF:WebEnable", 3883, T::Byte, 1, "@n3"},
  };
  for (const auto& c : cases) {
    const auto* f = RecordField(c.label);
    // A missing label ends the test here, before the pointer is read. The checks that follow only
    // record a failure, so one run reports every wrong place, type, size and picture up to that
    // point.
    ASSERT_NE(f, nullptr) << c.label;
    EXPECT_EQ(f->offset, c.offset) << c.label;
    EXPECT_EQ(f->type, c.type) << c.label;
    EXPECT_EQ(f->size, c.bytes) << c.label;
    EXPECT_EQ(f->picture, c.picture) << c.label;
  }
}

TEST(PurchasingRecords, GroupsKeyAndChoices) {
  // The material's groups carry the pictures the query wizard shows them in.
  struct Group {
    const char* label;
    const char* picture;
  } groups[] = {{"MTL:UserGroup", "@s255"},        {"MTL:CostQtyGroup", "@s20"},
                {"MTL:CostRateGroup", "@s35"},     {"MTL:SellQtyGroup", "@s30"},
                {"MTL:SellRateGroup", "@s35"},     {"MTL:MarkupGroup", "@s25"},
                {"MTL:BuyQtyPeriodGroup", "@s20"}, {"OFF:AddressGroup", "@s20"}};
  for (const auto& g : groups) {
    const auto* f = RecordField(g.label);
    ASSERT_NE(f, nullptr) << g.label;
    // The label alone would also match an ordinary field, so the mark is checked as well as the
    // picture.
    EXPECT_TRUE(f->group) << g.label;
    EXPECT_EQ(f->picture, g.picture) << g.label;
  }
  struct Choice {
    const char* label;
    // The list is one text with a bar between choices, compared whole: a choice moved, added or
    // respelt fails the test, even if the set of words stays the same.
    const char* choices;
  } choices[] = {{"MTL:StockType", "Material|Product"},
                 {"SUP:Payment", "Credit|Prepay|COD"},
                 {"SUP:RespondBy", "Email|Fax|Print"},
                 {"OFF:PackType", "Box|Parcel|Envelope|Cylinder|Pallet|Crate|Other"}};
  for (const auto& c : choices) {
    const auto* f = RecordField(c.label);
    ASSERT_NE(f, nullptr) << c.label;
    EXPECT_EQ(f->choices, c.choices) << c.label;
  }
  struct Key {
    const char* file;
    const char* key;
    // Only the leading component is compared, so a key may gain further components without failing
    // here.
    const char* first;
  } keys[] = {{"MATERIAL", "MaterialIDKey", "MaterialID"},
              {"SUPPLIER", "SupplierIDKey", "SupplierID"},
              {"SUPPLIER", "CodeKey", "Code"},
              {"OFFICE", "OfficeIDKey", "OfficeID"},
              {"OFFICE", "OfficeKey", "Office"},
              {"OFFICE", "ClientIDKey", "ClientID"},
              {"OFFICE", "SupplierIDKey", "SupplierID"},
              {"OFFICEALIAS", "OfficeIDKey", "OfficeID"}};
  for (const auto& k : keys) {
    const auto& s = *SchemaOf(static_cast<std::size_t>(FindFile(k.file)));
    // The key is asked for by its bare name, without the prefix that the labels of fields carry.
    const int key = s.FindKey(k.key);
    ASSERT_GE(key, 0) << k.file << " " << k.key;
    // A component holds the index of its field in the same schema, not a name, so the name is
    // reached through the key's first component and then the field list.
    EXPECT_EQ(s.fields[s.keys[static_cast<std::size_t>(key)].components.front().field].name, k.first)
        << k.key;
  }
}

// The ids and links of the three records are the system's own: no design
// or query offers them, nor a secret, nor a group.
TEST(PurchasingRecords, IdsLinksSecretsAndGroupsAreNotOffered) {
  // The list mixes the reasons for not being offered: ids and links, company numbers, groups and a
  // secret. A label must still be found, so a field dropped from a schema fails here instead of
  // passing as not offered.
  for (const char* label : {"OFF:OfficeID", "OFF:ClientID", "OFF:SupplierID", "OFF:AddressGroup",
                            "MTL:MaterialID", "MTL:SupplierID", "MTL:CompanyNo", "MTL:CostRateGroup",
                            "SUP:SupplierID", "SUP:LayoutSetID", "SUP:CompanyNo", "SUP:TransferSecret"}) {
    const auto* f = RecordField(label);
    ASSERT_NE(f, nullptr) << label;
    EXPECT_FALSE(f->offered) << label;
  }
  // The pointer is not checked again because the loop has already asserted this label; a failed
  // assertion there would have left the test.
  EXPECT_TRUE(RecordField("SUP:TransferSecret")->secret);
}

}  // namespace
}  // namespace tv::dictionary
