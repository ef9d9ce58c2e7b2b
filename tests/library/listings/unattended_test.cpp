// What an unattended listing takes from its output request, and where it writes.
#include "library/listings/unattended.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/core/datetime.h"

namespace tv::lib {
namespace {

// Checks where an unattended listing would write its file and how values are read back from an
// output request. Group makes a request that holds only a file name, set by field name as the
// second test sets its fields. A refused field is recorded as a failure but does not stop the
// test.
OutputRequest Group(std::string_view file) {
  OutputRequest g{};
  std::string error;
  EXPECT_TRUE(SetRequestField(g, "FILENAME", file, error)) << error;
  return g;
}

TEST(UnattendedPath, GivenFilesStayInsideTheDocumentsFolder) {
  const UnattendedProfile profile{"reports/orders", "orderenquiry_", {}, {}, ""};
  const auto today = DateFromYmd(2025, 4, 30);
  // The clock counts hundredths of a second and is 1 at midnight, so 13:05 is 47100 * 100 + 1 =
  // 4710001.
  const std::int32_t clock = (13 * 3600 + 5 * 60) * 100 + 1;  // 13:05
  EXPECT_EQ(UnattendedPath(Group(""), profile, "/srv/docs", today, clock),
            "/srv/docs/reports/orders/orderenquiry_2025-04-30_13-05.pdf");
  struct Case {
    const char* file;
    std::optional<std::string> want;
  };
  // An empty result means the name is refused. The sibling folder docsother shows that sharing the
  // leading characters is not enough, and the documents folder itself does not count as a file in
  // it.
  const Case cases[] = {
      {"april.pdf", "/srv/docs/april.pdf"},
      {"reports/april.pdf", "/srv/docs/reports/april.pdf"},
      {"/srv/docs/x/y.pdf", "/srv/docs/x/y.pdf"},
      {"/srv/docs/../etc/x.pdf", std::nullopt},
      {"../x.pdf", std::nullopt},
      {"/tmp/x.pdf", std::nullopt},
      {"/srv/docsother/x.pdf", std::nullopt},
      {"/srv/docs", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnattendedPath(Group(c.file), profile, "/srv/docs", today, clock), c.want) << c.file;
  // No documents folder: only the generated name, never a given one.
  EXPECT_EQ(UnattendedPath(Group("a.pdf"), profile, "", today, clock), std::nullopt);
}

TEST(RequestValue, FieldsByNameClippedOrAsNumbers) {
  OutputRequest g{};
  std::string error;
  ASSERT_TRUE(SetRequestField(g, "CLIENT_FILTER", "ACME", error));
  ASSERT_TRUE(SetRequestField(g, "STARTING", "2025-04-01", error));
  ASSERT_TRUE(SetRequestField(g, "AUTOMATED", "1", error));
  ASSERT_TRUE(SetRequestField(g, "DESCRIPTION", "Jobs", error));
  EXPECT_EQ(RequestValue(g, "CLIENT_FILTER").ToString(), "ACME");
  // Field names match in either case.
  EXPECT_EQ(RequestValue(g, "description").ToString(), "Jobs");
  EXPECT_EQ(RequestValue(g, "STARTING").ToLong(), DateFromYmd(2025, 4, 1));
  EXPECT_EQ(RequestValue(g, "AUTOMATED").ToLong(), 1);
  // An unknown name reads as an empty value, not as an error.
  EXPECT_EQ(RequestValue(g, "NOSUCH").ToString(), "");
}

}  // namespace
}  // namespace tv::lib
