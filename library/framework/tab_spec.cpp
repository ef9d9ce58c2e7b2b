#include "library/framework/tab_spec.h"

#include <string>

#include "library/framework/lifecycle.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/fetch_memo.h"
#include "platform/ini/translator.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace tab_spec {

constexpr std::string_view kLine = "\r\n";

// A column with more appended, cut to what it holds.
template <std::size_t N>
void Append(CString<N>& column, std::string_view text) {
  std::string s(Clip(column.view()));
  s += text;
  column = s;
}

template <std::size_t N>
void AppendEntry(CString<N>& column, std::string_view text, bool blank_line) {
  std::string s(Clip(column.view()));
  s += Clip(text);
  s += kLine;
  if (blank_line) s += kLine;
  column = s;
}

std::int32_t Number(std::string_view text) {
  const auto t = Trim(text);
  return t.empty() ? 0 : static_cast<std::int32_t>(std::stoll(std::string(t)));
}

class TabWalk {
 public:
  TabWalk(const TabSpecRequest& r, bool quote, std::int32_t record) : r_(r), quote_(quote), record_(record) {}

  // One tab, with the link row (or a cleared one) in its buffer.
  void Process() {
    dict::Access::TABTEXT.Clear();
    if (quote_) {
      if (dict::SPTXT.QuoteID != record_) {
        dict::SPTXT.QuoteID = record_;
        dict::Access::SPECTEXT.TryFetch(dict::SPTXT_QuoteIDKey);
      }
      dict::TXT.TabID = dict::TAB.TabID;
      dict::TXT.QuoteID = record_;
      if (!Kept(dict::Access::TABTEXT.TryFetch(dict::TXT_QuoteIDTabIDKey) == 0)) return;
    } else {
      if (dict::SPTXT.OrderID != record_) {
        dict::SPTXT.OrderID = record_;
        dict::Access::SPECTEXT.TryFetch(dict::SPTXT_OrderIDKey);
      }
      dict::TXT.TabID = dict::TAB.TabID;
      dict::TXT.OrderID = record_;
      if (!Kept(dict::Access::TABTEXT.TryFetch(dict::TXT_OrderIDTabIDKey) == 0)) return;
    }
    const std::string text(Clip(dict::TXT.TextValue.view()));
    const std::int32_t n = dict::TAB.Sequence;
    if (n >= 1 && n <= 30) {
      dict::GLO::TABSPECS[static_cast<std::size_t>(n - 1)] = text;
      std::string prompt(Clip(dict::TAB.Prompt.view()));
      if (prompt.empty()) prompt = std::string(Clip(dict::TAB.Name.view()));
      dict::GLO::TABPROMPTS[static_cast<std::size_t>(n - 1)] = text.empty() ? std::string() : prompt;
    }
    const bool printed = r_.document_mode == 1 ? dict::TAB.Document != 0 : dict::TAB.Works != 0;
    if (!printed) return;
    std::string prompt;
    if (dict::TABL.TabLinkID != 0) {
      prompt = std::string(Clip(dict::TABL.Prompt.view()));
      if (prompt.empty()) prompt = std::string(Clip(dict::TABL.Name.view())) + ":";
    } else {
      prompt = std::string(Clip(dict::TAB.Prompt.view()));
      if (prompt.empty()) prompt = std::string(Clip(dict::TAB.Name.view())) + ":";
    }
    if (r_.values) AppendEntry(*r_.values, text, r_.blank_line);
    if (r_.prompts) AppendEntry(*r_.prompts, prompt, r_.blank_line);
    Pad();
  }

 private:
  // The tab's text as found (or not), for the run's TabWalksKept; a row
  // read in part is not kept. Says whether it was found.
  bool Kept(bool found) {
    TabWalksKept* kept = TabWalksKept::Current();
    if (!kept) return found;
    auto& texts = kept->texts.by_tab;
    const std::int32_t tab = dict::TAB.TabID;
    auto& fm = dict::Access::TABTEXT;
    if (found && fm.File().Partial()) {
      texts.erase(tab);
      return found;
    }
    TabWalksKept::Row& row = texts[tab];
    row.row = found ? fm.File().CurrentRow() : 0;
    row.image.clear();
    if (found) row.image.assign(fm.Buffer().begin(), fm.Buffer().end());
    return found;
  }

  // The shorter column gains empty lines until both show as many.
  void Pad() {
    if (!r_.line_count || !r_.values || !r_.prompts) return;
    int values = r_.line_count(r_.values_control);
    int prompts = r_.line_count(r_.prompts_control);
    for (; values > prompts; ++prompts) Append(*r_.prompts, kLine);
    for (; prompts > values; ++values) Append(*r_.values, kLine);
  }

  const TabSpecRequest& r_;
  bool quote_;
  std::int32_t record_;
};

// On a server whose fetch memo the run holds, the tabs are walked first and
// their texts asked of the server in one statement (File::Prefetch); each
// tab is then processed as the walk had it, its tab and link rows put back,
// and the walk's buffers end as the walk left them. Elsewhere each tab is
// processed as the walk meets it.
class TextsAhead {
 public:
  TextsAhead(bool quote, std::int32_t record) : quote_(quote), record_(record) {
    const data::File& texts = dict::Access::TABTEXT.File();
    const data::FetchMemo* memo = texts.database() ? texts.database()->fetch_memo() : nullptr;
    on_ = memo && memo->Enabled();
  }

  // One tab of the walk; `linked`: the link row in its buffer goes with it
  // (else the link buffer is cleared).
  void Process(TabWalk& walk, bool linked) {
    if (!on_) {
      walk.Process();
      return;
    }
    tabs_.push_back(
        {Keep(dict::Access::TABS), linked ? Keep(dict::Access::TABLINKS) : Row{}, +dict::TAB.TabID});
  }

  void Finish(TabWalk& walk) {
    if (!on_ || tabs_.empty()) return;
    const Row tabs_end = Keep(dict::Access::TABS), links_end = Keep(dict::Access::TABLINKS);
    std::vector<std::vector<Value>> keys;
    for (const Tab& t : tabs_) keys.push_back({Value(std::int64_t{record_}), Value(std::int64_t{t.id})});
    const classlib::KeyRef key = quote_ ? dict::TXT_QuoteIDTabIDKey : dict::TXT_OrderIDTabIDKey;
    data::Status status;  // a failed read leaves each fetch to ask for itself
    dict::Access::TABTEXT.File().Prefetch(key.index, keys, nullptr, status);
    for (const Tab& t : tabs_) {
      Recall(dict::Access::TABS, t.tab);
      if (t.link.image.empty())
        dict::Access::TABLINKS.Clear();
      else
        Recall(dict::Access::TABLINKS, t.link);
      walk.Process();
    }
    Recall(dict::Access::TABS, tabs_end);
    if (!tabs_.back().link.image.empty()) Recall(dict::Access::TABLINKS, links_end);
  }

 private:
  struct Row {
    std::vector<std::byte> image;
    std::int64_t row = 0;
  };
  struct Tab {
    Row tab, link;
    std::int32_t id = 0;
  };
  static Row Keep(classlib::FileManager& fm) {
    const auto buffer = fm.Buffer();
    return {{buffer.begin(), buffer.end()}, fm.File().CurrentRow()};
  }
  static void Recall(classlib::FileManager& fm, const Row& row) { fm.File().Recall(row.image, row.row); }

  bool quote_;
  std::int32_t record_;
  bool on_ = false;
  std::vector<Tab> tabs_;
};

// Records the walk's rows for the run's TabWalksKept; a row read in part
// spoils the record, and the walk is then read again at every call.
class WalkRecorder {
 public:
  explicit WalkRecorder(bool on) : on_(on) {}
  void Step(bool linked) {
    if (!on_) return;
    TabWalksKept::Step step;
    step.linked = linked;
    step.tab = Keep(dict::Access::TABS);
    if (linked) step.link = Keep(dict::Access::TABLINKS);
    walk_.steps.push_back(std::move(step));
  }
  // The walk is over: kept under `type` unless a row was read in part.
  void Finish(TabWalksKept& kept, std::string_view type) {
    if (!on_) return;
    walk_.tabs_end = Keep(dict::Access::TABS);
    walk_.links_end = Keep(dict::Access::TABLINKS);
    if (!spoilt_) kept.walks.emplace(std::string(type), std::move(walk_));
  }

 private:
  TabWalksKept::Row Keep(classlib::FileManager& fm) {
    if (fm.File().Partial()) spoilt_ = true;
    const auto buffer = fm.Buffer();
    return {{buffer.begin(), buffer.end()}, fm.File().CurrentRow()};
  }
  bool on_;
  bool spoilt_ = false;
  TabWalksKept::Walk walk_;
};

thread_local TabWalksKept* t_kept_walks = nullptr;

// The job type's linked tabs in their order, else every tab in sequence:
// each handed to `ahead` (and recorded) with its rows in the buffers.
void WalkTabs(const TabSpecRequest& r, TabWalk& walk, TextsAhead& ahead, WalkRecorder& recorder);

}  // namespace tab_spec

TabWalksKept::TabWalksKept() : outer_(tab_spec::t_kept_walks) { tab_spec::t_kept_walks = this; }
TabWalksKept::~TabWalksKept() { tab_spec::t_kept_walks = outer_; }
TabWalksKept* TabWalksKept::Current() { return tab_spec::t_kept_walks; }

void AssignTabSpec(const TabSpecRequest& r) {
  auto& tabs = dict::Access::TABS;
  auto& links = dict::Access::TABLINKS;
  const bool opened = tabs.Open() == 0 && dict::Access::TABTEXT.Open() == 0 && links.Open() == 0 &&
                      dict::Access::SPECTEXT.Open() == 0;
  if (r.values) *r.values = "";
  if (r.prompts) *r.prompts = "";
  tabs.Clear();
  for (auto& slot : dict::GLO::TABSPECS) slot = "";
  // The prompts are the thread's and this call's: none is left from the last record.
  for (auto& slot : dict::GLO::TABPROMPTS) slot = "";

  const std::string kind(Clip(r.kind));
  const bool quote = kind == "QTE";
  // No job or quote (a document line without one): no tab texts at all,
  // never those another record keeps under id 0.
  const bool none = (quote || kind == "ORD") && tab_spec::Number(r.record_id) == 0;

  // The title line, unless the title starts with a control character.
  if (!none && (r.title.empty() || static_cast<unsigned char>(r.title.front()) >= 0x20)) {
    if (r.prompts)
      tab_spec::AppendEntry(*r.prompts, ModuleTranslator().TranslateString("Title:"), r.blank_line);
    if (r.values) tab_spec::AppendEntry(*r.values, r.title, r.blank_line);
  }

  // The walk's texts replace the last one's: a letter puts back only these.
  if (TabWalksKept* kept = TabWalksKept::Current()) {
    kept->texts.by_tab.clear();
    kept->texts.quote = quote;
    kept->texts.record = (quote || kind == "ORD") && !none ? tab_spec::Number(r.record_id) : 0;
  }
  if (opened && !none && (quote || kind == "ORD")) {
    tab_spec::TabWalk walk(r, quote, tab_spec::Number(r.record_id));
    tab_spec::TextsAhead ahead(quote, tab_spec::Number(r.record_id));
    TabWalksKept* kept = TabWalksKept::Current();
    const auto known = kept ? kept->walks.find(r.job_type_id) : decltype(kept->walks)::iterator{};
    if (kept && known != kept->walks.end()) {
      // The walk as it went the first time: its rows put back in its order.
      auto recall = [](classlib::FileManager& fm, const TabWalksKept::Row& row) {
        fm.File().Recall(row.image, row.row);
      };
      for (const TabWalksKept::Step& step : known->second.steps) {
        recall(tabs, step.tab);
        if (step.linked)
          recall(links, step.link);
        else
          links.Clear();
        ahead.Process(walk, step.linked);
      }
      recall(tabs, known->second.tabs_end);
      recall(links, known->second.links_end);
      ahead.Finish(walk);
    } else {
      tab_spec::WalkRecorder recorder(kept != nullptr);
      tab_spec::WalkTabs(r, walk, ahead, recorder);
      if (kept) recorder.Finish(*kept, r.job_type_id);
      ahead.Finish(walk);
    }
  }
  if (opened) {
    dict::Access::SPECTEXT.Close();
    links.Close();
    dict::Access::TABTEXT.Close();
    tabs.Close();
  }
}

namespace tab_spec {

void WalkTabs(const TabSpecRequest& r, TabWalk& walk, TextsAhead& ahead, WalkRecorder& recorder) {
  auto& tabs = dict::Access::TABS;
  auto& links = dict::Access::TABLINKS;
  {
    bool by_links = false;
    if (!Trim(r.job_type_id).empty()) {
      const std::int32_t type = tab_spec::Number(r.job_type_id);
      links.Clear();
      dict::TABL.JobTypeID = type;
      dict::TABL.Sequence = 1;
      if (links.SetKeyFrom(dict::TABL_JobTypeIDSeqKey) == 0 && links.Next() == 0 &&
          dict::TABL.JobTypeID == type) {
        by_links = true;
        links.Clear();
        dict::TABL.JobTypeID = type;
        dict::TABL.Sequence = 1;
        links.SetKeyFrom(dict::TABL_JobTypeIDSeqKey);
        while (links.Next() == 0 && dict::TABL.JobTypeID == type) {
          dict::TAB.TabID = dict::TABL.TabID;
          if (tabs.TryFetch(dict::TAB_TabIDKey) != 0) continue;
          recorder.Step(true);
          ahead.Process(walk, true);
        }
      }
    }
    if (!by_links) {
      tabs.Clear();
      dict::TAB.Sequence = 1;
      tabs.SetKeyFrom(dict::TAB_SequenceKey);
      while (tabs.Next() == 0) {
        links.Clear();
        recorder.Step(false);
        ahead.Process(walk, false);
      }
    }
  }
}

}  // namespace tab_spec

}  // namespace tv::lib
