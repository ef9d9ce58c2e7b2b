#pragma once
// A record buffer's fields as database values and back, for both drivers.
// The embedded database keeps decimals as scaled integers (or, when wider,
// as a text that sorts as the number); the server keeps them as exact
// NUMERIC. Everything else is kept alike: whole numbers, reals, dates as
// "YYYY-MM-DD", times as "HH:MM:SS.hh", texts as UTF-8, raw ranges as bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/value.h"
#include "platform/data/driver.h"
#include "platform/data/schema.h"

namespace tv::data {

// Why a stored value cannot be loaded into its field; None when it can.
enum class Unfit : std::uint8_t { None, TooWide, NotWhole, NotNumber, NotDate, NotTime, NotBytes };

// One element of a field from its bytes in a buffer. `numeric`: decimals as
// the server's NUMERIC text.
Cell EncodeElement(const FieldDef& f, const std::byte* p, bool numeric);
// A value given by a caller (a range end, a key value) in the column's form.
Cell EncodeValue(const FieldDef& f, const Value& v, bool numeric);
// Loads a column into one element of a field. A NULL loads as the field's
// empty value. A value the field cannot hold loads nothing and answers why:
// a record never shows the low digits of a number it cannot hold.
Unfit DecodeElement(const FieldDef& f, const ColumnView& v, std::byte* p);
// A column as the server sends it in text form, typed by its kind.
ColumnView ServerColumn(ColumnKind kind, std::string_view text, bool null, std::string& scratch);

// The one-line error for a value a field cannot hold: the file, the field,
// the record and what was stored, never a value made of it.
Status UnfitStatus(const Schema& s, const FieldDef& f, int element, std::int64_t row,
                   const ColumnView& stored, Unfit why);

// Whole-number field bytes (BYTE..ULONG).
std::int64_t LoadInteger(FieldType t, const std::byte* p);
void StoreInteger(FieldType t, std::byte* p, std::int64_t v);

}  // namespace tv::data
