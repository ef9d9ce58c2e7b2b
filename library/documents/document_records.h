#pragma once
// The records around a header-based document (delivery notes, invoices,
// purchase orders, proof notes, change orders): its lines of a kind, the
// printed stamp, the sender, the addressee and the delivery contact and
// point. Each helper works on the calling thread's record buffers with the
// document's header in the HEADER buffer, so designs bound to the records'
// labels print what the helper fetched.
//
// Whatever a helper cannot find it leaves cleared, never holding the record
// of the document before: one customer's contact, address or sender never
// reaches another's document.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv::data {
class ReadSet;
}

namespace tv::lib {

// Which lines of a document print: those of one `ITM:Type` ("DN" for
// delivery notes; "" for lines of every type, as an invoice bills them all),
// and with `printed_only` only those whose `ITM:PrintLine` is set.
struct LineKind {
  std::string_view type;
  bool printed_only = true;
  bool any_type = false;  // every line of the document, whatever its type
};

inline constexpr LineKind kDeliveryLines{"DN", true};
// Every line, printed or not, of whatever type (a change order's items).
inline constexpr LineKind kEveryLine{"", false, true};

// A walk of a document's lines (any helper below) that stops on a read error
// reports it and refuses the document (RefuseDocument, document_steps.h): a
// document short of lines it has is never issued.
// The next line of a walk the caller started on the ITEMS buffer: false at
// the end of the file or on a read error.
bool NextDocumentLine();

// Does the document have any line at all, of whatever kind?
bool DocumentHasLines(std::int32_t header_id);

// Walks the document's lines of the kind in `ITM:HeaderIDItemNoKey` order
// (line number order); the ITEMS buffer holds each line while `line` runs.
// `line` answers false to stop the walk. Answers the number of lines visited.
// The walk ends at the first line of another document.
std::size_t ForEachDocumentLine(std::int32_t header_id, const LineKind& kind,
                                const std::function<bool()>& line);

// While one lives, on its thread, the lines of a document that a walk read
// to their end are kept as read, and the next walks of that document's lines
// (ForEachDocumentLine) put them back into the ITEMS buffer one by one
// rather than reading the file again: a kind walks one document's lines
// several times (its first job, its checks, its bands). Each line comes
// back as the file gave it, whatever a walk did to the buffer, and the
// buffer ends as the walk that read them left it. A walk that stopped
// early, or on a read error, keeps nothing. Held for one document at a time
// (nothing writes its lines while it prints); nested, the inner one holds
// until it ends.
class DocumentLineWalks {
 public:
  DocumentLineWalks();
  ~DocumentLineWalks();
  DocumentLineWalks(const DocumentLineWalks&) = delete;
  DocumentLineWalks& operator=(const DocumentLineWalks&) = delete;

  struct Line {
    std::int64_t row = 0;
    std::vector<std::byte> image;
    std::shared_ptr<const data::ReadSet> read;  // what the image holds (null: the whole record)
  };
  struct Walk {
    std::int32_t header_id = 0;  // 0: none kept
    // The lines' file's run read when they were walked: a walk kept serves
    // that read alone (a design met since may print fields it left out).
    std::shared_ptr<const data::ReadSet> run_read;
    std::vector<Line> lines;   // every line of the document, of whatever kind
    Line end;                  // the buffer as the walk ended
    bool at_file_end = false;  // the walk ended at the end of the file
    bool walking = false;      // a walk is under way: one within it reads the file
  };
  // The kept walk of the thread's innermost holder, or nullptr without one.
  static Walk* Current();

 private:
  Walk walk_;
  DocumentLineWalks* outer_;
};

// The job ids (`ITM:OrderID`) of all the document's items, whatever their
// kind, in line number order; 0 for an item without a job. The ITEMS buffer
// is left as it was.
std::vector<std::int32_t> DocumentItemJobs(std::int32_t header_id);

// Every item of the document, whatever its kind, in line number order: its
// id, its job (`ITM:OrderID`) and its estimate (`ITM:QuoteID`), 0 for none.
// The ITEMS buffer is left as it was.
struct DocumentItem {
  std::int32_t item = 0, job = 0, quote = 0;
};
std::vector<DocumentItem> DocumentItems(std::int32_t header_id);

// The line numbers (`ITM:ItemNo`) the walk visits, in order.
std::vector<int> DocumentLineNumbers(std::int32_t header_id, const LineKind& kind);

// The printed stamp of the header in the buffer: `HDR:Document` := the PDF's
// full path, `HDR:Printed` := 1, `HDR:PrintedDate`/`HDR:PrintedTime` := now,
// `HDR:PrintedBy` := the logged-in user's initials; the header is updated.
// Only for a PDF that exists as a regular file and whose path fits the
// field; otherwise nothing is changed. Answers whether the header was
// stamped and stored.
bool StampPrinted(std::string_view pdf_path);

// The sender: `SUser_:User` := `HDR:User`, or the logged-in user's initials
// when blank, fetched by `SUser_:UserKey`. A sender that is not on file
// leaves the user record cleared (with the initials). Answers whether found.
bool LoadSender();
// Fetches the logged-in user again when the user record holds another (a
// document fetched its sender), so the caller finds it as it was.
void RestoreLoginUser();

// Who a delivery goes to: `HDR:DType` exactly "Supplier" (trailing blanks
// aside, case counts) names a supplier code in `HDR:DCode`, anything else a
// client code.
enum class Addressee { Client, Supplier };
Addressee AddresseeOf(std::string_view dtype);

// Fetches the addressee: `SUPPLIER` by `SUP:CodeKey`, or `CLIENTALIAS` by
// `CLIA:CodeKey`, from `HDR:DCode`; the other buffer is cleared, and so is
// this one when the code is not on file. Answers the kind.
Addressee LoadAddressee(bool* found = nullptr);

// The delivery contact (`HDR:DContactID`) and delivery point
// (`HDR:OrderPointID`): fetched, or the buffer cleared when the id is 0 or
// not on file. Answer whether found.
bool LoadDeliveryContact();
bool LoadDeliveryPoint();

// Where an e-mail (or, with the method "FAX", a fax) about the document
// goes: the contact's `CON:Email` (`CON:Fax`), else the addressee's own:
// `SUP:Email` (`SUP:Fax`) for a supplier, `CLI:Email` (`CLI:Fax`) for a
// client. Blank when none has one.
std::string RecipientAddress(Addressee to, std::string_view method);

// The job's picture and proof in the ORD buffer as paths (ImagePathUnder,
// record_fetches.h), under "orders" and "proofs".
void JobPicturesUnderImages();

}  // namespace tv::lib
