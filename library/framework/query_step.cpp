/*
 * Runs a report's user query from the wizard to the record test. Start loads the field queue and
 * the labels a query may name; Query or PreAction then lets the wizard fill the query text.
 * ApplyFilter decides how that text is used: as a view filter, or, when it names a field of a
 * child file, record by record in ValidateRecord. ValidateRecord relies on that decision, so
 * ApplyFilter has to run after each change of the text and before records are read. A failed load
 * or child query is remembered, so its error is not raised again for every record.
 */
#include "library/framework/query_step.h"

#include <algorithm>

#include "library/framework/filter_ids.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/registry.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/view_manager.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/expr/names.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {

namespace qw = tv::querywizard;
namespace dict = tv::dictionary;

inline constexpr std::string_view kQueryFilterId = filter_id::k6Query;

// A given text is ready at once, so Text never reaches the call of make, which is empty here.
DefinitionsText::DefinitionsText(std::string text) : made_(std::make_shared<Made>()) {
  made_->text = std::move(text);
  made_->ready = true;
}

const std::string& DefinitionsText::Text() const {
  static const std::string none;
  if (!made_) return none;
  if (made_->ready) return made_->text;
  // Copies share one Made, so the first reader makes the text and others arriving meanwhile wait
  // for it. Setting ready last lets later readers skip the lock and still see the finished text.
  // Dropping make frees whatever it captured. If make throws, ready stays false and the next read
  // tries again.
  std::call_once(made_->once, [this] {
    made_->text = made_->make();
    made_->make = nullptr;
    made_->ready = true;
  });
  return made_->text;
}

bool DefinitionsText::Ready() const { return !made_ || made_->ready; }

// The spec is kept by reference, so it must outlive the step.
QueryStep::QueryStep(const QuerySpec& spec, std::string procedure, ErrorClass* errors)
    : spec_(spec), procedure_(std::move(procedure)), errors_(errors) {}

QueryStep::~QueryStep() = default;

void QueryStep::Start() {
  // The wizard keeps its settings in the data folder.
  if (auto folder = Trim(dict::INI.DataFolder.view()); !folder.empty())
    qw::SetDataFolder(std::string(folder));
  // The data folder is set before the features and the settings file name are asked for, and Load
  // comes last because translation reads the features.
  features_.Clear();
  features_.Assign(qw::QWGETFEATURES());
  settings_file_ = qw::QWGETINIFILENAME(features_);
  Load();
}

void QueryStep::Load() {
  queue_.Free();
  // After a failed load the definitions are not read again; the queue is only initialised under
  // the query's name.
  if (loader_error_ == 0) {
    qw::TC_ADDFIELDSQUEUEDATA(queue_, loader_error_, spec_.definitions.Text());
    const auto& t = features_.DADIDEZEVORE;
    if (t.TRANENABLED.get() != 0 && t.DISABLEFORQW.get() == 0) {
      auto& tr = qw::ZEZERARO();
      for (auto& row : queue_) {
        if (t.FIELDDESC.get() != 0) row.QWFLDDESC = tr.Translate(row.QWFLDDESC.clipped());
        if (t.FIELDPICTURE.get() != 0) row.QWFLDPICTURE = tr.Translate(row.QWFLDPICTURE.clipped());
        if (t.FIELDCHOICES.get() != 0) row.QWFLDOPTIONS = tr.Translate(row.QWFLDOPTIONS.clipped());
      }
    }
    if (loader_error_ != 0) {
      ui::Message("An error has prevented the Query Wizard from initializing.",
                  "Query Wizard Error# " + std::to_string(loader_error_), spec_.load_error_icon);
      if (errors_) errors_->Throw(0, procedure_ + ": " + qw::ErrorText());
    }
  }
  qw::TC_INITFIELDSQUEUE(queue_, spec_.name);
  // These labels are what ApplyFilter, Refusal and the child query hold a query to, so they are
  // taken once the queue is complete.
  allowed_ = queue_.Labels();
}

void QueryStep::Prepare(ui::Window& w) {
  caption_ = w.Caption().substr(0, 100);
  // Without field definitions there is nothing to query, so both buttons go off. Otherwise only
  // Reset does, and only while no query is set.
  if (Failed()) {
    if (spec_.reset_button) w.Enable(spec_.reset_button, false);
    if (spec_.query_button) w.Enable(spec_.query_button, false);
  } else if (Trim(text_).empty() && spec_.reset_button) {
    w.Enable(spec_.reset_button, false);
  }
}

void QueryStep::Caption(ui::Window& w) const {
  if (!spec_.filter_caption.empty()) {
    const auto f = Trim(text_);
    w.SetCaption(f.empty() ? caption_ : spec_.filter_caption + ": (" + std::string(f) + ")");
    return;
  }
  // The description may carry trailing blanks, so it is trimmed: caption "Quotes" with description
  // "Open" gives "Quotes (Open)".
  const auto d = Trim(description_);
  w.SetCaption(d.empty() ? caption_ : std::string(Trim(caption_)) + " (" + std::string(d) + ")");
}

bool QueryStep::Query(ui::Window& w) {
  w.Update();
  // The wizard is handed the text together with its size, so the string is first brought to
  // exactly that length with blanks. This is why readers of text_ trim it before testing for
  // empty.
  if (text_.size() != spec_.text_size) text_.resize(spec_.text_size, ' ');
  qw::TC_QWIZARD(queue_, spec_.name, text_, spec_.text_size, description_, spec_.description_size, flags_, 0,
                 std::nullopt, spec_.option3, features_);
  bool reset = false;
  refused_ = qw::TCQW_Refused();
  if (qw::TCQW_Response() != 0) {
    if (!Trim(text_).empty() && spec_.reset_button) w.Enable(spec_.reset_button, true);
    reset = true;
  }
  Caption(w);
  return reset;
}

// Restores the caption kept by Prepare, which must have run before.
bool QueryStep::Reset(ui::Window& w) {
  w.Update();
  w.SetCaption(caption_);
  if (spec_.reset_button) w.Enable(spec_.reset_button, false);
  text_.clear();
  description_.clear();
  return true;
}

bool QueryStep::PreAction(bool ask) {
  // Without asking, the answer counts as Run, so the wizard call below is still made. GiveUp stops
  // the report; an answer that is none of the three lets it run with asked_ left false.
  std::uint8_t answer = ask ? qw::TC_QWPREACTION() : qw::preaction::Run;
  if (answer == qw::preaction::GiveUp) return false;
  if (answer == qw::preaction::RunExtra) flags_ |= 1;
  if (answer == qw::preaction::Run || answer == qw::preaction::RunExtra) {
    text_.resize(spec_.text_size, ' ');
    qw::TC_QWIZARD(queue_, spec_.name, text_, spec_.text_size, description_, spec_.description_size, flags_,
                   0, std::nullopt, std::nullopt, features_);
    asked_ = true;
    confirmed_ = qw::TCQW_Response() != 0;
    refused_ = qw::TCQW_Refused();
  }
  return true;
}

std::string QueryStep::Text() const { return std::string(Trim(text_)); }

void QueryStep::SetQuery(std::string text, std::string description) {
  text_ = std::move(text);
  description_ = std::move(description);
}

// Labels are compared exactly, letter case included, with those Load gathered, so Start must have
// run first.
std::string QueryStep::Refusal(std::string_view text) const {
  expr::Error error;
  const auto names = expr::NamesIn(text, &error);
  if (!names) return error.message.empty() ? std::string("it cannot be read") : error.message;
  for (const auto& n : *names)
    if (std::find(allowed_.begin(), allowed_.end(), n) == allowed_.end())
      return "it names " + n + ", which is not one of the report's query fields";
  return {};
}

bool QueryStep::DecideChild() {
  // The labels the query names decide, not the letters of its text: a value
  // 'ICON:' names no file.
  child_query_ = false;
  auto names = expr::NamesIn(Text());
  if (!names) return false;
  for (const auto& n : *names) {
    // The part before the colon is the file prefix: "CON:Name" gives "CON", which matches a child
    // prefix "con" as well. One such name makes the whole query a child query; a name without a
    // colon has no say.
    auto colon = n.find(':');
    if (colon == std::string::npos) continue;
    const std::string prefix = n.substr(0, colon);
    if (std::any_of(spec_.child_prefixes.begin(), spec_.child_prefixes.end(),
                    [&](const std::string& p) { return EqualsNoCase(Trim(p), prefix); }))
      child_query_ = true;
  }
  return child_query_;
}

void QueryStep::ApplyFilter(classlib::ViewManager& process) {
  // A new filter gives the child query a fresh chance after an earlier failure.
  child_failed_ = false;
  const std::string text = Text();
  if (text.empty()) {
    child_query_ = false;
    process.SetFilter("", kQueryFilterId);
    return;
  }
  // A query that does not parse is left to the view, which refuses it by name.
  if (DecideChild()) {
    process.SetFilter("", kQueryFilterId);
    return;
  }
  process.SetFilter(text, kQueryFilterId, allowed_);
}

data::View* QueryStep::ChildView() {
  if (!child_) {
    // The primary and joined files are put in use before the view over them is built. The view is
    // then kept for the following records.
    if (auto* fm = dict::FindFileManager(spec_.child_view.primary)) fm->UseFile();
    for (const auto& j : spec_.child_view.joins)
      if (auto* fm = dict::FindFileManager(j.file)) fm->UseFile();
    std::string error;
    child_ = BuildView(spec_.child_view, error);
    if (!child_ && errors_) errors_->Throw(3, procedure_ + ": " + error);
  }
  return child_.get();
}

// The verdict passed in comes back unchanged when the child query matches, so this test can reject
// a record but never readmit one.
int QueryStep::ValidateRecord(int verdict, data::View& parent) {
  if (!child_query_ || Trim(text_).empty()) return verdict;
  if (child_failed_) return classlib::record::Filtered;
  data::View* child = ChildView();
  if (!child) {
    child_failed_ = true;
    return classlib::record::Filtered;
  }
  std::string error;
  std::vector<std::string> allowed = allowed_;
  if (!qw::TC_CHILDQUERY(*child, spec_.child_key, Text(), spec_.link, &parent.Fields(), allowed, &error)) {
    // No match without an error text is an ordinary miss and filters this record only.
    if (!error.empty()) {
      // Said once per run; no record passes a query that cannot be read.
      child_failed_ = true;
      if (errors_) errors_->Throw(3, procedure_ + ": " + error);
    }
    return classlib::record::Filtered;
  }
  return verdict;
}

}  // namespace tv::lib
