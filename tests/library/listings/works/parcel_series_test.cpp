// The parcel series worked out on values: how many labels a pallet or box
// series has, what each carries and which numbers it covers.
#include "library/listings/works/parcel_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::lib {
namespace {

// Works out label series from plain values and compares them with figures that can be checked by
// hand. Series collects the labels that ParcelSeries hands to its callback, and Boxed gives the
// common item, of which a case changes only what it needs. Amounts are parsed from text, so the
// comparisons are between exact decimals.
Decimal D(const char* text) { return Decimal::Parse(text); }

// The labels are copied as they are handed over, so the earlier ones can still be examined after
// the series has ended.
std::vector<ParcelLabel> Series(ParcelKind kind, const ParcelItem& item, const ParcelHeader& header = {},
                                const ParcelNumbering& numbering = {}) {
  std::vector<ParcelLabel> out;
  ParcelSeries(kind, item, header, numbering, [&](const ParcelLabel& l) { out.push_back(l); });
  return out;
}

// 1,050 units in boxes of 100, units of 0.01 kg in boxes of 0.25 kg.
ParcelItem Boxed(const char* quantity = "1050", const char* boxes = "11") {
  ParcelItem i;
  i.quantity = D(quantity);
  i.pack_qty = D("100");
  // A full box weighs its contents and itself: 100 * 0.01 + 0.25 = 1.25.
  i.pack_weight = D("1.25");
  i.pack_value = D("30.00");
  i.item_weight = D("0.01");
  i.box_weight = D("0.25");
  i.no_boxes = D(boxes);
  return i;
}

TEST(ParcelSeries, QuantitiesWeightsAndValues) {
  struct Case {
    const char* name;
    ParcelKind kind;
    ParcelItem item;
    ParcelHeader header;
    std::vector<std::int64_t> quantities;
    // The last label's own values.
    const char* last_pack_qty;
    const char* last_pack_weight;
    const char* last_pack_value;
    const char* last_pallet_qty;
    const char* last_pallet_weight;
  };
  // 1040 units at four boxes of 100 to a pallet give 400, 400 and 240. The last pallet is expected
  // to show 2 boxes and to weigh 20 + 2 * 1.25 = 22.50.
  ParcelItem on_pallets = Boxed("1040", "0");
  on_pallets.is_pallet = 1;
  ParcelHeader pallets_of_4;
  pallets_of_4.pallet_qty = D("4");
  pallets_of_4.box_weight = D("20.0000");
  pallets_of_4.pack_value = D("30.00");
  ParcelHeader header_pallets;
  header_pallets.custom_packing = 1;
  header_pallets.is_pallet = 1;
  header_pallets.pallet_qty = D("5");
  // Must not reach the label: the expected weight is worked out as 20 + 5 * 1.25 = 26.25. The
  // quantities also follow the header, two pallets of 5 * 100, and not the item's 1050.
  header_pallets.pallet_weight = D("999.00");
  header_pallets.no_pallets = 2;
  header_pallets.no_boxes = 10;
  header_pallets.box_weight = D("20.0000");
  header_pallets.pack_value = D("30.00");
  ParcelHeader header_boxes;
  header_boxes.custom_packing = 1;
  header_boxes.is_pallet = 0;
  header_boxes.no_boxes = 3;
  // Replaces the item's own 1050, so three boxes hold 100, 100 and 50.
  header_boxes.quantity = D("250");
  header_boxes.pack_value = D("30.00");
  // With eleven boxes the last holds 1050 - 10 * 100 = 50 units. Its weight is 50 * 0.01 + 0.25 =
  // 0.75, and its value is half of 30.00.
  const Case cases[] = {
      {"eleven boxes: ten full and a part box of 50",
       ParcelKind::Box,
       Boxed(),
       {},
       {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 50},
       "50",
       "0.75",
       "15.00",
       "0",
       "0"},
      {"a twelfth box repeats the part box",
       ParcelKind::Box,
       Boxed("1050", "12"),
       {},
       {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 50, 50},
       "50",
       "0.75",
       "15.00",
       "0",
       "0"},
      {"pallets of four boxes from the item",
       ParcelKind::Pallet,
       on_pallets,
       pallets_of_4,
       {400, 400, 240},
       "100",
       "1.25",
       "30.00",
       "2",
       "22.50"},
      {"pallets as the header gives them",
       ParcelKind::Pallet,
       Boxed("1050", "0"),
       header_pallets,
       {500, 500},
       "100",
       "1.25",
       "30.00",
       "5",
       "26.25"},
      {"boxes as the header gives them",
       ParcelKind::Box,
       Boxed("1050", "0"),
       header_boxes,
       {100, 100, 50},
       "50",
       "0.75",
       "15.00",
       "0",
       "0"},
      {"a pallet run of an item not on pallets has no label",
       ParcelKind::Pallet,
       Boxed(),
       {},
       {},
       "",
       "",
       "",
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto labels = Series(c.kind, c.item, c.header);
    std::vector<std::int64_t> quantities;
    for (const auto& l : labels) quantities.push_back(l.quantity);
    EXPECT_EQ(quantities, c.quantities);
    // A series without labels has no last one to examine, which is also why that case can leave
    // its values blank.
    if (labels.empty()) continue;
    const ParcelLabel& last = labels.back();
    // Labels are numbered from 1 and carry the length of the series, so on the last label both
    // equal the count.
    EXPECT_EQ(last.label_no, static_cast<std::int32_t>(labels.size()));
    EXPECT_EQ(last.label_qty, static_cast<std::int32_t>(labels.size()));
    EXPECT_EQ(last.item.pack_qty, D(c.last_pack_qty));
    EXPECT_EQ(last.item.pack_weight, D(c.last_pack_weight));
    EXPECT_EQ(last.item.pack_value, D(c.last_pack_value));
    EXPECT_EQ(last.item.pallet_qty, D(c.last_pallet_qty));
    EXPECT_EQ(last.item.pallet_weight, D(c.last_pallet_weight));
  }
}

TEST(ParcelSeries, NumberRanges) {
  struct Case {
    const char* name;
    ParcelKind kind;
    const char* box;
    ParcelNumbering numbering;
    std::vector<std::string> ranges;  // the first ones
  };
  // A label covers as many numbers as its units, times the pad size if there is one: 4 units of 50
  // make 1 - 200. The from-number sets the width, so 001 stays three digits beside 0999, and 25
  // numbers from 99 end at 123. The third pallet holds 240 units and so ends at 1040.
  const Case cases[] = {
      {"zero-filled",
       ParcelKind::Box,
       "25",
       {"0001", "0500", 0},
       {"0001 - 0025", "0026 - 0050", "0051 - 0075"}},
      {"zero-filled from the first number", ParcelKind::Box, "100", {"0001", "2000", 0}, {"0001 - 0100"}},
      {"plain", ParcelKind::Box, "25", {"1", "500", 0}, {"1 - 25", "26 - 50"}},
      {"the to-number as wide as the from-number", ParcelKind::Box, "25", {"001", "0999", 0}, {"001 - 025"}},
      {"pads of 50 in boxes of 4", ParcelKind::Box, "4", {"1", "9999", 50}, {"1 - 200", "201 - 400"}},
      {"a pallet covers all it carries",
       ParcelKind::Pallet,
       "100",
       {"0001", "2000", 0},
       {"0001 - 0400", "0401 - 0800", "0801 - 1040"}},
      {"a blank end numbers nothing", ParcelKind::Box, "25", {"0001", "", 0}, {"", ""}},
      {"a number past its width shows whole", ParcelKind::Box, "25", {"99", "1000", 0}, {"99 - 123"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParcelItem item = Boxed("1040", "40");
    item.pack_qty = D(c.box);
    // Needed for the pallet case, which would otherwise have no labels. The box cases still get
    // theirs.
    item.is_pallet = 1;
    ParcelHeader header;
    header.pallet_qty = D("4");
    const auto labels = Series(c.kind, item, header, c.numbering);
    // Only the first ranges are listed, so more labels are allowed, but fewer would make the loop
    // read past the end.
    ASSERT_GE(labels.size(), c.ranges.size());
    for (std::size_t i = 0; i < c.ranges.size(); ++i) EXPECT_EQ(labels[i].numbering, c.ranges[i]) << i;
  }
}

// 70000 is beyond what a 16-bit counter can hold, so a label number of that size would wrap and
// never reach the count. The labels are counted here, not stored.
TEST(ParcelSeries, ALongSeriesEndsAfterItsCount) {
  ParcelItem item = Boxed("70000", "70000");
  item.pack_qty = D("1");
  std::int64_t printed = 0;
  std::int32_t last = 0;
  ParcelSeries(ParcelKind::Box, item, {}, {"1", "70000", 0}, [&](const ParcelLabel& l) {
    ++printed;
    last = l.label_no;
  });
  EXPECT_EQ(printed, 70000);
  EXPECT_EQ(last, 70000);
}

TEST(ParcelSeries, KindTextsOtherThanPalletAreBoxes) {
  EXPECT_EQ(ParcelKindOf("Pallet"), ParcelKind::Pallet);
  // Case and trailing blanks do not matter.
  EXPECT_EQ(ParcelKindOf("PALLET "), ParcelKind::Pallet);
  EXPECT_EQ(ParcelKindOf("Box"), ParcelKind::Box);
  EXPECT_EQ(ParcelKindOf("crate"), ParcelKind::Box);
}

}  // namespace
}  // namespace tv::lib
