/*
 * Pins the output request down to the byte and checks the functions that fill, carry and read it.
 * A hand-written table of names, offsets and types is compared with kOutputRequestFields, and the
 * tests after it rely on those offsets to look at raw bytes. SetRequestField turns text into a
 * field or refuses it with a message, RequestBytes and RequestFromBytes carry the whole group as a
 * string, and OutputMethod and MessageTemplate read the chosen method from it.
 */
#include "library/framework/output_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tv::lib {
namespace {

// The group as documented: label, offset and declared type.
struct Declared {
  const char* name;
  // Counted in bytes from the start of the group, beginning at 0.
  std::size_t offset;
  const char* type;
};
// Each offset is the one before plus that field's size, with no padding: 0 + 10 = 10, 10 + 1 = 11,
// 11 + 50 = 61. DEFAULTLAYOUT therefore sits at 3894, which is not a multiple of 4. A field that
// is inserted or resized moves all those after it.
constexpr Declared kDeclared[] = {
    {"ORIGINATOR", 0, "STRING(10)"},
    {"AUTOMATED", 10, "BYTE"},
    {"OUTPUTFROM", 11, "STRING(50)"},
    {"OUTPUTTO", 61, "STRING(20)"},
    {"SKIPPREVIEW", 81, "BYTE"},
    {"DESCRIPTION", 82, "STRING(101)"},
    {"FILENAME", 183, "STRING(512)"},
    {"SENDDIALOG", 695, "BYTE"},
    {"EMAILTEMPLATE", 696, "STRING(512)"},
    {"OTHERTEMPLATE", 1208, "STRING(512)"},
    {"FAXTEMPLATE", 1720, "STRING(512)"},
    {"SMSTEMPLATE", 2232, "STRING(512)"},
    {"NOTIFYTEMPLATE", 2744, "STRING(512)"},
    {"HARDCOPY", 3256, "BYTE"},
    {"OVERWRITE", 3257, "BYTE"},
    {"DISPLAYPROGRESS", 3258, "BYTE"},
    {"SETPRINTED", 3259, "BYTE"},
    {"ATTACHMENTS", 3260, "BYTE"},
    {"INCLUDEARTWORK", 3261, "BYTE"},
    {"INCLUDEDOC", 3262, "BYTE"},
    {"EMAILNOTICE", 3263, "BYTE"},
    {"EMAILFROM", 3264, "CSTRING(11)"},
    {"EMAILFROMADDRESS", 3275, "CSTRING(101)"},
    {"SMSNOTICE", 3376, "BYTE"},
    {"CCREP", 3377, "BYTE"},
    {"CCMGR", 3378, "BYTE"},
    {"CCOWNER", 3379, "BYTE"},
    {"CCOTHERADDRESS", 3380, "STRING(257)"},
    {"BCCOTHERADDRESS", 3637, "STRING(257)"},
    {"DEFAULTLAYOUT", 3894, "LONG"},
    {"OTHERLAYOUT", 3898, "LONG"},
    {"SAVEDLAYOUT", 3902, "LONG"},
    {"DETAILED", 3906, "BYTE"},
    {"RETAINTAGS", 3907, "BYTE"},
    {"THRESHOLD", 3908, "REAL"},
    {"STARTING", 3916, "LONG (date)"},
    {"ENDING", 3920, "LONG (date)"},
    {"OWNERID", 3924, "CSTRING(21)"},
    {"CLIENT_FILTER", 3945, "CSTRING(21)"},
    {"OFFICE_FILTER", 3966, "CSTRING(21)"},
    {"PRODUCT_FILTER", 3987, "CSTRING(51)"},
    {"ORDER_FILTER", 4038, "CSTRING(21)"},
    {"JOBTYPE_FILTER", 4059, "CSTRING(21)"},
    {"TRANTYPE_FILTER", 4080, "CSTRING(21)"},
    {"STATUS_FILTER", 4101, "CSTRING(21)"},
    {"REP_FILTER", 4122, "CSTRING(11)"},
    {"SORT_ORDER", 4133, "CSTRING(51)"},
    {"PARAM1", 4184, "CSTRING(51)"},
    {"PARAM2", 4235, "CSTRING(51)"},
    {"PARAM3", 4286, "CSTRING(51)"},
};

// Builds the declared type from the table's kind and size. For kinds of fixed width a wrong size
// gives "?", which equals no declared type, so comparing this one text checks the size as well.
std::string TypeOf(const RequestField& f) {
  switch (f.type) {
    case RequestFieldType::String:
      return "STRING(" + std::to_string(f.size) + ")";
    case RequestFieldType::CString:
      return "CSTRING(" + std::to_string(f.size) + ")";
    case RequestFieldType::Byte:
      return f.size == 1 ? "BYTE" : "?";
    case RequestFieldType::Long:
      return f.size == 4 ? "LONG" : "?";
    case RequestFieldType::Real:
      return f.size == 8 ? "REAL" : "?";
    case RequestFieldType::Date:
      return f.size == 4 ? "LONG (date)" : "?";
  }
  return "?";
}

TEST(OutputRequestTest, TableMatchesTheDeclaredLayout) {
  // The loop uses one index for both tables, so the test must stop here if their lengths differ.
  ASSERT_EQ(std::size(kOutputRequestFields), std::size(kDeclared));
  for (std::size_t i = 0; i < std::size(kDeclared); ++i) {
    const auto& f = kOutputRequestFields[i];
    SCOPED_TRACE(kDeclared[i].name);
    EXPECT_EQ(f.name, kDeclared[i].name);
    EXPECT_EQ(f.offset, kDeclared[i].offset);
    EXPECT_EQ(TypeOf(f), kDeclared[i].type);
  }
  // The last field ends at 4286 + 51 = 4337, so a larger size would mean padding at the end.
  EXPECT_EQ(sizeof(OutputRequest), 4337u);
}

TEST(OutputRequestTest, NewGroupIsBlankAndZero) {
  OutputRequest g;
  const std::string bytes = RequestBytes(g);
  ASSERT_EQ(bytes.size(), 4337u);
  for (const auto& f : kOutputRequestFields) {
    SCOPED_TRACE(std::string(f.name));
    // Only STRING fields start as blanks. A CSTRING starts as NUL bytes, which makes it empty, and
    // the numbers and dates start at zero.
    const char fill = f.type == RequestFieldType::String ? ' ' : '\0';
    EXPECT_EQ(bytes.substr(f.offset, f.size), std::string(f.size, fill));
  }
}

// Reads a field's bytes back as the group holds them.
template <typename T>
T At(const OutputRequest& g, std::size_t offset) {
  // Copying the bytes is needed because fields such as the LONG at 3894 are not aligned, and
  // reading them through a cast pointer would be undefined behaviour.
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&g) + offset, sizeof v);
  return v;
}

TEST(OutputRequestTest, SetsEachKindFromText) {
  OutputRequest g;
  std::string error;
  ASSERT_TRUE(SetRequestField(g, "outputto", "Email", error)) << error;
  // The rest of the field is filled, not left as it was: 5 letters and 15 blanks make STRING(20).
  EXPECT_EQ(std::string(g.OUTPUTTO.view()), "Email" + std::string(15, ' '));
  ASSERT_TRUE(SetRequestField(g, "CLIENT_FILTER", "ACME", error)) << error;
  // All 21 bytes are compared, so the 17 after the text must be NUL too, not just the terminator.
  EXPECT_EQ(std::string(g.CLIENT_FILTER.bytes.data(), 21), std::string("ACME") + std::string(17, '\0'));
  ASSERT_TRUE(SetRequestField(g, "AUTOMATED", "1", error)) << error;
  EXPECT_EQ(At<std::uint8_t>(g, 10), 1);
  ASSERT_TRUE(SetRequestField(g, "DEFAULTLAYOUT", "-7", error)) << error;
  EXPECT_EQ(At<std::int32_t>(g, 3894), -7);
  ASSERT_TRUE(SetRequestField(g, "THRESHOLD", "2.5", error)) << error;
  EXPECT_EQ(At<double>(g, 3908), 2.5);
  ASSERT_TRUE(SetRequestField(g, "STARTING", "2026-01-31", error)) << error;
  EXPECT_EQ(At<std::int32_t>(g, 3916), DateFromYmd(2026, 1, 31));
  // An empty text clears a date to 0, while for a BYTE it is refused, as the cases of the next
  // test show.
  ASSERT_TRUE(SetRequestField(g, "STARTING", "", error)) << error;
  EXPECT_EQ(g.STARTING, 0);
  // The fullest texts that fit.
  EXPECT_TRUE(SetRequestField(g, "ORIGINATOR", std::string(10, 'x'), error)) << error;
  // CSTRING(11) holds 10 characters, because the last byte is kept for the terminating NUL.
  EXPECT_TRUE(SetRequestField(g, "REP_FILTER", std::string(10, 'x'), error)) << error;
  EXPECT_EQ(g.REP_FILTER.view(), std::string(10, 'x'));
}

TEST(OutputRequestTest, RefusesWhatDoesNotFitAndKeepsTheGroup) {
  struct Case {
    const char* field;
    std::string value;
    const char* says;
  };
  // STRING(10) and CSTRING(11) both report a limit of 10. The value 1e999 is too large for a
  // double, 30 February has the right form but is no date, and the text with a NUL needs its
  // length of 3 given or it would end after "a".
  const Case cases[] = {
      {"NOSUCHFIELD", "1", "no field NOSUCHFIELD"},
      {"ORIGINATOR", std::string(11, 'x'), "at most 10"},
      {"REP_FILTER", std::string(11, 'x'), "at most 10"},
      {"AUTOMATED", "256", "from 0 to 255"},
      {"AUTOMATED", "-1", "from 0 to 255"},
      {"AUTOMATED", "yes", "whole number"},
      {"AUTOMATED", "", "whole number"},
      {"DEFAULTLAYOUT", "2147483648", "whole number"},
      {"DEFAULTLAYOUT", "12abc", "whole number"},
      {"THRESHOLD", "inf", "needs a number"},
      {"THRESHOLD", "1e999", "needs a number"},
      {"STARTING", "2026-02-30", "yyyy-mm-dd"},
      {"ENDING", "31/12/2026", "yyyy-mm-dd"},
      {"ENDING", "2026-12-31 10:00", "yyyy-mm-dd"},
      {"PARAM1", std::string("a\0b", 3), "NUL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    OutputRequest g;
    // The whole group is kept, so a refused value that changed even one byte, in its own field or
    // in another, is noticed.
    const std::string before = RequestBytes(g);
    std::string error;
    EXPECT_FALSE(SetRequestField(g, c.field, c.value, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(RequestBytes(g), before);
  }
}

TEST(OutputRequestTest, TravelsAsItsBytes) {
  OutputRequest g;
  std::string error;
  ASSERT_TRUE(SetRequestField(g, "FILENAME", "/tmp/x.pdf", error));
  ASSERT_TRUE(SetRequestField(g, "ENDING", "2026-12-31", error));
  auto back = RequestFromBytes(RequestBytes(g));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(RequestBytes(*back), RequestBytes(g));
  // One byte short of 4337 is refused; a partial group is not filled up.
  EXPECT_FALSE(RequestFromBytes(std::string(4336, ' ')).has_value());
  EXPECT_FALSE(RequestFromBytes("").has_value());
}

TEST(OutputRequestTest, MethodIgnoresCaseAndTrailingBlanks) {
  OutputRequest g;
  for (const char* to : {"Email", "email ", "EMAIL"}) {
    // Assignment pads the field with blanks to 20 characters, so "email" and "email " are stored
    // alike and the reader has to drop the blanks.
    g.OUTPUTTO = to;
    EXPECT_EQ(OutputMethod(g), "EMAIL");
    EXPECT_TRUE(IsOutputMethod(g, "EMAIL"));
    EXPECT_FALSE(IsOutputMethod(g, "FAX"));
  }
  g.OUTPUTTO = "asparent";
  EXPECT_TRUE(IsOutputMethod(g, "ASPARENT"));
  // A blank field gives an empty method, which must not match a named one.
  g.OUTPUTTO = "";
  EXPECT_EQ(OutputMethod(g), "");
  EXPECT_FALSE(IsOutputMethod(g, "EMAIL"));
}

TEST(OutputRequestTest, FaxTakesTheFaxTemplate) {
  OutputRequest g;
  g.EMAILTEMPLATE = "mail.txt";
  g.FAXTEMPLATE = "fax.txt";
  // The fax template is the field 1024 bytes after the e-mail template.
  EXPECT_EQ(offsetof(OutputRequest, FAXTEMPLATE) - offsetof(OutputRequest, EMAILTEMPLATE), 1024u);
  g.OUTPUTTO = "fax";
  EXPECT_EQ(MessageTemplate(g).clipped(), "fax.txt");
  // E-mail, a blank method and PRINT all get the e-mail template, so a method without a template
  // of its own falls back to it.
  for (const char* to : {"EMAIL", "", "PRINT"}) {
    g.OUTPUTTO = to;
    EXPECT_EQ(MessageTemplate(g).clipped(), "mail.txt");
  }
}

}  // namespace
}  // namespace tv::lib
