/*
 * Works through a document's header, its lines and the records they name in the calling thread's
 * record buffers. Line walks start at a key with StartLines and go on with NextDocumentLine, both
 * through Stepped, which turns a read error into a refusal; the walk's caller ends it when the
 * header id changes. ForEachDocumentLine can play lines back from the thread's innermost
 * DocumentLineWalks instead of reading the file. The loaders set a key field, fetch, and clear the
 * buffer if nothing was found, so they rely on the header being loaded first.
 */
#include "library/documents/document_records.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "library/documents/document_steps.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
constexpr int kOk = 0;

std::string LoginInitials() { return std::string(Clip(dict::GLO::NONTHREADED.LoginUser.view())); }

// A walk's first step or next one: false at the end of the file, or on a
// read error, which refuses the document with its cause: its lines were not
// all read. The file adds no line of its own: the document's leads.
bool Stepped(classlib::FileManager& items, const std::function<int()>& step) {
  items.SetCallerReports(true);
  const int result = step();
  items.SetCallerReports(false);
  if (result == kOk) return true;
  // Both the end of the file and a failed read give a result other than kOk; LastFailed tells them
  // apart, and only the failed read refuses the document.
  if (items.LastFailed()) RefuseDocument("its lines could not all be read (" + items.LastErrorText() + ")");
  return false;
}

bool StartLines(std::int32_t header_id, classlib::KeyRef key) {
  auto& items = dict::Access::ITEMS;
  items.Clear();
  // The other key fields stay cleared, so the walk starts at the document's first line and not at
  // a line number left in the buffer.
  dict::ITM.HeaderID = header_id;
  return Stepped(items, [&] { return items.SetKeyFrom(key); });
}

bool IsKind(const LineKind& kind) {
  // Trailing blanks are ignored on both sides. A blank type lets every type through, but
  // printed_only still applies: for {"DN", true} a "DN" line with PrintLine 0 is left out.
  if (!kind.any_type && !kind.type.empty() && Clip(dict::ITM.Type.view()) != Clip(kind.type)) return false;
  return !kind.printed_only || dict::ITM.PrintLine != 0;
}

}  // namespace

bool NextDocumentLine() {
  return Stepped(dict::Access::ITEMS, [] { return dict::Access::ITEMS.Next(); });
}

bool DocumentHasLines(std::int32_t header_id) {
  if (header_id == 0) return false;
  dict::Access::ITEMS.Clear();
  dict::ITM.HeaderID = header_id;
  // A single fetch, with no walk; a line that is found stays in the ITEMS buffer.
  return Stepped(dict::Access::ITEMS, [] { return dict::Access::ITEMS.TryFetch(dict::ITM_HeaderIDKey); });
}

namespace {
thread_local DocumentLineWalks* t_line_walks = nullptr;

DocumentLineWalks::Line KeepLine(classlib::FileManager& items) {
  // The bytes are copied, because the next step of the walk overwrites the buffer.
  const auto buffer = items.Buffer();
  return {items.File().CurrentRow(), {buffer.begin(), buffer.end()}, items.File().BufferRead()};
}

void RecallLine(classlib::FileManager& items, const DocumentLineWalks::Line& kept) {
  items.File().Recall(kept.image, kept.row, kept.read);
}
}  // namespace

DocumentLineWalks::DocumentLineWalks() : outer_(t_line_walks) { t_line_walks = this; }

DocumentLineWalks::~DocumentLineWalks() { t_line_walks = outer_; }

DocumentLineWalks::Walk* DocumentLineWalks::Current() {
  return t_line_walks ? &t_line_walks->walk_ : nullptr;
}

std::size_t ForEachDocumentLine(std::int32_t header_id, const LineKind& kind,
                                const std::function<bool()>& line) {
  std::size_t visited = 0;
  if (header_id == 0) return 0;
  auto& items = dict::Access::ITEMS;
  DocumentLineWalks::Walk* kept = DocumentLineWalks::Current();
  // A walk started from within another's callback reads the file and leaves the kept lines alone;
  // otherwise it would clear the list the outer walk is going through.
  if (kept && kept->walking) kept = nullptr;
  struct Walking {
    DocumentLineWalks::Walk* kept;
    explicit Walking(DocumentLineWalks::Walk* k) : kept(k) {
      if (kept) kept->walking = true;
    }
    // Lowers the flag on each way out, also when `line` throws; left raised, it would keep later
    // walks from using the kept lines.
    ~Walking() {
      if (kept) kept->walking = false;
    }
  } walking(kept);
  if (kept && kept->header_id == header_id && kept->run_read == items.File().RunRead()) {
    for (const auto& l : kept->lines) {
      // Put back before the kind is tested, since IsKind reads the buffer. Lines of all kinds are
      // kept, so a walk for "DN" can later serve one for every line.
      RecallLine(items, l);
      if (!IsKind(kind)) continue;
      ++visited;
      if (!line()) return visited;
    }
    // The end of the file leaves the last line in the buffer as this walk
    // left it; a line of the next document is read afresh.
    if (!kept->at_file_end || kept->lines.empty()) RecallLine(items, kept->end);
    return visited;
  }
  if (kept) {
    // Forgotten before the file is read, so a walk that stops early or throws leaves nothing
    // half-filled behind.
    kept->header_id = 0;
    kept->lines.clear();
  }
  if (!StartLines(header_id, dict::ITM_HeaderIDItemNoKey)) return 0;
  std::vector<DocumentLineWalks::Line> lines;
  bool whole = false, at_file_end = false;
  for (;;) {
    if (!NextDocumentLine()) {
      at_file_end = whole = !items.LastFailed();
      break;
    }
    if (dict::ITM.HeaderID != header_id) {
      whole = true;
      break;
    }
    // Copied ahead of the kind test and of the callback, which may change the buffer.
    if (kept) lines.push_back(KeepLine(items));
    if (!IsKind(kind)) continue;
    ++visited;
    // Leaves `whole` false even if this was the document's last line: the walk has not seen what
    // follows, so nothing is kept.
    if (!line()) break;
  }
  // Kept only when every line was read as the file holds it.
  if (kept && whole) {
    kept->header_id = header_id;
    kept->run_read = items.File().RunRead();
    kept->lines = std::move(lines);
    kept->end = KeepLine(items);
    kept->at_file_end = at_file_end;
  }
  return visited;
}

std::vector<std::int32_t> DocumentItemJobs(std::int32_t header_id) {
  std::vector<std::int32_t> jobs;
  if (header_id == 0) return jobs;
  // Only the buffer is saved and put back. The position in ITEMS is not, so this does not belong
  // inside a caller's own walk of that file.
  const auto saved = dict::ITM;
  if (StartLines(header_id, dict::ITM_HeaderIDItemNoKey))
    while (NextDocumentLine() && dict::ITM.HeaderID == header_id) jobs.push_back(+dict::ITM.OrderID);
  dict::ITM = saved;
  return jobs;
}

std::vector<DocumentItem> DocumentItems(std::int32_t header_id) {
  std::vector<DocumentItem> out;
  if (header_id == 0) return out;
  const auto saved = dict::ITM;
  if (StartLines(header_id, dict::ITM_HeaderIDItemNoKey))
    while (NextDocumentLine() && dict::ITM.HeaderID == header_id)
      out.push_back({+dict::ITM.ItemID, +dict::ITM.OrderID, +dict::ITM.QuoteID});
  dict::ITM = saved;
  return out;
}

std::vector<int> DocumentLineNumbers(std::int32_t header_id, const LineKind& kind) {
  std::vector<int> numbers;
  ForEachDocumentLine(header_id, kind, [&] {
    numbers.push_back(+dict::ITM.ItemNo);
    return true;
  });
  return numbers;
}

bool StampPrinted(std::string_view pdf_path) {
  const std::string path(Clip(pdf_path));
  // The path must be at least one byte shorter than the field: a field of 256 bytes would take
  // 255.
  if (path.empty() || path.size() >= sizeof dict::HDR.Document) return false;
  std::error_code ec;
  // With the error code given, a path that cannot be examined answers false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto saved = dict::HDR;
  dict::HDR.Document = path;
  dict::HDR.Printed = 1;
  dict::HDR.PrintedDate = Today();
  dict::HDR.PrintedTime = Clock();
  dict::HDR.PrintedBy = LoginInitials();
  // Names the five fields set above, which are the ones handed over for the update; other changes
  // in the header buffer are not part of the stamp.
  static constexpr std::array<std::string_view, 5> kStamp{"HDR:Document", "HDR:Printed", "HDR:PrintedDate",
                                                          "HDR:PrintedTime", "HDR:PrintedBy"};
  if (dict::Access::HEADER.TryUpdateFields(kStamp) == kOk) return true;
  dict::HDR = saved;  // not stored: the buffer keeps what the file holds
  return false;
}

bool LoadSender() {
  std::string user(Clip(dict::HDR.User.view()));
  if (user.empty()) user = LoginInitials();
  dict::SUser_.User = user;
  if (dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey) == kOk) return true;
  dict::Access::SSEC::USER.Clear();
  // Clear wiped the key field too, so the initials are set again for a design that prints them.
  dict::SUser_.User = user;
  return false;
}

void RestoreLoginUser() {
  const std::string login = LoginInitials();
  if (Clip(dict::SUser_.User.view()) == login) return;
  dict::SUser_.User = login;
  if (dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey) != kOk) {
    dict::Access::SSEC::USER.Clear();
    dict::SUser_.User = login;
  }
}

Addressee AddresseeOf(std::string_view dtype) {
  return Clip(dtype) == "Supplier" ? Addressee::Supplier : Addressee::Client;
}

Addressee LoadAddressee(bool* found) {
  const Addressee to = AddresseeOf(dict::HDR.DType.view());
  const std::string code(Clip(dict::HDR.DCode.view()));
  bool ok = false;
  if (to == Addressee::Supplier) {
    dict::Access::CLIENTALIAS.Clear();
    dict::Access::SUPPLIER.Clear();
    dict::SUP.Code = code;
    // A blank code is not looked up, so a record filed under a blank code never becomes the
    // addressee.
    ok = !code.empty() && dict::Access::SUPPLIER.TryFetch(dict::SUP_CodeKey) == kOk;
    // After a failed fetch the buffer would still hold the code set above.
    if (!ok) dict::Access::SUPPLIER.Clear();
  } else {
    dict::Access::SUPPLIER.Clear();
    dict::Access::CLIENTALIAS.Clear();
    dict::CLIA.Code = code;
    ok = !code.empty() && dict::Access::CLIENTALIAS.TryFetch(dict::CLIA_CodeKey) == kOk;
    if (!ok) dict::Access::CLIENTALIAS.Clear();
  }
  if (found) *found = ok;
  return to;
}

bool LoadDeliveryContact() {
  return FetchOrClear(dict::Access::CONTACT, "CON:ContactID", dict::HDR.DContactID, dict::CON_ContactIDKey);
}

bool LoadDeliveryPoint() {
  return FetchOrClear(dict::Access::ORDERPOINTS, "ORDP:OrderPointID", dict::HDR.OrderPointID,
                      dict::ORDP_OrderPointIDKey);
}

std::string RecipientAddress(Addressee to, std::string_view method) {
  // Case and trailing blanks do not matter, so "fax " counts as a fax; any other method, a blank
  // one included, takes the e-mail address.
  const bool fax = Upper(Clip(method)) == "FAX";
  std::string own(Clip(fax ? dict::CON.Fax.view() : dict::CON.Email.view()));
  if (!own.empty()) return own;
  if (to == Addressee::Supplier)
    return std::string(Clip(fax ? dict::SUP.Fax.view() : dict::SUP.Email.view()));
  // Reads the CLI buffer, which LoadAddressee does not fill (it loads CLIA), so the client must be
  // loaded there beforehand.
  return std::string(Clip(fax ? dict::CLI.Fax.view() : dict::CLI.Email.view()));
}

void JobPicturesUnderImages() {
  // Changes the ORD buffer alone and stores nothing; a later update of the job from this buffer
  // would carry these paths.
  dict::ORD.ImageFile = ImagePathUnder("orders", dict::ORD.ImageFile.view());
  dict::ORD.ProofFile = ImagePathUnder("proofs", dict::ORD.ProofFile.view());
}

}  // namespace tv::lib
