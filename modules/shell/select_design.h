#pragma once
// SELECTDESIGN: the list of the user designs of one report type, from which
// the user picks the design a report prints with.
//
// Called with GlobalRequest 4 (select) and R_D:TypeNumber naming the type.
// Answers GlobalResponse 1 with the picked design's record in the R_D:
// buffer; any other response means nothing was picked, and the buffer keeps
// what it held.
#include <optional>
#include <string>
#include <vector>

#include "platform/designer/store.h"

namespace tv::data {
class Database;
}

namespace tv::shell {

// The list as offered, one line per design ("12  Standard"); what the
// interaction script answers is a design number or a design name of it.
std::string DesignListText(const std::vector<designer::DesignRecord>& designs);

// The picking itself, on a given connection: offers the designs of the type
// to the session's picker "SELECTDESIGN" and answers the one chosen. An
// answer that names no design of this type (a number of another type's
// design among them) picks nothing.
std::optional<designer::DesignRecord> PickDesign(data::Database& db, int type_number);

// The module's entry, on the thread's connection and buffers.
void SELECTDESIGN();

}  // namespace tv::shell
