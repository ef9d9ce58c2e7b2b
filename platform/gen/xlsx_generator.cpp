#include "platform/gen/xlsx_generator.h"

#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/core/regional.h"
#include "platform/gen/font_metrics.h"
#include "platform/gen/grid.h"
#include "platform/gen/image.h"
#include "platform/gen/output_file.h"
#include "platform/gen/text_encoding.h"
#include "platform/os/kept_files.h"
#include "platform/os/run_files.h"

namespace tv::gen {

std::optional<ParsedNumber> ParseReportNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  ParsedNumber n;
  // A unit the picture writes after the figures.
  for (std::string_view unit : {std::string_view("%"), std::string_view("hrs")}) {
    if (s.size() > unit.size() && s.ends_with(unit)) {
      n.unit = std::string(unit);
      s.remove_suffix(unit.size());
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      break;
    }
  }
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  } else if (s.back() == '-') {
    negative = true;
    s.remove_suffix(1);
  }
  // The currency signs a picture puts before the figures: pound, dollar,
  // euro, yen.
  auto is_currency = [](char c) { return c == '\xA3' || c == '$' || c == '\x80' || c == '\xA5'; };
  if (!s.empty() && is_currency(s.front())) {
    n.currency = s.front();
    s.remove_prefix(1);
    if (!negative && !s.empty() && s.front() == '-') {
      negative = true;
      s.remove_prefix(1);
    }
  }
  if (s.empty()) return std::nullopt;
  std::string digits;
  std::size_t point = s.find('.');
  std::string_view whole = s.substr(0, point);
  std::string_view frac = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
  if (whole.empty()) return std::nullopt;
  // Grouping commas must sit every three digits from the point.
  if (whole.find(',') != std::string_view::npos) {
    n.grouped = true;
    std::size_t group = 0;
    for (std::size_t i = whole.size(); i-- > 0;) {
      if (whole[i] == ',') {
        if (group != 3 || i == 0) return std::nullopt;
        group = 0;
      } else {
        if (++group > 3 && n.grouped) return std::nullopt;
      }
    }
  }
  for (char c : whole) {
    if (c == ',') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits.push_back(c);
  }
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  if (point != std::string_view::npos) {
    if (frac.empty()) return std::nullopt;
    for (char c : frac)
      if (c < '0' || c > '9') return std::nullopt;
    digits += '.';
    digits += frac;
    n.decimals = static_cast<int>(frac.size());
  }
  if (digits.size() > 17) return std::nullopt;  // beyond a double's exact digits: keep the text
  n.value = std::strtod(digits.c_str(), nullptr);
  if (negative) n.value = -n.value;
  return n;
}

std::optional<ParsedDate> ParseReportDate(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.size() < 8 || s.size() > 10) return std::nullopt;
  const auto sep_at = s.find_first_of("/-.");
  if (sep_at == std::string_view::npos) return std::nullopt;
  const char sep = s[sep_at];
  std::string_view parts[3];
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const auto at = i < 2 ? s.find(sep, from) : s.size();
    if (at == std::string_view::npos) return std::nullopt;
    parts[i] = s.substr(from, at - from);
    if (parts[i].empty() || parts[i].size() > 4) return std::nullopt;
    for (char c : parts[i])
      if (c < '0' || c > '9') return std::nullopt;
    from = at + 1;
  }
  auto number = [](std::string_view p) {
    int n = 0;
    for (char c : p) n = n * 10 + (c - '0');
    return n;
  };
  // Which part is which: year first, else the regional order of day and month.
  int y = 0, m = 1, d = 2;
  if (parts[0].size() == 4) {
    if (parts[1].size() > 2 || parts[2].size() > 2) return std::nullopt;
  } else {
    if (parts[2].size() != 4 || parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
    const std::string& pattern = GetRegional().short_date;
    const auto day = pattern.find('d'), month = pattern.find('M');
    const bool month_first = month != std::string::npos && (day == std::string::npos || month < day);
    y = 2;
    m = month_first ? 0 : 1;
    d = month_first ? 1 : 0;
  }
  ParsedDate out;
  out.year = number(parts[y]);
  out.month = number(parts[m]);
  out.day = number(parts[d]);
  // Spreadsheets count days from 1900.
  if (out.year < 1900 || out.month < 1 || out.month > 12 || out.day < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (out.year % 4 == 0 && out.year % 100 != 0) || out.year % 400 == 0;
  if (out.day > kDays[out.month - 1] + (out.month == 2 && leap ? 1 : 0)) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out.format += sep;
    const char letter = i == y ? 'y' : i == m ? 'm' : 'd';
    out.format += std::string(parts[i].size(), letter);
  }
  return out;
}

std::optional<ParsedTime> ParseReportTime(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool twelve = false, pm = false;
  if (s.size() > 2) {
    const std::string_view tail = s.substr(s.size() - 2);
    if (tail == "AM" || tail == "am" || tail == "PM" || tail == "pm") {
      twelve = true;
      pm = tail[0] == 'P' || tail[0] == 'p';
      s.remove_suffix(2);
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    }
  }
  // h:mm, hh:mm, and :ss after either.
  int parts[3] = {0, 0, 0};
  std::size_t count = 0, from = 0, hour_digits = 0, at = 0;
  while (count < 3) {
    at = std::min(s.find(':', from), s.size());
    const std::string_view part = s.substr(from, at - from);
    if (part.empty() || part.size() > 2 || (count > 0 && part.size() != 2)) return std::nullopt;
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    if (count == 0) hour_digits = part.size();
    parts[count++] = part.size() == 1 ? part[0] - '0' : (part[0] - '0') * 10 + (part[1] - '0');
    if (at == s.size()) break;
    from = at + 1;
  }
  if (count < 2 || at != s.size()) return std::nullopt;
  if (parts[1] > 59 || parts[2] > 59) return std::nullopt;
  if (twelve ? parts[0] < 1 || parts[0] > 12 : parts[0] > 23) return std::nullopt;
  ParsedTime t;
  t.hour = twelve ? parts[0] % 12 + (pm ? 12 : 0) : parts[0];
  t.minute = parts[1];
  t.second = parts[2];
  t.format = std::string(hour_digits == 2 ? "hh" : "h") + ":mm" + (count == 3 ? ":ss" : "") +
             (twelve ? "AM/PM" : "");
  return t;
}

std::string SheetName(std::string_view report, int sheet) {
  std::string name;
  for (char c : report)
    if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) name += c;
  // A sheet's name neither starts nor ends with an apostrophe.
  while (!name.empty() && name.front() == '\'') name.erase(0, 1);
  while (!name.empty() && name.back() == '\'') name.pop_back();
  if (name.empty()) name = "Sheet";
  const std::string number = sheet > 1 ? " (" + std::to_string(sheet) + ")" : "";
  // At most 31 characters, cut on a whole (UTF-8) character.
  std::size_t chars = 0, end = 0;
  for (; end < name.size(); ++end)
    if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80 && ++chars > 31 - number.size()) break;
  name.resize(end);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\'')) name.pop_back();
  return name + number;
}

struct SpreadsheetReportGenerator::Book {
  std::string temp;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
  // By decimals, grouping and currency sign.
  std::map<std::tuple<int, bool, char, std::string>, lxw_format*> number_formats, bold_number_formats;
  std::uint32_t row = 0;  // on the current sheet
  std::vector<lxw_worksheet*> sheets;
  // Each column's width in the sheet's units: what its widest cell needs.
  std::vector<double> widths;
  void Widen(lxw_col_t col, std::string_view text, bool is_bold) {
    if (widths.size() <= col) widths.resize(col + 1, 0.0);
    widths[col] = std::max(widths[col], ColumnUnits(text, is_bold));
  }
  // The width a cell's text takes in the sheet's own font, 11-point sans,
  // in column units: a unit is the width of a digit, 7 pixels at 96 dpi,
  // and a cell keeps a few pixels of margin. Measured with the widths of
  // the sans face the pages use, which are nowhere narrower than the
  // sheet's face, so the text never shows as ###.
  static double ColumnUnits(std::string_view text, bool is_bold) {
    const FontMetrics& m = MetricsFor(FontFamily::Sans, is_bold, false);
    const double pixels = static_cast<double>(m.TextWidth(text)) / 1000.0 * 11.0 * 96.0 / 72.0;
    return std::ceil((pixels + 7.0) / 7.0 * 4.0) / 4.0;
  }
  void SetWidths() {
    for (lxw_worksheet* sheet : sheets)
      for (std::size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
          worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c],
                               nullptr);
  }
  std::vector<std::string> image_files;
  ~Book() {
    // An unfinished workbook is thrown away with its temporary files.
    if (workbook) workbook_close(workbook);
    if (!temp.empty()) ::unlink(temp.c_str());
    for (const auto& f : image_files) ::unlink(f.c_str());
  }
  lxw_format* NumberFormat(const ParsedNumber& n, bool is_bold) {
    auto& cache = is_bold ? bold_number_formats : number_formats;
    auto key = std::make_tuple(std::min(n.decimals, 10), n.grouped, n.currency, n.unit);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::string code = n.grouped ? "#,##0" : "0";
    if (std::get<0>(key) > 0) code += "." + std::string(std::get<0>(key), '0');
    if (n.currency) code = "\"" + Cp1252ToUtf8(std::string(1, n.currency)) + "\"" + code;
    // A percentage is its fraction shown with the percent format: a formula
    // sees 0.28 where the report printed 28%.
    if (n.unit == "%")
      code += "%";
    else if (!n.unit.empty())
      code += "\"" + n.unit + "\"";
    lxw_format* f = workbook_add_format(workbook);
    format_set_num_format(f, code.c_str());
    if (is_bold) format_set_bold(f);
    cache[key] = f;
    return f;
  }
  std::map<std::pair<std::string, bool>, lxw_format*> date_formats;
  lxw_format* DateFormat(const std::string& code, bool is_bold) {
    auto& f = date_formats[{code, is_bold}];
    if (f == nullptr) {
      f = workbook_add_format(workbook);
      format_set_num_format(f, code.c_str());
      if (is_bold) format_set_bold(f);
    }
    return f;
  }
};

SpreadsheetReportGenerator::SpreadsheetReportGenerator() = default;
SpreadsheetReportGenerator::~SpreadsheetReportGenerator() = default;

bool SpreadsheetReportGenerator::SetFileName(std::string_view name) {
  if (!ReportGenerator::SetFileName(name)) return false;
  EXCELFILENAME = FileName();
  if (EXCELFILENAME.empty()) return true;
  // The folder must be there (or creatable) for the name to be of any use.
  const auto folder = std::filesystem::path(EXCELFILENAME).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
  }
  return true;
}

namespace {

// The workbook writer names its own step ("error creating output xlsx
// file") where the system gave a reason: a full disk or a refused write is
// said as the system says it.
std::string WriteFailureCause(const std::string& staged, int cause, const char* writers_own) {
  switch (cause) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EACCES:
    case EPERM:
    case EROFS:
      return std::strerror(cause);
    default:
      break;
  }
  const std::string folder = std::filesystem::path(staged).parent_path().string();
  struct statvfs fs {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_bavail == 0)
    return std::strerror(ENOSPC);
  return writers_own;
}

}  // namespace

void SpreadsheetReportGenerator::Fail(std::string why) {
  if (failure_.empty()) failure_ = std::move(why);
  // The unfinished workbook goes with its temporary files.
  book_.reset();
}

void SpreadsheetReportGenerator::InitOffice() {
  if (book_) return;
  written_ = false;
  if (target_.empty()) {
    Fail("Excel: no output file name");
    return;
  }
  if (const std::string kept = os::KeptFileRefusal(target_.string()); !kept.empty()) {
    Fail(kept);
    return;
  }
  auto book = std::make_unique<Book>();
  const int fd = os::CreateStagedFile(target_, "", book->temp);
  if (fd < 0) {
    book->temp.clear();
    Fail("cannot create " + target_.string() + ": " + std::strerror(errno));
    return;
  }
  ::close(fd);
  // Rows go out in order, so the writer can keep its memory flat.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  book->workbook = workbook_new_opt(book->temp.c_str(), &options);
  if (!book->workbook) {
    Fail("cannot create workbook " + target_.string());
    return;
  }
  book->sheet = workbook_add_worksheet(book->workbook, SheetName(target_.stem().string(), 1).c_str());
  book->sheets.push_back(book->sheet);
  book->bold = workbook_add_format(book->workbook);
  format_set_bold(book->bold);
  if (!book->sheet || !book->bold) {
    Fail("cannot create workbook " + target_.string());
    return;
  }
  book_ = std::move(book);
}

std::uint32_t SpreadsheetReportGenerator::NextRow() {
  Book& book = *book_;
  if (book.row >= rows_per_sheet_) {
    book.sheet = workbook_add_worksheet(
        book.workbook, SheetName(target_.stem().string(), static_cast<int>(book.sheets.size()) + 1).c_str());
    if (!book.sheet) throw GenError("cannot add a sheet to " + target_.string());
    book.sheets.push_back(book.sheet);
    book.row = 0;
  }
  return book.row++;
}

void SpreadsheetReportGenerator::ProcessImage(std::string_view image_name) {
  if (!book_) return;
  const std::string name(image_name);
  const lxw_error err = worksheet_insert_image(book_->sheet, NextRow(), 0, name.c_str());
  if (err != LXW_NO_ERROR)
    throw GenError("cannot place " + name + " in " + target_.string() + ": " + lxw_strerror(err));
}

void SpreadsheetReportGenerator::KillOffice() {
  if (!book_) return;
  auto book = std::move(book_);
  errno = 0;
  const lxw_error err = workbook_close(book->workbook);
  const int cause = errno;
  book->workbook = nullptr;
  if (err != LXW_NO_ERROR) {
    Fail("cannot write " + target_.string() + ": " + WriteFailureCause(book->temp, cause, lxw_strerror(err)));
    return;
  }
  if (::rename(book->temp.c_str(), target_.c_str()) != 0) {
    Fail("cannot write " + target_.string() + ": " + std::strerror(errno));
    return;
  }
  book->temp.clear();
  written_ = true;
}

std::vector<std::filesystem::path> SpreadsheetReportGenerator::Write(const PageSource& pages,
                                                                     const std::filesystem::path& file) {
  target_ = file;
  EXCELFILENAME = file.string();
  failure_.clear();
  written_ = false;
  book_.reset();
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  const GridLayout layout = AnalyseLayout(pages, &kCheckBoxWords);
  InitOffice();
  const int header = layout.header_footer.HeaderRows(), footer = layout.header_footer.FooterRows();
  const std::size_t count = pages.PageCount();
  auto check = [&](lxw_error err) {
    if (err != LXW_NO_ERROR) throw GenError("cannot write " + target_.string() + ": " + lxw_strerror(err));
  };
  auto included = [&](std::size_t n, int i, int total) {
    const bool is_header = i < header, is_footer = i >= total - footer && !is_header;
    if (is_header && (INCLUDEHEADER == kIncludeNever || (INCLUDEHEADER == kIncludeOnce && n != 0)))
      return false;
    if (is_footer && (INCLUDEFOOTER == kIncludeNever || (INCLUDEFOOTER == kIncludeOnce && n + 1 != count)))
      return false;
    return true;
  };
  // A row's cells: its texts by column, joined left to right.
  struct Cell {
    std::string text;
    bool bold = false, literal = false;
    std::string last;  // the text of its last run
  };
  const bool tabular = !DATACOLUMNS.empty();
  const auto data_columns = static_cast<int>(DATACOLUMNS.size());
  std::map<int, int> totals_column;  // a data column's totals column
  std::map<int, std::string> totals_heading;
  auto cells_of = [&](const GridRow& row, bool head) {
    std::map<int, Cell> cells;
    for (const GridRun* r : row.runs) {
      int col = layout.columns.ColumnOf(*r);
      if (tabular) {
        col = 0;
        while (col + 1 < data_columns && DATACOLUMNS[static_cast<std::size_t>(col) + 1].left <= r->x0) ++col;
      }
      Cell& cell = cells[col];
      if (!cell.text.empty()) cell.text += ' ';
      cell.text += r->text;
      cell.bold = cell.bold || r->bold;
      cell.literal = cell.literal || r->literal;
      cell.last = r->text;
    }
    if (!tabular || head) return cells;
    // A total to its column's totals column; the heading over the column
    // heads that one too.
    std::map<int, Cell> out;
    for (auto& [col, cell] : cells) {
      const auto total = totals_column.find(col);
      if (total != totals_column.end() && cell.bold && !cell.literal && ParseReportNumber(cell.text)) {
        out[total->second] = std::move(cell);
        continue;
      }
      if (total != totals_column.end() && cell.bold &&
          cell.text == DATACOLUMNS[static_cast<std::size_t>(col)].heading)
        out[total->second] = Cell{totals_heading[col], true, true, {}};
      out[col] = std::move(cell);
    }
    return out;
  };
  // The rows of a page above its column headings (its title, date and page
  // number) keep their own cells: no column's format, no totals column.
  auto head_rows = [&](const std::vector<GridRow>& rows) {
    if (!tabular) return 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const auto& [col, cell] : cells_of(rows[i], true))
        if (cell.bold && col < data_columns && !DATACOLUMNS[static_cast<std::size_t>(col)].heading.empty() &&
            cell.text == DATACOLUMNS[static_cast<std::size_t>(col)].heading)
          return static_cast<int>(i);
    return 0;
  };
  // Each column's numbers in one format: as many decimals as the most any
  // shows, grouped when any is; found before the first row is written.
  std::map<int, ParsedNumber> column_formats;
  if (tabular && book_) {
    // The label every total of a column follows in its row ("Count:"), if
    // they share one, heads its totals column; else "<heading> total".
    std::map<int, std::optional<std::string>> labels;
    ForEachGridPage(
        pages, &kCheckBoxWords, [&](std::size_t n, const GridPage&, const std::vector<GridRow>& rows) {
          const int total = static_cast<int>(rows.size());
          for (int i = head_rows(rows); i < total; ++i) {
            if (!included(n, i, total)) continue;
            const std::string* label = nullptr;
            for (const auto& [col, cell] : cells_of(rows[i], false)) {
              if (!cell.bold || cell.literal) continue;
              if (!ParseReportNumber(cell.text)) {
                label = cell.last.ends_with(':') ? &cell.last : nullptr;
                continue;
              }
              const std::string said = label ? label->substr(0, label->size() - 1) : std::string();
              auto [it, first] = labels.emplace(col, said);
              if (!first && it->second != said) it->second = std::nullopt;
              label = nullptr;
            }
          }
        });
    int next = data_columns;
    for (const auto& [col, label] : labels) {
      totals_column[col] = next++;
      totals_heading[col] =
          label && !label->empty() ? *label : DATACOLUMNS[static_cast<std::size_t>(col)].heading + " total";
    }
    ForEachGridPage(pages, &kCheckBoxWords,
                    [&](std::size_t n, const GridPage&, const std::vector<GridRow>& rows) {
                      const int total = static_cast<int>(rows.size());
                      for (int i = head_rows(rows); i < total; ++i) {
                        if (!included(n, i, total)) continue;
                        for (const auto& [col, cell] : cells_of(rows[i], false)) {
                          const auto num = cell.literal ? std::nullopt : ParseReportNumber(cell.text);
                          if (!num) continue;
                          auto [it, first] = column_formats.emplace(col, *num);
                          ParsedNumber& f = it->second;
                          if (first) continue;
                          f.decimals = std::max(f.decimals, num->decimals);
                          f.grouped = f.grouped || num->grouped;
                          if (!f.currency) f.currency = num->currency;
                        }
                      }
                    });
  }
  if (book_) try {
      ForEachGridPage(
          pages, &kCheckBoxWords, [&](std::size_t n, const GridPage& page, const std::vector<GridRow>& rows) {
            Book& book = *book_;
            for (const auto& im : page.images) {
              auto rgb = DecodeDib(im.dib);
              if (!rgb) continue;
              std::string name =
                  target_.string() + ".img" + std::to_string(book.image_files.size() + 1) + ".png";
              WriteFileAtomically(name, EncodePng(*rgb));
              book.image_files.push_back(name);
              ProcessImage(name);
            }
            const int total = static_cast<int>(rows.size()), head = head_rows(rows);
            for (int i = 0; i < total; ++i) {
              if (!included(n, i, total)) continue;
              const lxw_row_t row = NextRow();
              for (const auto& [col, cell] : cells_of(rows[i], i < head)) {
                const std::string& text = cell.text;
                const bool bold = cell.bold, literal = cell.literal;
                const auto c = static_cast<lxw_col_t>(col);
                book.Widen(c, text, bold);
                // A text the report declares a text stays one, whatever it looks like.
                if (auto num = literal ? std::nullopt : ParseReportNumber(text)) {
                  const double value = num->unit == "%" ? num->value / 100.0 : num->value;
                  const auto format = i < head ? column_formats.end() : column_formats.find(col);
                  check(worksheet_write_number(
                      book.sheet, row, c, value,
                      book.NumberFormat(format == column_formats.end() ? *num : format->second, bold)));
                } else if (auto date = literal ? std::nullopt : ParseReportDate(text)) {
                  lxw_datetime when{date->year, date->month, date->day, 0, 0, 0};
                  check(worksheet_write_datetime(book.sheet, row, c, &when,
                                                 book.DateFormat(date->format, bold)));
                } else if (auto time = literal ? std::nullopt : ParseReportTime(text)) {
                  lxw_datetime when{0, 0, 0, time->hour, time->minute, static_cast<double>(time->second)};
                  check(worksheet_write_datetime(book.sheet, row, c, &when,
                                                 book.DateFormat(time->format, bold)));
                } else {
                  const std::string utf8 = Cp1252ToUtf8(text);
                  check(worksheet_write_string(book.sheet, row, c, utf8.c_str(), bold ? book.bold : nullptr));
                }
              }
            }
          });
      // Every sheet's columns as wide as the widest cell of the book's: a
      // column keeps its width from sheet to sheet.
      if (book_) book_->SetWidths();
      // A report's own columns with their totals columns after them are
      // wider than the page the report printed them on: each sheet prints
      // one page wide, as many pages long as it takes.
      if (book_ && tabular)
        for (lxw_worksheet* sheet : book_->sheets) worksheet_fit_to_pages(sheet, 1, 0);
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  KillOffice();
  if (!written_) throw GenError(failure_.empty() ? "cannot write " + target_.string() : failure_);
  return {file};
}

}  // namespace tv::gen
