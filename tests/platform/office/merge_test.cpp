/*
 * Drives the mail merge from a Word letter and a dBase table to one merged document, and checks
 * what it leaves on disk, in the outbox and in the session's transcript. The letters are built
 * here as small zip archives, merged through the fixed order of calls that MSWORDCLASS expects,
 * and read back entry by entry. Placeholder replacement is also tested alone, on bare paragraph
 * XML. The outbox folder is a setting outside the tests, so whoever redirects it has to set it
 * back. Refused templates must leave the documents folder empty and report the reason.
 */
#include "platform/office/merge.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gen/shell_verbs.h"
#include "platform/office/dbf.h"
#include "platform/os/os.h"
#include "platform/ui/session.h"

namespace tv::office {
namespace {

namespace fs = std::filesystem;

std::string Para(std::string runs) { return "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" + runs + "</w:p>"; }
// The text goes in as it stands, so callers must write it already escaped. It carries no xml:space
// attribute, which lets a test tell a rewritten run from an untouched one: rewritten texts come
// out with "preserve".
std::string R(std::string text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }
std::string Bold(std::string text) {
  return "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

TEST(ReplacePlaceholders, WholeSplitEscapedAndUnknown) {
  // The keys include their angle brackets and are plain text, though the document spells them &lt;
  // and &gt;. The values are plain text too: the one with & and <b> must come out escaped, or it
  // would break the XML. An empty value still counts as known and removes its placeholder.
  const std::map<std::string, std::string, std::less<>> values = {
      {"<QuoteNo>", "1042"}, {"<Spec>", "A4 & <b>"}, {"<Empty>", ""}};
  struct Case {
    std::string in, out;
  } cases[] = {
      {Para(R("No &lt;QuoteNo&gt;.")), Para("<w:r><w:t xml:space=\"preserve\">No 1042.</w:t></w:r>")},
      // Split over three runs: the value goes where the placeholder starts,
      // the other runs keep their text and formatting.
      {Para(R("No &lt;Quo") + Bold("teN") + R("o&gt; ok")),
       Para("<w:r><w:t xml:space=\"preserve\">No 1042</w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"></w:t></w:r>"
            "<w:r><w:t xml:space=\"preserve\"> ok</w:t></w:r>")},
      {Para(R("&lt;Spec&gt;")), Para("<w:r><w:t xml:space=\"preserve\">A4 &amp; &lt;b&gt;</w:t></w:r>")},
      {Para(R("[&lt;Empty&gt;]")), Para("<w:r><w:t xml:space=\"preserve\">[]</w:t></w:r>")},
      // Unknown placeholders and text without any are left exactly as they were.
      {Para(R("&lt;Unknown&gt; &lt;Quote")), Para(R("&lt;Unknown&gt; &lt;Quote"))},
      {Para(R("plain")) + "<w:p/>", Para(R("plain")) + "<w:p/>"},
      // A placeholder split over two paragraphs is two texts: not replaced.
      {Para(R("&lt;Quote")) + Para(R("No&gt;")), Para(R("&lt;Quote")) + Para(R("No&gt;"))},
      // Tabs and tables are not text runs.
      {Para("<w:r><w:tab/></w:r>" + R("&#60;QuoteNo&#x3E;")),
       Para("<w:r><w:tab/></w:r><w:r><w:t xml:space=\"preserve\">1042</w:t></w:r>")},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplacePlaceholders(c.in, values), c.out) << c.in;
}

// The archive reads its sources when it is closed: the entry gets a copy of
// its own, freed by the archive.
void AddEntry(zip_t* z, const char* name, const std::string& data) {
  // malloc(0) may return null, which the check below would take for a failure, so at least one
  // byte is asked for. The memory must come from malloc because libzip releases it with free.
  void* copy = std::malloc(data.size() ? data.size() : 1);
  // A failed ASSERT leaves only this helper; the caller goes on, with the test already marked as
  // failed.
  ASSERT_NE(copy, nullptr);
  std::memcpy(copy, data.data(), data.size());
  zip_source_t* s = zip_source_buffer(z, copy, data.size(), 1);
  ASSERT_NE(s, nullptr);
  ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8), 0);
}

// An archive that cannot be opened gives "<no zip>" and an absent entry gives an empty string, so
// a search for expected text fails in both cases without a crash.
std::string ReadEntry(const std::string& path, const char* name) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return "<no zip>";
  zip_stat_t st;
  zip_stat_init(&st);
  std::string data;
  if (zip_stat(z, name, 0, &st) == 0) {
    zip_file_t* f = zip_fopen(z, name, 0);
    data.resize(st.size);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
  }
  // Closes the archive without writing anything back, so looking at a result cannot alter it.
  zip_discard(z);
  return data;
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t Count(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tv_merge_test_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    fs::create_directories(dir_ + "/printing");
    fs::create_directories(dir_ + "/docs");
    // Sends the requests to open a document into the scratch folder, where a test can read them or
    // see that none was made.
    gen::SetOutboxFolder(dir_ + "/outbox");
    letter_ = dir_ + "/printing/Quote letter.docx";
    WriteLetter(letter_);
    table_ = dir_ + "/Merge11.dbf";
    dbf::Table t;
    // OURBANKSRT has ten characters, the most a dBase field name may have, which is why the column
    // is not spelled like the letter's <OurBankSort>.
    t.fields = {{"QUOTENO", 10}, {"OURBANKSRT", 8}};
    // A number stands right-justified in its column, as the quote letters'
    // table holds it; the letter shows it without the blanks.
    t.records = {
        {false, {"      1001", "12-34-56"}}, {true, {"9999", "gone"}}, {false, {"1002", "12-34-56"}}};
    ASSERT_TRUE(dbf::Write(table_, t));
  }
  void TearDown() override {
    // The setting outlives the fixture; left alone, it would point later tests at a folder that is
    // about to be deleted.
    gen::SetOutboxFolder({});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The first placeholder is split between a plain and a bold run, so each full merge also passes
  // through the joining of runs. The body ends with one section description, the one that has to
  // appear once per merged row.
  void WriteLetter(const std::string& path) {
    int err = 0;
    // ZIP_TRUNCATE starts from an empty archive even where the file exists, so no old entry
    // survives a second writing.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    AddEntry(z, "[Content_Types].xml",
             "<?xml version=\"1.0\"?><Types "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    AddEntry(z, "word/document.xml",
             "<?xml version=\"1.0\"?><w:document "
             "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
             "<w:body>" +
                 Para(R("Quote &lt;Quote") + Bold("No&gt;")) + Para(R("Sort code &lt;OurBankSort&gt;")) +
                 "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
    // The file is written only here; until then the entries are just sources held by the archive.
    ASSERT_EQ(zip_close(z), 0);
  }
  // Makes every call whatever happened before, as no result is checked in between. After a
  // document is refused, the six later calls must therefore be harmless and must not replace the
  // first error.
  void RunSequence(MSWORDCLASS& w, const std::string& document) {
    w.Start(7, 22, 1, 1, 1);
    w.OpenDocument(document, 0);
    w.SetDataSource(table_);
    w.InsertMergeField("<QuoteNo>", "QuoteNo", 0, 0, 1, 0, 0);
    // Ties a placeholder to a column of another name. Column names match whatever their case:
    // "OurBankSrt" finds OURBANKSRT.
    w.InsertMergeField("<OurBankSort>", "OurBankSrt", 0, 0, 1, 0, 0);
    w.FieldsDone(0, 1);
    w.Merge(1, 999999);
    w.Finish(0, 1);
  }
  std::string dir_, letter_, table_;
};

TEST_F(MergeTest, MergesEveryRowIntoItsOwnSectionAndLeavesTheLetter) {
  ui::Session session;
  // MSWORDCLASS is never handed the session, yet its notes arrive in this session's transcript;
  // the scope has to be open before the sequence runs.
  ui::Session::Scope scope(session);
  std::string before = os::ReadFile(letter_).value();
  MSWORDCLASS word(dir_ + "/docs");
  RunSequence(word, letter_);
  EXPECT_EQ(word.LastError(), "");
  const std::string merged = dir_ + "/docs/Quote letter merged.docx";
  ASSERT_EQ(word.MergedPath(), merged);
  EXPECT_EQ(os::ReadFile(letter_).value(), before);

  std::string body = ReadEntry(merged, "word/document.xml");
  // Proves two things at once: the blanks in front of "      1001" are gone, and the number stands
  // in the first run, where the split placeholder began.
  EXPECT_NE(body.find(">Quote 1001<"), std::string::npos) << body;
  EXPECT_NE(body.find(">Quote 1002<"), std::string::npos);
  EXPECT_EQ(body.find("9999"), std::string::npos);  // the deleted row
  EXPECT_EQ(Count(body, "Sort code 12-34-56"), 2u);
  // The letter's only escaped brackets belong to placeholders, so none may be left once all are
  // filled in.
  EXPECT_EQ(body.find("&lt;"), std::string::npos);
  EXPECT_EQ(Count(body, "<w:sectPr>"), 2u);  // one section per row
  EXPECT_LT(body.find("1001"), body.find("1002"));
  // The entries that the merge does not change have to be carried over, or the result would not be
  // a complete package.
  EXPECT_NE(ReadEntry(merged, "[Content_Types].xml").find("<Types"), std::string::npos);

  // The whole file is compared, so this also proves that the document was handed over exactly
  // once.
  EXPECT_EQ(os::ReadFile(gen::OutboxPath().string()).value_or(""), "open\t" + merged + "\n");
  const auto& lines = session.GetTranscript().Lines();
  std::vector<std::string> ops;
  // "note MSWORDCLASS " is 17 characters long, so the word from position 17 up to the next blank
  // is the operation's name.
  for (const auto& l : lines)
    if (l.rfind("note MSWORDCLASS ", 0) == 0) ops.push_back(l.substr(17, l.find(' ', 17) - 17));
  // The two "merge" notes before "fields" come from the two InsertMergeField calls, the one after
  // it from Merge itself.
  EXPECT_EQ(ops, (std::vector<std::string>{"start", "open", "data", "merge", "merge", "fields", "merge",
                                           "merged", "finish"}));
  // Nothing but the merged document is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/docs"), fs::directory_iterator()), 1);
}

TEST_F(MergeTest, RefusesDocumentsItWillNotOpen) {
  // Both copies hold a perfectly good letter, so only the file's extension can be the reason for
  // refusing them. Template.dot is not even created, yet it gets the same message: the extension
  // is judged before the file is looked for.
  fs::copy_file(letter_, dir_ + "/printing/Old.doc");
  fs::copy_file(letter_, dir_ + "/printing/Macro.docm");
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {dir_ + "/printing/Old.doc", "cannot be used"},
      {dir_ + "/printing/Macro.docm", "cannot be used"},
      {dir_ + "/printing/Template.dot", "cannot be used"},
      {dir_ + "/printing/Missing.docx", "does not exist"},
  };
  for (const Case& c : cases) {
    ui::Session session;
    ui::Session::Scope scope(session);
    MSWORDCLASS word(dir_ + "/docs");
    RunSequence(word, c.path);
    EXPECT_NE(word.LastError().find(c.message), std::string::npos) << word.LastError();
    EXPECT_EQ(word.MergedPath(), "");
    // One message for the whole sequence: the calls after the failed opening must not report it
    // again.
    ASSERT_EQ(session.GetTranscript().Messages().size(), 1u);
    EXPECT_TRUE(session.GetTranscript().Messages()[0].failure);
  }
  EXPECT_TRUE(fs::is_empty(dir_ + "/docs"));
  EXPECT_FALSE(fs::exists(gen::OutboxPath()));
}

TEST_F(MergeTest, ATableWithoutRowsMergesNothing) {
  dbf::Table empty;
  empty.fields = {{"QUOTENO", 10}};
  // Replaces the table from SetUp. It has no OURBANKSRT column either, although the sequence asks
  // for one; with no rows to merge, that is not reported as an error.
  ASSERT_TRUE(dbf::Write(table_, empty));
  ui::Session session;
  ui::Session::Scope scope(session);
  MSWORDCLASS word(dir_ + "/docs");
  RunSequence(word, letter_);
  EXPECT_EQ(word.MergedPath(), "");
  EXPECT_EQ(word.LastError(), "");
  EXPECT_TRUE(fs::is_empty(dir_ + "/docs"));
}

TEST_F(MergeTest, ADocumentThatIsNotAZipIsReported) {
  std::string fake = dir_ + "/printing/Fake.docx";
  // The extension is acceptable and the file exists, so the refusal has to come from reading its
  // contents.
  ASSERT_TRUE(os::WriteFileAtomic(fake, "not a zip"));
  ui::Session session;
  ui::Session::Scope scope(session);
  MSWORDCLASS word(dir_ + "/docs");
  RunSequence(word, fake);
  EXPECT_NE(word.LastError().find("is not a Word document"), std::string::npos) << word.LastError();
  EXPECT_TRUE(fs::is_empty(dir_ + "/docs"));
}

// A template holds what a Word document may hold: a character reference
// that stands for no character (beyond Unicode, a surrogate half, a control
// character) or a body that unpacks to more than any letter is refused with
// a line naming the template, and nothing is written; a character beyond
// the first plane is merged as the character it is.
TEST_F(MergeTest, HostileTemplatesAreRefusedWhole) {
  // Writes a template with the document part alone. The last case below merges from such a file,
  // so the merge does not insist on a content types entry.
  auto write = [&](const std::string& path, const std::string& body) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    AddEntry(z, "word/document.xml",
             "<?xml version=\"1.0\"?><w:document "
             "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
             "main\"><w:body>" +
                 body + "</w:body></w:document>");
    ASSERT_EQ(zip_close(z), 0);
  };
  // The references sit on the edges: 0x110000 is the first number past the last Unicode character,
  // 0xD800 the first surrogate, 99999999999 does not fit in 32 bits, and &#x; has no digits at
  // all. The last body is 65 MB of blanks, which pack into a small file, so the limit has to be
  // applied to the unpacked size.
  const struct {
    std::string body;
    const char* says;
  } cases[] = {
      {Para(R("Quote &lt;QuoteNo&gt; &#x110000;")), "stands for no character (&#x110000;"},
      {Para(R("&#xD800; &lt;QuoteNo&gt;")), "stands for no character"},
      {Para(R("&#99999999999; &lt;QuoteNo&gt;")), "stands for no character"},
      {Para(R("&#0; &lt;QuoteNo&gt;")), "stands for no character"},
      {Para(R("&#x; &lt;QuoteNo&gt;")), "stands for no character"},
      {Para(R("&lt;QuoteNo&gt;")) + std::string(65u << 20, ' '), "unpacks to more than 64 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string path = dir_ + "/printing/Hostile.docx";
    write(path, c.body);
    ui::Session session;
    ui::Session::Scope scope(session);
    MSWORDCLASS word(dir_ + "/docs");
    RunSequence(word, path);
    // The message must name the template as well as the reason, so that a user with several
    // letters knows which one to mend.
    EXPECT_NE(word.LastError().find("Hostile.docx"), std::string::npos) << word.LastError();
    EXPECT_NE(word.LastError().find(c.says), std::string::npos) << word.LastError();
    EXPECT_EQ(word.MergedPath(), "");
    EXPECT_TRUE(fs::is_empty(dir_ + "/docs"));
  }
  const std::string path = dir_ + "/printing/Smile.docx";
  // U+1F600 lies beyond the first plane and takes four bytes in UTF-8, F0 9F 98 80. The reference
  // goes in as ASCII and those bytes are expected in the merged text.
  write(path, Para(R("&lt;QuoteNo&gt; &#x1F600;")));
  ui::Session session;
  ui::Session::Scope scope(session);
  MSWORDCLASS word(dir_ + "/docs");
  RunSequence(word, path);
  ASSERT_EQ(word.LastError(), "");
  const std::string body = ReadEntry(word.MergedPath(), "word/document.xml");
  EXPECT_NE(body.find("1001 \xF0\x9F\x98\x80"), std::string::npos) << body;
}

// The documents folder of a new data folder is not there until something is
// written into it: the merge makes it. A folder that cannot be made is one
// clear line naming it, and no merged document is claimed.
TEST(MergeFolder, ADocumentsFolderNotThereYetIsMadeOrNamedAsUnusable) {
  char tmpl[] = "/tmp/tv_merge_folder_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  gen::SetOutboxFolder(dir + "/outbox");
  fs::create_directories(dir + "/printing");
  // The temporary stream closes at the end of the statement, so the file is on disk before any
  // merge tries to make a folder beneath it.
  std::ofstream(dir + "/in the way") << "a file, not a folder";
  fs::create_directories(dir + "/data3/documents");
  // The first two cases need a missing parent folder made as well, the second with a slash at the
  // end of the name. The last cannot succeed, since its parent is a regular file.
  struct Case {
    std::string folder;
    bool merges;
  } cases[] = {
      {dir + "/data/Documents", true},
      {dir + "/data2/Documents/", true},
      {dir + "/data3/Documents", true},  // the folder is there as "documents"
      {dir + "/in the way/Documents", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ui::Session session;
    ui::Session::Scope scope(session);
    const std::string letter = dir + "/printing/Quote letter.docx";
    {
      int err = 0;
      zip_t* z = zip_open(letter.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
      ASSERT_NE(z, nullptr);
      AddEntry(z, "word/document.xml",
               "<?xml version=\"1.0\"?><w:document "
               "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
               "main\"><w:body>" +
                   Para(R("Quote &lt;QuoteNo&gt;")) + "</w:body></w:document>");
      ASSERT_EQ(zip_close(z), 0);
    }
    dbf::Table t;
    t.fields = {{"QUOTENO", 10}};
    t.records = {{false, {"1001"}}};
    ASSERT_TRUE(dbf::Write(dir + "/Merge11.dbf", t));
    // Takes the folder as the case spells it; none of these folders is made beforehand under
    // exactly that name.
    MSWORDCLASS word(c.folder);
    word.Start(7, 22, 1, 1, 1);
    word.OpenDocument(letter, 0);
    word.SetDataSource(dir + "/Merge11.dbf");
    word.InsertMergeField("<QuoteNo>", "QuoteNo", 0, 0, 1, 0, 0);
    word.FieldsDone(0, 1);
    word.Merge(1, 999999);
    word.Finish(0, 1);
    if (c.merges) {
      EXPECT_EQ(word.LastError(), "");
      // Looks the result up on disk, so a path that is reported but was never written fails here.
      EXPECT_TRUE(fs::is_regular_file(word.MergedPath())) << word.MergedPath();
      EXPECT_NE(ReadEntry(word.MergedPath(), "word/document.xml").find(">Quote 1001<"), std::string::npos);
    } else {
      EXPECT_EQ(word.MergedPath(), "");
      EXPECT_EQ(word.LastError().find('\n'), std::string::npos) << word.LastError();
      EXPECT_NE(word.LastError().find("Cannot create the folder"), std::string::npos) << word.LastError();
      EXPECT_NE(word.LastError().find("in the way/Documents"), std::string::npos) << word.LastError();
    }
  }
  // This test has no fixture, so it restores the outbox setting and removes its folder itself.
  gen::SetOutboxFolder({});
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace tv::office
