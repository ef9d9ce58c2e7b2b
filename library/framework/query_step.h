#pragma once
// The query step: how a report procedure lets the user narrow its records
// with the query wizard. Criteria windows run it from their Query and Reset
// buttons, wizard reports before the report starts; both state what differs
// as data (a QuerySpec) and share the rest: loading and translating the
// field queue, the wizard's calls, the "6 Query" filter held to the fields
// offered, and the child query for fields of files the view does not hold.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/framework/view_spec.h"
#include "platform/querywizard/querywizard.h"
#include "platform/ui/codes.h"

namespace tv::ui {
class Window;
}
namespace tv::data {
class View;
}
namespace tv::classlib {
class ViewManager;
}
namespace tv {
class ErrorClass;
}

namespace tv::lib {

// The field definitions text of a query, made the first time it is read: a
// spec built only to hold its names to the dictionary (as the library loads)
// never makes it. Copies share the text, made once for all of them.
class DefinitionsText {
 public:
  DefinitionsText() = default;
  // A text as it is given.
  DefinitionsText(std::string text);  // NOLINT(google-explicit-constructor)
  DefinitionsText(const char* text) : DefinitionsText(std::string(text)) {}  // NOLINT
  // A text made by `make` when first read.
  template <class Make>
  requires std::is_invocable_r_v<std::string, Make&> DefinitionsText(
      Make make)  // NOLINT(google-explicit-constructor)
      : made_(std::make_shared<Made>()) {
    made_->make = std::move(make);
  }

  const std::string& Text() const;
  bool empty() const { return Text().empty(); }
  // Whether the text has been made (or was given).
  bool Ready() const;
  friend bool operator==(const DefinitionsText& a, std::string_view b) { return a.Text() == b; }

 private:
  struct Made {
    std::once_flag once;
    std::function<std::string()> make;
    std::string text;
    std::atomic<bool> ready{false};
  };
  std::shared_ptr<Made> made_;
};

struct QuerySpec {
  std::string name;  // "QUOTEQUERY"
  std::size_t text_size = 4096;
  std::size_t description_size = 101;  // with its terminator
  std::uint8_t option3 = 0;            // the wizard's last byte (criteria windows 0)
  DefinitionsText definitions;         // the field definitions text
  // Fields of these files (by prefix) are reached only through the child query.
  std::vector<std::string> child_prefixes;  // "QTEA", "CON", ...
  ViewSpec child_view;                      // over "QUOTEALIAS", with its joins
  std::string child_key;                    // "QTEA:QuoteIDKey"
  std::string link;                         // "QTEA:QuoteID = QTE:QuoteID"
  int reset_button = 0;                     // criteria windows: the buttons
  int query_button = 0;
  // The icon of the message that the field definitions could not be loaded.
  std::string load_error_icon = ui::icon::Exclamation;
  // Criteria windows: the caption while a query is set. Empty: the window's
  // own caption and " (" the query's description ")"; else this text and
  // ": (" the query's filter text ")" ("Material requisition: (...)").
  std::string filter_caption;

  // The usual child query: over the primary file's alias (`alias_file`, its
  // prefix `alias`), keyed and linked on the id it shares with the primary
  // file (`parent` "QTE", `id` "QuoteID": "QTEA:QuoteIDKey" and
  // "QTEA:QuoteID = QTE:QuoteID"), with `joins` reaching the files of
  // `prefixes` from it.
  void ChildOf(std::string_view parent, std::string_view id, std::string alias_file, const std::string& alias,
               std::vector<std::string> prefixes, std::vector<ViewJoin> joins) {
    child_prefixes = {alias};
    child_prefixes.insert(child_prefixes.end(), prefixes.begin(), prefixes.end());
    child_view = {std::move(alias_file), std::move(joins), {}};
    child_key = alias + ":" + std::string(id) + "Key";
    link = alias + ":" + std::string(id) + " = " + std::string(parent) + ":" + std::string(id);
  }
};

class QueryStep {
 public:
  QueryStep(const QuerySpec& spec, std::string procedure, ErrorClass* errors);
  ~QueryStep();

  // Features, the settings file and the field queue: before the files open.
  void Start();
  // Criteria windows: the buttons' state when the window opens, and the caption to keep.
  void Prepare(ui::Window& window);
  // The buttons; both answer true when the window should be reset.
  bool Query(ui::Window& window);
  bool Reset(ui::Window& window);
  // Wizard reports: the pre-action; false when the report must not run.
  bool PreAction(bool ask);

  // The filter of the record process: "6 Query" unless the query is a child query.
  void ApplyFilter(classlib::ViewManager& process);
  // The record test after the procedure's own and the parent's.
  int ValidateRecord(int verdict, data::View& parent);

  bool Failed() const { return loader_error_ != 0; }
  std::string Text() const;
  const std::string& Description() const { return description_; }
  bool IsChildQuery() const { return child_query_; }
  // After PreAction: whether the wizard was shown, and whether it was left
  // with a query confirmed.
  bool Asked() const { return asked_; }
  bool Confirmed() const { return confirmed_; }
  // The wizard last refused the user's conditions: the run must not start.
  bool Refused() const { return refused_; }
  // Sets a query as the wizard would (tests, scripted defaults).
  void SetQuery(std::string text, std::string description);
  // Why a query text from outside the wizard (one its caller hands over)
  // cannot be used: it does not parse, or it names a field the procedure
  // does not offer. Empty when it can.
  std::string Refusal(std::string_view text) const;

 private:
  void Load();
  void Caption(ui::Window& window) const;
  bool DecideChild();
  // Null when it cannot be built (said once per run).
  data::View* ChildView();

  const QuerySpec& spec_;
  std::string procedure_;
  ErrorClass* errors_;
  querywizard::FieldsQueue queue_;
  querywizard::Features features_;
  std::string settings_file_;
  std::int32_t loader_error_ = 0;
  std::uint8_t flags_ = 0;
  std::string text_;
  std::string description_;
  std::string caption_;
  bool child_query_ = false;
  bool asked_ = false, confirmed_ = false, refused_ = false;
  bool child_failed_ = false;
  std::vector<std::string> allowed_;
  std::unique_ptr<data::View> child_;
};

}  // namespace tv::lib
