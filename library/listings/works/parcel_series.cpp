/*
 * Works out one delivery item's labels on a copy of its values and hands them to the callback in
 * turn. The packing is settled first, from the header or the item, which gives the label count;
 * the loop then carries a remaining quantity and a next number from label to label. The callback
 * gets a reference to one ParcelLabel that is refilled for the next label, so a caller that keeps
 * labels must copy them.
 */
#include "library/listings/works/parcel_series.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

// A zero divisor gives a default Decimal instead of a division, so an item without a pack quantity
// does not stop the series.
Decimal Quotient(const Decimal& a, const Decimal& b) { return b.IsZero() ? Decimal() : a / b; }
Decimal Whole(const Decimal& d) { return d.Round(0); }

// The leading digits of a number's text as its value ("0001" is 1; junk is 0).
std::int64_t NumberOf(std::string_view text) {
  text = Clip(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Tested before the digit is added: up to this bound n * 10 + 9 still fits in 64 bits. A
    // longer run of digits keeps the value read so far.
    if (n > (INT64_MAX - 9) / 10) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A number written as the series' ends are: zero-filled to the from-end's
// width when the series is written with leading zeros ("0001" to "2000"
// reads "0001 - 0100"), else plain. A number longer than the width shows all
// its digits.
std::string NumberText(std::int64_t n, bool zero_filled, std::size_t width) {
  std::string digits = std::to_string(n);
  if (zero_filled && digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

ParcelKind ParcelKindOf(std::string_view text) {
  std::string upper(Clip(text));
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "PALLET" ? ParcelKind::Pallet : ParcelKind::Box;
}

void ParcelSeries(ParcelKind kind, const ParcelItem& stored, const ParcelHeader& header,
                  const ParcelNumbering& numbering, const std::function<void(const ParcelLabel&)>& label) {
  ParcelItem item = stored;
  Decimal per_label;
  std::int64_t count = 0;
  if (kind == ParcelKind::Pallet) {
    // Custom pallet packing in the header wins over the item's own. When neither branch applies,
    // the stored pallet quantity and pallet count stand as they are.
    if (header.custom_packing == 1 && header.is_pallet == 1) {
      item.pallet_qty = Whole(header.pallet_qty);
      item.pallet_weight = header.pallet_weight.Round(2);
      item.no_boxes = Decimal::FromInt(header.no_boxes);
      item.no_pallets = header.no_pallets;
      item.pack_value = header.pack_value.Round(2);
    } else if (item.is_pallet == 1) {
      item.pallet_qty = Whole(header.pallet_qty);
      item.pallet_weight = header.pallet_weight.Round(2);
      // For example, 1000 units at 50 to a box are 20 boxes, and with 10 boxes to a pallet that
      // makes 2 pallets, hence 2 labels.
      item.no_boxes = Whole(Quotient(item.quantity, item.pack_qty));
      item.no_pallets = static_cast<std::int32_t>(Whole(Quotient(item.no_boxes, item.pallet_qty)).ToInt());
      item.pack_value = header.pack_value.Round(2);
    }
    per_label = item.pallet_qty;
    count = item.no_pallets;
  } else {
    if (header.custom_packing == 1 && header.is_pallet == 0) {
      item.no_boxes = Decimal::FromInt(header.no_boxes);
      item.no_pallets = header.no_pallets;
      item.pack_value = header.pack_value.Round(2);
      item.quantity = header.quantity.Round(6);
    }
    per_label = Decimal::FromInt(1);
    count = Whole(item.no_boxes).ToInt();
  }

  // A part-filled box overwrites item.pack_qty and item.pack_value in the loop, so the full box's
  // figures are kept here to compare and share out against.
  const Decimal box_qty = item.pack_qty;
  const Decimal box_value = item.pack_value;
  Decimal remaining = item.quantity.Round(2);
  const bool numbered = !Clip(numbering.from).empty() && !Clip(numbering.to).empty();
  const std::string_view from_end = Clip(numbering.from);
  const std::string_view to_end = Clip(numbering.to);
  const std::size_t width = from_end.size();
  std::int64_t next_number = numbered ? NumberOf(from_end) : 0;
  const std::int64_t pads = numbering.pads_of > 0 ? numbering.pads_of : 1;

  ParcelLabel out;
  out.label_qty = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, INT32_MIN, INT32_MAX));
  for (std::int64_t n = 1; n <= count; ++n) {
    out.label_no = static_cast<std::int32_t>(n);
    if (kind == ParcelKind::Pallet) {
      // Uses per_label because item.pallet_qty is overwritten below. With 750 units, boxes of 50,
      // 10 boxes to a pallet and two labels, full is 500: the first label carries 500, the second
      // the remaining 250, shown as 5 boxes.
      const Decimal full = box_qty * per_label;
      if (remaining < full) {
        out.quantity = Whole(remaining).ToInt();
      } else {
        remaining = (remaining - item.pack_qty * per_label).Round(2);
        out.quantity = (item.pack_qty * per_label).Round(0).ToInt();
      }
      item.pallet_qty = Whole(Quotient(Decimal::FromInt(out.quantity), item.pack_qty));
      item.pallet_weight = (item.pack_weight * item.pallet_qty + header.box_weight).Round(2);
    } else if (remaining < box_qty) {
      // With 250 units in boxes of 100 and three labels, the third carries 50: its weight is that
      // of 50 units plus the empty box, its value half a full box's.
      out.quantity = Whole(remaining).ToInt();
      item.pack_qty = Decimal::FromInt(out.quantity);
      item.pack_weight = (item.pack_qty * item.item_weight + item.box_weight).Round(2);
      item.pack_value = (Quotient(item.pack_qty, box_qty) * box_value).Round(2);
    } else {
      remaining = (remaining - item.pack_qty).Round(2);
      out.quantity = item.pack_qty.ToInt();
    }
    if (numbered) {
      // A box covers its units' numbers (each unit a pad of numbers where
      // the job is padded); a pallet covers every number it carries.
      const std::int64_t units = kind == ParcelKind::Pallet ? out.quantity : item.pack_qty.ToInt();
      out.number_from = next_number;
      // Both ends are inclusive, hence the minus 1: from 1, with 10 units of 50 numbers each, the
      // label covers 1 to 500 and the next starts at 501.
      out.number_to = next_number + pads * units - 1;
      std::string text = NumberText(out.number_from, from_end.front() == '0', width) + " - " +
                         NumberText(out.number_to, to_end.front() == '0' || from_end.front() == '0', width);
      if (text.size() > 35) text.resize(35);
      out.numbering = std::move(text);
      next_number = out.number_to + 1;
    }
    out.item = item;
    label(out);
  }
}

}  // namespace tv::lib
