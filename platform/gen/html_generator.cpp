#include "platform/gen/html_generator.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/core/strfun.h"
#include "platform/gen/grid.h"
#include "platform/gen/image.h"
#include "platform/gen/output_file.h"
#include "platform/gen/text_encoding.h"
#include "platform/os/run_files.h"

namespace tv::gen {
namespace {

// A page's text (Windows-1252) as the page's UTF-8, its markup escaped.
std::string Escape(std::string_view cp1252) { return EscapeMarkup(Cp1252ToUtf8(cp1252)); }

// File and anchor names come from a configured text: keep them to characters
// that need no quoting in a URL or a path.
std::string SafeName(std::string_view s) {
  std::string out;
  for (unsigned char c : s)
    out.push_back(std::isalnum(c) || c == '_' || c == '-' || c == '.' ? static_cast<char>(c) : '_');
  return out;
}

// A link target: anything but the characters a URL path may carry as they
// are is percent-encoded, so a quote or a blank in a file name can end
// neither the attribute nor the script string it stands in.
std::string UrlPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/' || c == '#') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

namespace fs = std::filesystem;

// A name beside `final` that nothing else uses, made as an empty folder of
// this run's (removed on a signal, or by the next run if this one is killed).
fs::path MakeTempFolder(const fs::path& final, int& slot) {
  fs::path made = os::MakeStagedFolder(final, slot);
  if (made.empty())
    throw GenError("cannot create a folder beside " + final.string() + ": " + std::strerror(errno),
                   std::strerror(errno));
  return made;
}

// A folder of the output's own: filled under a temporary name beside where
// it belongs and put in place only when the whole output is written. The
// folder an earlier output left under that name goes: its pages (perhaps of
// other rows, or more of them) must never stand beside the new ones.
class StagedFolder {
 public:
  explicit StagedFolder(fs::path final) : final_(std::move(final)), temp_(MakeTempFolder(final_, slot_)) {}
  ~StagedFolder() {
    std::error_code ec;
    if (!temp_.empty()) fs::remove_all(temp_, ec);
    os::ForgetRunPath(slot_);
  }
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;
  const fs::path& temp() const { return temp_; }

  // Replaces what stands under the final name (not following a link) with
  // the new folder; an empty new folder only clears the way.
  void Commit() {
    std::error_code ec;
    const bool empty = fs::is_empty(temp_, ec);
    if (fs::exists(fs::symlink_status(final_, ec))) {
      int trash_slot = -1;
      const fs::path trash = MakeTempFolder(final_, trash_slot);
      if (::rename(final_.c_str(), (trash / "old").c_str()) != 0) {
        const std::string why = std::strerror(errno);
        fs::remove_all(trash, ec);
        os::ForgetRunPath(trash_slot);
        throw GenError("cannot replace " + final_.string() + ": " + why, why);
      }
      fs::remove_all(trash, ec);
      os::ForgetRunPath(trash_slot);
    }
    if (empty) return;  // the destructor removes the empty folder
    if (::rename(temp_.c_str(), final_.c_str()) != 0)
      throw GenError("cannot write " + final_.string() + ": " + std::strerror(errno), std::strerror(errno));
    temp_.clear();
    os::ForgetRunPath(slot_);
    slot_ = -1;
  }

  // Moves each file beside the folder's final place (the folder itself goes
  // with the object): for outputs whose pages sit beside the main file.
  void SpreadInto(const fs::path& folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(temp_)) {
      const fs::path to = folder / e.path().filename();
      if (::rename(e.path().c_str(), to.c_str()) != 0)
        throw GenError("cannot write " + to.string() + ": " + std::strerror(errno));
    }
  }

 private:
  fs::path final_;
  int slot_ = -1;
  fs::path temp_;
};

// Page and picture files an earlier output of the same name left beside the
// main file ("<stem>_<prefix><n>.html", "<stem>_img<n>.png") that this output
// did not write again.
void RemoveStaleBeside(const fs::path& folder, const std::string& stem, const std::string& prefix,
                       const std::vector<fs::path>& kept) {
  auto numbered = [](std::string_view name, std::string_view head, std::string_view tail) {
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
      return false;
    const auto digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& e : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    const std::string name = e.path().filename().string();
    if (!numbered(name, stem + "_" + prefix, ".html") && !numbered(name, stem + "_img", ".png")) continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    if (std::find(kept.begin(), kept.end(), folder / name) == kept.end()) stale.push_back(e.path());
  }
  for (const auto& f : stale) fs::remove(f, ec);
}

}  // namespace

void HTMLReportGenerator::SetNavigationTexts(std::string_view first, std::string_view last,
                                             std::string_view next, std::string_view prior,
                                             std::string_view select_page, std::string_view page_prefix,
                                             std::string_view load_page) {
  nav_ = {std::string(first),       std::string(last),        std::string(next),     std::string(prior),
          std::string(select_page), std::string(page_prefix), std::string(load_page)};
}

void HTMLReportGenerator::SetSubDirectories(bool on, std::string_view files_suffix,
                                            std::string_view images_suffix) {
  sub_dirs_ = on;
  files_suffix_ = SafeName(files_suffix);
  images_suffix_ = SafeName(images_suffix);
}

std::vector<std::filesystem::path> HTMLReportGenerator::Write(const PageSource& pages,
                                                              const std::filesystem::path& file) {
  const GridLayout layout = AnalyseLayout(pages, &kCheckBoxWords);
  const std::size_t count = pages.PageCount();
  const std::string stem = file.stem().string();
  const auto folder = file.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
  }
  const std::string prefix = SafeName(nav_[5]);
  const std::string files_dir = sub_dirs_ ? stem + files_suffix_ : std::string();
  const std::string images_dir = sub_dirs_ ? stem + images_suffix_ : std::string();
  // Pages after the first and the pictures are written into folders of this
  // output's own and put in place when everything is written.
  StagedFolder staged_pages(folder / (files_dir.empty() ? stem + "_pages" : files_dir));
  StagedFolder staged_images(folder / (images_dir.empty() ? stem + "_pictures" : images_dir));

  auto page_name = [&](std::size_t n) { return stem + "_" + prefix + std::to_string(n + 1) + ".html"; };
  // Where page n (0-based) lives, relative to the folder of the main file.
  auto page_rel = [&](std::size_t n) -> std::string {
    if (n == 0) return file.filename().string();
    return files_dir.empty() ? page_name(n) : files_dir + "/" + page_name(n);
  };
  // A link from page `from` to page `to`.
  auto link = [&](std::size_t from, std::size_t to) -> std::string {
    if (single_file_) return "#" + prefix + std::to_string(to + 1);
    const bool from_sub = from > 0 && !files_dir.empty();
    if (!from_sub) return UrlPath(page_rel(to));
    if (to == 0) return "../" + UrlPath(page_rel(0));
    return UrlPath(page_name(to));
  };
  // The page chooser: a number and a button that loads that page. Its
  // script is the same in every page, so a page costs the same however many
  // pages the report has.
  auto head = [&]() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escape(document_name_) +
           "</title>\n<style>table{border-collapse:collapse}td{padding:0 .4em;white-space:nowrap;"
           "vertical-align:top}td.r{text-align:right}nav{margin:.5em 0}nav input{width:5em}</style>\n"
           "<script>function loadPage(b){var v=b.parentNode,n=parseInt(v.querySelector('input').value,10);"
           "if(!(n>=1))return;n=Math.min(n,+v.dataset.count);"
           "location.href=n==1?v.dataset.first:v.dataset.before+n+v.dataset.after;}</script>"
           "</head><body>\n";
  };
  auto navigation = [&](std::size_t n) {
    // Links to page k > 1 are "before" + k + "after" from this page.
    std::string before, after;
    if (single_file_) {
      before = "#" + prefix;
    } else {
      const bool from_sub = n > 0 && !files_dir.empty();
      before =
          UrlPath((from_sub || files_dir.empty() ? std::string() : files_dir + "/") + stem + "_" + prefix);
      after = ".html";
    }
    std::string s = "<nav data-count=\"" + std::to_string(count) + "\" data-first=\"" + link(n, 0) +
                    "\" data-before=\"" + before + "\" data-after=\"" + after + "\">";
    auto a = [&](std::size_t to, const std::string& text) {
      s += "<a href=\"" + link(n, to) + "\">" + Escape(text) + "</a> ";
    };
    a(0, nav_[0]);
    if (n > 0) a(n - 1, nav_[3]);
    if (n + 1 < count) a(n + 1, nav_[2]);
    a(count - 1, nav_[1]);
    s += "<label>" + Escape(nav_[4]) + " <input type=\"number\" min=\"1\" max=\"" + std::to_string(count) +
         "\" value=\"" + std::to_string(n + 1) +
         "\"></label> <button type=\"button\" onclick=\"loadPage(this)\">" + Escape(nav_[6]) +
         "</button></nav>\n";
    return s;
  };

  std::vector<fs::path> pages_written, images_written;  // final paths
  std::optional<OutputFile> main;
  if (single_file_) {
    main.emplace(file);
    main->Write(head());
  }
  std::size_t image_no = 0;
  const int columns = std::max(1, layout.columns.Count());
  ForEachGridPage(
      pages, &kCheckBoxWords, [&](std::size_t n, const GridPage& page, const std::vector<GridRow>& rows) {
        std::string html;
        if (!single_file_) html = head();
        html += "<div class=\"page\" id=\"" + prefix + std::to_string(n + 1) + "\">\n";
        if (count > 1 || !single_file_) html += navigation(n);
        // Images in their own rows, placed among the text rows by height.
        std::vector<const GridImage*> images;
        for (const auto& im : page.images) images.push_back(&im);
        std::sort(images.begin(), images.end(),
                  [](const GridImage* a, const GridImage* b) { return a->dest.top < b->dest.top; });
        std::size_t next_image = 0;
        const bool in_sub = !single_file_ && n > 0 && !files_dir.empty();
        auto emit_image = [&](const GridImage& im) {
          auto rgb = DecodeDib(im.dib);
          if (!rgb) return;
          const std::string name = stem + "_img" + std::to_string(++image_no) + ".png";
          const std::string rel = images_dir.empty() ? name : images_dir + "/" + name;
          WriteFileAtomically(staged_images.temp() / name, EncodePng(*rgb));
          images_written.push_back(folder / rel);
          // Drawn at its place's size on the page, in CSS pixels (96 an inch),
          // whatever the pixels of the picture itself.
          const double upi = page.info.units_per_inch ? page.info.units_per_inch : 1440;
          auto pixels = [&](std::int32_t units) {
            return std::to_string(std::max<long>(1, std::lround(std::abs(units) * 96.0 / upi)));
          };
          const std::string width = pixels(im.dest.right - im.dest.left);
          const std::string height = pixels(im.dest.bottom - im.dest.top);
          // A picture of fewer pixels than its place is drawn with square
          // pixels, as the page shows it, never blurred into a gradient.
          const bool enlarged = rgb->width < std::stoi(width) || rgb->height < std::stoi(height);
          html += "<tr><td colspan=\"" + std::to_string(columns) + "\"><img src=\"" + (in_sub ? "../" : "") +
                  UrlPath(rel) + "\" width=\"" + width + "\" height=\"" + height + "\"" +
                  (enlarged ? " style=\"image-rendering: pixelated\"" : "") + " alt=\"\"></td></tr>\n";
        };
        html += "<table>\n";
        for (const auto& row : rows) {
          while (next_image < images.size() && images[next_image]->dest.top <= row.top)
            emit_image(*images[next_image++]);
          std::vector<std::string> cells(columns);
          std::vector<bool> right(columns, false);
          for (const GridRun* r : row.runs) {
            const int c = layout.columns.ColumnOf(*r);
            std::string text = Escape(r->text);
            if (r->bold) text = "<b>" + text + "</b>";
            if (r->italic) text = "<i>" + text + "</i>";
            if (!cells[c].empty()) cells[c] += " ";
            cells[c] += text;
            if (r->align == wmf::TextAlign::Right) right[c] = true;
          }
          html += "<tr>";
          for (int c = 0; c < columns; ++c)
            html += (right[c] ? "<td class=\"r\">" : "<td>") + cells[c] + "</td>";
          html += "</tr>\n";
        }
        while (next_image < images.size()) emit_image(*images[next_image++]);
        html += "</table>\n</div>\n";
        if (single_file_) {
          main->Write(html);
        } else if (n == 0) {
          // The main file gets its name last: while it is missing the output
          // is visibly incomplete.
          main.emplace(file);
          main->Write(html + "</body></html>\n");
        } else {
          html += "</body></html>\n";
          WriteFileAtomically(staged_pages.temp() / page_name(n), html);
          pages_written.push_back(folder / page_rel(n));
        }
      });
  if (single_file_) main->Write("</body></html>\n");
  if (sub_dirs_) {
    staged_pages.Commit();
    staged_images.Commit();
  } else {
    staged_pages.SpreadInto(folder);
    staged_images.SpreadInto(folder);
    std::vector<fs::path> kept = pages_written;
    kept.insert(kept.end(), images_written.begin(), images_written.end());
    RemoveStaleBeside(folder, stem, prefix, kept);
  }
  main->Commit();
  std::vector<fs::path> written{main->path()};
  written.insert(written.end(), pages_written.begin(), pages_written.end());
  return written;
}

}  // namespace tv::gen
