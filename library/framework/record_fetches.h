#pragma once
// The record fetches every family uses on its way to a page: the related
// records fetched afresh (or cleared, so that nothing of the previous
// record shows), a job with its text and its parties, the owner's layout
// set, a client's terms, a record's specification tabs and the images a
// record names. Documents and listings call these instead of restating
// them, so that one rule holds for every family.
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

// Where the image a job's line shows lies under the images folder: a job of
// type "Service" shows its own image ("orders"), one of type "Product" its
// material's ("stock"); any other type shows none of the folders ("").
std::string_view JobImageFolder(std::string_view order_type);

// An image file name of a record as a path: a blank name stays blank, a name
// that is already a full path stays as it is, any other lies in `sub` of the
// session's images folder.
std::string ImagePathUnder(std::string_view sub, std::string_view name);

}  // namespace tv::lib
