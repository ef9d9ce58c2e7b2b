/*
 * Runs a preview as a loop over text actions: NextAction supplies one, and RPM_REPORTPREVIEW
 * parses its verb and prints, saves, draws pictures or ends with 1 or 2. Saving goes through a
 * target registered beforehand and looked up by the handle in SAVEASREF. The handle table, the
 * host's actions, the print handler and the summary are thread-local, so they must be set on the
 * thread that runs the preview; the folder for kept pages is one for the process. RPM_CLEANUPFILES
 * deletes the page files and so comes after the last use of them.
 */
#include "platform/previewer/previewer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/gen/page_files.h"
#include "platform/gen/pdf_generator.h"
#include "platform/ui/session.h"
#include "platform/wmf/cairo_player.h"

namespace tv::previewer {
namespace {

// Maps handles to targets it does not own. Numbers start at 1, so the SAVEASREF of a cleared
// record, 0, finds no target.
struct Handles {
  std::map<std::uint32_t, PreviewSaveAsTarget*> targets;
  std::uint32_t next = 1;
};
thread_local Handles t_handles;
thread_local std::vector<std::string> t_actions;
thread_local PrintHandler t_print;
thread_local PreviewSummary t_summary;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void Note(const std::string& text) { ui::Session::Current().Note("previewer: " + text); }

std::optional<std::string> NextAction() {
  // The script's answer first; the host's actions are no picker the user
  // answered (the transcript shows what they did, not a cancelled choice),
  // and with neither the user is asked.
  auto& session = ui::Session::Current();
  // With host actions waiting and no script answer, Choose is skipped. A Choose that comes back
  // empty falls through to the host's actions, if there are any.
  if (session.ScriptAnswers("RPM_REPORTPREVIEW") || t_actions.empty()) {
    if (auto a = session.Choose("RPM_REPORTPREVIEW")) return a;
  }
  if (!t_actions.empty()) {
    std::string a = t_actions.front();
    t_actions.erase(t_actions.begin());
    return a;
  }
  return std::nullopt;
}

// "marked 1,3" / "page 2" / nothing, after the verb's object. Answers the
// 1-based pages, or all pages; pages the report does not have are kept
// apart in `missing`.
struct Selection {
  bool all = true, one = false;
  std::vector<int> pages;
  std::vector<int> missing;
};
// With 5 pages, "marked 1,3,9" gives pages {1, 3} and missing {9}; "page 2" sets one and pages
// {2}; no word at all leaves all true. A first word other than "page" is treated like "marked".
// Pages are listed singly: "2-4" reads as 2 and -4, and -4 lands in missing.
Selection ParseSelection(std::istringstream& in, std::size_t count) {
  Selection s;
  std::string word;
  if (!(in >> word)) return s;
  std::string list;
  std::getline(in, list);
  s.all = false;
  s.one = Lower(word) == "page";
  for (auto& c : list)
    if (c == ',') c = ' ';
  std::istringstream nums(list);
  int n;
  while (nums >> n) {
    if (n >= 1 && static_cast<std::size_t>(n) <= count)
      s.pages.push_back(n);
    else
      s.missing.push_back(n);
  }
  // Erased rather than resized: GCC 12 warns wrongly about resize here.
  if (s.one && s.pages.size() > 1) s.pages.erase(s.pages.begin() + 1, s.pages.end());
  return s;
}

// A selection of pages the report does not have (or of none) prints and
// saves nothing: it is refused with what the report has, rather than
// passing for an output that was made.
bool Refused(const Selection& sel, std::size_t count) {
  // One missing page refuses the whole selection, even beside pages that exist: "marked 1,9" of 5
  // pages prints nothing. A selection of all pages passes even when the queue is empty.
  if (sel.all || (!sel.pages.empty() && sel.missing.empty())) return false;
  const std::string has = "the report has " + std::to_string(count) + " page" + (count == 1 ? "" : "s");
  std::string text =
      sel.missing.empty() ? "No page is chosen" : "No page " + std::to_string(sel.missing.front());
  ui::Session::Current().Refusal(text + ": " + has, "Preview", "Exclamation");
  return true;
}

void DefaultPrint(const wmf::PageList& pages, int copies, std::string_view title) {
  const char* env = std::getenv("TOLVAN_SPOOL");
  const std::filesystem::path folder =
      env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "tolvan-spool";
  std::string stem(title.empty() ? std::string_view("report") : title);
  // Blanks, slashes and dots become underscores, so the title adds no folder to the path: "Sales
  // 5/6" gives "Sales_5_6".
  for (auto& c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
  std::filesystem::path file;
  // Counts up to the first unused number, so an earlier print of the same title stays.
  for (int n = 1;; ++n) {
    file = folder / (stem + "-" + std::to_string(n) + ".pdf");
    if (!std::filesystem::exists(file)) break;
  }
  gen::PDFReportGenerator pdf;
  pdf.SetFileName(file.string());
  gen::OutputPageFiles(pdf, pages);
  // One PDF is written however many copies are asked for; the count only appears in the note.
  Note("printed " + std::to_string(pages.size()) + " page(s), " + std::to_string(copies) + " copies, to " +
       file.string());
}

namespace fs = std::filesystem;

// The pictures of the pages, "<title>-<n>.png", into a folder: drawn into a
// folder of their own beside it and moved in only when every page is drawn,
// so a failure leaves no part of a set; pictures of the same title that an
// earlier, longer run left there go, so the folder holds one set.
void WritePictures(const wmf::PageList& queue, const fs::path& folder, const std::string& title) {
  std::error_code ec;
  // Looks at the path itself and does not follow a link, so a link to a folder is refused like a
  // plain file.
  const auto status = fs::symlink_status(folder, ec);
  const bool exists = fs::exists(status);
  if (exists && !fs::is_directory(status)) throw std::runtime_error(folder.string() + " is not a folder");
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path());
  // A name beside an absent folder is on the file system it will be created in, as rename needs.
  // For "out/" the parent path "out" is used, or the template would land inside the folder as
  // "out/.XXXXXX".
  std::string staging = (folder.has_filename() ? folder : folder.parent_path()).string() + ".XXXXXX";
  if (::mkdtemp(staging.data()) == nullptr)
    throw std::runtime_error("cannot create a folder beside " + folder.string() + ": " +
                             std::strerror(errno));
  // Removes the staging folder on each way out, exceptions included. It is built after mkdtemp has
  // replaced the X's in place, so it holds the real name. Errors are swallowed because a
  // destructor that throws during unwinding ends the program.
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
  } cleanup{staging};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    names.push_back(title + "-" + std::to_string(i + 1) + ".png");
    wmf::RenderPng(queue[i], fs::path(staging) / names.back());
  }
  if (!exists) {
    if (::rename(staging.c_str(), folder.c_str()) != 0)
      throw std::runtime_error("cannot write " + folder.string() + ": " + std::strerror(errno));
    // The staging name is gone after the rename; an empty path tells Cleanup there is nothing to
    // remove.
    cleanup.path.clear();
    return;
  }
  // In a folder that already exists, each file replaces its namesake in turn. Old pictures are
  // removed only after all these moves have succeeded.
  for (const auto& name : names)
    if (::rename((fs::path(staging) / name).c_str(), (folder / name).c_str()) != 0)
      throw std::runtime_error("cannot write " + (folder / name).string() + ": " + std::strerror(errno));
  const std::string head = title + "-";
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // For the title "Sales" the head has 6 characters and ".png" has 4, so "Sales-4.png" with 11
    // goes on and "Sales-.png" with 10 does not. Without the length test the latter would pass
    // all_of below, which is true for an empty range.
    if (!name.starts_with(head) || !name.ends_with(".png") || name.size() <= head.size() + 4) continue;
    const std::string_view number(name.data() + head.size(), name.size() - head.size() - 4);
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (e.is_regular_file(ec) && !e.is_symlink(ec)) fs::remove(e.path(), ec);
  }
}

}  // namespace

// Keeps only the address: the target must outlive its handle, so its owner calls
// ReleaseSaveAsTarget before destroying it. A handle resolves only on the thread that registered
// it.
std::uint32_t RegisterSaveAsTarget(PreviewSaveAsTarget& target) {
  const std::uint32_t h = t_handles.next++;
  t_handles.targets[h] = &target;
  return h;
}

void ReleaseSaveAsTarget(std::uint32_t handle) { t_handles.targets.erase(handle); }

PreviewSaveAsTarget* ResolveSaveAsTarget(std::uint32_t handle) {
  auto it = t_handles.targets.find(handle);
  return it == t_handles.targets.end() ? nullptr : it->second;
}

void SetPreviewActions(std::vector<std::string> actions) { t_actions = std::move(actions); }

std::optional<std::string> PlannedSave() {
  // As NextAction takes them: a script's answer comes first.
  if (t_actions.empty() || ui::Session::Current().ScriptAnswers("RPM_REPORTPREVIEW")) return std::nullopt;
  // Reads a copy, so the action stays in the list for NextAction. With "save PDF" the third read
  // fails and PDF is returned; "save PDF page 2" has one more word and gives none.
  std::istringstream in(t_actions.front());
  std::string verb, target, more;
  in >> verb >> target;
  // A selection of pages is no whole report.
  if (Lower(verb) != "save" || target.empty() || (in >> more)) return std::nullopt;
  return target;
}

// An empty handler brings DefaultPrint back, since the print action tests it before each call.
void SetPrintHandler(PrintHandler handler) { t_print = std::move(handler); }
PreviewSummary LastPreviews() { return t_summary; }
void ResetLastPreviews() { t_summary = {}; }
void NoteOwnOutput() { t_summary.own_output = true; }

// Each action runs to its end before the next is fetched. A refusal, a missing target or an
// exception sets failed and the loop goes on, so later actions still run and the final answer is
// 2. An unknown verb is noted without counting as a failure.
std::uint8_t RPM_REPORTPREVIEW(wmf::PageList& queue, PreviewerParams& params, const void*,
                               std::uint8_t option_a, std::uint8_t option_b, std::uint8_t option_c,
                               std::string_view translation_file, PreviewerSaveAs& save_as) {
  const std::string title(params.LSIREPORTTITLE.clipped());
  ++t_summary.previews;
  t_summary.pages += queue.size();
  // 40000 pages are reported as 32767; the cast alone would give a negative count.
  params._RPM_PAGECOUNT = static_cast<std::int16_t>(std::min<std::size_t>(queue.size(), 32767));
  {
    std::ostringstream s;
    s << "preview of " << params.LSIPROCEDURENAME.clipped() << ", " << queue.size() << " page(s); options "
      << int(params.LSIOPTIONS1) << "," << int(params.LSIOPTIONS2) << "," << int(params.LSIOPTIONS3) << ","
      << int(params.LSIOPTIONS4) << "," << int(params.LSIOPTIONS5) << "," << int(params.LSIOPTIONS6)
      << "; arguments " << int(option_a) << "," << int(option_b) << "," << int(option_c) << " \""
      << translation_file << "\"; page text \"" << params.LSISTRINGTEXT.clipped() << "\" \""
      << params.LSICONNECTORTEXT.clipped() << "\"; save key " << std::int32_t(save_as.TRAPKEYCODE);
    Note(s.str());
  }
  const int copies = std::max<int>(1, std::int16_t(params.LSICOPIES));
  const int start = std::max<int>(1, std::int16_t(params.LSISTARTPAGE));
  if (start > 1) Note("would open at page " + std::to_string(start));

  // Pages count from 1 and the queue from 0. Called after Refused, so each number is one the queue
  // has.
  auto files_of = [&](const Selection& sel) {
    if (sel.all) return queue;
    wmf::PageList files;
    for (int p : sel.pages) files.push_back(queue.Name(static_cast<std::size_t>(p - 1)));
    return files;
  };

  bool failed = false;  // an output or a print could not be made
  while (auto action = NextAction()) {
    std::istringstream in(*action);
    std::string verb;
    in >> verb;
    verb = Lower(verb);
    try {
      if (verb == "close" || verb.empty()) {
        Note(failed ? "closed after a failed output" : "closed");
        return failed ? 2 : 1;
      }
      if (verb == "abort") {
        Note("cancelled");
        return 2;
      }
      if (verb == "print") {
        const Selection sel = ParseSelection(in, queue.size());
        if (Refused(sel, queue.size())) {
          failed = true;
          continue;
        }
        const auto files = files_of(sel);
        if (files.empty()) {
          Note("nothing to print");
          continue;
        }
        params._RPM_OUTPUTUSED = 1;
        (t_print ? t_print : PrintHandler(DefaultPrint))(files, copies, title);
        t_summary.output = true;
      } else if (verb == "save") {
        std::string target;
        in >> target;
        const Selection sel = ParseSelection(in, queue.size());
        if (Refused(sel, queue.size())) {
          failed = true;
          continue;
        }
        // The handle was stored as a signed LONG; the two casts give its 32 bits back unchanged,
        // also above 0x7FFFFFFF.
        PreviewSaveAsTarget* out =
            ResolveSaveAsTarget(static_cast<std::uint32_t>(std::int32_t(save_as.SAVEASREF)));
        if (!out) {
          Note("no save-as target for \"" + target + "\"");
          // Nothing was saved: the output asked for was not made, and the
          // caller learns why.
          ui::Session::Current().Reason("the preview cannot be saved as " + target);
          failed = true;
          continue;
        }
        // 0 stands for no match, so a target numbered 0 cannot be chosen. Where two names differ
        // only in case, the later one wins.
        std::int32_t id = 0;
        for (const auto& [n, name] : out->PreviewTargets())
          if (Lower(name) == Lower(target)) id = n;
        if (id == 0) {
          Note("no target named \"" + target + "\"");
          ui::Session::Current().Reason("the preview cannot be saved as " + target +
                                        ": the report offers no such target");
          failed = true;
          continue;
        }
        out->SetTargetId(id);
        // A target that fails says so in a message of its own: the pages
        // were not saved through it.
        const auto failures = [] {
          const auto& messages = ui::Session::Current().GetTranscript().Messages();
          return std::count_if(messages.begin(), messages.end(), [](const ui::MessageRecord& m) {
            return m.failure || m.icon == ui::icon::Hand;
          });
        };
        // OutputPreviewPages returns nothing, so short of an exception the messages it adds are
        // the only sign of failure. Counting before and after keeps an earlier failure from being
        // charged to this save.
        const auto failed_before = failures();
        std::vector<std::string> marked;
        if (sel.one) {
          if (sel.pages.empty()) continue;
          out->SetOnePage(sel.pages.front());
          out->OutputPreviewPages(queue, nullptr, false);
          // Back to 0 so that a later save is not limited to this page.
          out->SetOnePage(0);
        } else if (!sel.all) {
          for (int p : sel.pages) marked.push_back(queue.Name(static_cast<std::size_t>(p - 1)));
          out->OutputPreviewPages(queue, &marked, false);
        } else {
          out->OutputPreviewPages(queue, nullptr, false);
        }
        // The target stays chosen only for this save.
        out->SetTargetId(0);
        if (failures() != failed_before) {
          Note("not saved through " + target);
          failed = true;
          continue;
        }
        params._RPM_OUTPUTUSED = 1;
        t_summary.output = true;
        Note("saved through " + target);
      } else if (verb == "png") {
        std::string folder;
        // Reads the rest of the line, so a folder name may contain blanks, unlike a target name,
        // which is one word.
        std::getline(in >> std::ws, folder);
        if (folder.empty()) folder = ".";
        WritePictures(queue, folder, title.empty() ? std::string("page") : title);
        // Unlike print and save, this leaves _RPM_OUTPUTUSED alone.
        t_summary.output = true;
        Note("wrote " + std::to_string(queue.size()) + " picture(s) to " + folder);
      } else {
        Note("unknown action \"" + *action + "\"");
      }
    } catch (const std::exception& e) {
      // A failed output is shown to the user; the preview stays open, but
      // the run is no longer a completed one.
      failed = true;
      ui::Session::Current().Failure(std::string("|") + e.what() + "|", "Preview", "Exclamation");
    }
  }
  Note(failed ? "closed after a failed output" : "closed");
  return failed ? 2 : 1;
}

namespace {
// Shared by all threads and used without a lock, so KeepPagesIn must be called before another
// thread cleans up.
std::string& KeepFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

void KeepPagesIn(std::string folder) { KeepFolder() = std::move(folder); }

void RPM_CLEANUPFILES(const wmf::PageList& queue) {
  if (const auto& keep = KeepFolder(); !keep.empty()) {
    // Errors while keeping pages are ignored: a failed copy leaves its number unused, and the
    // deletion below still runs.
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    int n = 0;
    for (const auto& name : queue) {
      char file[32];
      std::snprintf(file, sizeof file, "page%05d.wmf", ++n);
      std::filesystem::copy_file(name, std::filesystem::path(keep) / file,
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
  }
  for (const auto& name : queue) {
    std::error_code ec;
    // The status is that of the name itself, so a symbolic link, like an absent file, is left
    // alone.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ec)))
      std::filesystem::remove(name, ec);
  }
}

}  // namespace tv::previewer
