// A read mark stands while the connection has changed no row of its tables:
// its own writes to other tables leave it, anything it cannot attribute to
// one table ends it, and once ended it never stands again.
#include "platform/data/pg/read_mark.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv::data::pg {
namespace {

// A file's own write to `table`, as the connection tells it.
void OwnWrite(ChangeLog& log, const std::string& table) {
  const ReadMark before = log.Mark();
  log.Changed();
  log.Wrote(table, before);
}

TEST(ReadMark, StandsUntilTheConnectionChangesARowOfItsTables) {
  struct Case {
    const char* what;
    std::vector<std::string> tables;  // the mark's; none: any table
    std::function<void(ChangeLog&)> then;
    bool stands;
  };
  const auto nothing = [](ChangeLog&) {};
  const auto own = [](const char* table) { return [table](ChangeLog& log) { OwnWrite(log, table); }; };
  const Case cases[] = {
      {"nothing sent", {"town"}, nothing, true},
      {"nothing sent, any table", {}, nothing, true},
      {"its table written", {"town"}, own("town"), false},
      {"another table written", {"town"}, own("road"), true},
      {"another table written, any table", {}, own("road"), false},
      {"one of its tables written", {"town", "road"}, own("road"), false},
      {"its table in another case", {"Town"}, own("TOWN"), false},
      {"raw SQL", {"town"}, [](ChangeLog& log) { log.Changed(); }, false},
      {"raw SQL, then another table written",
       {"town"},
       [](ChangeLog& log) {
         log.Changed();
         OwnWrite(log, "road");
       },
       false},
      {"other tables written one after another",
       {"town"},
       [](ChangeLog& log) {
         OwnWrite(log, "road");
         OwnWrite(log, "street");
         OwnWrite(log, "road");
       },
       true},
      {"its table written among others",
       {"town"},
       [](ChangeLog& log) {
         OwnWrite(log, "road");
         OwnWrite(log, "town");
         OwnWrite(log, "road");
       },
       false},
      {"a write told with another log's mark",
       {"road"},
       [](ChangeLog& log) {
         ChangeLog other;
         const ReadMark before = other.Mark();
         log.Changed();
         log.Wrote("town", before);
       },
       false},
      {"a write that changed nothing", {"town"}, [](ChangeLog& log) { log.Wrote("town", log.Mark()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeLog log;
    // What came before the mark does not count against it.
    log.Changed();
    OwnWrite(log, "town");
    const ReadMark mark = log.Mark(c.tables);
    c.then(log);
    EXPECT_EQ(mark.Stands(), c.stands);
    // Once ended, a mark stays ended, whatever is written after.
    OwnWrite(log, "road");
    if (!c.stands) {
      EXPECT_FALSE(mark.Stands());
    }
  }
}

TEST(ReadMark, AMarkOfNothingReadNeverStands) { EXPECT_FALSE(ReadMark().Stands()); }

}  // namespace
}  // namespace tv::data::pg
