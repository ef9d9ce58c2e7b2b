#pragma once
// Tab texts: an estimate's or a job's specification tabs in printable form.
// Two parallel columns for two side-by-side text controls of the caller's
// report (prompts on the left, texts on the right, the shorter column padded
// after every entry so that each prompt stands where its text begins, by the
// lines each control shows once wrapped), and the thread's GLO:TABSPECS and
// GLO:TABPROMPTS slots for designs that bind tabs one by one.
//
// The arguments are named: callers elsewhere have passed them in other
// orders, and a positional list of eleven would let that go unnoticed.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fstring.h"

namespace tv::lib {

struct TabSpecRequest {
  std::uint8_t document_mode = 1;    // 1: the tab's document flag admits it; 0: its works flag
  CString<10001>* values = nullptr;  // the values column
  std::int32_t values_control = 0;   // the text control that shows it
  CString<2001>* prompts = nullptr;  // the prompts column
  std::int32_t prompts_control = 0;
  std::uint8_t blank_line = 0;   // 1: an empty line after every entry
  std::string_view caller;       // the calling procedure (not used for the result)
  std::string_view title;        // QTE:Title / ORD:Title
  std::string_view kind;         // "QTE" or "ORD"
  std::string_view record_id;    // QTE:QuoteID / ORD:OrderID as text
  std::string_view job_type_id;  // blank: none
  // The lines a control shows for its current text (the print target's
  // LineCount; an unknown control counts 0). Null: no padding.
  std::function<int(std::int32_t control)> line_count;
};

void AssignTabSpec(const TabSpecRequest& request);

// A run's walk of the tabs, read once a run: while one lives on the thread,
// AssignTabSpec walks a job type's tab links and their tabs (or every tab,
// for none) the first time it meets the type and afterwards puts back the
// rows that walk met, in its order, its buffers left as it left them. The
// tab texts, each record's own, are read at every call. A run of documents
// holds one while it prints (what other workstations change in the tabs
// meanwhile is read at the next run); rows read in part are not kept.
class TabWalksKept {
 public:
  TabWalksKept();
  ~TabWalksKept();
  TabWalksKept(const TabWalksKept&) = delete;
  TabWalksKept& operator=(const TabWalksKept&) = delete;
  static TabWalksKept* Current();

  struct Row {
    std::vector<std::byte> image;
    std::int64_t row = 0;
  };
  struct Step {
    Row tab, link;
    bool linked = false;
  };
  struct Walk {
    std::vector<Step> steps;
    Row tabs_end, links_end;
  };
  // By the job type as the request names it.
  std::map<std::string, Walk, std::less<>> walks;

  // A letter's own walk of the tab lines it prints (its callers' order):
  // the tabs listed for a job type, with a link's prompt and name, and the
  // buffers the walk left; and the tabs fetched by id, as found.
  struct Line {
    std::int32_t tab = 0;
    std::string prompt, name;
  };
  struct LineWalk {
    std::vector<Line> lines;
    bool links_walked = false, tabs_walked = false;
    Row links_end, tabs_end;
  };
  std::map<std::int32_t, LineWalk> line_walks;
  std::map<std::int32_t, Row> tabs_by_id;

  // The tab texts the last tab walk read (AssignTabSpec), by tab: a row of 0
  // when the record has none for it. A letter prints the same record's texts
  // next and puts them back rather than reading each again.
  struct Texts {
    bool quote = false;
    std::int32_t record = 0;
    std::map<std::int32_t, Row> by_tab;
  };
  Texts texts;

 private:
  TabWalksKept* outer_;
};

}  // namespace tv::lib
