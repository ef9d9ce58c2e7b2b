/*
 * Checks how text arguments become typed ones for registered procedures, and how answers travel
 * back as text. Conversions are first tried directly through ExportArgument. Then four small
 * procedures, registered at namespace scope, are looked up in the table and run through a
 * ProcedureCall, which holds the argument strings and the result string. Two of them record their
 * calls in the shared `seen`, so a test must clear it before it counts calls or reads what
 * arrived.
 */
#include "library/framework/exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

// The match is exact and case-sensitive, so callers pass the upper-case form: "ExportTestFlag" is
// found as "EXPORTTESTFLAG". The returned pointer is used after the local `table` is gone, so the
// table must refer to entries that outlive this call. An unknown name gives null.
const Export* FindExport(std::string_view name) {
  const auto table = RegisteredProcedures();
  const auto it = std::find_if(table.begin(), table.end(), [&](const Export& e) { return e.name == name; });
  return it == table.end() ? nullptr : &*it;
}

TEST(ExportArguments, AByteIsAWholeNumberFromZeroTo255AndNothingElse) {
  struct Case {
    std::string text;
    std::optional<std::uint8_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"255", 255},
      {"300", std::nullopt},  // not wrapped to 44
      {"7x", std::nullopt},   // not read as 7
      {"", std::nullopt},     // not read as 0
      {"-1", std::nullopt},
      {" 7", std::nullopt},
      {"7 ", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(ExportArgument<std::uint8_t>::From(c.text, why), c.value) << '"' << c.text << '"';
    // `why` is fresh for each case and is checked in both directions: an accepted value must leave
    // it empty, and a refused one must fill it.
    EXPECT_EQ(why.empty(), c.value.has_value()) << '"' << c.text << '"';
  }
}

TEST(ExportArguments, ALongHoldsThirtyTwoBits) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  // Both ends of the range are accepted and the next number beyond each is refused, so an overflow
  // cannot come back wrapped to the other sign.
  const Case cases[] = {
      {"-2147483648", INT32_MIN},   {"2147483647", INT32_MAX},     {"14", 14},
      {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"12.5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(ExportArgument<std::int32_t>::From(c.text, why), c.value) << '"' << c.text << '"';
  }
}

// The length has to match to the byte. A single blank added at the end is refused, although blanks
// are the usual filling of the group's STRING fields.
TEST(ExportArguments, TheGroupIsItsBytesExactly) {
  std::string why;
  const std::string bytes = RequestBytes(OutputRequest{});
  EXPECT_TRUE(ExportArgument<OutputRequest>::From(bytes, why).has_value());
  EXPECT_FALSE(ExportArgument<OutputRequest>::From(bytes + " ", why).has_value());
  EXPECT_FALSE(ExportArgument<OutputRequest>::From("", why).has_value());
}

// Procedures of this test, registered as the library's are.
struct Seen {
  int calls = 0;
  std::uint8_t byte = 0;
  std::int32_t number = 0;
  std::string text;
} seen;

// The group is left unnamed because only its conversion matters here. The text is copied since a
// view need not outlive the call.
std::string Answering(const OutputRequest&, std::uint8_t b, std::string_view t, std::int32_t n) {
  ++seen.calls;
  seen.byte = b;
  seen.text = std::string(t);
  seen.number = n;
  return "answered " + std::to_string(b);
}
// A non-const string reference is an argument by address: it appears as *STRING in the prototype,
// and its new value goes back into the call's arguments.
void Filling(std::string& out, std::int32_t n) { out = "filled " + std::to_string(n); }
std::uint8_t Flag(std::string_view t) { return t == "yes" ? 1 : 0; }
void Plain() { ++seen.calls; }

// These objects are built during static initialization, so the names are in the table before a
// test looks for them.
const Registration kAnswering = Exported<&Answering>("ExportTestAnswering");
const Registration kFilling = Exported<&Filling>("ExportTestFilling");
const Registration kFlag = Exported<&Flag>("ExportTestFlag");
const Registration kPlain = Exported<&Plain>("ExportTestPlain");

TEST(ExportedProcedures, PrototypeAndCountComeFromTheSignature) {
  struct Case {
    std::string_view name, prototype;
    std::size_t argc;
  };
  // The output request counts as a STRING because it travels as its bytes. A void procedure has
  // nothing after the closing parenthesis.
  const Case cases[] = {
      {"EXPORTTESTANSWERING", "(STRING,BYTE,STRING,LONG),STRING", 4},
      {"EXPORTTESTFILLING", "(*STRING,LONG)", 2},
      {"EXPORTTESTFLAG", "(STRING),BYTE", 1},
      {"EXPORTTESTPLAIN", "()", 0},
  };
  for (const auto& c : cases) {
    const Export* e = FindExport(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->prototype, c.prototype) << c.name;
    EXPECT_EQ(e->argc, c.argc) << c.name;
  }
}

// The list shows each argument's name beside its type, the names read from
// the procedures' declarations when the library is built.
TEST(ExportedProcedures, EachArgumentIsNamedBesideItsType) {
  // This entry is written by hand and never called, so a null will do where a registered one has
  // its function.
  Export e{"X", "(STRING,BYTE),STRING", 2, nullptr, OwnFiles::None, "request,attachments"};
  EXPECT_EQ(NamedPrototype(e), "(STRING request, BYTE attachments),STRING");
  e.argument_names = {};
  EXPECT_EQ(NamedPrototype(e), "(STRING,BYTE),STRING");
  e = Export{"Y", "()", 0, nullptr};
  EXPECT_EQ(NamedPrototype(e), "()");
  // Names are given only when the count agrees: two arguments get "request,wanted", three get an
  // empty text.
  EXPECT_EQ(ArgumentNamesOf("SWITCHLAYOUT", 2), "request,wanted");
  EXPECT_EQ(ArgumentNamesOf("SWITCHLAYOUT", 3), "") << "names of another count are not these arguments'";
}

TEST(ExportedProcedures, ArgumentsConvertAndTheAnswerComesBack) {
  seen = {};
  ProcedureCall call{{RequestBytes(OutputRequest{}), "9", "caption", "-5"}, {}};
  FindExport("EXPORTTESTANSWERING")->call(call);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.byte, 9);
  EXPECT_EQ(seen.text, "caption");
  EXPECT_EQ(seen.number, -5);
  EXPECT_EQ(call.result, "answered 9");

  ProcedureCall flag{{"yes"}, {}};
  FindExport("EXPORTTESTFLAG")->call(flag);
  EXPECT_EQ(flag.result, "1");
}

TEST(ExportedProcedures, AStringByAddressIsWrittenBack) {
  ProcedureCall call{{"before", "3"}, {}};
  FindExport("EXPORTTESTFILLING")->call(call);
  // The procedure returns void, so its text replaces "before" in the argument and the result stays
  // empty.
  EXPECT_EQ(call.args[0], "filled 3");
  EXPECT_EQ(call.result, "");
}

TEST(ExportedProcedures, ARefusedArgumentLeavesTheProcedureUnrunAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string_view said;
  };
  const std::string group = RequestBytes(OutputRequest{});
  // Positions in the message count from 1 and include the group, so the byte is argument 2 and the
  // long is argument 4.
  const Case cases[] = {
      {{group, "300", "x", "1"}, "Argument 2 (BYTE) needs a whole number from 0 to 255, not \"300\""},
      {{group, "7x", "x", "1"}, "Argument 2 (BYTE) needs a whole number from 0 to 255, not \"7x\""},
      {{group, "7", "x", "1.5"},
       "Argument 4 (LONG) needs a whole number from -2147483648 to 2147483647, not \"1.5\""},
      {{"short", "7", "x", "1"}, "Argument 1 (STRING) needs the output request's "},
  };
  for (const auto& c : cases) {
    seen = {};
    // The transcript may already hold messages from earlier cases, so the test compares against
    // the count before the call.
    const std::size_t before = ui::Session::Current().GetTranscript().Messages().size();
    ProcedureCall call{c.args, {}};
    FindExport("EXPORTTESTANSWERING")->call(call);
    EXPECT_EQ(seen.calls, 0) << c.said;
    EXPECT_EQ(call.result, "") << c.said;
    const auto& messages = ui::Session::Current().GetTranscript().Messages();
    ASSERT_EQ(messages.size(), before + 1) << c.said;
    EXPECT_TRUE(messages.back().refusal);
    EXPECT_EQ(messages.back().caption, "EXPORTTESTANSWERING");
    // rfind with position 0 can match only at the start, so this is a prefix test. It lets the
    // last case give just the beginning of its message.
    EXPECT_EQ(messages.back().text.rfind(c.said, 0), 0u) << messages.back().text;
  }
}

}  // namespace
}  // namespace tv::lib
