#pragma once
// ViewManager: the filters, order and ranges of a view, held until the view
// opens. Filters live here under their ids so that a procedure can set them
// again before each start (ApplyFilter) and the view gets them all at once.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/error_class.h"
#include "platform/core/value.h"
#include "platform/data/view.h"

namespace tv::classlib {

class RelationManager;

// The verdicts of ValidateRecord.
namespace record {
inline constexpr int OK = 0;          // take the record
inline constexpr int OutOfRange = 1;  // past the range: the walk may end
inline constexpr int Filtered = 2;    // skip the record
}  // namespace record

class ViewManager {
 public:
  ViewManager() = default;
  virtual ~ViewManager();
  ViewManager(const ViewManager&) = delete;
  ViewManager& operator=(const ViewManager&) = delete;

  void Init(data::View* view, RelationManager* relation = nullptr);

  // Order: a key of the primary file, or none (the view's primary key; the
  // order then comes from appended texts).
  virtual void AddSortOrder(std::string_view key = {});
  virtual void AppendOrder(std::string_view order_text);
  // Drops the appended order texts (the key stays).
  void ClearOrder() { orders_.clear(); }
  // A range on the field's value as it is in the record buffer when the
  // range is applied (one document), or between two values.
  virtual void AddRange(std::string_view field);
  virtual void AddRange(std::string_view field, const Value& low, const Value& high);
  // The range between two values on the field, in place of any range it had.
  void SetRange(std::string_view field, const Value& low, const Value& high);

  // The view's own filter, and filters under ids (set again to replace, blank
  // to remove). All non-blank ones must hold.
  virtual void SetFilter(std::string_view text);
  virtual void SetFilter(std::string_view text, std::string_view id);
  // A filter held to the labels given (a query the user composed).
  void SetFilter(std::string_view text, std::string_view id, std::vector<std::string> allowed);
  std::string GetFilter(std::string_view id = {}) const;

  // Hands the held filters, order and ranges to the view. Overrides set
  // their filters, then call the parent.
  virtual void ApplyFilter();
  virtual void ApplyOrder();
  virtual void ApplyRange();

  // Opens the view with everything applied. Answers 0, or 3 when a filter or
  // order is invalid or the files cannot be read (reported to Errors).
  virtual int Open();
  virtual void Close();
  // Closes the view to open it again at once, its buffers' rows left as
  // read (data::View::Close without completing them); an open that fails
  // then completes them.
  void CloseToReopen();
  // Completes the buffers' rows a close left as read, of `files` alone
  // (data::View::CompleteMembers).
  void CompleteMembers(std::span<const data::File* const> files);
  // The next record into the buffers: 0, or a non-zero level at the end.
  virtual int Next();
  virtual int ValidateRecord() { return record::OK; }
  virtual void Kill();
  // Reads the view afresh under its filters and closes it again: each record
  // ValidateRecord keeps goes to `step`, until `step` answers false or a
  // record lies past the range. Answers how many records `step` was given.
  std::int64_t ReadKept(const std::function<bool()>& step);

  data::View* View() const { return view_; }
  RelationManager* Relation() const { return relation_; }
  tv::ErrorClass* Errors = nullptr;  // where invalid filters are reported; null: not reported

 protected:
  void Report(const std::string& message);

 private:
  struct HeldRange {
    std::string field;
    bool current = false;
    Value low, high;
  };
  data::View* view_ = nullptr;
  RelationManager* relation_ = nullptr;
  std::string order_key_;
  std::vector<std::string> orders_;
  std::vector<HeldRange> ranges_;
  std::map<std::string, std::string> filters_;
  std::map<std::string, std::vector<std::string>> allowed_;
};

}  // namespace tv::classlib
