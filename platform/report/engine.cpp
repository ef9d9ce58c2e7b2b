#include "platform/report/engine.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/core/fstring.h"
#include "platform/core/numtext.h"
#include "platform/core/ordered_worker.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/report/code39.h"
#include "platform/wmf/dib.h"
#include "platform/wmf/fonts.h"
#include "platform/wmf/format.h"

namespace tv::report {

namespace {
constexpr std::size_t kCountWidth = 6;  // room kept for the page count

// Page-file units (twips) beyond this are far off any page. Every position
// and size is held to it, so that sums of a few of them (a band's place plus
// a control's place plus its width) never overflow, whatever a design holds.
constexpr double kFarTwips = 1 << 24;

std::int32_t Saturated(double twips) {
  if (std::isnan(twips)) return 0;
  return static_cast<std::int32_t>(RoundHalfAway(std::clamp(twips, -kFarTwips, kFarTwips)));
}

// What a total adds for a field's value. A text field often holds a figure a
// picture formatted ("1,000"): the runtime's reading would stop at the comma
// and count it as 1. Any other text is read as the runtime reads it.
Decimal TallyValue(const Value& v) {
  if (v.IsString())
    if (auto grouped = GroupedDecimal(v.ToString())) return *grouped;
  return v.ToDecimal();
}
// The same of a field: a decimal field's figure straight from its bytes.
Decimal TallyValue(const FieldRef& ref) {
  if (ref.kind == Kind::Decimal || ref.kind == Kind::PDecimal) return ref.GetDecimal();
  return TallyValue(ref.Get());
}
// A string control's text straight from its text field, when a string
// picture (or none) is all that formats it: the field's bytes, cut to the
// picture's width. The blanks a picture pads with are clipped before
// drawing anyway. Nullopt when the control needs the general route.
std::optional<std::string_view> PlainFieldText(const Control& c,
                                               const std::vector<std::pair<int, Value>>* overrides) {
  if (c.special != Special::None || c.total != TotalKind::None || !c.ref.valid()) return std::nullopt;
  if (c.ref.kind != Kind::String && c.ref.kind != Kind::CString) return std::nullopt;
  if (overrides)
    for (const auto& o : *overrides)
      if (o.first == c.no) return std::nullopt;
  std::string_view picture = c.picture;
  if (!picture.empty() && picture.front() == '@') picture.remove_prefix(1);
  std::size_t width = std::string_view::npos;
  if (!picture.empty()) {
    if (picture.front() != 's' && picture.front() != 'S') return std::nullopt;
    picture.remove_prefix(1);
    if (!picture.empty() && picture.front() >= '0' && picture.front() <= '9') {
      width = 0;
      for (std::size_t i = 0; i < picture.size() && picture[i] >= '0' && picture[i] <= '9'; ++i)
        width = std::min<std::size_t>(width * 10 + static_cast<std::size_t>(picture[i] - '0'), 100000);
    }
  }
  const auto* bytes = static_cast<const char*>(c.ref.addr);
  const std::size_t size = c.ref.kind == Kind::CString ? ::strnlen(bytes, c.ref.size) : c.ref.size;
  return std::string_view(bytes, std::min(size, width));
}

}  // namespace

// Everything the engine looks up per band, rebuilt when the structure
// changes (a design loaded into a shell adds controls after the open).
struct PrintEngine::Index {
  std::map<int, std::vector<Control*>> chains;  // detail band -> breaks around it, outermost first
  // detail band -> total controls it counts, with their running totals
  std::map<int, std::vector<std::pair<Control*, Accumulator*>>> tallies;
  std::map<int, std::vector<int>> group_totals;      // break -> totals reset when it closes
  std::vector<int> page_totals;                      // totals reset at each page end
  std::map<int, std::vector<Control*>> footer_refs;  // break -> bound footer controls to snapshot
  std::vector<Control*> headers, footers, forms;
};

// Writes finished pages to their files on a thread of its own, in order.
// Creating thousands of files costs the file system more than laying the
// pages out; this way the two overlap.
class PrintEngine::Saver {
 public:
  // Pages handed in are still written when the saver goes: a caller may read
  // them after the engine has gone, as it could when they were written at once.
  Saver() = default;

  void Save(std::filesystem::path file, const std::vector<std::uint8_t>& bytes) {
    Job job;
    job.file = std::move(file);
    worker_.Locked([&] {
      if (!spare_.empty()) {
        job.bytes = std::move(spare_.back());
        spare_.pop_back();
      }
    });
    job.bytes.assign(bytes.begin(), bytes.end());
    worker_.Push(std::move(job));
  }
  // Appends the files written so far to `out`; with `wait`, once all are.
  void Take(std::vector<std::filesystem::path>& out, bool wait) {
    if (wait) worker_.Drain();
    worker_.Locked([&] {
      for (auto& f : done_) out.push_back(std::move(f));
      done_.clear();
    });
    // After a failure the pages behind it are not written: the report
    // stops at the first page it could not keep.
    if (wait)
      if (auto failure = worker_.TakeFailure()) std::rethrow_exception(failure);
  }

 private:
  static constexpr std::size_t kBatch = 4;
  struct Job {
    std::filesystem::path file;
    std::vector<std::uint8_t> bytes;
  };

  // Under the worker's lock.
  std::vector<std::filesystem::path> done_;
  std::vector<std::vector<std::uint8_t>> spare_;
  // Last: its thread fills what is above.
  OrderedWorker<Job> worker_{[](Job& job) { wmf::PageWriter::SaveBytes(job.file, job.bytes); },
                             [this](Job& job, bool saved) {
                               if (saved) done_.push_back(std::move(job.file));
                               if (spare_.size() < 2 * kBatch) spare_.push_back(std::move(job.bytes));
                             },
                             kBatch};
};

PrintEngine::PrintEngine(Report& report, std::filesystem::path folder, std::string prefix)
    : report_(report), folder_(std::move(folder)), prefix_(std::move(prefix)) {}

PrintEngine::~PrintEngine() = default;

void PrintEngine::Collect(bool wait) {
  if (saver_) saver_->Take(pages_, wait);
}

const std::vector<std::filesystem::path>& PrintEngine::Pages() {
  Collect(true);
  return pages_;
}

std::int32_t PrintEngine::T(double units) const { return Saturated(report_.ToTwips(units)); }

void PrintEngine::Open() {
  auto size = report_.PageSize();
  page_w_ = Saturated(size.width * 20);
  page_h_ = Saturated(size.height * 20);
  if (page_w_ <= 0 || page_h_ <= 0 || page_w_ > 32767 || page_h_ > 32767)
    throw StructureError("report " + report_.name + ": paper size out of range for page files");
  if (report_.w > 0 && report_.h > 0) {
    body_x_ = T(report_.x);
    body_top_ = T(report_.y);
    body_bottom_ = body_top_ + T(report_.h);
  } else {
    // No body given: the page less half an inch all round.
    body_x_ = 720, body_top_ = 720, body_bottom_ = page_h_ - 720;
  }
  if (body_top_ < 0 || body_bottom_ > page_h_ || body_bottom_ <= body_top_ || body_x_ < 0)
    throw StructureError("report " + report_.name + ": the body does not fit the page");
  std::filesystem::create_directories(folder_);
  saver_.reset();  // a page of an earlier run still being written is finished first
  open_ = true;
  page_open_ = false;
  page_no_ = 0;
  section_start_ = 0;
  restart_pending_ = false;
  kept_bytes_ = 0;
  spilled_from_ = 0;
  pages_.clear();
  totals_.clear();
  breaks_.clear();
  open_groups_.clear();
  fixups_.clear();
  count_styles_.clear();
  indexed_revision_ = ~std::uint64_t{0};
  // Fonts given directly, not through Set, before this run count.
  font_memo_.clear();
}

void PrintEngine::Reindex() {
  if (index_ && indexed_revision_ == report_.revision) return;
  auto ix = std::make_unique<Index>();
  std::vector<Control*> chain;
  std::vector<std::pair<int, std::vector<Control*>>> total_scopes;  // total no -> breaks around it
  std::vector<Control*> details_all;
  std::map<int, std::vector<int>> details_in;  // break -> detail bands inside it

  std::function<void(Control&, Control*)> walk = [&](Control& c, Control* band) {
    if (c.type == ControlType::Break) {
      chain.push_back(&c);
      for (auto& k : c.controls) walk(k, nullptr);
      chain.pop_back();
      return;
    }
    if (c.IsBand()) {
      if (chain.empty()) {
        if (c.type == ControlType::Header) ix->headers.push_back(&c);
        if (c.type == ControlType::Footer) ix->footers.push_back(&c);
        if (c.type == ControlType::Form) ix->forms.push_back(&c);
      }
      if (c.type == ControlType::Detail) {
        ix->chains[c.no] = chain;
        details_all.push_back(&c);
        for (Control* b : chain) details_in[b->no].push_back(c.no);
      }
      if (c.type == ControlType::Footer && !chain.empty()) {
        for (auto& k : c.controls)
          if (k.total == TotalKind::None && k.ref.valid()) ix->footer_refs[chain.back()->no].push_back(&k);
      }
      for (auto& k : c.controls) walk(k, &c);
      return;
    }
    if (c.total != TotalKind::None) {
      total_scopes.emplace_back(c.no, chain);
      // A total in a page footer, or asked to, starts again on each page.
      if (c.reset == TotalReset::Page) ix->page_totals.push_back(c.no);
      if (c.reset == TotalReset::Group && !chain.empty()) ix->group_totals[chain.back()->no].push_back(c.no);
    }
    (void)band;
  };
  for (auto& c : report_.controls) walk(c, nullptr);

  // By default a total counts the details in its scope, except the bands
  // that hold totals themselves: a total band printed at the end does not
  // count itself.
  auto holds_totals = [&](int band) {
    const Control* b = report_.Find(band);
    return std::any_of(b->controls.begin(), b->controls.end(),
                       [](const Control& c) { return c.total != TotalKind::None; });
  };
  for (auto& [no, scope] : total_scopes) {
    Control* t = report_.Find(no);
    std::vector<int> bands;
    if (!t->tally.empty()) {
      bands = t->tally;
    } else {
      std::vector<int> candidates;
      if (!scope.empty())
        candidates = details_in[scope.back()->no];
      else
        for (Control* d : details_all) candidates.push_back(d->no);
      for (int b : candidates)
        if (!holds_totals(b)) bands.push_back(b);
    }
    // A total's entry stays for the run (groups and pages reset it in place).
    for (int b : bands) ix->tallies[b].emplace_back(t, &totals_[t->no]);
  }
  index_ = std::move(ix);
  indexed_revision_ = report_.revision;
}

void PrintEngine::Print(int band_no) {
  if (!open_) throw std::logic_error("report " + report_.name + ": PRINT before the report is open");
  Reindex();
  Control* band = report_.Find(band_no);
  if (!band || !band->IsBand())
    throw std::invalid_argument("report " + report_.name + ": " + std::to_string(band_no) + " is not a band");
  if (band->type == ControlType::Detail) {
    // A detail outside the breaks (a total band) closes the open groups.
    auto it = index_->chains.find(band_no);
    if (it != index_->chains.end()) HandleBreaks(it->second);
    band = report_.Find(band_no);  // a group band's controls may have been changed; find again
  }
  Place(*band);
  Tally(*band);
  if (band->type == ControlType::Detail) Snapshot();
}

void PrintEngine::HandleBreaks(const std::vector<Control*>& all) {
  // A break without a field never changes: marked to enclose the whole run,
  // its header prints once before the first line and its footer once after
  // the last, with the run's totals; unmarked, it prints none of its bands.
  // Kept between records: a listing passes here for every one.
  std::vector<Control*>& chain = break_chain_;
  std::vector<std::string>& values = break_values_;
  chain.clear();
  for (Control* b : all) {
    const bool field = b->ref.valid();
    if (!field) {
      auto whole = b->props.find(kBreakWholeRun);
      if (whole == b->props.end() || !whole->second.ToBool()) continue;
    }
    if (values.size() <= chain.size()) values.emplace_back();
    if (field)
      values[chain.size()].assign(Clip(b->ref.Get().ToString()));
    else
      values[chain.size()].clear();
    chain.push_back(b);
  }
  std::size_t k = 0;
  while (k < open_groups_.size() && k < chain.size() && open_groups_[k] == chain[k]->no &&
         breaks_[chain[k]->no].last == values[k])
    ++k;
  while (open_groups_.size() > k) {
    int no = open_groups_.back();
    CloseGroup(no);
    open_groups_.pop_back();
  }
  // A break marked to start its groups on a new page ends the page in
  // progress when one of its groups opens (the first group of the report
  // opens on the page the report starts on).
  for (std::size_t j = k; j < chain.size(); ++j) {
    auto it = chain[j]->props.find(prop::PageBefore);
    if (it != chain[j]->props.end() && it->second.ToBool() && page_open_ && body_used_) {
      FinishPage(false);
      break;
    }
  }
  for (std::size_t j = k; j < chain.size(); ++j) {
    BreakState& s = breaks_[chain[j]->no];
    s.open = true;
    s.last = values[j];
    s.snapshot.clear();
    open_groups_.push_back(chain[j]->no);
    Control* brk = report_.Find(chain[j]->no);
    PrintChildren(*brk, ControlType::Header);
  }
}

void PrintEngine::PrintChildren(Control& brk, ControlType kind) {
  std::vector<int> nos;
  for (auto& c : brk.controls)
    if (c.type == kind) nos.push_back(c.no);
  for (int no : nos)
    if (Control* b = report_.Find(no)) {
      Place(*b);
      Tally(*b);
    }
}

void PrintEngine::CloseGroup(int break_no) {
  BreakState& s = breaks_[break_no];
  Control* brk = report_.Find(break_no);
  if (brk) {
    // The footer shows the group it closes: its bound controls print what
    // they held at the group's last detail, not the next record's values.
    override_ = &s.snapshot;
    PrintChildren(*brk, ControlType::Footer);
    override_ = nullptr;
  }
  auto it = index_->group_totals.find(break_no);
  if (it != index_->group_totals.end())
    for (int t : it->second) totals_[t] = Accumulator{};
  s.open = false;
  s.snapshot.clear();
}

void PrintEngine::Snapshot() {
  for (int no : open_groups_) {
    auto it = index_->footer_refs.find(no);
    if (it == index_->footer_refs.end()) continue;
    auto& snap = breaks_[no].snapshot;
    snap.clear();
    for (Control* c : it->second) snap.emplace_back(c->no, c->ref.Get());
  }
}

void PrintEngine::Tally(const Control& band) {
  auto it = index_->tallies.find(band.no);
  if (it == index_->tallies.end()) return;
  // Totals of one field in several scopes (a group's and the report's) read
  // the field once.
  struct Read {
    FieldRef ref;
    Decimal value;
  };
  std::array<Read, 16> reads;
  std::size_t read_count = 0;
  for (const auto& [t, total] : it->second) {
    Accumulator& a = *total;
    Decimal v;
    // A count takes no value: its field is not read.
    if (t->ref.valid() && t->total != TotalKind::Count) {
      const FieldRef& ref = t->ref;
      std::size_t k = 0;
      while (k < read_count && !(reads[k].ref.addr == ref.addr && reads[k].ref.kind == ref.kind &&
                                 reads[k].ref.size == ref.size && reads[k].ref.places == ref.places &&
                                 reads[k].ref.digits == ref.digits))
        ++k;
      if (k < read_count) {
        v = reads[k].value;
      } else {
        v = TallyValue(ref);
        if (read_count < reads.size()) reads[read_count++] = Read{ref, v};
      }
    }
    // Only a minimum or maximum shows the extremes.
    if (t->total == TotalKind::Minimum || t->total == TotalKind::Maximum) {
      if (a.count == 0)
        a.low = a.high = v;
      else {
        if (v < a.low) a.low = v;
        if (a.high < v) a.high = v;
      }
    }
    ++a.count;
    if (t->total != TotalKind::Count) a.sum = a.sum + v;
  }
}

std::int32_t PrintEngine::BandHeight(const Control& band) {
  std::int32_t height = T(band.h);
  wrapped_band_ = &band;
  wrapped_.clear();
  // Reserved: the lines point into the texts, which must not move.
  wrapped_.reserve(band.controls.size());
  for (const auto& c : band.controls) {
    if (c.hidden || c.type != ControlType::Text || !c.resize) continue;
    Resolved f = Font(c, &band);
    Wrapped& w = wrapped_.emplace_back();
    w.control = &c;
    w.text = Text(c);
    w.lines = Wrap(w.text, T(c.w), *f.face, f.em);
    const auto& lines = w.lines;
    auto need = T(c.y) + Saturated(std::ceil(static_cast<double>(lines.size()) * f.face->CellHeight(f.em)));
    height = std::max(height, need);
  }
  return height;
}

void PrintEngine::Place(Control& band) {
  if (band.hidden) return;
  std::int32_t height = BandHeight(band);
  if (height <= 0) {
    wrapped_band_ = nullptr;
    return;
  }
  if (!page_open_) StartPage();
  // A band that does not fit goes to the next page, unless the page has
  // nothing on it yet: a band taller than the body prints cut rather than
  // asking for page after page.
  if (cur_y_ + height > body_bottom_ && body_used_) {
    FinishPage(false);
    StartPage();
  }
  DrawBand(band, body_x_ + T(band.x), cur_y_, height);
  wrapped_band_ = nullptr;
  cur_y_ += height;
  body_used_ = true;
}

void PrintEngine::RestartPageNumbers() {
  if (open_) restart_pending_ = true;
}

void PrintEngine::StartPage() {
  wrapped_band_ = nullptr;
  if (restart_pending_) {
    // The section that ends counts only its own pages; they must be on
    // disk before their blanks are overwritten.
    if (!fixups_.empty()) {
      Collect(true);
      PatchPageCounts(ShownPage());
    }
    section_start_ = page_no_;
    restart_pending_ = false;
  }
  ++page_no_;
  writer_.BeginPage(wmf::PageInfo{page_w_, page_h_, wmf::kUnitsPerInch});
  page_open_ = true;
  cur_y_ = body_top_;
  body_used_ = false;
  for (Control* f : index_->forms) DrawFixed(*f);
  for (Control* h : index_->headers) DrawFixed(*h);
}

void PrintEngine::DrawFixed(const Control& band) {
  if (band.hidden) return;
  DrawBand(band, T(band.x), T(band.y), T(band.h));
}

void PrintEngine::FinishPage(bool closing) {
  wrapped_band_ = nullptr;
  closing_page_ = closing;
  for (Control* f : index_->footers) DrawFixed(*f);
  closing_page_ = true;
  writer_.EndPage();
  // The folder is the engine's and a page is listed only once written: no
  // reader can meet it half-written, so the rename Save does is not needed.
  if (!saver_) saver_ = std::make_unique<Saver>();
  const std::uint64_t size = writer_.bytes().size();
  if (spilled_from_ == 0 && kept_bytes_ + size > spill_budget_) {
    if (overflow_.empty() && make_overflow_) overflow_ = make_overflow_();
    if (overflow_.empty())
      throw std::runtime_error("page " + std::to_string(page_no_) +
                               " cannot be written: no folder for the pages");
    spilled_from_ = page_no_;
  }
  if (spilled_from_ == 0) kept_bytes_ += size;
  saver_->Save(PageFile(page_no_), writer_.bytes());
  page_open_ = false;
  for (int t : index_->page_totals) totals_[t] = Accumulator{};
}

void PrintEngine::EndPage() {
  if (open_ && page_open_) FinishPage(true);
}

void PrintEngine::Close() {
  if (!open_) return;
  Reindex();
  while (!open_groups_.empty()) {
    CloseGroup(open_groups_.back());
    open_groups_.pop_back();
  }
  if (page_open_) FinishPage(true);
  Collect(true);
  PatchPageCounts(ShownPage());
  open_ = false;
}

std::vector<std::filesystem::path> PrintEngine::TakePages() {
  Collect(true);
  auto out = std::move(pages_);
  pages_.clear();
  return out;
}

void PrintEngine::HandOverPages(std::vector<std::filesystem::path>& queue) {
  Collect(false);
  for (auto& p : pages_) queue.push_back(std::move(p));
  pages_.clear();  // the capacity stays: the next page reuses it
}

void PrintEngine::HandOverPages(wmf::PageList& queue) {
  Collect(false);
  queue.SetNumbering(folder_, prefix_);
  for (const auto& p : pages_) queue.push_back(p);
  pages_.clear();
}

void PrintEngine::SpillAfter(std::uint64_t budget, std::function<std::filesystem::path()> overflow) {
  spill_budget_ = budget;
  make_overflow_ = std::move(overflow);
}

std::filesystem::path PrintEngine::PageFile(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "%05d.wmf", number);
  return (spilled_from_ > 0 && number >= spilled_from_ ? overflow_ : folder_) / (prefix_ + name);
}

void PrintEngine::PatchPageCounts(int count) {
  // The count is known only now; the pages already on disk carry blanks of
  // the same length in its place, which are overwritten byte for byte.
  // The pages may have been handed over already: their names are made again
  // from the numbers.
  std::vector<std::string> fields;
  fields.reserve(count_styles_.size());
  for (const CountStyle& st : count_styles_) {
    std::string text = Format(Value(static_cast<std::int64_t>(count)), st.picture);
    // The field aligns the count itself: the blanks a picture leads with
    // would keep a left-aligned count from its control's left edge.
    text = std::string(Trim(text));
    if (text.size() > kCountWidth) text.resize(kCountWidth);
    std::size_t pad = kCountWidth - text.size();
    std::size_t before = st.align == Align::Right ? pad : st.align == Align::Centre ? pad / 2 : 0;
    fields.push_back(std::string(before, ' ') + text + std::string(pad - before, ' '));
  }
  std::size_t i = 0;
  while (i < fixups_.size()) {
    // One opening per page, however many count fields the page shows.
    const std::uint32_t page = fixups_[i].page;
    auto file = PageFile(static_cast<int>(page));
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    for (; i < fixups_.size() && fixups_[i].page == page; ++i) {
      const std::string& field = fields[fixups_[i].style];
      io.seekp(static_cast<std::streamoff>(fixups_[i].offset));
      io.write(field.data(), static_cast<std::streamsize>(field.size()));
    }
    io.close();
    if (!io) throw std::runtime_error("cannot write the page count into " + file.string());
  }
  fixups_.clear();
}

const wmf::FontFace& PrintEngine::Face(std::string_view name, int weight, bool italic) {
  bool bold = weight >= 600;
  auto same = [&](const FaceSlot& s) {
    return (s.weight >= 600) == bold && s.italic == italic && s.name == name;
  };
  if (last_face_ < faces_.size() && same(faces_[last_face_])) return *faces_[last_face_].face;
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (same(faces_[i])) {
      last_face_ = i;
      return *faces_[i].face;
    }
  const wmf::FontFace& f = wmf::FontCache::Instance().Get(name, weight, italic);
  faces_.push_back(FaceSlot{std::string(name), weight, italic, &f, wmf::IsCode39Face(name)});
  last_face_ = faces_.size() - 1;
  return f;
}

PrintEngine::Resolved PrintEngine::Font(const Control& c, const Control* band) {
  if (memo_revision_ != report_.revision || memo_font_revision_ != report_.font_revision) {
    font_memo_.clear();
    memo_revision_ = report_.revision;
    memo_font_revision_ = report_.font_revision;
  }
  if (c.no < 0 || c.no >= kFontMemoSlots) return ResolveFont(c, band);
  const auto slot = static_cast<std::size_t>(c.no);
  if (slot < font_memo_.size() && font_memo_[slot].control == &c && font_memo_[slot].band == band)
    return font_memo_[slot].font;
  const Resolved r = ResolveFont(c, band);
  if (slot >= font_memo_.size()) font_memo_.resize(slot + 1);
  font_memo_[slot] = FontMemo{&c, band, r};
  return r;
}

PrintEngine::Resolved PrintEngine::ResolveFont(const Control& c, const Control* band) {
  Resolved r;
  const FontSpec* specs[3] = {&c.font, band ? &band->font : nullptr, &report_.font};
  r.name = "Arial";
  double size = 10;
  bool face_set = false, size_set = false, weight_set = false;
  bool i_set = false, u_set = false, s_set = false, c_set = false;
  for (const FontSpec* f : specs) {
    if (!f) continue;
    if (!face_set && !f->face.empty()) r.name = f->face, face_set = true;
    if (!size_set && f->size > 0) size = f->size, size_set = true;
    if (!weight_set && f->weight > 0) r.weight = f->weight, weight_set = true;
    if (!i_set && f->italic) r.italic = *f->italic, i_set = true;
    if (!u_set && f->underline) r.underline = *f->underline, u_set = true;
    if (!s_set && f->strikeout) r.strikeout = *f->strikeout, s_set = true;
    if (!c_set && f->colour) r.colour = *f->colour, c_set = true;
  }
  // A font has at least one unit of height (a page file keeps no font of
  // none) and at most what a page file can hold.
  r.em = std::clamp(size * 20.0, 1.0, 32000.0);
  r.face = &Face(r.name, r.weight, r.italic);
  r.code39 = faces_[last_face_].code39;  // the slot Face found or made
  return r;
}

Value PrintEngine::CurrentValue(const Control& c) {
  if (override_)
    for (const auto& [no, v] : *override_)
      if (no == c.no) return v;
  return c.ref.Get();
}

std::string PrintEngine::TotalText(const Control& c) {
  auto it = totals_.find(c.no);
  Accumulator a = it == totals_.end() ? Accumulator{} : it->second;
  Value v;
  switch (c.total) {
    case TotalKind::Count:
      v = Value(a.count);
      break;
    case TotalKind::Sum:
      v = Value(a.sum);
      break;
    // An empty group averages to 0, not to a division fault.
    case TotalKind::Average:
      v = a.count ? Value(a.sum / Decimal::FromInt(a.count)) : Value(0);
      break;
    case TotalKind::Minimum:
      v = Value(a.low);
      break;
    case TotalKind::Maximum:
      v = Value(a.high);
      break;
    default:
      break;
  }
  return c.picture.empty() ? v.ToString() : Format(v, c.picture);
}

std::string PrintEngine::Text(const Control& c) {
  // A number its picture cannot show is named by the control's field.
  const std::uint64_t unshown = NumbersNotShown();
  std::string text = FormattedText(c);
  if (NumbersNotShown() != unshown && LastNotShown().empty() && !c.use.empty())
    NoteNotShown(c.total != TotalKind::None ? "the total of " + c.use
                 : c.ref.valid()            ? c.use + " " + CurrentValue(c).ToString()
                                            : c.use);
  return text;
}

std::string PrintEngine::FormattedText(const Control& c) {
  if (c.special == Special::PageNumber) {
    Value v(static_cast<std::int64_t>(ShownPage()));
    return c.picture.empty() ? v.ToString() : Format(v, c.picture);
  }
  if (c.total != TotalKind::None) return TotalText(c);
  if (!c.ref.valid()) return c.text;
  Value v = CurrentValue(c);
  std::string_view picture = c.picture;
  if (picture.empty()) {
    if (c.ref.kind == Kind::Date) picture = "@d17";
    if (c.ref.kind == Kind::Time) picture = "@t7";
  }
  return picture.empty() ? v.ToString() : Format(v, picture);
}

std::string PrintEngine::DisplayText(int no) {
  const Control* c = report_.Find(no);
  return c ? Text(*c) : std::string();
}

int PrintEngine::LineCount(int no) {
  const Control* c = report_.Find(no);
  if (!c) return 0;
  Control* band = report_.Parent(no);
  Resolved f = Font(*c, band);
  // A field's trailing blanks never make a line of their own: the count is
  // the clipped text's, without walking a padded field blank by blank.
  const std::string text = Text(*c);
  return static_cast<int>(Wrap(Clip(text), T(c->w), *f.face, f.em).size());
}

std::vector<std::string_view> PrintEngine::Wrap(std::string_view text, double width,
                                                const wmf::FontFace& face, double em) {
  std::vector<std::string_view> lines;
  // A padded field's blanks past what fill one line change nothing: the
  // line they start on overflows within that many, and the rest are dropped
  // with it. Long padding is cut to that much before the walk.
  if (const double blank = face.Advance(' ', em); blank > 0 && width > 0) {
    const std::size_t text_end = Clip(text).size();
    const std::size_t enough = static_cast<std::size_t>(width / blank) + 4;
    if (text.size() - text_end > enough) text = text.substr(0, text_end + enough);
  }
  std::size_t start = 0;
  while (true) {
    // A plain scan: find_first_of looks each character up in the set, which
    // costs more than the wrapping itself on long blank-padded fields.
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    if (end == text.size()) end = std::string_view::npos;
    std::string_view para =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Fill the paragraph greedily. Fields come padded with blanks: a
    // blank's advance is looked up once.
    const double blank = face.Advance(' ', em);
    while (true) {
      double w = 0;
      std::size_t i = 0, last_blank = std::string_view::npos;
      for (; i < para.size(); ++i) {
        double a = para[i] == ' ' ? blank : face.Advance(static_cast<unsigned char>(para[i]), em);
        if (w + a > width + 1e-6 && i > 0) break;
        if (para[i] == ' ') last_blank = i;
        w += a;
      }
      if (i == para.size()) {
        lines.push_back(para);
        break;
      }
      std::size_t cut = i, next = i;
      if (para[i] == ' ') {
        cut = i;
      } else if (last_blank != std::string_view::npos && last_blank > 0) {
        cut = last_blank;
        next = last_blank;
      }
      std::string_view line = para.substr(0, cut);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      lines.push_back(line);
      para.remove_prefix(next);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
      if (para.empty()) break;
    }
    if (end == std::string_view::npos) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

void PrintEngine::DrawBand(const Control& band, std::int32_t ox, std::int32_t oy, std::int32_t height) {
  if (band.background) {
    writer_.Rectangle(wmf::Rect{ox, oy, ox + T(band.w), oy + height}, wmf::Pen{0, 0, 5},
                      wmf::Brush{*band.background, 0});
  }
  for (const auto& c : band.controls) {
    if (c.hidden || (!closing_page_ && c.special == Special::LastPageOnly)) continue;
    if (c.literal) writer_.Literal(true);
    DrawControl(c, band, ox, oy);
    if (c.literal) writer_.Literal(false);
  }
}

void PrintEngine::DrawString(Align align, const Resolved& f, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, std::string_view text) {
  if (text.empty()) return;
  if (f.code39 && DrawBarcode(align, f, x, y, w, h, text)) return;
  double width = f.face->Width(text, f.em);
  bool clip = w > 0 && width > w + 0.5;
  // Page files hold at most 2048 characters a run; a run that long is far
  // wider than any page, so what is cut would not show.
  if (text.size() > wmf::kMaxTextRun) text = text.substr(0, wmf::kMaxTextRun);
  std::int32_t rx = align == Align::Right ? x + w : align == Align::Centre ? x + w / 2 : x;
  wmf::TextAlign a = align == Align::Right    ? wmf::TextAlign::Right
                     : align == Align::Centre ? wmf::TextAlign::Centre
                                              : wmf::TextAlign::Left;
  wmf::Font font{
      f.name, -static_cast<std::int32_t>(RoundHalfAway(f.em)), f.weight, f.italic, f.underline, f.strikeout,
      0};
  wmf::Rect r{x, y, x + w,
              y + std::max<std::int32_t>(h, static_cast<std::int32_t>(f.face->CellHeight(f.em)))};
  writer_.Text(rx, y, text, font, f.colour, a, clip ? &r : nullptr);
}

bool PrintEngine::DrawBarcode(Align align, const Resolved& f, std::int32_t x, std::int32_t y, std::int32_t w,
                              std::int32_t h, std::string_view text) {
  const auto code = Code39(text);
  // A text the font has no glyph for prints as the text it is: bars for
  // part of it would scan as another number.
  if (!code) {
    Resolved plain = f;
    plain.name = "Arial";
    plain.face = &Face(plain.name, plain.weight, plain.italic);
    plain.code39 = false;
    DrawString(align, plain, x, y, w, h, text);
    return true;
  }
  // A narrow bar as the font draws it at its size (a glyph of sixteen
  // modules is about an em and a third wide), narrower only where the
  // control would otherwise cut the code.
  // The quiet zone a scanner needs, ten narrow modules of white each side,
  // lies inside the control's box, so a border or a neighbour at the box's
  // edge stays clear of the bars.
  constexpr int kQuiet = 10;
  double narrow = f.em / 12.0;
  if (w > 0 && narrow * (code->modules + 2 * kQuiet) > w)
    narrow = static_cast<double>(w) / (code->modules + 2 * kQuiet);
  const double width = narrow * code->modules;
  const double zone = narrow * kQuiet;
  const double left = align == Align::Right    ? x + w - zone - width
                      : align == Align::Centre ? x + (w - width) / 2
                                               : x + zone;
  const std::int32_t bottom =
      y + std::max<std::int32_t>(h, static_cast<std::int32_t>(f.face->CellHeight(f.em)));
  for (const auto& bar : code->bars) {
    const auto l = static_cast<std::int32_t>(std::lround(left + bar.start * narrow));
    const auto r = static_cast<std::int32_t>(std::lround(left + (bar.start + bar.width) * narrow));
    writer_.Rectangle(wmf::Rect{l, y, std::max(r, l + 1), bottom}, wmf::Pen{0, 0, 5},
                      wmf::Brush{f.colour, 0});
  }
  // The text itself, for the outputs that show text; the players draw the
  // bars alone.
  wmf::Font font{f.name, -static_cast<std::int32_t>(std::lround(f.em)), f.weight, f.italic, false, false, 0};
  const std::string_view kept = text.substr(0, std::min(text.size(), wmf::kMaxTextRun));
  writer_.Text(static_cast<std::int32_t>(std::lround(left)), y, kept, font, f.colour, wmf::TextAlign::Left,
               nullptr);
  return true;
}

void PrintEngine::DrawControl(const Control& c, const Control& band, std::int32_t ox, std::int32_t oy) {
  std::int32_t x = ox + T(c.x), y = oy + T(c.y), w = T(c.w), h = T(c.h);
  if (c.background && c.type != ControlType::Box)
    writer_.Rectangle(wmf::Rect{x, y, x + w, y + h}, wmf::Pen{0, 0, 5}, wmf::Brush{*c.background, 0});
  switch (c.type) {
    case ControlType::String: {
      Resolved f = Font(c, &band);
      if (c.special == Special::PageCount) {
        // Blanks now, the count at Close.
        std::string blanks(kCountWidth, ' ');
        DrawString(c.align, f, x, y, w, h, blanks);
        std::uint32_t style = 0;
        while (style < count_styles_.size() &&
               (count_styles_[style].align != c.align || count_styles_[style].picture != c.picture))
          ++style;
        if (style == count_styles_.size()) count_styles_.push_back(CountStyle{c.align, c.picture});
        fixups_.push_back(CountFixup{static_cast<std::uint32_t>(page_no_),
                                     static_cast<std::uint32_t>(writer_.last_text_offset()), style});
        return;
      }
      if (const auto plain = PlainFieldText(c, override_)) {
        // A web or mail address its picture cuts still links to the whole
        // address: what shows is only part of it.
        const auto* bytes = static_cast<const char*>(c.ref.addr);
        const std::string_view field(bytes,
                                     c.ref.kind == Kind::CString ? ::strnlen(bytes, c.ref.size) : c.ref.size);
        const std::string target = plain->size() < field.size() && !Clip(field.substr(plain->size())).empty()
                                       ? wmf::LinkTarget(Clip(field))
                                       : std::string();
        if (!target.empty()) writer_.Link(target);
        DrawString(c.align, f, x, y, w, h, Clip(*plain));
        if (!target.empty()) writer_.Link({});
        return;
      }
      std::string text = Text(c);
      DrawString(c.align, f, x, y, w, h, Clip(text));
      return;
    }
    case ControlType::Text: {
      Resolved f = Font(c, &band);
      const Wrapped* done = nullptr;
      if (wrapped_band_ == &band)
        for (const auto& k : wrapped_)
          if (k.control == &c) done = &k;
      std::string text;
      std::vector<std::string_view> own;
      if (!done) {
        text = Text(c);
        own = Wrap(text, w, *f.face, f.em);
      }
      const auto& lines = done ? done->lines : own;
      // An address wrapped over several lines links from each to the whole.
      const std::string target =
          lines.size() > 1 ? wmf::LinkTarget(Clip(done ? done->text : text)) : std::string();
      if (!target.empty()) writer_.Link(target);
      double lh = f.face->CellHeight(f.em);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        std::int32_t ly = y + Saturated(static_cast<double>(i) * lh);
        if (!c.resize && ly >= y + h) break;
        DrawString(c.align, f, x, ly, w, static_cast<std::int32_t>(lh), lines[i]);
      }
      if (!target.empty()) writer_.Link({});
      return;
    }
    case ControlType::Box:
    case ControlType::Line: {
      Resolved f = Font(c, &band);
      wmf::Pen pen{f.colour, T(c.pen_width), 0};
      if (c.type == ControlType::Line)
        writer_.Line(x, y, x + w, y + h, pen);
      else
        writer_.Rectangle(wmf::Rect{x, y, x + w, y + h}, pen,
                          c.background ? wmf::Brush{*c.background, 0} : wmf::Brush{0xFFFFFF, 1});
      return;
    }
    case ControlType::Check:
    case ControlType::Radio: {
      Resolved f = Font(c, &band);
      auto side = static_cast<std::int32_t>(f.face->CellHeight(f.em) * 0.7);
      std::int32_t by = y + static_cast<std::int32_t>(f.face->CellHeight(f.em) * 0.15);
      wmf::Pen pen{f.colour, 0, 0};
      writer_.Rectangle(wmf::Rect{x, by, x + side, by + side}, pen, wmf::Brush{0xFFFFFF, 1});
      bool on = false;
      if (c.ref.valid()) {
        Value v = CurrentValue(c);
        on = c.type == ControlType::Check ? v.ToBool() : v.ToLong() == c.value;
      }  // an unbound check box or radio button prints off
      if (on) {
        if (c.type == ControlType::Check) {
          writer_.Line(x, by, x + side, by + side, pen);
          writer_.Line(x, by + side, x + side, by, pen);
        } else {
          std::int32_t m = side / 4;
          writer_.Rectangle(wmf::Rect{x + m, by + m, x + side - m, by + side - m}, wmf::Pen{f.colour, 0, 5},
                            wmf::Brush{f.colour, 0});
        }
      }
      std::int32_t tx = x + side + side / 2;
      DrawString(Align::Left, f, tx, y, std::max(0, w - (tx - x)), h, Clip(c.text));
      return;
    }
    case ControlType::Image:
      DrawImage(c, x, y, w, h);
      return;
    default:
      return;
  }
}

void PrintEngine::DrawImage(const Control& c, std::int32_t x, std::int32_t y, std::int32_t w,
                            std::int32_t h) {
  std::string file = c.ref.valid() ? std::string(Clip(CurrentValue(c).ToString())) : c.text;
  if (file.empty() || w <= 0 || h <= 0) return;
  auto it = images_.find(file);
  if (it == images_.end()) {
    std::vector<std::uint8_t> dib;
    std::error_code ec;
    // Only an existing regular file is read; anything else shows nothing.
    if (std::filesystem::is_regular_file(file, ec)) {
      cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        int iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
        if (iw > 0 && ih > 0 && iw <= 32767 && ih <= 32767) {
          auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
          std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(s)) / 4;
          if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
            dib = wmf::MakeDib(iw, ih, data, stride, true);
          } else {
            // No alpha in the file: every pixel is opaque.
            std::vector<std::uint32_t> opaque(static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih));
            for (int yy = 0; yy < ih; ++yy)
              for (int xx = 0; xx < iw; ++xx)
                opaque[static_cast<std::size_t>(yy * iw + xx)] = data[yy * stride + xx] | 0xFF000000u;
            dib = wmf::MakeDib(iw, ih, opaque.data(), static_cast<std::size_t>(iw), true);
          }
        }
      }
      cairo_surface_destroy(s);
    }
    if (images_.size() >= 16) images_.clear();
    it = images_.emplace(file, std::move(dib)).first;
  }
  if (!it->second.empty()) writer_.Image(wmf::Rect{x, y, x + w, y + h}, it->second);
}

}  // namespace tv::report
