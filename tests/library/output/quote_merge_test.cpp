/*
 * Merges quote rows into a Word letter, mostly against a recorder that notes the calls and once
 * against the real word processor. QuoteMerge collects rows; its Merge settles which letter to
 * use, puts the rows into Merge11.dbf in the data folder, and has the word processor open the
 * letter, bind the table, insert the fields and merge. The fixture gives each test its own folders
 * and letter. Each test opens a ui session scope, which supplies scripted dialog answers and keeps
 * a transcript of messages and picks.
 */
#include "library/output/quote_merge.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>

#include "platform/core/decimal.h"
#include "platform/gen/shell_verbs.h"
#include "platform/os/os.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::output {
namespace {

namespace fs = std::filesystem;

// Records the operations as the word processor receives them.
class Recorder : public office::IWordProcessor {
 public:
  // The last three numbers are joined without blanks, so "start 9 22 111" is window 9, control 22
  // and three ones.
  void Start(long window, int control, int a, int b, int c) override {
    calls.push_back("start " + std::to_string(window) + " " + std::to_string(control) + " " +
                    std::to_string(a) + std::to_string(b) + std::to_string(c));
  }
  void OpenDocument(std::string_view path, int mode) override {
    calls.push_back("open " + std::string(path) + " " + std::to_string(mode));
  }
  void SetDataSource(std::string_view table) override { calls.push_back("source " + std::string(table)); }
  void InsertMergeField(std::string_view placeholder, std::string_view field, int a, int b, int c, int d,
                        int e) override {
    // Fields are kept apart from calls, so the expected call order stays short despite 122
    // columns. The flags are overwritten each time, so they show the last field's only.
    fields.emplace_back(placeholder, field);
    flags = std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d) + std::to_string(e);
  }
  void FieldsDone(int a, int b) override { calls.push_back("done " + std::to_string(a) + std::to_string(b)); }
  void Merge(long first, long last) override {
    calls.push_back("merge " + std::to_string(first) + " " + std::to_string(last));
  }
  void Finish(int a, int b) override { calls.push_back("finish " + std::to_string(a) + std::to_string(b)); }
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string flags;
};

// The columns come from the source tree, or from the working folder if the variable is unset. An
// unreadable or unparsable file gives an empty list, which the count check in SetUp turns into a
// failure.
std::vector<MergeColumn> Columns() {
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  auto text = os::ReadFile(std::string(src ? src : ".") + "/library/resources/MERGE11.tsv");
  return ParseMergeColumns(text.value_or(""), nullptr).value_or(std::vector<MergeColumn>{});
}

// Only the quote number and the bank sort code get values; all other columns are blank. MergeRow
// does the formatting, so the sort code goes in as plain digits.
std::vector<std::string> Row(const std::vector<MergeColumn>& columns, int number) {
  return MergeRow(columns, [&](const std::string& label) -> Value {
    if (label == "QTE:Number") return Value(std::int64_t{number});
    if (label == "CMPY:BankSort") return Value("123456");
    return Value("");
  });
}

class QuoteMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template must be a writable array and not a string
    // literal.
    char tmpl[] = "/tmp/tv_quote_merge_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    data_ = dir_ + "/data";
    printing_ = data_ + "/Printing";
    fs::create_directories(printing_);
    fs::create_directories(dir_ + "/docs");
    gen::SetOutboxFolder(dir_ + "/outbox");
    letter_ = printing_ + "/Quote letter.docx";
    WriteLetter();
    columns_ = Columns();
    ASSERT_EQ(columns_.size(), 122u);
    // Remembered so that TearDown can check that the test, and the merge in it, left the working
    // folder as it was.
    folder_ = os::CurrentFolder();
  }
  void TearDown() override {
    EXPECT_EQ(os::CurrentFolder(), folder_);
    // This setting lives outside the fixture and would otherwise point later tests at a deleted
    // folder.
    gen::SetOutboxFolder({});
    // With an error code, remove_all reports a failed cleanup instead of throwing.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void WriteLetter() {
    int err = 0;
    zip_t* z = zip_open(letter_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // The placeholder <Number> is split over two runs, as word processors often store text, so a
    // merge that looks at single runs would miss it. The string is static because libzip does not
    // copy the buffer and reads it only in zip_close.
    static const std::string body =
        "<?xml version=\"1.0\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p><w:r><w:t>Quote &lt;Num</w:t></w:r><w:r><w:t>ber&gt;, sort code "
        "&lt;OurBankSort&gt;</w:t></w:r></w:p>"
        "<w:sectPr/></w:body></w:document>";
    zip_source_t* s = zip_source_buffer(z, body.data(), body.size(), 0);
    ASSERT_GE(zip_file_add(z, "word/document.xml", s, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
  }
  // Lists only the regular files directly in the data folder; the Printing subfolder is left out,
  // so what remains are the tables.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
  }
  std::string dir_, data_, printing_, letter_, folder_;
  std::vector<MergeColumn> columns_;
};

TEST_F(QuoteMergeTest, RowsBecomeTheTableAtMergeTimeAndEveryColumnAField) {
  ui::Session session;
  ui::Session::Scope scope(session);
  Recorder word;
  // The trailing blanks must not reach the word processor: the open call below expects the bare
  // path.
  std::string filename = letter_ + "   ";
  {
    // The inner block ends the merge object's life before the folder and the recorded calls are
    // checked, so whatever it does on destruction is included.
    QuoteMerge merge(word, 9, data_, printing_, columns_);
    for (int n : {1001, 1002, 1003}) merge.AddRow(Row(columns_, n));
    // Until the merge, no one else's "Merge11.dbf" is touched.
    EXPECT_FALSE(fs::exists(data_ + "/Merge11.dbf"));
    ASSERT_TRUE(merge.Merge(filename));
  }
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"Merge11.dbf"});  // the private table is gone
  EXPECT_EQ(word.calls, (std::vector<std::string>{"start 9 22 111", "open " + letter_ + " 0",
                                                  "source " + data_ + "/Merge11.dbf", "done 01",
                                                  "merge 1 999999", "finish 01"}));
  ASSERT_EQ(word.fields.size(), 122u);
  EXPECT_EQ(word.fields[0], (std::pair<std::string, std::string>{"<Spec>", "Spec"}));
  // Placeholder and table field may differ: dBASE limits field names to ten characters, and
  // EuroRunonPrice has fourteen.
  EXPECT_EQ(word.fields[55], (std::pair<std::string, std::string>{"<EuroRunonPrice>", "EuroRunon"}));
  EXPECT_EQ(word.flags, "00100");
  auto table = dbf::Read(data_ + "/Merge11.dbf");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->fields.size(), 122u);
  ASSERT_EQ(table->records.size(), 3u);
  // Numbers are padded on the left to the column's width: four blanks and four digits fill eight
  // places.
  EXPECT_EQ(table->records[0].values[9], "    1001");
  EXPECT_EQ(table->records[2].values[9], "    1003");
  // The six digits 123456 were given their dashes when the row was built.
  EXPECT_EQ(table->records[1].values[117], "12-34-56");
  EXPECT_TRUE(session.GetTranscript().Messages().empty());
}

TEST_F(QuoteMergeTest, ASecondRunReplacesTheTable) {
  ui::Session session;
  ui::Session::Scope scope(session);
  // Three rows, then one: had the second run appended to or partly kept the old table, more than
  // one record would be left.
  for (int rows : {3, 1}) {
    Recorder word;
    QuoteMerge merge(word, 9, data_, printing_, columns_);
    for (int n = 0; n < rows; ++n) merge.AddRow(Row(columns_, 2000 + n));
    std::string filename = letter_;
    ASSERT_TRUE(merge.Merge(filename));
  }
  EXPECT_EQ(dbf::Read(data_ + "/Merge11.dbf")->records.size(), 1u);
}

TEST_F(QuoteMergeTest, WithoutRowsNothingStartsAndNothingIsWritten) {
  ui::Session session;
  ui::Session::Scope scope(session);
  Recorder word;
  // A blank name would normally bring up the file dialog. That no pick is recorded shows the
  // missing rows are noticed before the letter is asked for.
  std::string filename;
  {
    QuoteMerge merge(word, 9, data_, printing_, columns_);
    EXPECT_FALSE(merge.Merge(filename));
  }
  EXPECT_TRUE(word.calls.empty());
  EXPECT_TRUE(DataFiles().empty());
  EXPECT_TRUE(session.GetTranscript().Picks().empty());
}

TEST_F(QuoteMergeTest, TheFileDialogOpensInThePrintingFolder) {
  // The script answers the dialog in place of a user, once with a file and once with a cancel.
  struct Case {
    std::string script;
    bool merged;
  } cases[] = {
      {"choose FILEDIALOG \"Quote letter.docx\"\n", true},
      {"choose FILEDIALOG cancel\n", false},
  };
  for (const Case& c : cases) {
    std::string error;
    auto script = ui::Script::Parse(c.script, &error);
    ASSERT_TRUE(script) << error;
    ui::Session session(std::move(*script));
    ui::Session::Scope scope(session);
    Recorder word;
    std::string filename = "";  // blank: ask
    QuoteMerge merge(word, 9, data_, printing_, columns_);
    merge.AddRow(Row(columns_, 1001));
    EXPECT_EQ(merge.Merge(filename), c.merged);
    ASSERT_EQ(session.GetTranscript().Picks().size(), 1u);
    EXPECT_EQ(session.GetTranscript().Picks()[0].picker, "FILEDIALOG");
    if (c.merged) {
      // The name is passed by reference and comes back as the full path of the chosen letter.
      EXPECT_EQ(filename, letter_);
      EXPECT_EQ(word.calls.at(1), "open " + letter_ + " 0");
      EXPECT_TRUE(session.GetTranscript().Messages().empty());
    } else {
      // The word processor is started before the letter is asked for, so a cancel leaves a start
      // but no open, source or merge.
      EXPECT_EQ(word.calls, std::vector<std::string>{"start 9 22 111"});
      ASSERT_EQ(session.GetTranscript().Messages().size(), 1u);
      EXPECT_EQ(session.GetTranscript().Messages()[0].text,
                "You must select a filename to use for the mailmerge, please try again.");
      EXPECT_EQ(session.GetTranscript().Messages()[0].caption, "Invalid filename");
      // The caller learns why the letters were not made.
      EXPECT_TRUE(session.GetTranscript().Messages()[0].refusal);
    }
  }
}

// A name picked without a folder is the letter templates folder's, wherever
// the run started and whether or not that folder is there: never the
// working folder's letter of that name.
TEST_F(QuoteMergeTest, ANamePickedAloneIsThePrintingFoldersWhereverTheRunStarted) {
  // A letter of the same name waits in the working folder, so resolving the pick there would find
  // a real file and go unnoticed without the path checks below.
  const std::string elsewhere = dir_ + "/elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(letter_, elsewhere + "/Quote letter.docx");
  // This folder is never created. The merge still succeeds because the recorder opens nothing,
  // which leaves the path itself to be checked.
  const std::string missing = dir_ + "/gone/Printing";
  for (const std::string& printing : {printing_, missing}) {
    SCOPED_TRACE(printing);
    auto script = ui::Script::Parse("choose FILEDIALOG \"Quote letter.docx\"\n");
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    ui::Session::Scope scope(session);
    Recorder word;
    std::string filename;
    ASSERT_TRUE(os::SetCurrentFolder(elsewhere));
    QuoteMerge merge(word, 9, data_, printing, columns_);
    merge.AddRow(Row(columns_, 1001));
    // EXPECT, not ASSERT, so that a failed merge still reaches the next line and the working
    // folder is restored for the following round and for TearDown.
    EXPECT_TRUE(merge.Merge(filename));
    ASSERT_TRUE(os::SetCurrentFolder(folder_));
    EXPECT_EQ(filename, printing + "/Quote letter.docx");
    EXPECT_EQ(word.calls.at(1), "open " + printing + "/Quote letter.docx 0");
  }
}

TEST_F(QuoteMergeTest, TheRealWordProcessorWritesEachQuoteIntoTheLetter) {
  ui::Session session;
  ui::Session::Scope scope(session);
  // The letter is a template: the merge must write its result elsewhere and leave these bytes
  // unchanged.
  const std::string before = os::ReadFile(letter_).value();
  office::MSWORDCLASS word(dir_ + "/docs");
  {
    QuoteMerge merge(word, 9, data_, printing_, columns_);
    for (int n : {1001, 1002}) merge.AddRow(Row(columns_, n));
    std::string filename = letter_;
    ASSERT_TRUE(merge.Merge(filename));
  }
  EXPECT_EQ(word.LastError(), "");
  // The result goes into the folder given to the constructor, named after the letter with "
  // merged" added.
  ASSERT_EQ(word.MergedPath(), dir_ + "/docs/Quote letter merged.docx");
  EXPECT_EQ(os::ReadFile(letter_).value(), before);
  int err = 0;
  zip_t* z = zip_open(word.MergedPath().c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  zip_stat_t st;
  zip_stat_init(&st);
  ASSERT_EQ(zip_stat(z, "word/document.xml", 0, &st), 0);
  // The size libzip reports is the uncompressed one, so the buffer holds the whole document part.
  std::string body(st.size, '\0');
  zip_file_t* f = zip_fopen(z, "word/document.xml", 0);
  zip_fread(f, body.data(), st.size);
  zip_fclose(f);
  // The archive was only read, so it is closed without writing anything back.
  zip_discard(z);
  // Numbers stand right-aligned in their column; the letter shows them
  // without the blanks, as a letter does.
  const auto first = body.find(">Quote 1001<"), second = body.find(">Quote 1002<");
  ASSERT_NE(first, std::string::npos) << body;
  ASSERT_NE(second, std::string::npos) << body;
  // The letters follow the order in which the rows were added.
  EXPECT_LT(first, second);
  EXPECT_NE(body.find(", sort code 12-34-56<", first), std::string::npos);
  // Starting at the second quote proves that its letter has a sort code of its own, not just the
  // first one's.
  EXPECT_NE(body.find(", sort code 12-34-56<", second), std::string::npos);
}

}  // namespace
}  // namespace tv::output
