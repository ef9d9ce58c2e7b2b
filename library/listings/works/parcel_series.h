#pragma once
// The labels of one parcel series: the pallet labels or the box labels of
// one delivery item, each with the quantity, weight, value and number range
// it carries. Worked out on values, so that a series can be checked without
// a report; the label procedure puts each label's values in the buffers and
// prints it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/decimal.h"

namespace tv::lib {

// The delivery item's packing as its fields hold it (each value rounded to
// its field's places when the series changes it).
struct ParcelItem {
  Decimal quantity;     // 6 places
  Decimal pack_qty;     // units in a box, whole
  Decimal pack_weight;  // 2 places
  Decimal pack_value;   // 2 places
  Decimal item_weight;  // one unit, 5 places
  Decimal box_weight;   // the empty box, 4 places
  std::uint8_t is_pallet = 0;
  Decimal pallet_qty;     // boxes on a pallet, whole
  Decimal pallet_weight;  // 2 places
  Decimal no_boxes;       // 2 places
  std::int32_t no_pallets = 0;
};

// The delivery header's packing, which overrides the item's when it is custom.
struct ParcelHeader {
  std::uint8_t custom_packing = 0;
  std::uint8_t is_pallet = 0;
  Decimal pallet_qty, pallet_weight, pack_value, quantity, box_weight;
  std::int32_t no_boxes = 0, no_pallets = 0;
};

// The job's numbered series: both ends as the job holds them ("0001",
// "2000"); a blank end numbers nothing. Each unit of a box is a pad of
// `pads_of` numbers when that is above 0.
struct ParcelNumbering {
  std::string from, to;
  std::int32_t pads_of = 0;
};

struct ParcelLabel {
  std::int32_t label_no = 0;   // from 1
  std::int32_t label_qty = 0;  // labels in the series
  std::int64_t quantity = 0;   // units this label carries
  ParcelItem item;             // the item as this label shows it
  // This label's number range (both 0 and the text empty without numbering).
  std::int64_t number_from = 0, number_to = 0;
  std::string numbering;  // "0001 - 0100", at most 35 characters
};

enum class ParcelKind { Pallet, Box };

// The series' labels, in order, each handed to `label`. A series ends after
// its label count however long it is; a count of 0 or less has no label.
void ParcelSeries(ParcelKind kind, const ParcelItem& item, const ParcelHeader& header,
                  const ParcelNumbering& numbering, const std::function<void(const ParcelLabel&)>& label);

// The label kind a run's kind text names: "Pallet" in any case, else a box.
ParcelKind ParcelKindOf(std::string_view text);

}  // namespace tv::lib
