#pragma once
// The exported batch dispatchers, one per kind of document. Each takes the
// output-request group (its 4337 bytes) and the further arguments it passes
// on to its document procedure (a BYTE as its decimal text); the outcome is
// left in GlobalResponse (1 completed, also when nothing was tagged; 2 cancelled).
#include <cstdint>
#include <string_view>

namespace tv::lib {

void OutputAcknowledgements(std::string_view group);
void OutputChangeOrders(std::string_view group);
void OutputDeliveryNotes(std::string_view group);
void OutputInvoices(std::string_view group, std::uint8_t email_body);
void OutputPOrders(std::string_view group);
void OutputProofNotes(std::string_view group, std::uint8_t email_body);
void OutputProposals(std::string_view group, std::uint8_t a, std::string_view b, std::uint8_t c, std::string_view d);

// Quotations: each tagged quote goes out as a detailed or a summary letter,
// by its client's and job type's style, printed, as PDF (e-mail, fax) or
// merged into the user's letter ("WORD").
void OutputQuotes(std::string_view group, std::uint8_t first_quantity, std::string_view origination_caption,
                  std::uint8_t separate_origination, std::uint8_t supplier_request, std::string_view unused);
// The unattended entry: the group's two default designs settled, the method "PDF".
void PDFQuotes(std::string_view group, std::uint8_t supplier_request);

}  // namespace tv::lib
