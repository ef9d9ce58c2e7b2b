#pragma once
// The exported batch dispatchers, rows of one table, one per kind of
// document (the quotations' own, with its record step, is OutputQuotes). Each
// takes the output-request group (its 4337 bytes) and the further arguments
// it passes on to its document procedure (a BYTE as its decimal text); the
// outcome is left in GlobalResponse (1 completed, also when nothing was
// tagged; 2 cancelled).
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::lib {

void OutputAcknowledgements(std::string_view group);
void OutputChangeOrders(std::string_view group);
void OutputDeliveryNotes(std::string_view group);
void OutputInvoices(std::string_view group, std::uint8_t email_body);
void OutputPOrders(std::string_view group);
void OutputProofNotes(std::string_view group, std::uint8_t email_body);
void OutputProposals(std::string_view group, std::uint8_t first_quantity_only, std::string_view orig_caption,
                     std::uint8_t separate_origination, std::string_view unused);

namespace dispatch {
struct DispatchKind;
// What names nothing among the files, keys and fields a dispatcher's row
// gives (its view, prompts, opened files, gate and method fields), as one
// sentence naming the dispatcher and the name; empty: every one resolves.
// Every row is held to it as the library loads.
std::string DispatchNamesFault(const DispatchKind& kind);
}  // namespace dispatch

}  // namespace tv::lib
