// The records around a header-based document: its lines of a kind in line
// order, the printed stamp, the sender, the addressee with its switch, the
// delivery contact and point, and where mail about it goes. Small rows of
// our own over the demo database.
#include "library/documents/document_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "tests/support/library_demo.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr std::int32_t kNote = 90001;   // a delivery note with mixed lines
constexpr std::int32_t kOther = 90002;  // the next document: its lines never join the note's
constexpr std::int32_t kEmpty = 90003;  // a note without lines

class DocumentRecordsTest : public tv::testing::LibraryDemoTest {
 protected:
  DocumentRecordsTest()
      : LibraryDemoTest({.prefix = "docrecords", .open_database = false, .configure = false}) {}
  void SetUp() override {
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    dict::GLO::NONTHREADED.LoginUser = "ZZL";
    for (auto* fm : Files()) ASSERT_EQ(fm->Open(), 0);

    AddUser("ZZL", 9901, "Login User", "login@example.com");
    AddUser("ZZS", 9902, "Sending User", "sender@example.com");
    AddSupplier("SUPX", "Paper Mill", "mill@example.com", "0100 200");
    AddClient("CLIX", "Client X", "x@example.com");
    AddContact(9801, "Anna", "anna@example.com", "");
    AddContact(9802, "Nobody", "", "");
    AddPoint(9701, "Dock 4");

    AddHeader(kNote, "DN", "ZZS", "", "CLIX", 9801, 9701);
    AddHeader(kOther, "DN", "", "Supplier", "SUPX", 9802, 0);
    AddHeader(kEmpty, "DN", "", "Supplier ", "NOSUCH", 0, 0);
    // Inserted out of line order; one line of another kind, one not printed.
    AddItem(kNote, 3, "DN", 1);
    AddItem(kNote, 1, "DN", 1);
    AddItem(kNote, 2, "SI", 1);
    AddItem(kNote, 4, "DN", 0);
    AddItem(kNote, 5, "DN", 1);
    AddItem(kOther, 1, "DN", 1);
    AddItem(kOther, 2, "dn", 1);
  }
  void TearDown() override {
    for (auto* fm : Files()) fm->Close();
    LibraryDemoTest::TearDown();
  }
  static std::vector<classlib::FileManager*> Files() {
    return {&dict::Access::HEADER,   &dict::Access::ITEMS,       &dict::Access::CONTACT,
            &dict::Access::SUPPLIER, &dict::Access::CLIENTALIAS, &dict::Access::ORDERPOINTS,
            &dict::Access::CLIENT,   &dict::Access::SSEC::USER};
  }

  static void AddUser(const char* initials, std::int16_t no, const char* name, const char* email) {
    dict::Access::SSEC::USER.Clear();
    dict::SUser_.User = initials;
    dict::SUser_.No = no;
    dict::SUser_.Fullname = name;
    dict::SUser_.Email = email;
    ASSERT_EQ(dict::Access::SSEC::USER.TryInsert(), 0) << initials;
  }
  static void AddSupplier(const char* code, const char* name, const char* email, const char* fax) {
    dict::Access::SUPPLIER.Clear();
    dict::SUP.SupplierID = 9601;
    dict::SUP.Code = code;
    dict::SUP.Name = name;
    dict::SUP.Email = email;
    dict::SUP.Fax = fax;
    ASSERT_EQ(dict::Access::SUPPLIER.TryInsert(), 0);
  }
  static void AddClient(const char* code, const char* name, const char* email) {
    dict::Access::CLIENTALIAS.Clear();
    dict::CLIA.ClientID = 9501;
    dict::CLIA.Code = code;
    dict::CLIA.Name = name;
    dict::CLIA.Email = email;
    ASSERT_EQ(dict::Access::CLIENTALIAS.TryInsert(), 0);
  }
  static void AddContact(std::int32_t id, const char* name, const char* email, const char* fax) {
    dict::Access::CONTACT.Clear();
    dict::CON.ContactID = id;
    dict::CON.Name = name;
    dict::CON.Email = email;
    dict::CON.Fax = fax;
    ASSERT_EQ(dict::Access::CONTACT.TryInsert(), 0);
  }
  static void AddPoint(std::int32_t id, const char* name) {
    dict::Access::ORDERPOINTS.Clear();
    dict::ORDP.OrderPointID = id;
    dict::ORDP.Name = name;
    ASSERT_EQ(dict::Access::ORDERPOINTS.TryInsert(), 0);
  }
  static void AddHeader(std::int32_t id, const char* type, const char* user, const char* dtype,
                        const char* dcode, std::int32_t contact, std::int32_t point) {
    dict::Access::HEADER.Clear();
    dict::HDR.HeaderID = id;
    dict::HDR.Type = type;
    dict::HDR.Reference = std::to_string(id);
    dict::HDR.User = user;
    dict::HDR.DType = dtype;
    dict::HDR.DCode = dcode;
    dict::HDR.DContactID = contact;
    dict::HDR.OrderPointID = point;
    ASSERT_EQ(dict::Access::HEADER.TryInsert(), 0) << id;
  }
  static void AddItem(std::int32_t header, int no, const char* type, int print) {
    static std::int32_t next_id = 880000;
    dict::Access::ITEMS.Clear();
    dict::ITM.ItemID = ++next_id;
    dict::ITM.HeaderID = header;
    dict::ITM.ItemNo = static_cast<std::uint16_t>(no);
    dict::ITM.Type = type;
    dict::ITM.PrintLine = static_cast<std::uint8_t>(print);
    dict::ITM.Description = "line " + std::to_string(no);
    ASSERT_EQ(dict::Access::ITEMS.TryInsert(), 0);
  }
  static void LoadHeader(std::int32_t id) {
    dict::HDR.HeaderID = id;
    ASSERT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0) << id;
  }
};

TEST_F(DocumentRecordsTest, LinesOfAKindComeInLineOrderAndStopAtTheNextDocument) {
  struct Case {
    std::int32_t header;
    LineKind kind;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {kNote, kDeliveryLines, {1, 3, 5}},    // not the "SI" line, not the unprinted one
      {kNote, {"DN", false}, {1, 3, 4, 5}},  // every "DN" line
      {kNote, {"SI", true}, {2}},            // another kind of the same document
      {kNote, kEveryLine, {1, 2, 3, 4, 5}},  // every line of the document
      {kOther, kDeliveryLines, {1}},         // the kind is compared as stored
      {kEmpty, kDeliveryLines, {}},          // no lines at all
      {0, kDeliveryLines, {}},               // no document
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DocumentLineNumbers(c.header, c.kind), c.lines) << c.header << " " << c.kind.type;
  }
  // The buffer holds each line while it is visited; false stops the walk.
  std::vector<std::string> texts;
  EXPECT_EQ(ForEachDocumentLine(kNote, kDeliveryLines,
                                [&] {
                                  texts.emplace_back(Clip(dict::ITM.Description.view()));
                                  return texts.size() < 2;
                                }),
            2u);
  EXPECT_EQ(texts, (std::vector<std::string>{"line 1", "line 3"}));
  EXPECT_TRUE(DocumentHasLines(kNote));
  EXPECT_FALSE(DocumentHasLines(kEmpty));
}

// With the document's walks kept, every walk sees the lines, and leaves the
// ITEMS buffer, exactly as a walk of the file does: whatever kind it walks,
// wherever it stops, whatever an earlier walk did to the buffer, whether the
// walk that read them ended on the next document's line or at the file's end.
TEST_F(DocumentRecordsTest, KeptWalksSeeTheLinesAsTheFileHoldsThem) {
  struct Seen {
    std::vector<std::string> lines;
    std::size_t visited = 0;
    std::vector<std::byte> end;  // the buffer as the walk left it
    bool operator==(const Seen&) const = default;
  };
  auto walk = [](std::int32_t header, const LineKind& kind, std::size_t stop_after) {
    Seen seen;
    seen.visited = ForEachDocumentLine(header, kind, [&] {
      seen.lines.push_back(std::to_string(+dict::ITM.ItemNo) + " " +
                           std::string(Clip(dict::ITM.Description.view())));
      // A walk's own change to the buffer never reaches a later walk's lines.
      dict::ITM.Description = "changed by the walk";
      return seen.lines.size() < stop_after;
    });
    const auto buffer = dict::Access::ITEMS.Buffer();
    seen.end.assign(buffer.begin(), buffer.end());
    return seen;
  };
  struct Case {
    std::int32_t header;
    LineKind kind;
    std::size_t stop_after;
  };
  const Case cases[] = {
      {kNote, kDeliveryLines, 99}, {kNote, kEveryLine, 99},      {kNote, kDeliveryLines, 1},
      {kNote, {"SI", true}, 99},   {kOther, kEveryLine, 99},     {kOther, kDeliveryLines, 1},
      {kOther, kEveryLine, 2},     {kOther, kDeliveryLines, 99}, {kEmpty, kDeliveryLines, 99},
      {0, kEveryLine, 99},
  };
  for (const auto& c : cases) {
    const Seen expected = walk(c.header, c.kind, c.stop_after);
    for (const std::size_t first_stop : {std::size_t{99}, std::size_t{1}}) {
      DocumentLineWalks kept;
      // The first walk reads the file (and keeps the lines when it reads them all).
      walk(c.header, kEveryLine, first_stop);
      EXPECT_TRUE(walk(c.header, c.kind, c.stop_after) == expected) << c.header << " " << c.stop_after;
      EXPECT_TRUE(walk(c.header, c.kind, c.stop_after) == expected) << c.header << " " << c.stop_after;
    }
  }
  // Another document's walk within a walk reads its own lines.
  DocumentLineWalks kept;
  walk(kNote, kEveryLine, 99);
  std::vector<std::string> inner;
  std::size_t outer = ForEachDocumentLine(kNote, kDeliveryLines, [&] {
    if (inner.empty()) inner = walk(kOther, kEveryLine, 99).lines;
    return true;
  });
  EXPECT_EQ(outer, 3u);
  EXPECT_EQ(inner, walk(kOther, kEveryLine, 99).lines);
}

TEST_F(DocumentRecordsTest, StampChangesOnlyTheStampFieldsOfAnExistingPdf) {
  LoadHeader(kNote);
  // No PDF, or a folder: nothing is stamped.
  EXPECT_FALSE(StampPrinted((dir_ / "missing.pdf").string()));
  EXPECT_FALSE(StampPrinted(dir_.string()));
  EXPECT_FALSE(StampPrinted(""));
  LoadHeader(kNote);
  EXPECT_EQ(dict::HDR.Printed, 0);
  EXPECT_TRUE(Clip(dict::HDR.Document.view()).empty());

  const auto before = dict::HDR;
  const fs::path pdf = dir_ / "deliveries" / "90001.pdf";
  fs::create_directories(pdf.parent_path());
  std::ofstream(pdf) << "%PDF-1.4\n";
  ASSERT_TRUE(StampPrinted(pdf.string()));
  LoadHeader(kNote);
  EXPECT_EQ(dict::HDR.Printed, 1);
  EXPECT_EQ(Clip(dict::HDR.Document.view()), pdf.string());
  EXPECT_EQ(Clip(dict::HDR.PrintedBy.view()), "ZZL");
  EXPECT_EQ(static_cast<DayNumber>(dict::HDR.PrintedDate), Today());
  // Every other byte of the record is as it was.
  const auto* a = reinterpret_cast<const unsigned char*>(&before);
  const auto* b = reinterpret_cast<const unsigned char*>(&dict::HDR);
  auto stamp = [](std::size_t at) {
    auto in = [&](std::size_t off, std::size_t n) { return at >= off && at < off + n; };
    return in(offsetof(dict::HEADER_Record, Document), sizeof dict::HDR.Document) ||
           in(offsetof(dict::HEADER_Record, Printed), 1) ||
           in(offsetof(dict::HEADER_Record, PrintedDate), 4) ||
           in(offsetof(dict::HEADER_Record, PrintedTime), 4) ||
           in(offsetof(dict::HEADER_Record, PrintedBy), sizeof dict::HDR.PrintedBy);
  };
  for (std::size_t i = 0; i < sizeof before; ++i)
    if (!stamp(i)) {
      ASSERT_EQ(a[i], b[i]) << "byte " << i;
    }
  // A path longer than the field would name another file: refused.
  const fs::path deep = dir_ / std::string(200, 'd') / std::string(60, 'p');
  fs::create_directories(deep.parent_path());
  std::ofstream(deep) << "%PDF-1.4\n";
  EXPECT_FALSE(StampPrinted(deep.string()));
}

TEST_F(DocumentRecordsTest, SenderIsTheHeadersUserElseTheLoginUserAndComesBack) {
  LoadHeader(kNote);
  EXPECT_TRUE(LoadSender());
  EXPECT_EQ(Clip(dict::SUser_.Fullname.view()), "Sending User");
  RestoreLoginUser();
  EXPECT_EQ(Clip(dict::SUser_.Fullname.view()), "Login User");

  LoadHeader(kOther);  // no user on the header
  EXPECT_TRUE(LoadSender());
  EXPECT_EQ(Clip(dict::SUser_.User.view()), "ZZL");

  // A sender not on file leaves no earlier user's details behind.
  LoadHeader(kNote);
  dict::HDR.User = "QQQ";
  EXPECT_FALSE(LoadSender());
  EXPECT_EQ(Clip(dict::SUser_.User.view()), "QQQ");
  EXPECT_TRUE(Clip(dict::SUser_.Email.view()).empty());
}

TEST_F(DocumentRecordsTest, AddresseeSwitchesOnTheExactSupplierKind) {
  const std::pair<const char*, Addressee> kinds[] = {
      {"Supplier", Addressee::Supplier}, {"Supplier   ", Addressee::Supplier},
      {"supplier", Addressee::Client},   {"SUPPLIER", Addressee::Client},
      {"Suppliers", Addressee::Client},  {"", Addressee::Client},
      {"Client", Addressee::Client}};
  for (auto [text, want] : kinds) EXPECT_EQ(AddresseeOf(text), want) << '"' << text << '"';

  bool found = false;
  LoadHeader(kOther);
  EXPECT_EQ(LoadAddressee(&found), Addressee::Supplier);
  EXPECT_TRUE(found);
  EXPECT_EQ(Clip(dict::SUP.Name.view()), "Paper Mill");
  EXPECT_TRUE(Clip(dict::CLIA.Name.view()).empty());

  LoadHeader(kNote);
  EXPECT_EQ(LoadAddressee(&found), Addressee::Client);
  EXPECT_TRUE(found);
  EXPECT_EQ(Clip(dict::CLIA.Name.view()), "Client X");
  EXPECT_TRUE(Clip(dict::SUP.Name.view()).empty());  // the supplier of the note before is gone

  // "Supplier " with trailing blanks is a supplier; a code not on file clears.
  LoadHeader(kEmpty);
  EXPECT_EQ(LoadAddressee(&found), Addressee::Supplier);
  EXPECT_FALSE(found);
  EXPECT_TRUE(Clip(dict::SUP.Name.view()).empty());
  EXPECT_TRUE(Clip(dict::CLIA.Name.view()).empty());
}

TEST_F(DocumentRecordsTest, ContactAndPointAreTheNotesOwnOrNone) {
  LoadHeader(kNote);
  EXPECT_TRUE(LoadDeliveryContact());
  EXPECT_TRUE(LoadDeliveryPoint());
  EXPECT_EQ(Clip(dict::CON.Name.view()), "Anna");
  EXPECT_EQ(Clip(dict::ORDP.Name.view()), "Dock 4");
  // The next note has no point and no contact: nothing of the first remains.
  LoadHeader(kEmpty);
  EXPECT_FALSE(LoadDeliveryContact());
  EXPECT_FALSE(LoadDeliveryPoint());
  EXPECT_TRUE(Clip(dict::CON.Name.view()).empty());
  EXPECT_TRUE(Clip(dict::ORDP.Name.view()).empty());
  // An id that is not on file clears too.
  LoadHeader(kNote);
  dict::HDR.DContactID = 424242;
  dict::HDR.OrderPointID = 424242;
  LoadDeliveryContact();
  LoadDeliveryPoint();
  EXPECT_TRUE(Clip(dict::CON.Email.view()).empty());
  EXPECT_TRUE(Clip(dict::ORDP.Name.view()).empty());
}

TEST_F(DocumentRecordsTest, MailGoesToTheContactElseTheAddresseesOwn) {
  dict::Access::CLIENT.Clear();
  dict::CLI.Email = "client@example.com";
  dict::CLI.Fax = "0300 400";
  LoadHeader(kNote);
  LoadDeliveryContact();  // Anna, with an e-mail and no fax
  EXPECT_EQ(RecipientAddress(Addressee::Client, "EMAIL"), "anna@example.com");
  EXPECT_EQ(RecipientAddress(Addressee::Client, "fax"), "0300 400");
  LoadHeader(kOther);
  LoadAddressee();
  LoadDeliveryContact();  // a contact without an address
  // A supplier's note never falls back to the client's address.
  EXPECT_EQ(RecipientAddress(Addressee::Supplier, "EMAIL"), "mill@example.com");
  EXPECT_EQ(RecipientAddress(Addressee::Supplier, "FAX"), "0100 200");
  EXPECT_EQ(RecipientAddress(Addressee::Client, "EMAIL"), "client@example.com");
  dict::Access::SUPPLIER.Clear();
  EXPECT_EQ(RecipientAddress(Addressee::Supplier, "EMAIL"), "");
}

}  // namespace
}  // namespace tv::lib
