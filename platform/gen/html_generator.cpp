#include "platform/gen/html_generator.h"

#include <algorithm>
#include <cctype>

#include "platform/gen/grid.h"
#include "platform/gen/image.h"
#include "platform/gen/output_file.h"
#include "platform/gen/text_encoding.h"

namespace tv::gen {
namespace {

std::string Escape(std::string_view cp1252) {
  std::string out;
  for (char c : Cp1252ToUtf8(cp1252)) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// File and anchor names come from a configured text: keep them to characters
// that need no quoting in a URL or a path.
std::string SafeName(std::string_view s) {
  std::string out;
  for (unsigned char c : s)
    out.push_back(std::isalnum(c) || c == '_' || c == '-' || c == '.' ? static_cast<char>(c) : '_');
  return out;
}

}  // namespace

void HTMLReportGenerator::SetNavigationTexts(std::string_view first, std::string_view last, std::string_view next,
                                             std::string_view prior, std::string_view select_page,
                                             std::string_view page_prefix, std::string_view load_page) {
  nav_ = {std::string(first),       std::string(last),        std::string(next),     std::string(prior),
          std::string(select_page), std::string(page_prefix), std::string(load_page)};
}

void HTMLReportGenerator::SetSubDirectories(bool on, std::string_view files_suffix, std::string_view images_suffix) {
  sub_dirs_ = on;
  files_suffix_ = SafeName(files_suffix);
  images_suffix_ = SafeName(images_suffix);
}

std::vector<std::filesystem::path> HTMLReportGenerator::Write(const PageSource& pages,
                                                              const std::filesystem::path& file) {
  const GridLayout layout = AnalyseLayout(pages);
  const std::size_t count = pages.PageCount();
  const std::string stem = file.stem().string();
  const auto folder = file.parent_path();
  const std::string prefix = SafeName(nav_[5]);
  const std::string files_dir = sub_dirs_ ? stem + files_suffix_ : std::string();
  const std::string images_dir = sub_dirs_ ? stem + images_suffix_ : std::string();

  // Where page n (0-based) lives, relative to the folder of the main file.
  auto page_rel = [&](std::size_t n) -> std::string {
    if (n == 0) return file.filename().string();
    const std::string name = stem + "_" + prefix + std::to_string(n + 1) + ".html";
    return files_dir.empty() ? name : files_dir + "/" + name;
  };
  // A link from page `from` to page `to`.
  auto link = [&](std::size_t from, std::size_t to) -> std::string {
    if (single_file_) return "#" + prefix + std::to_string(to + 1);
    const bool from_sub = from > 0 && !files_dir.empty();
    if (!from_sub) return page_rel(to);
    if (to == 0) return "../" + page_rel(0);
    return stem + "_" + prefix + std::to_string(to + 1) + ".html";
  };
  auto head = [&]() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escape(document_name_) +
           "</title>\n<style>table{border-collapse:collapse}td{padding:0 .4em;white-space:nowrap;"
           "vertical-align:top}td.r{text-align:right}nav{margin:.5em 0}</style></head><body>\n";
  };
  auto navigation = [&](std::size_t n) {
    std::string s = "<nav>";
    auto a = [&](std::size_t to, const std::string& text) {
      s += "<a href=\"" + link(n, to) + "\">" + Escape(text) + "</a> ";
    };
    a(0, nav_[0]);
    if (n > 0) a(n - 1, nav_[3]);
    if (n + 1 < count) a(n + 1, nav_[2]);
    a(count - 1, nav_[1]);
    s += "<label>" + Escape(nav_[4]) + " <select>";
    for (std::size_t i = 0; i < count; ++i)
      s += "<option value=\"" + link(n, i) + "\"" + (i == n ? " selected" : "") + ">" + std::to_string(i + 1) +
           "</option>";
    s += "</select></label> <button type=\"button\" onclick=\"location.href=this.previousElementSibling"
         ".querySelector('select').value\">" +
         Escape(nav_[6]) + "</button></nav>\n";
    return s;
  };

  std::vector<std::filesystem::path> written;
  std::vector<OutputFile> outputs;
  if (single_file_) {
    outputs.emplace_back(file);
    outputs.back().Write(head());
  }
  std::size_t image_no = 0;
  const int columns = std::max(1, layout.columns.Count());
  ForEachGridPage(pages, [&](std::size_t n, const GridPage& page, const std::vector<GridRow>& rows) {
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
      WriteFileAtomically(folder / rel, EncodePng(*rgb));
      html += "<tr><td colspan=\"" + std::to_string(columns) + "\"><img src=\"" + (in_sub ? "../" : "") + rel +
              "\" alt=\"\"></td></tr>\n";
    };
    html += "<table>\n";
    for (const auto& row : rows) {
      while (next_image < images.size() && images[next_image]->dest.top <= row.top) emit_image(*images[next_image++]);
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
      for (int c = 0; c < columns; ++c) html += (right[c] ? "<td class=\"r\">" : "<td>") + cells[c] + "</td>";
      html += "</tr>\n";
    }
    while (next_image < images.size()) emit_image(*images[next_image++]);
    html += "</table>\n</div>\n";
    if (single_file_) {
      outputs.front().Write(html);
    } else {
      html += "</body></html>\n";
      OutputFile out(folder / page_rel(n));
      out.Write(html);
      if (n == 0) {
        // The main file gets its name last: while it is missing the output
        // is visibly incomplete.
        outputs.push_back(std::move(out));
        return;
      }
      out.Commit();
      written.push_back(out.path());
    }
  });
  if (single_file_) outputs.front().Write("</body></html>\n");
  outputs.front().Commit();
  written.insert(written.begin(), outputs.front().path());
  return written;
}

}  // namespace tv::gen
