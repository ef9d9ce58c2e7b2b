// More stock rows of April 2025 (ids from 14101): the client-owned mugs'
// movements of every kind, one in lower case, one after the month, at two
// of Acme's offices; and allocations of stocked materials to the spring
// catalogue job, one partly issued and one issued in full.
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

// Writes one STOCKACTIVITY row per table line and works out quantity, cost and net from it. The
// items are referred to by the MaterialIDs that StockItems in stock_sales.cpp writes, and the ids
// start at 14101, clear of the movements 14001 to 14011 written there.
bool FillStockMore(Writer& w, const std::filesystem::path& /*folder*/) {
  struct Line {
    // An order of 0 means no job, a client of 0 no owner, and an office of 0 goes with an empty
    // office code.
    int id, item, client, office, order, day;
    const char* office_code;
    const char* type;
    const char* in;
    const char* out;
    // Issued and balance are filled for allocations, type SA: 14111 allocates 20, has 5 issued and
    // keeps 15, while 14112 has all 10 issued and keeps 0. The other types leave both at 0.
    const char* issued;
    const char* balance;
    const char* rate;
    const char* sell;
    const char* user;
    const char* description;
  };
  // Products 14007 (Acme's mug) and 14008 (Cafe's mug, the same code), and
  // materials 14001 and 14002.
  const Line lines[] = {
      {14101, 14007, 1, 1, 0, 2, "HQ", "SR", "24", "0", "0", "0", "3.0000", "5.0000", "JSR",
       "Mugs received for Acme"},
      {14102, 14007, 1, 2, 0, 8, "STORE", "SJ", "0", "1", "0", "0", "3.0000", "5.0000", "JSR",
       "One mug broken"},
      {14103, 14007, 1, 1, 0, 22, "HQ", "sr", "6", "0", "0", "0", "3.0000", "5.0000", "EST",
       "Mugs returned by Acme"},
      {14104, 14007, 1, 1, 13001, 23, "HQ", "SA", "5", "0", "0", "5", "3.0000", "5.0000", "JSR",
       "Mugs for the catalogue"},
      {14105, 14007, 1, 1, 0, 24, "HQ", "PO", "12", "0", "0", "0", "3.0000", "5.0000", "JSR",
       "Mugs on order"},
      {14106, 14007, 1, 1, 0, 1, "HQ", "SI", "0", "2", "0", "0", "3.0000", "5.0000", "JSR",
       "Mugs sent in May"},
      {14107, 14008, 3, 0, 0, 6, "", "SR", "12", "0", "0", "0", "3.2000", "5.5000", "JSR",
       "Mugs received for Cafe"},
      {14108, 14008, 3, 0, 0, 25, "", "SI", "0", "2", "0", "0", "3.2000", "5.5000", "JSR",
       "Mugs sent to Cafe"},
      {14111, 14001, 0, 0, 13001, 7, "", "SA", "20", "0", "5", "15", "2.5000", "0", "JSR",
       "Gloss for the catalogue"},
      {14112, 14002, 0, 0, 13001, 9, "", "SA", "10", "0", "10", "0", "2.0000", "0", "JSR",
       "Silk for the catalogue"},
  };
  for (const auto& l : lines) {
    // Each line fills either in or out and leaves the other at 0, so the sum is the quantity moved
    // without a sign: 24 received gives 24, one broken gives 1.
    const Decimal qty = Decimal::Parse(l.in) + Decimal::Parse(l.out);
    // The table has no month column; row 14106 alone is put in May, by its id. Renumbering that
    // row without changing this test would move it to 1 April.
    const int month = l.id == 14106 ? 5 : 4;
    // Reference is 6000 plus the last two digits of the id, so 14112 becomes 6012. Code falls
    // through to RO-076 for whatever is neither a mug nor 14001, so a further material needs its
    // own branch here. Cost is quantity times rate, 24 at 3.0000 making 72, and Net does the same
    // with the selling rate.
    if (!w.Row("STOCKACTIVITY",
               {{"StockActivityID", l.id},
                {"MaterialID", l.item},
                {"Date", Day(2025, month, l.day)},
                {"Time", 3600 * 100 * 14 + 1},
                {"User", l.user},
                {"Operator", "OPR"},
                {"Reference", std::to_string(6000 + l.id % 100)},
                {"Type", l.type},
                {"Code",
                 l.item == 14007 || l.item == 14008 ? "MUG-LOGO" : (l.item == 14001 ? "RO-080" : "RO-076")},
                {"Category", l.item == 14007 || l.item == 14008 ? "Sundry" : "Print"},
                {"ItemRef", std::string("B") + std::to_string(l.item)},
                {"Warehouse", "MAIN"},
                {"Location", "SHELF-A"},
                {"ClientID", l.client},
                {"OfficeID", l.office},
                {"Office", l.office_code},
                {"OrderID", l.order},
                {"Order", l.order == 13001 ? 998 : 0},
                {"CompanyNo", 1},
                {"Description", l.description},
                {"InQty", Dec(l.in)},
                {"OutQty", Dec(l.out)},
                {"Quantity", Value(qty)},
                {"IssuedQty", Dec(l.issued)},
                {"BalanceQty", Dec(l.balance)},
                {"CostRate", Dec(l.rate)},
                {"CostPer", Dec("1")},
                {"Cost", Value(qty * Decimal::Parse(l.rate))},
                {"SellRate", Dec(l.sell)},
                {"SellPer", Dec("1")},
                {"Net", Value(qty * Decimal::Parse(l.sell))}}))
      return false;
  }
  return true;
}

}  // namespace tv::dictionary::demo
