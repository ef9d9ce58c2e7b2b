/*
 * Walks one job's cost entries through the shared dict::ENT record and sums them by type, beside
 * helpers that pick a job's value, test a rate against a threshold and split a run into groups.
 * WalkJobEntries leaves a kept entry in dict::ENT and calls the caller's function, where
 * EntryCosts::Add can read that same record. A RatedGroups run begins with Start, then calls Take
 * for one set of values at a time.
 */
#include "library/listings/costing_analyses.h"

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/file_manager.h"

namespace tv::lib::costing {

namespace dict = tv::dictionary;

Decimal JobValue(const Decimal& selling, const Decimal& approved) { return selling > Decimal{} ? selling : approved; }

bool PassesThreshold(const Decimal& rate, const Decimal& threshold) {
  if (threshold.IsZero()) return true;
  // Signs are dropped on both sides: a rate of -12 passes a threshold of 10, and a threshold of
  // -10 works as 10.
  const auto size = [](const Decimal& d) { return d.IsNegative() ? -d : d; };
  return size(rate) >= size(threshold);
}

bool Skipped(const EntryWalk& walk) {
  for (const EntrySkip skip : walk.skips) switch (skip) {
      case EntrySkip::NotDirect:
        if (dict::ENT.CostingType.clipped() != "D") return true;
        break;
      case EntrySkip::Extra:
        if (dict::ENT.Extra != 0) return true;
        break;
      case EntrySkip::Unposted:
        if (dict::ENT.Posted == 0) return true;
        break;
      case EntrySkip::ZeroCost:
        if (Decimal(dict::ENT.Cost).IsZero()) return true;
        break;
      case EntrySkip::AfterCutOff:
        if (dict::ENT.Date > walk.cut_off) return true;
        break;
      case EntrySkip::Invalid:
        if (dict::ENT.Valid != 1) return true;
        break;
    }
  return false;
}

bool WalkJobEntries(std::int32_t order, const EntryWalk& walk, const std::function<void()>& take) {
  auto& fm = dict::Access::ENTRIES;
  fm.Clear();
  dict::ENT.OrderID = order;
  if (fm.SetKeyFrom(dict::ENT_OrderIDKey) != 0) return false;
  // The first entry of another order ends the walk. A job without entries still returns true, as
  // false reports only a failed SetKeyFrom.
  while (fm.Next() == 0 && dict::ENT.OrderID == order)
    if (!Skipped(walk)) take();
  return true;
}

void EntryCosts::Add() {
  const std::string_view type = dict::ENT.Type.clipped();
  const Decimal cost = dict::ENT.Cost.get();
  if (type == "L") {
    labour = labour + cost;
    wages = wages + Decimal(dict::ENT.Wages.get());
    hours = hours + Decimal(dict::ENT.Quantity.get());
  } else if (type == "M") {
    material = material + cost;
  } else if (type == "O") {
    outwork = outwork + cost;
  }
}

void RatedGroups::Start() {
  run_.Start();
  key_.clear();
  started_ = false;
}

bool RatedGroups::Take(std::string_view key, std::span<const Decimal> values) {
  // The first key of a run is no break, even an empty one, so started_ is kept apart from key_.
  const bool fresh = started_ && key != key_;
  // The old group closes before the new values are added, or they would count in it.
  if (fresh) run_.Break();
  started_ = true;
  key_ = std::string(key);
  run_.Add(values);
  return fresh;
}

}  // namespace tv::lib::costing
