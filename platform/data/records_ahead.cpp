/*
 * Answers a walk's requests, one leading value at a time, from rows fetched for many values
 * together. Take looks in held_ first; on a miss it collects the batch already asked for or reads
 * a new one, has Hold group the rows by leading value, and asks for the batch after. A list leaves
 * held_ as it is handed out, so asking for the same value again is a miss. Once mark_ no longer
 * stands, Take empties held_ before looking.
 */
#include "platform/data/records_ahead.h"

#include <stdexcept>

#include "platform/data/packed_image.h"
#include "platform/data/switched_off.h"
#include "platform/data/view.h"

namespace tv::data {

RecordsAhead::~RecordsAhead() { Clear(); }

void RecordsAhead::Clear() {
  // The destructor comes through here too, so while a request is out the file of the last Take
  // must still be alive.
  if (asking_ && file_) file_->DropMany(asked_);
  asking_ = false;
  asked_values_.clear();
  asked_set_.clear();
  held_.clear();
  mark_ = {};
}

void RecordsAhead::Hold(File& file, int key, std::span<const Value> values,
                        std::vector<File::Fetched>& rows) {
  held_.clear();
  // Indexing makes an empty list for each value, so one without records is answered with no rows
  // instead of being read again.
  for (const Value& v : values) held_[v.ToLong()];
  const auto& comps = file.schema().keys[static_cast<std::size_t>(key)].components;
  const FieldRef lead = file.Field(static_cast<int>(comps[0].field));
  unpacked_.resize(file.schema().size);
  for (auto& row : rows) {
    if (!UnpackImage(row.image, unpacked_))
      throw std::runtime_error("records read ahead cannot be read back");
    FieldRef at = lead;
    // The lead field points into the file's own buffer; its offset carries over, so a field at
    // byte 24 there is read at byte 24 of unpacked_.
    at.addr = unpacked_.data() + (static_cast<const std::byte*>(lead.addr) - file.buffer().data());
    held_[at.Get().ToLong()].push_back(std::move(row));
  }
}

bool RecordsAhead::Take(File& file, int key, std::int64_t value, const View* view,
                        const std::shared_ptr<const ReadSet>& read,
                        std::span<const ScanSpec::Condition> where, std::vector<File::Fetched>& out,
                        Status& status) {
  status = {};
  if (SwitchedOff(Device::kRecordsAhead)) return false;
  out.clear();
  if (unserved_) return false;
  file_ = &file;
  // Noted before the mark is renewed: a batch asked for under the old mark is dropped below, not
  // taken.
  const bool stands = mark_.Stands();
  if (!stands) {
    held_.clear();
    mark_ = file.Mark();
  }
  if (!held_.count(value)) {
    std::vector<File::Fetched> found;
    if (asking_ && asked_set_.count(value) && stands) {
      // The batch asked for ahead holds it: its rows are taken now.
      asking_ = false;
      file.TakeMany(asked_, found, status);
      // True with a failed status and an empty `out`: the caller must look at `status` before
      // reading that as no records.
      if (!status.ok()) return true;
      Hold(file, key, asked_values_, found);
    } else {
      // What is left of the last batch belongs to rows the walk did not take.
      if (asking_) file.DropMany(asked_);
      asking_ = false;
      std::vector<Value> values{Value(value)};
      if (view)
        for (const auto& k : view->PrimaryKeysAhead(batch_ - 1))
          if (!k.empty()) values.push_back(k[0]);
      if (!file.FetchAllWithLeading(key, values, read, found, status, false, where)) {
        unserved_ = true;
        return false;
      }
      if (!status.ok()) return true;
      Hold(file, key, values, found);
    }
    // The batch after: the rows read ahead past those held, asked for now.
    asked_values_.clear();
    asked_set_.clear();
    if (view)
      for (const auto& k : view->PrimaryKeysAhead(held_.size() + batch_)) {
        // The insert comes last, so the set takes in no value already held, and a repeated key is
        // asked for once.
        if (k.empty() || held_.count(k[0].ToLong()) || !asked_set_.insert(k[0].ToLong()).second) continue;
        asked_values_.push_back(k[0]);
        if (asked_values_.size() == batch_) break;
      }
    asking_ =
        !asked_values_.empty() && file.FetchAllWithLeadingAhead(key, asked_values_, read, where, asked_);
  }
  // Both ways of filling held_ gave Hold this value among the others, so the find cannot miss.
  auto it = held_.find(value);
  out = std::move(it->second);
  held_.erase(it);
  return true;
}

}  // namespace tv::data
