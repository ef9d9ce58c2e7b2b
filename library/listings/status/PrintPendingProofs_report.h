#pragma once
// The pending-proofs list: a line per item of every proof still pending,
// with its job's order number and due date, in four orders, optionally with
// group counts. The window's answer (1 completed, 2 cancelled or nothing
// printed) is left in GlobalResponse.

namespace tv::lib {

void PrintPendingProofs();

}  // namespace tv::lib
