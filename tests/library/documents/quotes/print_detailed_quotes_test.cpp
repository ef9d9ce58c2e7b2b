// Which tagged estimates the printed detailed quotation takes.
#include <gtest/gtest.h>

#include "library/documents/quotes/PrintDetailedQuotes_report.h"

namespace tv::lib {
namespace {

TEST(DetailedQuoteStyle, ClientStyleThenJobTypeThenDefault) {
  struct Case {
    const char* client;
    const char* job_type;
    const char* job_type_style;
    const char* default_style;
    bool detailed;
  } cases[] = {
      {"DETAILED", "", "", "", true},
      {"detailed ", "LEAFLET", "SUMMARY", "SUMMARY", true},  // the client's own style decides
      {"SUMMARY", "LEAFLET", "DETAILED", "DETAILED", false},
      {"", "", "", "DETAILED", false},  // no style of the client's: never
      {"JobType", "LEAFLET", "Detailed", "", true},
      {"JOBTYPE", "LEAFLET", "custom", "", true},
      {"JOBTYPE", "LEAFLET", "", "DETAILED", false},  // a job type without style: the default is not asked
      {"JOBTYPE", "LEAFLET", "SUMMARY", "DETAILED", false},
      {"JOBTYPE", "", "", "Detailed", true},  // no job type: the default style
      {"JOBTYPE", " ", "", "SUMMARY", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDetailedQuoteStyle(c.client, c.job_type, c.job_type_style, c.default_style), c.detailed)
        << c.client << "/" << c.job_type << "/" << c.job_type_style << "/" << c.default_style;
}

}  // namespace
}  // namespace tv::lib
