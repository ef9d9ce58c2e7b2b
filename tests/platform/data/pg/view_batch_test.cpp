// Views on the server fetch the records of rows they sorted themselves a
// batch of rows at a time (one statement a member and a batch) rather than
// one record a member and a row. The rows, their order and their bytes must
// be those the database file gives: across batch boundaries, with ties,
// outer joins that find nothing, inner joins, records gone or changed
// between batches; and the walk must wait on the server far fewer times
// than it hands out rows.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/unread.h"
#include "platform/data/file.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/connection.h"
#include "platform/data/records_ahead.h"
#include "platform/data/view.h"
#include "tests/platform/data/fixture.h"
#include "tests/platform/data/pg/cluster.h"
#include "tests/platform/data/sample_files.h"

namespace tv::data::view_batch {
namespace {

using pg::testing::Cluster;
using testing::TempDb;

std::shared_ptr<const Schema> Load(const char* json) {
  std::string err;
  auto s = LoadSchemaJson(json, err);
  EXPECT_TRUE(s) << err;
  return s;
}

// Towns by name: a primary key of text, whose records a view fetches one
// at a time.
constexpr const char* kTownJson = R"({
  "file": "TOWN", "prefix": "TWN", "alias_of": null, "layout": "given", "size": 25,
  "fields": [
    {"name": "Name", "type": "CSTRING", "offset": 0, "size": 21},
    {"name": "Pop", "type": "LONG", "offset": 21, "size": 4}
  ],
  "keys": [
    {"name": "NameKey", "components": [{"field": "Name"}], "unique": true, "primary": true}
  ]
})";

// Quotes, their clients, the clients' towns and the quotes' texts on one driver.
struct Side {
  std::shared_ptr<Database> db;
  std::array<std::byte, 57> qte{};
  std::array<std::byte, 36> cli{};
  std::array<std::byte, 29> spec{};
  std::array<std::byte, 25> town{};
  std::array<std::byte, 57> first{};
  std::array<std::byte, 57> second{};
  std::unique_ptr<File> quotes, clients, specs, towns, firsts, seconds;
  // A second quotes file, to write while the view walks.
  std::array<std::byte, 57> other{};
  std::unique_ptr<File> writer;

  bool Open(std::shared_ptr<Database> d) {
    db = std::move(d);
    if (!db) return false;
    quotes = std::make_unique<File>(Load(samples::kQuotesJson), std::span<std::byte>(qte));
    clients = std::make_unique<File>(Load(samples::kClientJson), std::span<std::byte>(cli));
    specs = std::make_unique<File>(Load(samples::kSpecJson), std::span<std::byte>(spec));
    writer = std::make_unique<File>(Load(samples::kQuotesJson), std::span<std::byte>(other));
    towns = std::make_unique<File>(Load(kTownJson), std::span<std::byte>(town));
    firsts = std::make_unique<File>(Load(samples::kQuotesJson), std::span<std::byte>(first));
    seconds = std::make_unique<File>(Load(samples::kQuotesJson), std::span<std::byte>(second));
    return quotes->Open(db).ok() && clients->Open(db).ok() && specs->Open(db).ok() && writer->Open(db).ok() &&
           towns->Open(db).ok() && firsts->Open(db).ok() && seconds->Open(db).ok();
  }
  void Fill(int quotes_count) {
    const char* town_names[] = {"Leeds", "York", "Hull", "Bath"};
    for (int c = 1; c <= 20; ++c) {
      clients->Clear();
      clients->Field("ClientID").Set(Value(c));
      clients->Field("Code").Set(Value("C" + std::to_string(c)));
      clients->Field("Town").Set(Value(town_names[c % 4]));
      ASSERT_TRUE(clients->Insert().ok());
    }
    // Bath has no record.
    for (const char* t : {"Leeds", "York", "Hull"}) {
      towns->Clear();
      towns->Field("Name").Set(Value(t));
      towns->Field("Pop").Set(Value(static_cast<int>(std::string(t).size())));
      ASSERT_TRUE(towns->Insert().ok());
    }
    int spec = 0;
    for (int q = 1; q <= quotes_count; ++q) {
      quotes->Clear();
      quotes->Field("QuoteID").Set(Value(q));
      quotes->Field("Number").Set(Value(q % 7));
      quotes->Field("Code").Set(Value(q % 11 ? "Q" + std::to_string(q % 13) : std::string()));
      // Few dates: many rows tie on the order.
      quotes->Field("Date").Set(Value(std::int64_t{DateFromYmd(2024, 1 + q % 3, 1 + q % 5)}));
      quotes->Field("CompanyNo").Set(Value(q % 2));
      quotes->Field("Status").Set(Value(q % 3 ? "Won" : "Lost"));
      quotes->Field("SellingPrice1").Set(Value(Decimal::Parse(std::to_string(q % 17) + ".25")));
      // Client 0 and clients past 20 have no record: an outer join finds none.
      quotes->Field("ClientID").Set(Value(q % 9 == 0 ? 0 : q % 23));
      ASSERT_TRUE(quotes->Insert().ok());
      // Every third quote has no text; some have several.
      for (int k = 0; k < q % 3; ++k) {
        specs->Clear();
        specs->Field("SpecID").Set(Value(++spec));
        specs->Field("QuoteID").Set(Value(q));
        specs->Field("Text").Set(Value("t" + std::to_string(q) + "." + std::to_string(k)));
        ASSERT_TRUE(specs->Insert().ok());
      }
    }
  }
  std::int64_t Exchanges() const { return db->server() ? db->server()->Exchanges() : 0; }
};

struct Shape {
  const char* name;
  const char* order;  // a date or a joined field: sorted by the server's order functions
  bool inner_client;
  bool specs;  // a child join of every text of the quote
  bool narrow;
  bool town = false;   // the client's town, outer
  bool first = false;  // the client's first quote (to one, by a key that is not unique)
  // Every quote of the quote's client (many a row, by a key that is not
  // unique): rows sharing a client share its quotes.
  bool siblings = false;
  // The quote itself again, by its unique number: each row links to a
  // record of its own, which a streamed walk asks for a batch ahead.
  bool self = false;
  // The quote numbered as the client is: a unique link through a joined
  // member, its records asked for a batch ahead from the client's.
  bool through = false;
  // The quote itself again, and through that record the quote once more:
  // a link through a joined member that finds a record of its own each row,
  // its next batch's asked for halfway through a batch.
  bool chain = false;
};

const Shape kShapes[] = {
    {"by date, outer client", "+QTE:Date", false, false, false},
    {"by date descending, inner client", "-QTE:Date", true, false, false},
    {"by town, outer client", "+CLI:Town,-QTE:Number", false, false, false},
    {"by date, outer client and texts", "+QTE:Date", false, true, false},
    {"by town, inner client, narrowed", "+CLI:Town", true, false, true},
    {"by date, inner client and its town", "+QTE:Date", true, false, false, true},
    // Sorted by the database on its own table's number: the rows stream,
    // their clients fetched for a batch of quotes at a time.
    {"by number, outer client (streamed)", "+QTE:Number", false, false, false},
    {"by number, inner client and texts (streamed)", "-QTE:Number", true, true, false},
    {"by number, outer client, narrowed (streamed)", "+QTE:Number", false, false, true},
    {"by number, outer client and its first quote (streamed)", "+QTE:Number", false, false, false, false,
     true},
    {"by date, inner client and its first quote", "-QTE:Date", true, false, false, false, true},
    {"by number, outer client and the client's quotes (streamed)", "+QTE:Number", false, false, false, false,
     false, true},
    {"by date, inner client and the client's quotes, narrowed", "+QTE:Date", true, false, true, false, false,
     true},
    {"by number, outer client and its town, narrowed (streamed)", "+QTE:Number", false, false, true, true},
    {"by number, outer client and the quote numbered as it, narrowed (streamed)", "+QTE:Number", false, false,
     true, false, false, false, false, true},
};

// Orders neither database sorts: on both the view sorts the rows itself
// and fetches each row's records again as it hands the row out, so the
// database file's rows are what a fetch at each row sees after a write.
const Shape kSortedOnBoth[] = {
    {"by code, outer client", "+CLIP(QTE:Code)", false, false, false},
    {"by town, inner client and texts", "-CLIP(CLI:Town),+CLIP(QTE:Status)", true, true, false},
    {"by code, inner client, narrowed", "+CLIP(QTE:Code)", true, false, true},
    {"by code, outer client and its town", "+CLIP(QTE:Code)", false, false, false, true},
    {"by number, outer client (streamed)", "+QTE:Number", false, false, false},
    {"by number, inner client, narrowed (streamed)", "-QTE:Number", true, false, true},
    {"by number, outer client and its first quote (streamed)", "+QTE:Number", false, false, false, false,
     true},
    {"by number, outer client and the client's quotes (streamed)", "+QTE:Number", false, false, false, false,
     false, true},
    {"by code, inner client and the client's quotes", "+CLIP(QTE:Code)", true, false, false, false, false,
     true},
    {"by number, outer client and the quote again (streamed)", "+QTE:Number", false, false, false, false,
     false, false, true},
    {"by number, outer client and the quote again, narrowed (streamed)", "+QTE:Number", false, false, true,
     false, false, false, true},
    {"by code, outer client and its town, narrowed", "+CLIP(QTE:Code)", false, false, true, true},
    {"by number, outer client and the quote numbered as it, narrowed (streamed)", "+QTE:Number", false, false,
     true, false, false, false, false, true},
    {"by number, outer client and the quote through itself (streamed)", "+QTE:Number", false, false, false,
     false, false, false, false, false, true},
    {"by number, outer client and the quote through itself, narrowed (streamed)", "+QTE:Number", false, false,
     true, false, false, false, false, false, true},
};

// The bytes of every member's buffer, row by row. At row `write_at` (when
// not -1) the quote `changed` gets another status and the quote `deleted`
// goes, through another file of the same connection.
using Rows = std::vector<std::vector<std::byte>>;
// `handing_out`, when given, counts the exchanges with the server after
// the view opened (a view that sorts its rows itself has read them then).
Rows Walk(Side& s, const Shape& shape, int write_at = -1, int changed = 0, int deleted = 0,
          std::int64_t* handing_out = nullptr) {
  View v(*s.quotes);
  const int cli = v.Join(*s.clients, "ClientIDKey", {"QTE:ClientID"}, shape.inner_client);
  EXPECT_GT(cli, 0);
  if (shape.specs) {
    EXPECT_GT(v.Join(*s.specs, "QuoteIDKey", {"QTE:QuoteID"}), 0);
  }
  if (shape.town) {
    EXPECT_GT(v.Join(*s.towns, "NameKey", {"CLI:Town"}, false, cli), 0);
  }
  if (shape.first) {
    const int first = v.Join(*s.firsts, "ClientKey", {"CLI:ClientID"}, false, cli);
    EXPECT_GT(first, 0);
    EXPECT_TRUE(v.JoinToOne(first));
  }
  if (shape.siblings) {
    EXPECT_GT(v.Join(*s.firsts, "ClientKey", {"QTE:ClientID"}), 0);
  }
  if (shape.self) {
    EXPECT_GT(v.Join(*s.firsts, "QuoteIDKey", {"QTE:QuoteID"}), 0);
  }
  if (shape.through) {
    EXPECT_GT(v.Join(*s.firsts, "QuoteIDKey", {"CLI:ClientID"}, false, cli), 0);
  }
  if (shape.chain) {
    const int self = v.Join(*s.firsts, "QuoteIDKey", {"QTE:QuoteID"});
    EXPECT_GT(self, 0);
    EXPECT_GT(v.Join(*s.seconds, "QuoteIDKey", {"QTE:QuoteID"}, false, self), 0);
  }
  v.AppendOrder(shape.order);
  if (shape.narrow) {
    std::vector<FieldRef> used{s.quotes->Field("Number"), s.clients->Field("Town")};
    if (shape.town) used.push_back(s.towns->Field("Pop"));
    if (shape.first || shape.siblings || shape.self || shape.through || shape.chain)
      used.push_back(s.firsts->Field("Status"));
    if (shape.chain) used.push_back(s.seconds->Field("Status"));
    v.ReadFields(used);
  }
  Rows rows;
  EXPECT_TRUE(v.Open()) << v.LastError();
  const std::int64_t opened = s.Exchanges();
  // A member's record as a reader of it as it stands sees it: a field the
  // row's read left unread (marked, or a whole read's zero) is its blank.
  const auto add = [](std::vector<std::byte>& row, const File& f) {
    const std::size_t at = row.size();
    row.insert(row.end(), f.buffer().begin(),
               f.buffer().begin() + static_cast<std::ptrdiff_t>(f.schema().size));
    for (const auto& field : f.schema().fields)
      if (IsUnread(row.data() + at + field.offset, field.size))
        std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(at + field.offset), field.size,
                    field.type == FieldType::String ? std::byte{' '} : std::byte{0});
  };
  while (v.Next()) {
    std::vector<std::byte> row;
    add(row, *s.quotes);
    add(row, *s.clients);
    if (shape.specs) add(row, *s.specs);
    if (shape.town) add(row, *s.towns);
    if (shape.first || shape.siblings || shape.self || shape.through || shape.chain) add(row, *s.firsts);
    if (shape.chain) add(row, *s.seconds);
    rows.push_back(std::move(row));
    if (static_cast<int>(rows.size()) == write_at) {
      s.writer->Clear();
      s.writer->Field("QuoteID").Set(Value(changed));
      EXPECT_TRUE(s.writer->Fetch(0).ok());
      s.writer->Field("Status").Set(Value("Changed"));
      EXPECT_TRUE(s.writer->Update().ok());
      s.writer->Clear();
      s.writer->Field("QuoteID").Set(Value(deleted));
      EXPECT_TRUE(s.writer->Fetch(0).ok());
      EXPECT_TRUE(s.writer->Delete().ok());
      // And a client moves: its record is read anew where a row first needs it.
      File& c = *s.clients;
      std::vector<std::byte> kept(s.cli.begin(), s.cli.end());
      c.Clear();
      c.Field("ClientID").Set(Value(changed % 23 == 0 ? 1 : changed % 23));
      EXPECT_TRUE(c.Fetch(0).ok());
      c.Field("Town").Set(Value("Moved"));
      EXPECT_TRUE(c.Update().ok());
      std::copy(kept.begin(), kept.end(), s.cli.begin());
      // And the walk's own file reads a quote whole: a narrowed walk's next
      // row holds its own fields, the rest blank.
      s.quotes->Clear();
      s.quotes->Field("QuoteID").Set(Value(changed));
      EXPECT_TRUE(s.quotes->Fetch(0).ok());
    }
  }
  EXPECT_FALSE(v.Failed()) << v.LastError();
  if (handing_out) *handing_out = s.Exchanges() - opened;
  return rows;
}

// Where two walks part: the rows' count and the first row that differs.
std::string Parting(const Rows& got, const Rows& expected) {
  std::size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  if (i == got.size() && i == expected.size()) return {};
  std::string out = "rows " + std::to_string(got.size()) + ", expected " + std::to_string(expected.size()) +
                    "; first different: " + std::to_string(i) + " ";
  auto show = [](const Rows& r, std::size_t k) {
    std::string t;
    if (k >= r.size()) return std::string("(none)");
    for (std::byte b : r[k]) t += std::isprint(static_cast<int>(b)) ? static_cast<char>(b) : '.';
    return t;
  };
  return out + "[" + show(got, i) + "] expected [" + show(expected, i) + "]";
}

// Both sides with `quotes` quotes; false when the server's side cannot be made.
bool Make(TempDb& tmp, Side& file, Side& server, int quotes) {
  EXPECT_TRUE(file.Open(tmp.Open()));
  Status st;
  const bool made =
      server.Open(Database::Connect(Cluster::FreshDatabase("t_view_batch"), Database::Mode::Create, st));
  EXPECT_TRUE(made) << st.message;
  if (!made) return false;
  file.Fill(quotes);
  server.Fill(quotes);
  return !::testing::Test::HasFatalFailure();
}

// The quotes forty times over (past a sample's pages and rows), each copy's
// numbers a thousand past the last's: in one statement both databases take.
Status FortyTimesTheQuotes(Side& side) {
  const Schema& q = side.quotes->schema();
  // Unquoted: the server keeps the dictionary's names in lower case.
  std::string columns, values;
  for (const auto& f : q.fields)
    for (const auto& col : f.columns) {
      columns += (columns.empty() ? "" : ", ") + col;
      values += (values.empty() ? "" : ", ") + col + (f.name == "QuoteID" ? " + 1000 * k" : "");
    }
  return side.db->Exec(
      "WITH RECURSIVE copies(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM copies WHERE k < 39) "
      "INSERT INTO " +
      q.table + " (" + columns + ") SELECT " + values + " FROM " + q.table + ", copies");
}

// Both sides made with 700 quotes, then forty times over.
bool MakeFortyTimes(TempDb& tmp, Side& file, Side& server) {
  if (!Make(tmp, file, server, 700)) return false;
  for (Side* side : {&server, &file}) {
    const Status made = FortyTimesTheQuotes(*side);
    EXPECT_TRUE(made.ok()) << made.message;
    if (!made.ok()) return false;
  }
  return true;
}

TEST(ViewBatch, SortedRowsAreTheDatabaseFilesAcrossBatches) {
  TV_NEED_CLUSTER();
  // Fewer rows than the first batch (64), and past the next (256).
  for (int quotes : {40, 700}) {
    SCOPED_TRACE(quotes);
    TempDb tmp;
    Side file, server;
    if (!Make(tmp, file, server, quotes)) return;
    for (const auto& shape : kShapes) {
      SCOPED_TRACE(shape.name);
      const Rows expected = Walk(file, shape);
      ASSERT_FALSE(expected.empty());
      const std::int64_t before = server.Exchanges();
      const Rows got = Walk(server, shape);
      const std::int64_t exchanges = server.Exchanges() - before;
      EXPECT_EQ(Parting(got, expected), "");
      // The sorted rows' records come a batch of rows at a time, not a row
      // at a time, a quote's texts (many a row) included.
      if (quotes == 700) {
        EXPECT_LT(exchanges, static_cast<std::int64_t>(expected.size()) / 10);
      }
      // A client's quotes are read once for the rows that share the client,
      // not once a row.
      if (shape.siblings && quotes == 700) {
        EXPECT_LT(exchanges, quotes / 5);
      }
    }
  }
}

// Two joins straight from the rows (the client, the quote numbered as the
// row) ask for a batch's records together: over fewer rows than a batch the
// second costs the walk no exchange of its own, and the rows are the file's.
// (Across batches, those after the first are asked for a batch ahead.)
TEST(ViewBatch, TheJoinsFromTheRowsAskForABatchTogether) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 40)) return;
  const Shape one{"client", "+QTE:Number", false, false, false};
  Shape two = one;
  two.self = true;
  std::int64_t with_one = 0, with_two = 0;
  EXPECT_EQ(Parting(Walk(server, one, -1, 0, 0, &with_one), Walk(file, one)), "");
  EXPECT_EQ(Parting(Walk(server, two, -1, 0, 0, &with_two), Walk(file, two)), "");
  EXPECT_GT(with_one, 0);
  EXPECT_EQ(with_two, with_one);
}

// A field of a member joined to a joined member (a text's quote's client)
// is sorted by the database through both unique links: the rows are those
// the view's own sort gives (the same order written so that no SQL can say
// it) on both drivers, texts whose quote or client has no record sorting as
// blanks; and the server streams them rather than collecting them first.
TEST(ViewBatch, AFieldJoinedThroughAJoinedMemberSortsAsTheViewsOwnSort) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 700)) return;
  // A text of a quote that is gone.
  for (Side* s : {&file, &server}) {
    s->specs->Clear();
    s->specs->Field("SpecID").Set(Value(100000));
    s->specs->Field("QuoteID").Set(Value(99999));
    s->specs->Field("Text").Set(Value("orphan"));
    ASSERT_TRUE(s->specs->Insert().ok());
  }
  auto walk = [](Side& s, const char* order) {
    View v(*s.specs);
    const int quote = v.Join(*s.quotes, "QuoteIDKey", {"SPTXT:QuoteID"});
    EXPECT_GT(quote, 0);
    EXPECT_GT(v.Join(*s.clients, "ClientIDKey", {"QTE:ClientID"}, false, quote), 0);
    v.AppendOrder(order);
    Rows rows;
    EXPECT_TRUE(v.Open()) << v.LastError();
    while (v.Next()) {
      std::vector<std::byte> row(s.spec.begin(), s.spec.end());
      row.insert(row.end(), s.qte.begin(), s.qte.end());
      row.insert(row.end(), s.cli.begin(), s.cli.end());
      rows.push_back(std::move(row));
    }
    EXPECT_FALSE(v.Failed()) << v.LastError();
    return rows;
  };
  // Each order, and the same order as the view alone sorts it.
  const std::pair<const char*, const char*> kOrders[] = {
      {"+UPPER(CLI:Town),-QTE:Date", "+UPPER(CLIP(CLI:Town)),-QTE:Date"},
      {"-CLI:Town,+QTE:Number,+SPTXT:Text", "-CLIP(CLI:Town),+QTE:Number,+SPTXT:Text"},
  };
  for (const auto& [order, own] : kOrders) {
    SCOPED_TRACE(order);
    const Rows expected = walk(file, own);
    ASSERT_GT(expected.size(), 700u);
    EXPECT_EQ(Parting(walk(file, order), expected), "");
    std::int64_t before = server.Exchanges();
    EXPECT_EQ(Parting(walk(server, own), expected), "");
    const std::int64_t collected = server.Exchanges() - before;
    before = server.Exchanges();
    EXPECT_EQ(Parting(walk(server, order), expected), "");
    EXPECT_LT(server.Exchanges() - before, collected);
  }
}

// A narrowed walk the view sorts itself keeps each member's record as the
// walk read it with the row's keys: on the server its rows are handed out
// with nothing asked again, and are the database file's, which fetches each
// row's records again as it hands it out.
TEST(ViewBatch, ANarrowedWalkTheViewSortsHandsOutWhatItReadWithoutAskingAgain) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 700)) return;
  int narrowed = 0;
  for (const auto& shape : kSortedOnBoth) {
    if (!shape.narrow || std::string_view(shape.name).ends_with("(streamed)")) continue;
    SCOPED_TRACE(shape.name);
    ++narrowed;
    const Rows expected = Walk(file, shape);
    ASSERT_GT(expected.size(), 300u);
    std::int64_t handing_out = -1;
    EXPECT_EQ(Parting(Walk(server, shape, -1, 0, 0, &handing_out), expected), "");
    EXPECT_EQ(handing_out, 0);
  }
  EXPECT_EQ(narrowed, 2);
  // Each record handed out is at its own row, as a fetch of it leaves it
  // (what an update or a deletion through the view's file then names).
  View v(*server.quotes);
  ASSERT_GT(v.Join(*server.clients, "ClientIDKey", {"QTE:ClientID"}, true), 0);
  v.AppendOrder("+CLIP(QTE:Code)");
  v.ReadFields({server.quotes->Field("Number"), server.clients->Field("Town")});
  ASSERT_TRUE(v.Open()) << v.LastError();
  std::vector<std::array<std::int64_t, 4>> handed;
  while (v.Next())
    handed.push_back({server.quotes->Field("QuoteID").Get().ToLong(), server.quotes->CurrentRow(),
                      server.clients->Field("ClientID").Get().ToLong(), server.clients->CurrentRow()});
  ASSERT_GT(handed.size(), 300u);
  for (const auto& [quote, quote_row, client, client_row] : handed) {
    server.writer->Clear();
    server.writer->Field("QuoteID").Set(Value(quote));
    ASSERT_TRUE(server.writer->Fetch(0).ok());
    EXPECT_EQ(server.writer->CurrentRow(), quote_row) << quote;
    File& c = *server.clients;
    c.Clear();
    c.Field("ClientID").Set(Value(client));
    ASSERT_TRUE(c.Fetch(0).ok());
    EXPECT_EQ(c.CurrentRow(), client_row) << client;
  }
}

TEST(ViewBatch, WritesBetweenBatchesAreSeenAsARowAtATimeWouldSeeThem) {
  TV_NEED_CLUSTER();
  // A quote is changed and another deleted after the 10th row, the 64th
  // (the first batch's last), the 65th (once the batch after the second
  // was read and its records asked for ahead) and the 200th (past halfway
  // through the second, once the records its next batch links to through
  // a joined record were asked for too): the rows after show the change and
  // skip the deleted quote, as a fetch for each row does.
  for (int at : {10, 64, 65, 200}) {
    SCOPED_TRACE(at);
    for (const auto& shape : kSortedOnBoth) {
      SCOPED_TRACE(shape.name);
      TempDb tmp;
      Side file, server;
      // Past the second batch only where the write comes after it was read.
      const int quotes = at < 65 ? 300 : 700;
      if (!Make(tmp, file, server, quotes)) return;
      for (int changed : {250, 7}) {
        const Rows expected = Walk(file, shape, at, changed, changed + 1);
        EXPECT_EQ(Parting(Walk(server, shape, at, changed, changed + 1), expected), "");
      }
    }
  }
}

// Each quote's texts (a member with many records a row) as the walk hands
// the quote out, and the primary keys the walk said it had read ahead of
// each row. With `batched`, a quote's texts are read with those of the
// quotes read ahead of it (at most `most` of them), in one statement
// (File::FetchAllWithLeading), where one serves; else by a walk of the key.
struct TextsSeen {
  std::vector<std::int64_t> ids;
  std::vector<std::vector<std::int64_t>> ahead;
  std::vector<std::string> texts;
};
TextsSeen WalkTexts(Side& s, const char* order, std::size_t most) {
  TextsSeen seen;
  View v(*s.quotes);
  if (*order) v.AppendOrder(order);
  v.LooksAhead(true);
  EXPECT_TRUE(v.Open()) << v.LastError();
  File& specs = *s.specs;
  const int key = specs.FindKey("QuoteIDKey");
  std::map<std::int64_t, std::vector<std::string>> read;
  std::vector<std::byte> image(specs.schema().size);
  while (v.Next()) {
    const std::int64_t id = s.quotes->Field("QuoteID").Get().ToLong();
    seen.ids.push_back(id);
    auto& ahead = seen.ahead.emplace_back();
    std::vector<Value> batch{Value(id)};
    for (const auto& k : v.PrimaryKeysAhead(most)) {
      ahead.push_back(k.at(0).ToLong());
      batch.push_back(k.at(0));
    }
    std::string texts;
    std::vector<File::Fetched> found;
    Status st;
    if (!read.count(id) && specs.FetchAllWithLeading(key, batch, nullptr, found, st)) {
      EXPECT_TRUE(st.ok()) << st.message;
      read.clear();
      for (const Value& q : batch) read[q.ToLong()];
      for (const auto& row : found) {
        EXPECT_TRUE(UnpackImage(row.image, image));
        specs.Recall(image, row.row);
        read[specs.Field("QuoteID").Get().ToLong()].push_back(specs.Field("Text").Get().ToString());
      }
    }
    if (auto it = read.find(id); it != read.end()) {
      for (const auto& t : it->second) texts += t + ";";
    } else {
      specs.Clear();
      specs.Field("QuoteID").Set(Value(id));
      EXPECT_TRUE(specs.SetFrom(key).ok());
      while (specs.Next().ok() && specs.Field("QuoteID").Get().ToLong() == id)
        texts += specs.Field("Text").Get().ToString() + ";";
    }
    seen.texts.push_back(std::to_string(id) + ":" + texts);
  }
  EXPECT_FALSE(v.Failed()) << v.LastError();
  return seen;
}

// The rows read ahead name the rows the walk hands out next, exactly, across
// the walk's batches (64, then 256 rows) and the caller's own (50); the
// texts read for a batch of them are those a walk of the key per quote finds
// on the database file, in the key's order; and the server is waited on far
// fewer times than there are quotes.
TEST(ViewBatch, ManyRecordsARowAreReadForTheRowsAheadInOneStatement) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 700)) return;
  // Streamed in the key's order, and sorted by the view itself.
  for (const char* order : {"", "+CLIP(QTE:Code)"}) {
    SCOPED_TRACE(order);
    const TextsSeen expected = WalkTexts(file, order, 50);
    ASSERT_EQ(expected.ids.size(), 700u);
    for (const auto& a : expected.ahead) EXPECT_TRUE(a.empty());
    const std::int64_t before = server.Exchanges();
    const TextsSeen got = WalkTexts(server, order, 50);
    const std::int64_t exchanges = server.Exchanges() - before;
    EXPECT_EQ(got.texts, expected.texts);
    ASSERT_EQ(got.ids, expected.ids);
    std::size_t told = 0;
    for (std::size_t i = 0; i < got.ids.size(); ++i) {
      ASSERT_LE(got.ahead[i].size(), 50u);
      ASSERT_LE(i + got.ahead[i].size(), got.ids.size() - 1) << i;
      for (std::size_t k = 0; k < got.ahead[i].size(); ++k)
        ASSERT_EQ(got.ahead[i][k], got.ids[i + 1 + k]) << i;
      told += got.ahead[i].empty() ? 0 : 1;
    }
    // Only a batch's last row has nothing read ahead of it.
    EXPECT_GT(told, got.ids.size() * 9 / 10);
    EXPECT_LT(exchanges, 700 / 10);
  }
}

// A caller's records of each row (a quote's texts) taken as the walk hands
// the rows out (RecordsAhead): on the server for a batch of the rows read
// ahead at once, the next batch asked for meanwhile, those a key walk per
// quote finds on the database file, across the batches and after a write
// between them (a text added to a quote further on, one taken from another);
// on the file the caller walks the key itself.
TEST(ViewBatch, ACallersRecordsOfTheRowsAheadAreAKeyWalksAcrossBatchesAndWrites) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 1500)) return;
  for (int at : {-1, 100, 320}) {
    SCOPED_TRACE(at);
    std::vector<std::string> seen[2];
    std::int64_t exchanges = 0;
    for (int side = 0; side < 2; ++side) {
      Side& s = side ? server : file;
      File& specs = *s.specs;
      const int key = specs.FindKey("QuoteIDKey");
      RecordsAhead ahead(50);
      View v(*s.quotes);
      v.LooksAhead(true);
      ASSERT_TRUE(v.Open()) << v.LastError();
      const std::int64_t before = s.Exchanges();
      std::vector<std::byte> image(specs.schema().size);
      while (v.Next()) {
        const std::int64_t id = s.quotes->Field("QuoteID").Get().ToLong();
        std::string texts = std::to_string(id) + ":";
        std::vector<File::Fetched> rows;
        Status st;
        if (ahead.Take(specs, key, id, &v, nullptr, {}, rows, st)) {
          EXPECT_EQ(side, 1);
          EXPECT_TRUE(st.ok()) << st.message;
          for (const auto& row : rows) {
            EXPECT_TRUE(UnpackImage(row.image, image));
            specs.Recall(image, row.row);
            texts += specs.Field("Text").Get().ToString() + ";";
          }
        } else {
          EXPECT_EQ(side, 0);
          specs.Clear();
          specs.Field("QuoteID").Set(Value(id));
          EXPECT_TRUE(specs.SetFrom(key).ok());
          while (specs.Next().ok() && specs.Field("QuoteID").Get().ToLong() == id)
            texts += specs.Field("Text").Get().ToString() + ";";
        }
        seen[side].push_back(texts);
        if (static_cast<int>(seen[side].size()) == at) {
          specs.Clear();
          specs.Field("SpecID").Set(Value(900000 + at));
          specs.Field("QuoteID").Set(Value(at + 30));
          specs.Field("Text").Set(Value("added"));
          EXPECT_TRUE(specs.Insert().ok());
          specs.Clear();
          specs.Field("QuoteID").Set(Value(at + 40));
          EXPECT_TRUE(specs.SetFrom(key).ok());
          if (specs.Next().ok() && specs.Field("QuoteID").Get().ToLong() == at + 40) {
            EXPECT_TRUE(specs.Delete().ok());
          }
        }
      }
      EXPECT_FALSE(v.Failed()) << v.LastError();
      exchanges = s.Exchanges() - before;
    }
    ASSERT_EQ(seen[0].size(), 1500u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_LT(exchanges, 1500 / 20);
  }
}

// The records of a batch of leading values that conditions keep, in one
// statement: exactly those the unconditioned statement brings that the
// runtime's own comparison keeps (texts with trailing blanks ignored, whole
// numbers), in the key's order, their values bound after the batch's.
TEST(ViewBatch, ManyRecordsARowComeOnlyAsTheirConditionsKeepThem) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 120)) return;
  File& specs = *server.specs;
  const int key = specs.FindKey("QuoteIDKey");
  const int id = specs.FindField("SpecID"), text = specs.FindField("Text");
  std::vector<Value> batch;
  for (int q = 1; q <= 120; q += 2) batch.push_back(Value(q));
  using Condition = ScanSpec::Condition;
  const auto leaf = [&](int field, Condition::Op op, Cell value) {
    Condition c;
    c.op = op;
    c.field = static_cast<std::uint16_t>(field);
    c.value = std::move(value);
    return c;
  };
  const Cell t51{ColumnKind::Text, 0, 0, "t53.1  "};
  const Cell forty{ColumnKind::Int, 40, 0, {}};
  struct Case {
    const char* name;
    std::vector<Condition> where;
    std::function<bool(std::int64_t, const std::string&)> keeps;
  };
  const std::vector<Case> cases = {
      {"none", {}, [](std::int64_t, const std::string&) { return true; }},
      {"text",
       {leaf(text, Condition::Op::Eq, t51)},
       [](std::int64_t, const std::string& t) { return t == "t53.1"; }},
      {"number",
       {leaf(id, Condition::Op::Gt, forty)},
       [](std::int64_t i, const std::string&) { return i > 40; }},
      {"both",
       {leaf(id, Condition::Op::Le, forty), leaf(text, Condition::Op::Ne, t51)},
       [](std::int64_t i, const std::string& t) { return i <= 40 && t != "t53.1"; }},
  };
  const auto read = [&](std::span<const Condition> where) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    std::vector<File::Fetched> found;
    Status st;
    EXPECT_TRUE(specs.FetchAllWithLeading(key, batch, nullptr, found, st, false, where));
    EXPECT_TRUE(st.ok()) << st.message;
    std::vector<std::byte> image(specs.schema().size);
    for (const auto& row : found) {
      EXPECT_TRUE(UnpackImage(row.image, image));
      specs.Recall(image, row.row);
      out.emplace_back(specs.Field("SpecID").Get().ToLong(), specs.Field("Text").Get().ToString());
    }
    return out;
  };
  const auto all = read({});
  ASSERT_GT(all.size(), 40u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::int64_t, std::string>> expected;
    for (const auto& r : all)
      if (c.keeps(r.first, r.second)) expected.push_back(r);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read(c.where), expected);
  }
  // A walk that brings the records after each value's takes no conditions.
  std::vector<File::Fetched> found;
  Status st;
  const std::vector<Condition> where = cases[2].where;
  EXPECT_FALSE(specs.FetchAllWithLeading(key, batch, nullptr, found, st, true, where));
}

// The progress total of a walk whose conditions no key range or bound
// narrows: on a small table, the rows the walk takes; on a large one, an
// estimate from a sample (of the server's pages, of runs of the file's
// rows) tested by the same conditions, close to them, and the same at every
// walk.
TEST(ViewBatch, TheProgressTotalOfAWholeTableIsCountedOrEstimatedFromASample) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 700)) return;
  const auto walk = [](Side& s, std::int64_t& total) {
    View v(*s.quotes);
    v.SetFilter("QTE:Status = 'Lost' AND QTE:Number > 1");
    EXPECT_TRUE(v.Open()) << v.LastError();
    EXPECT_GT(v.PushedConditions(), 0);
    total = v.ProgressTotal();
    std::int64_t rows = 0;
    while (v.Next()) ++rows;
    return rows;
  };
  std::int64_t total = 0;
  const std::int64_t rows = walk(file, total);
  EXPECT_EQ(total, rows);
  EXPECT_EQ(walk(server, total), rows);
  EXPECT_EQ(total, rows);
  // Forty times the quotes: past the sample's pages and rows.
  for (Side* side : {&server, &file}) {
    SCOPED_TRACE(side == &file ? "file" : "server");
    const Status made = FortyTimesTheQuotes(*side);
    ASSERT_TRUE(made.ok()) << made.message;
    const std::int64_t all = walk(*side, total);
    EXPECT_EQ(all, rows * 40);
    EXPECT_NE(total, all);
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(all), all * 0.25);
    std::int64_t again = 0;
    walk(*side, again);
    EXPECT_EQ(again, total);
  }
}

// The progress total of a walk over a key range: a range that takes most
// of a large table (a whole period) is estimated from a sample, close to the
// rows and the same at every walk, rather than counted by reading the table;
// a narrow range, and any range on a small table, is counted exactly.
TEST(ViewBatch, TheProgressTotalOfARangeOverMostOfALargeTableIsEstimatedFromASample) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 700)) return;
  const auto walk = [](Side& s, std::int64_t low, std::int64_t high, std::int64_t& total) {
    View v(*s.quotes);
    EXPECT_TRUE(v.SetOrderKey("QuoteIDKey"));
    EXPECT_TRUE(v.AddRange("QTE:QuoteID", Value(low), Value(high)));
    v.SetFilter("QTE:Status = 'Lost'");
    EXPECT_TRUE(v.Open()) << v.LastError();
    total = v.ProgressTotal();
    std::int64_t rows = 0;
    while (v.Next()) ++rows;
    return rows;
  };
  struct Case {
    const char* range;
    std::int64_t low, high;
    bool estimated;  // on the large table
  } cases[] = {{"every row", 0, 1000000000, true}, {"a few rows", 1, 60, false}};
  for (const auto& c : cases) {
    std::int64_t total = 0;
    const std::int64_t rows = walk(file, c.low, c.high, total);
    EXPECT_EQ(total, rows) << c.range;
    EXPECT_EQ(walk(server, c.low, c.high, total), rows) << c.range;
    EXPECT_EQ(total, rows) << c.range;
  }
  // Forty times the quotes: past the sample's pages and rows.
  for (Side* side : {&server, &file}) {
    const Status made = FortyTimesTheQuotes(*side);
    ASSERT_TRUE(made.ok()) << made.message;
  }
  const Schema& q = server.quotes->schema();
  pg::Connection& sc = *server.db->server();
  // Tuples the server read of the table and of its indexes in the
  // transaction, which its statistics show.
  const auto read = [&] {
    pg::Result r;
    const Status asked = sc.Query(
        "SELECT coalesce(sum(pg_stat_get_xact_tuples_returned(c.oid) + "
        "pg_stat_get_xact_tuples_fetched(c.oid)), -1) FROM pg_class c WHERE c.relname = lower('" +
            q.table +
            "') OR c.oid IN (SELECT x.indexrelid FROM pg_index x JOIN pg_class t ON t.oid = "
            "x.indrelid WHERE t.relname = lower('" +
            q.table + "'))",
        {}, r);
    EXPECT_TRUE(asked.ok()) << asked.message;
    return r.Rows() ? std::stoll(std::string(r.Text(0, 0))) : -1;
  };
  // What the total alone reads, its walk not yet begun.
  const auto read_by_total = [&](const Case& c, std::int64_t total) {
    EXPECT_TRUE(sc.Begin().ok());
    View v(*server.quotes);
    EXPECT_TRUE(v.SetOrderKey("QuoteIDKey"));
    EXPECT_TRUE(v.AddRange("QTE:QuoteID", Value(c.low), Value(c.high)));
    v.SetFilter("QTE:Status = 'Lost'");
    EXPECT_TRUE(v.Open()) << v.LastError();
    const std::int64_t before = read();
    EXPECT_EQ(v.ProgressTotal(), total) << c.range;
    const std::int64_t tuples = read() - before;
    v.Close();
    EXPECT_TRUE(sc.Rollback().ok());
    return tuples;
  };
  std::int64_t read_wide = 0, read_narrow = 0;
  for (const auto& c : cases) {
    std::int64_t total = 0, again = 0;
    const std::int64_t rows = walk(server, c.low, c.high, total);
    std::int64_t file_total = 0;
    EXPECT_EQ(walk(file, c.low, c.high, file_total), rows) << c.range;
    if (!c.estimated) {
      EXPECT_EQ(total, rows) << c.range;
      EXPECT_EQ(file_total, rows) << c.range;
      read_narrow = read_by_total(c, total);
      continue;
    }
    EXPECT_GT(rows, 1000) << c.range;
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(rows), rows * 0.25) << c.range;
    EXPECT_NE(file_total, rows) << c.range;
    EXPECT_NEAR(static_cast<double>(file_total), static_cast<double>(rows), rows * 0.25) << c.range;
    walk(server, c.low, c.high, again);
    EXPECT_EQ(again, total) << c.range;
    walk(file, c.low, c.high, again);
    EXPECT_EQ(again, file_total) << c.range;
    // The total reads a sample, not the table (a count would read it all,
    // twice over).
    read_wide = read_by_total(c, total);
    EXPECT_LT(read_wide, 700 * 40 / 2) << c.range;  // under half the table's rows
  }
  // A narrow range is told by a quarter of the sample, the rest not read.
  EXPECT_GT(read_narrow, 0);
  EXPECT_LT(read_narrow * 3, read_wide);
}

// A walk of every row that its estimate says is of very many (a whole
// period's) streams over the connection's second session, a walk the view
// sorts itself among them (every row read as it opens): the rows the file's
// walk gives, in its order.
TEST(ViewBatch, AWalkOfVeryManyRowsStreamsOverASessionOfItsOwnAndReadsWhatTheFileReads) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!MakeFortyTimes(tmp, file, server)) return;
  pg::Connection& sc = *server.db->server();
  // The database's client sessions besides the run's own (not the server's
  // own workers, an autovacuum of the quotes just written among them).
  const auto sessions = [&] {
    pg::Result r;
    const Status asked = sc.Query(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
        "pg_backend_pid() AND backend_type = 'client backend'",
        {}, r);
    EXPECT_TRUE(asked.ok()) << asked.message;
    return r.Rows() ? std::string(r.Text(0, 0)) : "";
  };
  for (const char* order : {"", "+CLIP(QTE:Status)"}) {
    SCOPED_TRACE(order);
    // No second session before the walk (the last walk's closed).
    sc.DropSide();
    std::string before = sessions();
    for (int i = 0; i < 100 && before != "0"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      before = sessions();
    }
    EXPECT_EQ(before, "0");
    const auto walk = [&](Side& s) {
      View v(*s.quotes);
      EXPECT_TRUE(v.SetOrderKey("QuoteIDKey"));
      EXPECT_TRUE(v.AddRange("QTE:QuoteID", Value(0), Value(1000000000)));
      if (*order) v.AppendOrder(order);
      EXPECT_TRUE(v.Open()) << v.LastError();
      EXPECT_GT(v.ProgressTotal(), 10000);
      std::vector<std::int64_t> ids;
      while (v.Next()) ids.push_back(s.quotes->Field("QuoteID").Get().ToLong());
      EXPECT_FALSE(v.Failed()) << v.LastError();
      return ids;
    };
    const std::vector<std::int64_t> expected = walk(file);
    EXPECT_EQ(expected.size(), 28000u);
    EXPECT_EQ(walk(server), expected);
    // The rows came over a session of their own, kept for the next walk.
    EXPECT_EQ(sessions(), "1");
  }
}

// A narrowed walk of very many rows has its rows after the first read and
// decoded on a thread of the scan's own while the view hands out those it
// has: the rows the file's walk gives, across the reader's chunks; a walk
// left partway leaves the next to read every row; and a row that does not
// fit its field ends both walks after the same rows, naming the field. The
// view joins the clients, as a report's does, so that it reads its rows a
// batch ahead.
TEST(ViewBatch, ANarrowedWalkOfVeryManyRowsIsReadAheadOnAThreadAndEndsAsTheFilesWalk) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!MakeFortyTimes(tmp, file, server)) return;
  struct Walked {
    std::vector<std::string> rows;
    bool failed = false;
    std::string error;
  };
  // Each row's id, number, day and client's town, and its row id; `stop`
  // rows at most.
  const auto walk = [](Side& s, std::size_t stop = 0) {
    Walked w;
    File& q = *s.quotes;
    View v(q);
    EXPECT_TRUE(v.SetOrderKey("QuoteIDKey"));
    EXPECT_GT(v.Join(*s.clients, "ClientIDKey", {"QTE:ClientID"}, true), 0);
    EXPECT_TRUE(v.AddRange("QTE:QuoteID", Value(0), Value(1000000000)));
    v.ReadFields({q.Field("QuoteID"), q.Field("Number"), q.Field("Date"), s.clients->Field("Town")});
    EXPECT_TRUE(v.Open()) << v.LastError();
    EXPECT_GT(v.ProgressTotal(), 10000);
    while ((stop == 0 || w.rows.size() < stop) && v.Next())
      w.rows.push_back(q.Field("QuoteID").Get().ToString() + "/" + q.Field("Number").Get().ToString() + "/" +
                       q.Field("Date").Get().ToString() + "/" + s.clients->Field("Town").Get().ToString() +
                       "@" + std::to_string(q.CurrentRow()));
    w.failed = v.Failed();
    w.error = v.LastError();
    return w;
  };
  const Walked expected = walk(file);
  ASSERT_FALSE(expected.failed) << expected.error;
  ASSERT_GT(expected.rows.size(), 20000u);
  const std::uint64_t readers = Scan::ReadersStarted();
  const Walked streamed = walk(server);
  EXPECT_FALSE(streamed.failed) << streamed.error;
  EXPECT_EQ(streamed.rows, expected.rows);
  EXPECT_GT(Scan::ReadersStarted(), readers);

  // Left partway, in the middle of a chunk, with rows still on their way.
  const Walked part = walk(server, 5003);
  ASSERT_EQ(part.rows.size(), 5003u);
  EXPECT_EQ(part.rows, std::vector<std::string>(expected.rows.begin(), expected.rows.begin() + 5003));
  EXPECT_EQ(walk(server).rows, expected.rows);

  // A stored day that is no day, two thirds of the way.
  const std::string bad = expected.rows[18700].substr(0, expected.rows[18700].find('/'));
  for (Side* side : {&server, &file}) {
    const Status set = side->db->Exec("UPDATE " + side->quotes->schema().table +
                                      " SET date = 'no day' WHERE quoteid = " + bad);
    ASSERT_TRUE(set.ok()) << set.message;
  }
  const Walked file_failed = walk(file), server_failed = walk(server);
  EXPECT_TRUE(file_failed.failed);
  EXPECT_TRUE(server_failed.failed);
  EXPECT_EQ(server_failed.rows.size(), file_failed.rows.size());
  EXPECT_EQ(server_failed.rows.size(), 18700u);
  EXPECT_NE(server_failed.error.find("QTE:Date"), std::string::npos) << server_failed.error;
  EXPECT_NE(file_failed.error.find("QTE:Date"), std::string::npos) << file_failed.error;
}

// A narrow range's total on a large table is counted by the walk's own
// statement, each row carrying it: the walk hands out every row from the
// first, and on the server asks nothing more than the same walk
// without a total but the sample that finds the range narrow (no count of
// its own), in the connection's own transaction and in one the caller holds.
TEST(ViewBatch, ANarrowRangesTotalIsCountedByTheWalkItself) {
  TV_NEED_CLUSTER();
  TempDb tmp;
  Side file, server;
  if (!Make(tmp, file, server, 700)) return;
  pg::Connection& sc = *server.db->server();
  const auto walk = [&](Side& s, std::int64_t low, std::int64_t high, bool total, std::int64_t& counted,
                        std::int64_t& exchanges) {
    const std::int64_t before = sc.Exchanges();
    View v(*s.quotes);
    EXPECT_TRUE(v.SetOrderKey("QuoteIDKey"));
    EXPECT_TRUE(v.AddRange("QTE:QuoteID", Value(low), Value(high)));
    v.SetFilter("QTE:Status = 'Lost'");
    EXPECT_TRUE(v.Open()) << v.LastError();
    counted = total ? v.ProgressTotal() : -1;
    std::vector<std::int64_t> ids;
    while (v.Next()) ids.push_back(s.quotes->Field("QuoteID").Get().ToLong());
    EXPECT_FALSE(v.Failed()) << v.LastError();
    v.Close();
    exchanges = sc.Exchanges() - before;
    return ids;
  };
  struct Case {
    const char* range;
    std::int64_t low, high;
  } cases[] = {{"a few rows", 1, 60}, {"one row", 5, 5}, {"none", 500, 600}};
  std::vector<std::vector<std::int64_t>> expected;
  for (const auto& c : cases) {
    std::int64_t none = 0, unused = 0;
    expected.push_back(walk(file, c.low, c.high, false, none, unused));
  }
  // Forty times the quotes (past the sample's pages), the copies' numbers
  // beyond the ranges.
  for (Side* side : {&server, &file}) {
    const Status made = FortyTimesTheQuotes(*side);
    ASSERT_TRUE(made.ok()) << made.message;
  }
  // On the file too the walk carries the total and hands out every row
  // from the first.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::int64_t counted = -1, unused = 0;
    EXPECT_EQ(walk(file, cases[i].low, cases[i].high, true, counted, unused), expected[i]) << cases[i].range;
    EXPECT_EQ(counted, static_cast<std::int64_t>(expected[i].size())) << cases[i].range;
  }
  // The sample's statement prepared once, as at the first of a run's walks.
  std::int64_t counted = 0, unused = 0;
  walk(server, cases[0].low, cases[0].high, true, counted, unused);
  for (const bool held : {false, true}) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.range) + (held ? ", in a transaction held" : ""));
      std::int64_t plain_exchanges = 0, exchanges = 0;
      if (held) {
        ASSERT_TRUE(sc.Begin().ok());
      }
      EXPECT_EQ(walk(server, c.low, c.high, false, counted, plain_exchanges), expected[i]);
      EXPECT_EQ(walk(server, c.low, c.high, true, counted, exchanges), expected[i]);
      if (held) {
        ASSERT_TRUE(sc.Rollback().ok());
      }
      EXPECT_EQ(counted, static_cast<std::int64_t>(expected[i].size()));
      EXPECT_EQ(exchanges, plain_exchanges + 1);
    }
  }
}

}  // namespace
}  // namespace tv::data::view_batch
