/*
 * Gathers quote rows in a private DBase file and, at the end, hands them to the word processor as
 * the data source of a mail merge. The first AddRow starts the word processor and creates the
 * file; later calls only append. Merge settles which letter to use, copies the private file over
 * the shared table and then drives the word processor. The destructor removes a private file that
 * never got that far.
 */
#include "library/output/quote_merge.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/os/os.h"
#include "platform/ui/session.h"

namespace tv::output {
namespace {

// The control of the batch window that hosts the word processor.
constexpr int kWordControl = 22;
// Upper end of the record range given to the word processor, used in place of the actual row
// count.
constexpr long kLastRecord = 999999;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// The word processor and the column list are held by reference, so both must outlive this object.
QuoteMerge::QuoteMerge(office::IWordProcessor& word, long window, std::string data_folder,
                       std::string printing_folder, const std::vector<MergeColumn>& columns)
    : word_(word),
      window_(window),
      data_folder_(Trimmed(std::move(data_folder))),
      printing_folder_(Trimmed(std::move(printing_folder))),
      columns_(columns) {
  table_ = os::JoinPath(data_folder_, kMergeTableName);
}

QuoteMerge::~QuoteMerge() {
  if (writer_.IsOpen()) writer_.Close();
  if (!private_.empty()) os::RemoveFile(private_);
}

void QuoteMerge::TableMessage(const std::string& text) {
  // errno is saved first, because building the message could change it.
  const int code = errno;
  ui::Failure("Errorcode: " + std::to_string(code) + text, std::strerror(code));
}

void QuoteMerge::AddRow(const std::vector<std::string>& row) {
  if (!created_) {
    // Set before the attempt, so a failed creation is not tried again for each later row.
    created_ = true;
    word_.Start(window_, kWordControl, 1, 1, 1);
    // Cleared so that a message does not report a code left by some earlier call.
    errno = 0;
    private_ = os::CreateTempFile(".Merge11.", ".dbf", data_folder_);
    if (private_.empty() || !writer_.Create(private_, MergeFields(columns_))) {
      TableMessage("- Error creating temporary DBase file: " + table_);
    }
  }
  errno = 0;
  if (!writer_.Append(row)) {
    TableMessage("- Error adding record to temporary DBase file");
    return;
  }
  // Counts only rows that were really appended; if none were, Merge returns false without asking
  // for a letter.
  ++rows_;
}

bool QuoteMerge::Merge(std::string& filename) {
  if (!created_ || rows_ == 0) return false;  // nothing to merge
  ui::Session& session = ui::Session::Current();
  std::string document = Trimmed(filename);
  if (document.empty() || !os::IsRegularFile(document)) {
    const std::string remembered = os::CurrentFolder();
    // Makes the dialog open in the printing folder; both branches below restore the previous one.
    os::SetCurrentFolder(printing_folder_);
    auto chosen = session.Choose("FILEDIALOG", "Select mailmerge document");
    if (chosen && !chosen->empty()) {
      // A name picked alone is the printing folder's, where the dialog
      // opened: never the folder the run started in, whether or not the
      // printing folder could be made current.
      const bool alone = !printing_folder_.empty() && !std::filesystem::path(*chosen).is_absolute();
      filename = os::LongPath(alone ? os::JoinPath(printing_folder_, *chosen) : *chosen);
      document = filename;
      os::SetCurrentFolder(remembered);
    } else {
      session.Beep("exclamation");
      session.Refusal("You must select a filename to use for the mailmerge, please try again.",
                      "Invalid filename", "exclamation");
      os::SetCurrentFolder(remembered);
      return false;
    }
  }

  // The rows of this run become the merge table only now.
  if (!writer_.Close()) {
    TableMessage("- Error opening temporary DBase file");
    return false;
  }
  auto bytes = os::ReadFile(private_);
  errno = 0;
  // The shared table is replaced as a whole. If this fails, private_ keeps its name and the
  // destructor deletes the file.
  if (!bytes || !os::WriteFileAtomic(table_, *bytes)) {
    TableMessage("- Error creating temporary DBase file: " + table_);
    return false;
  }
  os::RemoveFile(private_);
  // An empty name tells the destructor that nothing is left to remove.
  private_.clear();

  word_.OpenDocument(document, 0);
  // The data source is attached before the fields, which refer to its columns by name.
  word_.SetDataSource(table_);
  for (const MergeColumn& c : columns_) word_.InsertMergeField(c.placeholder, c.merge_field, 0, 0, 1, 0, 0);
  word_.FieldsDone(0, 1);
  word_.Merge(1, kLastRecord);
  word_.Finish(0, 1);
  return true;
}

}  // namespace tv::output
