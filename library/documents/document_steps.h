#pragma once
// The steps only documents take: the currency a document is written in and
// the rate its amounts are converted by (or why it is not issued without
// one), what the approval gate makes of its checked flag, whether a job's
// document may go to the web portal, and the one refusal a step deep inside
// a document leaves for the document frame. Every kind calls these, so that
// one rule holds for every kind.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/decimal.h"

namespace tv::lib {

// The currency the document is written in, else the company's base
// currency, into its buffer; cleared when it is not on file. Answers
// whether it is on file.
bool LoadDocumentCurrency(std::string_view currency);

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
