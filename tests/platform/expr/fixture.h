/*
 * Supplies the expression tests with a record, some criteria and a Scope over both. The Fixture
 * constructor binds names to the addresses of its own members, and Set writes through those
 * bindings, so a test changes the data by name just as an expression reads it.
 */
#pragma once
// A small estimate-like record and the names a procedure would bind for it.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/fieldref.h"
#include "platform/expr/bind.h"

namespace tv::expr::testing {

struct QuoteRecord {
  std::uint8_t company_no = 0;
  char code[41] = {};      // CSTRING(41)
  std::uint32_t date = 0;  // DATE
  std::int32_t number = 0;
  char revision[2] = {};    // CSTRING(2)
  std::byte price[8] = {};  // DECIMAL(15,2)
  char status[21] = {};     // CSTRING(21)
  char title[20] = {};      // STRING(20)
  std::int32_t client_id = 0;
};

struct Criteria {
  std::uint32_t starting = 0;  // DATE
  std::uint32_t ending = 0;    // DATE
  char client[11] = {};        // CSTRING(11)
  std::int32_t company = 0;    // LONG
};

// Wraps the address without owning it, so the variable must outlive the binding. Digits and places
// are given for the decimal price and stay 0 for the other fields here.
inline FieldRef Ref(void* p, Kind k, std::uint32_t size, std::uint8_t digits = 0, std::uint8_t places = 0) {
  FieldRef r;
  r.addr = p;
  r.kind = k;
  r.size = size;
  r.digits = digits;
  r.places = places;
  return r;
}

struct Fixture {
  QuoteRecord qte;
  Criteria loc;
  BindTable fields;  // what a view offers: the record's fields
  BindTable names;   // what the procedure binds: locals and globals
  Scope scope;

  // The bindings point into this very object, so a copy would still refer to the members of the
  // original. The record's table joins the scope first and would win if both tables held the same
  // name.
  Fixture() {
    fields.Bind("QTE:CompanyNo", Ref(&qte.company_no, Kind::Byte, 1));
    fields.Bind("QTE:Code", Ref(qte.code, Kind::CString, sizeof qte.code));
    fields.Bind("QTE:Date", Ref(&qte.date, Kind::Date, 4));
    fields.Bind("QTE:Number", Ref(&qte.number, Kind::Long, 4));
    fields.Bind("QTE:Revision", Ref(qte.revision, Kind::CString, sizeof qte.revision));
    fields.Bind("QTE:SellingPrice1", Ref(qte.price, Kind::Decimal, sizeof qte.price, 15, 2));
    fields.Bind("QTE:Status", Ref(qte.status, Kind::CString, sizeof qte.status));
    fields.Bind("QTE:Title", Ref(qte.title, Kind::String, sizeof qte.title));
    fields.Bind("QTE:ClientID", Ref(&qte.client_id, Kind::Long, 4));
    names.Bind("LOC:Starting", Ref(&loc.starting, Kind::Date, 4));
    names.Bind("LOC:Ending", Ref(&loc.ending, Kind::Date, 4));
    names.Bind("LOC:Client", Ref(loc.client, Kind::CString, sizeof loc.client));
    names.Bind("GLO:CompanyNo", Ref(&loc.company, Kind::Long, 4));
    scope.Add(fields).Add(names);
    Set("QTE:Title", "Spring brochure");
  }

  // Looks in the record's fields first, then among the locals and globals. The name must be bound
  // in one of them, since the result of the second lookup is used unchecked. The value is
  // converted to the field's own kind, such as a decimal for the price.
  void Set(std::string_view name, const Value& v) {
    auto b = fields.Find(name);
    if (!b) b = names.Find(name);
    b->Ref().Set(v);
  }
};

}  // namespace tv::expr::testing
