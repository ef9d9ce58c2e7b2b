#pragma once
// The server's side of driver.h: a statement written with ?N parameters,
// run with its values bound (never pasted into its text), its rows read
// from the result one by one. A walk of very many rows that streams over the
// connection's second session (Connection::StartCopyOut) is the exception:
// a copy takes no parameters, and its values go in as quoted literals.
#include <memory>
#include <string>

#include "platform/data/driver.h"
#include "platform/data/pg/connection.h"

namespace tv::data::pg {

// `keep`: the server prepares the statement once, under a name of its own.
// `batches`: run outside a transaction, the rows are read through a cursor a
// batch at a time, so a scan of many rows never holds them all at once.
std::unique_ptr<Stmt> PrepareStatement(Connection& conn, const std::string& sql, Status& status, bool keep,
                                       bool batches = false);
// ?N parameters as the server writes them ($N), outside quoted texts and
// names; the highest N in `params`.
std::string ServerParams(std::string_view sql, int& params);
// A value as the server reads it in text, the form a statement binds it in:
// a number as its digits (a real's NaN and infinities by their names), a text
// as itself (a NUL, which no text column holds, as a blank), a blob's bytes
// in hexadecimal ("\x..."). A null has no text.
std::string ValueText(const Cell& c);

}  // namespace tv::data::pg
