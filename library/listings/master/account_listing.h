#pragma once
// The account reports, of clients and of suppliers: one user design over the
// accounts in one of many orders, optionally in groups, narrowed by tags and
// by a query. They share their criteria window (the orders, the group box,
// the turnover box with its period, the printer button), their title, and
// what each account brings to the design: its rep, its contact and its office.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/listings/listing_frame.h"

namespace tv::lib::account_listing {

// Control numbers of the criteria window, the same in both designs.
enum Feq : int {
  kSortList = 10,
  kSubtotals,
  kTurnover,
  kZeroSales,
  kStarting,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kSetup,
  kStart = 30,
  kRange = 42,
};

// The window's orders, groups, period and query.
CriteriaSpec Criteria(std::vector<SortRow> sorts, QuerySpec query);

// The accounts of `file` (prefix `prefix`, tagged in `tag_set` by
// `id_field`): the designed list of `type_name` in the orders the criteria
// give, over the procedure's own window and shell, without run messages,
// with the PDF texts "KQ Report" by "report", the query the caller handed
// over, and the window's variables, the chosen order's caption in
// `sort_by`. Its previewer texts and spreadsheet stem are the report's own.
ListingSpec AccountSpec(std::string procedure, std::string type_name, std::string file, std::string prefix,
                        const CatalogueSpec& catalogue, std::int32_t tag_set, std::string id_field,
                        CriteriaSpec criteria, ListingVariable sort_by);

// What the account's design reads beside the account itself.
struct AccountShape {
  std::string_view noun;                     // "Client": "Client report: …", "Client report by: …"
  std::vector<std::string_view> own_values;  // the report's values, in the catalogue's order
  const char* (*month_field)(std::string_view sort);  // the date a month group reads, by sort caption
  bool hand_cursor = false;                           // the window's buttons show the hand when the INI asks
};

class AccountReport : public ListingFrame {
 protected:
  AccountReport(ListingSpec spec, AccountShape shape)
      : ListingFrame(std::move(spec), {}), shape_(std::move(shape)) {}

  // The account being printed: its rep's user name, its own contact and its office.
  struct Account {
    std::string rep;
    std::int32_t contact = 0;
    std::int32_t office = 0;
  };
  virtual Account Current() const = 0;
  // Reads the account's first contact into CON, for an account naming none.
  virtual void FetchFirstContact() = 0;

  void CriteriaReady() override;
  void CriteriaButton(int field) override;
  std::vector<CatalogueLocal> CatalogueLocals() override;
  void RunBegins() override;
  void RecordStep() override;

  // The turnover box: the period and the zero-sales box follow it.
  void Turnover(ui::Window& w);

  std::string caption_;  // the chosen order's caption
  bool subtotals_ = false;

 private:
  AccountShape shape_;
  FieldRef month_field_;
};

}  // namespace tv::lib::account_listing
