#pragma once
// The small steps every document kind takes on its way to a page: the
// related records fetched afresh (or cleared, so that nothing of the
// previous document shows), the owner's layout set, the document's
// currency, its specification tabs, what the approval gate makes of its
// checked flag and whether a job's document may go to the web portal.
// Kinds call these instead of restating them, so that one rule holds for
// every kind.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/classlib/file_manager.h"
#include "platform/core/decimal.h"
#include "platform/core/fstring.h"

namespace tv::lib {

// The record of `fm` whose id is `id`, by `key`, into the buffer; the
// buffer is cleared first, and again when there is no such record (id 0
// or gone), so that a design never shows another document's record. The
// id goes in by its field's label ("CLI:ClientID"): the record buffers are
// packed, and a reference to one of their fields would be a misaligned one.
// Answers whether the record is in the buffer.
bool FetchOrClear(classlib::FileManager& fm, std::string_view id_field, std::int32_t id,
                  classlib::KeyRef key);
// The same by a text key ("PKG:PackType", "SUser_:User"): the buffer
// cleared, the code put in its field, the record fetched or the buffer
// cleared again. A blank code is looked up as any other.
bool FetchOrClear(classlib::FileManager& fm, std::string_view key_field, std::string_view code,
                  classlib::KeyRef key);
// The rate of a tax code into TAXRATES by FetchOrClear.
bool FetchTaxRate(std::string_view tax_code);
// The record of `fm` by `key`, whose values the caller put in the buffer;
// answers whether it was found. A record not found leaves the buffer as it
// was (the caller decides what then shows).
bool Fetched(classlib::FileManager& fm, classlib::KeyRef key);

// A document's job (ORDERS) and the job's text record (SPECTEXT), each by
// FetchOrClear: both buffers are cleared when there is no such job (id 0 or
// gone), so that no other document's job shows. Answers whether the job is
// in the buffer.
bool FetchDocumentJob(std::int32_t job);

// The parties of the job in the ORD buffer, each by FetchOrClear: its
// client, contact, estimate, office and delivery office (OFFICEALIAS).
void FetchJobParties();

// The owner's layout set into its buffer (one already there is not read
// again); a set that is gone counts as none. Without a set the buffer is
// cleared, so that no earlier owner's designs are chosen. Answers whether
// the set is in the buffer. The owner's record is never written.
bool LoadLayoutSet(std::int32_t set);

// The design a field of the layout set names, by its label
// ("LYT:DeliveryLayout"); 0 for none or an unknown label.
std::int32_t LayoutSetDesign(std::string_view label);

// The terms printed when a client has none of its own: by the client's
// payment kind ("PREPAY", "COD", any other: account), any case, blanks
// around it ignored.
std::string TermsForPayment(std::string_view payment, std::string_view prepay_terms,
                            std::string_view cod_terms, std::string_view account_terms);
// The client in the CLI buffer without terms of its own gets the defaults'
// terms for its payment kind, in the buffer only: the client record is
// never written.
void ClientTermsOrDefault();

// The currency the document is written in, else the company's base
// currency, into its buffer; cleared when it is not on file. Answers
// whether it is on file.
bool LoadDocumentCurrency(std::string_view currency);

// A record's specification tabs, in document mode, into the two tab
// columns: the record of `kind` ("ORD",
// "QTE") with its id, title and job type (0: none).
struct RecordTabs {
  std::string_view caller = {};
  std::string_view kind = {};
  std::int32_t record_id = 0;
  std::string_view title = {};
  std::int32_t job_type_id = 0;
  CString<10001>* values = nullptr;
  std::int32_t values_control = 0;
  CString<2001>* prompts = nullptr;
  std::int32_t prompts_control = 0;
  // The lines a control shows (the page's); null: no padding.
  std::function<int(std::int32_t control)> line_count = nullptr;
  // A blank line after every tab; and whether a job type of 0 is looked up
  // by its links like any other rather than taken as none.
  bool blank_line = true;
  bool links_of_type_zero = false;
  // The tabs a document shows (true), or those of the works' own papers.
  bool document_mode = true;
};
void AssignRecordTabs(const RecordTabs& tabs);
// The tabs of the estimate in the QTE buffer (its id, title and job type,
// none for a type of 0) into the two columns `tabs` names.
void AssignEstimateTabs(RecordTabs tabs);

// What the web portal is told of a document's checked flag: the flag
// itself while the approval switch is on (1), else 1, as nothing waits
// for approval.
constexpr std::uint8_t CheckedUnderGate(std::int64_t gate_switch, std::int64_t flag) {
  return gate_switch == 1 ? static_cast<std::uint8_t>(flag) : std::uint8_t{1};
}
// The same by the labels of a kind's gate ("DEF:JobApproval",
// "ORD:CheckedFlag"); a kind without a gate is always checked.
std::uint8_t GateChecked(std::string_view gate_switch, std::string_view gate_flag);

// Whether a job's document may go to the web portal: not for a stock
// item's job, nor for a job whose status is "Dead" (as written: other
// spellings are other statuses), else as the client is set up.
bool JobWebEnabled(std::int32_t stock_item_id, std::string_view stock_code, std::string_view status,
                   std::uint8_t client_web_enable);

// Where the image a job's line shows lies under the images folder: a job of
// type "Service" shows its own image ("orders"), one of type "Product" its
// material's ("stock"); any other type shows none of the folders ("").
std::string_view JobImageFolder(std::string_view order_type);

// An image file name of a record as a path: a blank name stays blank, a name
// that is already a full path stays as it is, any other lies in `sub` of the
// session's images folder.
std::string ImagePathUnder(std::string_view sub, std::string_view name);

// Amounts into the document's currency: every field named by its label
// ("HDR:Net") := field x rate, rounded half away from zero to the field's
// places, in the buffers only. A converted amount the field cannot hold
// changes nothing at all: the answer is then one line naming the field and
// the amount, and the caller fails that document with it (a cut amount
// would print a wrong figure as if it were right). A label that names no
// field fails the same way. Empty answer: every field was converted.
std::string ConvertAmounts(std::span<const std::string_view> fields, const Decimal& rate);

// The rate a document's amounts are multiplied by. A stored rate of 0 means
// "not set": harmless for a blank currency or the company's base currency
// (rate 1), but for any other currency the document cannot be written, as
// every amount would print as nothing (nullopt).
// A stored rate below zero is no rate either.
std::optional<Decimal> DocumentRate(const Decimal& stored_rate, std::string_view currency);
// Why a document in `currency` without a rate (DocumentRate's nullopt) is not issued.
std::string NoRateRefusal(std::string_view currency);

// Why the document the calling thread prints may not be issued, met by a
// step deep inside it (a line that could not be read, an estimate without
// a rate or with an amount its field cannot hold): the first reason given
// is kept until taken. The document frame takes it after the document's
// texts and after its pages, and then issues nothing of the document.
void RefuseDocument(std::string why);
std::string TakeDocumentRefusal();

}  // namespace tv::lib
