/*
 * Fills a .docx template with the rows of a dBase table and writes one merged document. The calls
 * before Merge only gather state (document, table path, placeholder and field pairs); Merge does
 * the work in one pass: read the table, unpack the body, repeat it per row with the placeholders
 * replaced, then copy the archive with the new body in place. Text is handled as UTF-8 XML, while
 * table values and placeholders arrive as Windows-1252 and are converted on the way in. A failing
 * step stores its reason through Fail and leaves the merged path empty.
 */
#include "platform/office/merge.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/core/cp1252.h"
#include "platform/core/strfun.h"
#include "platform/gen/shell_verbs.h"
#include "platform/office/dbf.h"
#include "platform/office/zip_archive.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"
#include "platform/ui/session.h"

namespace tv::office {
namespace {

// A value as a letter shows it: a table's right-justified number or padded
// text without the blanks around it.
std::string Blankless(std::string_view v) {
  const auto from = v.find_first_not_of(' ');
  // An all-blank value gives "", and the early return keeps npos out of the length sum below. "
  // 12 " has its first non-blank at 2 and its last at 3, so two characters are kept.
  if (from == std::string_view::npos) return {};
  return std::string(v.substr(from, v.find_last_not_of(' ') - from + 1));
}

constexpr std::string_view kBody = "word/document.xml";

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The character a numeric reference ("#65", "#x41") stands for, when it is
// one a document may hold: within Unicode, not a surrogate half, and a
// character XML allows. Anything else has no character to become.
std::optional<char32_t> CharacterReference(std::string_view ent) {
  if (ent.size() < 2 || ent[0] != '#') return std::nullopt;
  const bool hex = ent[1] == 'x' || ent[1] == 'X';
  const std::string_view digits = ent.substr(hex ? 2 : 1);
  // "#" followed by "x" alone has no digits and is refused here, as is anything over eight digits,
  // leading zeros included.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t cp = 0;
  for (char c : digits) {
    const unsigned char u = static_cast<unsigned char>(c);
    int d = -1;
    if (std::isdigit(u))
      d = c - '0';
    else if (hex && std::isxdigit(u))
      d = std::tolower(u) - 'a' + 10;
    if (d < 0) return std::nullopt;
    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    // Checked after each digit, so cp is at most 0x10FFFF before the next multiplication and
    // cannot overflow 32 bits. "#x41" goes 4, then 4 * 16 + 1 = 65, which is 'A'.
    if (cp > 0x10FFFF) return std::nullopt;
  }
  if (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) return std::nullopt;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return std::nullopt;
  return static_cast<char32_t>(cp);
}

// The first numeric reference of `xml` that stands for no character, or "".
std::string FirstBadReference(std::string_view xml) {
  // A reference with no ';' after it counts as bad too. The returned excerpt is cut to 16 bytes,
  // enough to find the spot in an error message.
  for (std::size_t at = xml.find("&#"); at != std::string_view::npos; at = xml.find("&#", at + 2)) {
    const std::size_t semi = xml.find(';', at);
    const std::string_view ent =
        xml.substr(at + 1, semi == std::string_view::npos ? std::string_view::npos : semi - at - 1);
    if (semi == std::string_view::npos || !CharacterReference(ent)) return std::string(xml.substr(at, 16));
  }
  return {};
}

// Undoes the five named XML entities and the numeric references, so placeholders can be matched as
// the reader sees them: "&lt;Spec&gt;" becomes "<Spec>". An '&' with no ';' after it, or an entity
// not known here, is kept as written.
std::string DecodeXml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out.push_back(s[i]);
      continue;
    }
    std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos) {
      out.push_back('&');
      continue;
    }
    std::string_view ent = s.substr(i + 1, semi - i - 1);
    if (ent == "lt")
      out.push_back('<');
    else if (ent == "gt")
      out.push_back('>');
    else if (ent == "amp")
      out.push_back('&');
    else if (ent == "quot")
      out.push_back('"');
    else if (ent == "apos")
      out.push_back('\'');
    else if (auto cp = CharacterReference(ent)) {
      AppendUtf8(out, *cp);
    } else {
      out.append(s.substr(i, semi - i + 1));
    }
    // Continues after the ';', so decoded output is not decoded again: "&amp;lt;" gives "&lt;" and
    // not '<'.
    i = semi;
  }
  return out;
}

// A merged text in a document's XML: its control characters blanked.
std::string EscapeXml(std::string_view s) { return EscapeMarkup(s, true); }

// The start of the next <w:t> or <w:t ...> element at or after `from`.
std::size_t FindTextRun(std::string_view xml, std::size_t from) {
  for (std::size_t at = xml.find("<w:t", from); at != std::string_view::npos; at = xml.find("<w:t", at + 1)) {
    char next = at + 4 < xml.size() ? xml[at + 4] : '\0';
    // "<w:t" also begins longer names such as <w:tab/>, <w:tbl> and <w:tc>; only the character
    // after it tells a text run from those.
    if (next == '>' || next == ' ' || next == '/') return at;
  }
  return std::string_view::npos;
}

// One text run of a paragraph. The offsets are bytes into that paragraph, with open < content <=
// close < end, and they let the rewrite replace a run while copying the markup between runs
// unchanged.
struct Run {
  std::size_t open = 0;     // start of <w:t ...>
  std::size_t content = 0;  // after its '>'
  std::size_t close = 0;    // start of </w:t>
  std::size_t end = 0;      // after </w:t>
  std::string text;         // decoded
};

// Joins the decoded text of the paragraph's runs, replaces placeholders in the joined text, and
// deals the result back to the runs. With runs "<Sp" and "ec> x" and the value "Oak" for "<Spec>",
// the runs become "Oak" and " x". A paragraph where nothing is replaced comes back byte for byte.
std::string ReplaceInParagraph(std::string_view p,
                               const std::map<std::string, std::string, std::less<>>& values) {
  std::vector<Run> runs;
  for (std::size_t at = FindTextRun(p, 0); at != std::string_view::npos; at = FindTextRun(p, at)) {
    std::size_t gt = p.find('>', at);
    if (gt == std::string_view::npos) break;
    // A self-closed run has no </w:t> of its own; searching for one would swallow the markup up to
    // the end of a later run.
    if (p[gt - 1] == '/') {  // <w:t/>: an empty run
      at = gt + 1;
      continue;
    }
    std::size_t close = p.find("</w:t>", gt);
    if (close == std::string_view::npos) break;
    runs.push_back({at, gt + 1, close, close + 6, DecodeXml(p.substr(gt + 1, close - gt - 1))});
    at = close + 6;
  }
  if (runs.empty()) return std::string(p);

  std::string joined;
  // For each byte of the joined text, the index of the run it came from. It must stay the same
  // length as `joined`, since the loop below indexes both with i.
  std::vector<std::size_t> owner;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    joined += runs[r].text;
    owner.insert(owner.end(), runs[r].text.size(), r);
  }
  if (joined.find('<') == std::string::npos) return std::string(p);

  std::vector<std::string> texts(runs.size());
  bool changed = false;
  for (std::size_t i = 0; i < joined.size();) {
    if (joined[i] == '<') {
      std::size_t gt = joined.find('>', i);
      if (gt != std::string::npos) {
        auto it = values.find(std::string_view(joined).substr(i, gt - i + 1));
        if (it != values.end()) {
          // The whole value goes to the run holding the '<', and so takes that run's formatting.
          // It is written to `texts`, not back into `joined`, so a value that itself looks like a
          // placeholder is not replaced again.
          texts[owner[i]] += it->second;
          i = gt + 1;
          changed = true;
          continue;
        }
      }
    }
    // A '<' that starts no known placeholder is plain text, and the scan moves on by one byte. In
    // "<<Spec>" the first '<' is kept and "<Spec>" is then found at the next position.
    texts[owner[i]].push_back(joined[i]);
    ++i;
  }
  if (!changed) return std::string(p);

  std::string out;
  out.reserve(p.size());
  std::size_t pos = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    out.append(p.substr(pos, runs[r].open - pos));
    // Without xml:space="preserve" a word processor may drop blanks at the ends of a run, such as
    // the one left in " x".
    out += "<w:t xml:space=\"preserve\">";
    out += EscapeXml(texts[r]);
    out += "</w:t>";
    pos = runs[r].end;
  }
  out.append(p.substr(pos));
  return out;
}

void Note(const std::string& line) { ui::Session::Current().Note(Cp1252FromUtf8(line)); }

// A template's body is a few megabytes at most; a body that unpacks to more
// than this is refused rather than unpacked into memory.
constexpr std::uint64_t kMostBodyBytes = 64ull << 20;

// An entry read whole, up to `most` bytes: its stated size is not trusted
// (an archive may state any), only what it unpacks to. `too_large` says why
// there is nothing.
std::optional<std::string> ReadEntry(zip_t* z, std::string_view name, std::uint64_t most, bool& too_large) {
  too_large = false;
  zip_file_t* f = zip_fopen(z, std::string(name).c_str(), 0);
  if (!f) return std::nullopt;
  std::string data;
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
    if (n < 0) {
      zip_fclose(f);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before appending, so `data` never grows beyond `most`; an entry of exactly `most`
    // bytes still passes.
    if (data.size() + static_cast<std::uint64_t>(n) > most) {
      zip_fclose(f);
      too_large = true;
      return std::nullopt;
    }
    data.append(chunk, static_cast<std::size_t>(n));
  }
  zip_fclose(f);
  return data;
}

}  // namespace

// Copies the XML through and hands each paragraph to ReplaceInParagraph. Everything before `pos`
// is already in `out`; when a tag or paragraph is left unclosed, the loop stops and the rest is
// appended unchanged.
std::string ReplacePlaceholders(std::string_view xml,
                                const std::map<std::string, std::string, std::less<>>& values) {
  std::string out;
  out.reserve(xml.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t at = xml.find("<w:p", pos);
    // Skips longer names such as <w:pPr> that share the prefix. A bare <w:p/> is passed over here
    // as well and is copied along with the text around it.
    while (at != std::string_view::npos && at + 4 < xml.size() && xml[at + 4] != '>' && xml[at + 4] != ' ')
      at = xml.find("<w:p", at + 1);
    if (at == std::string_view::npos) break;
    std::size_t gt = xml.find('>', at);
    if (gt == std::string_view::npos) break;
    if (xml[gt - 1] == '/') {  // an empty paragraph
      out.append(xml.substr(pos, gt + 1 - pos));
      pos = gt + 1;
      continue;
    }
    std::size_t end = xml.find("</w:p>", gt);
    if (end == std::string_view::npos) break;
    end += 6;
    out.append(xml.substr(pos, at - pos));
    out += ReplaceInParagraph(xml.substr(at, end - at), values);
    pos = end;
  }
  out.append(xml.substr(pos));
  return out;
}

MSWORDCLASS::MSWORDCLASS(std::string output_folder) : output_folder_(std::move(output_folder)) {}

void MSWORDCLASS::Record(const std::string& line) { Note("MSWORDCLASS " + line); }

void MSWORDCLASS::Fail(const std::string& text) {
  error_ = text;
  ui::Failure(Cp1252FromUtf8(text), "Mail merge");
}

// Clears what an earlier merge left, so its fields and results do not leak into this one. The
// output folder stays, as it belongs to the object.
void MSWORDCLASS::Start(long window, int control, int a, int b, int c) {
  Record("start window " + std::to_string(window) + " control " + std::to_string(control) + " " +
         std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  document_.clear();
  table_.clear();
  fields_.clear();
  merged_.clear();
  error_.clear();
}

// Sets document_ only after both checks pass. An empty document_ is how Merge knows that opening
// failed and has been reported.
void MSWORDCLASS::OpenDocument(std::string_view path, int mode) {
  Record("open \"" + std::string(path) + "\" " + std::to_string(mode));
  document_.clear();
  std::string ext = Lower(os::ExtensionOf(path));
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext != "docx" && ext != "dotx") {
    Fail("The mail merge takes Word documents saved as .docx; \"" + std::string(path) +
         "\" cannot be used (.doc, .dot and macro-enabled documents are not opened)");
    return;
  }
  if (!os::IsRegularFile(path)) {
    Fail("The mail merge document \"" + std::string(path) + "\" does not exist");
    return;
  }
  document_ = std::string(path);
}

// Only remembers the path; the table is opened in Merge, so a missing or damaged table is reported
// there.
void MSWORDCLASS::SetDataSource(std::string_view table) {
  Record("data source \"" + std::string(table) + "\"");
  table_ = std::string(table);
}

void MSWORDCLASS::InsertMergeField(std::string_view placeholder, std::string_view field, int a, int b, int c,
                                   int d, int e) {
  Record("merge field \"" + std::string(placeholder) + "\" " + std::string(field) + " " + std::to_string(a) +
         "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) + "," +
         std::to_string(e));
  fields_.emplace_back(placeholder, field);
}

void MSWORDCLASS::FieldsDone(int a, int b) {
  Record("fields done " + std::to_string(a) + "," + std::to_string(b));
}

// Needs the document, table and fields set beforehand. The steps are ordered so that the table,
// the rows and the template are all checked before a file is created.
void MSWORDCLASS::Merge(long first, long last) {
  Record("merge " + std::to_string(first) + " to " + std::to_string(last));
  merged_.clear();
  if (document_.empty()) return;  // refused or missing: already reported
  std::string error;
  auto table = dbf::Read(table_, &error);
  if (!table) {
    Fail(error);
    return;
  }
  // Which table column each placeholder takes its value from.
  std::vector<std::pair<std::string, std::size_t>> columns;
  // Names are compared in upper case and cut to the ten characters a dBase name can hold, so
  // "customer_name" matches the column CUSTOMER_N. A field without a column adds nothing here, and
  // its placeholder stays in the text.
  for (const auto& [placeholder, field] : fields_) {
    std::string upper = field;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (std::size_t i = 0; i < table->fields.size(); ++i)
      if (table->fields[i].name == upper.substr(0, dbf::kMaxNameLength)) columns.emplace_back(placeholder, i);
  }
  std::vector<const dbf::Record*> rows;
  // Row numbers count from 1 and include deleted records, which are then left out. With three
  // records, the second deleted, a request for 0 to 99 gives records 1 and 3. The pointers refer
  // into `table`, which must not change while `rows` is used.
  for (long n = std::max(1L, first); n <= last && static_cast<std::size_t>(n) <= table->records.size(); ++n)
    if (!table->records[n - 1].deleted) rows.push_back(&table->records[n - 1]);
  if (rows.empty()) {
    Record("merge: no rows");
    return;
  }

  int zerr = 0;
  // Must stay open until `out` is closed, because the copied entries are read from it at that
  // time.
  ZipPtr src(zip_open(document_.c_str(), ZIP_RDONLY, &zerr));
  bool too_large = false;
  auto body = src ? ReadEntry(src.get(), kBody, kMostBodyBytes, too_large) : std::nullopt;
  if (too_large) {
    Fail("\"" + document_ + "\": its document body unpacks to more than " +
         std::to_string(kMostBodyBytes >> 20) + " MB and is not merged");
    return;
  }
  if (!body) {
    Fail("\"" + document_ + "\" is not a Word document (.docx) that can be read");
    return;
  }
  if (const std::string bad = FirstBadReference(*body); !bad.empty()) {
    Fail("\"" + document_ + "\" has a character reference that stands for no character (" + bad +
         "): it is not merged");
    return;
  }
  std::string_view xml = *body;
  std::size_t open = xml.find("<w:body>");
  std::size_t close = xml.rfind("</w:body>");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    Fail("\"" + document_ + "\" has no document body");
    return;
  }
  open += 8;
  std::string_view inner = xml.substr(open, close - open);
  // The body's own section properties close the last section; each earlier
  // row ends with a copy in its last paragraph, so every row starts a page.
  std::string_view sect;
  std::size_t sp = inner.rfind("<w:sectPr");
  // A </w:p> after the last section properties means they sit inside a paragraph and end an
  // earlier section; only those following all paragraphs belong to the body itself.
  if (sp != std::string_view::npos && inner.find("</w:p>", sp) == std::string_view::npos) {
    sect = inner.substr(sp);
    inner = inner.substr(0, sp);
  }
  std::string breaker = sect.empty() ? "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"
                                     : "<w:p><w:pPr>" + std::string(sect) + "</w:pPr></w:p>";

  std::string merged(xml.substr(0, open));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::map<std::string, std::string, std::less<>> values;
    // Assigning through the map means that when a placeholder was registered twice, the later
    // column wins.
    for (const auto& [placeholder, col] : columns)
      values[Utf8FromCp1252(placeholder)] = Utf8FromCp1252(Blankless(rows[r]->values[col]));
    merged += ReplacePlaceholders(inner, values);
    if (r + 1 < rows.size()) merged += breaker;
  }
  // For two rows the body is now: row 1, breaker, row 2, the body's own section properties.
  merged += sect;
  merged += xml.substr(close);

  std::string folder = output_folder_.empty() ? os::DocumentsFolder() : output_folder_;
  if (!os::MakeFolders(folder)) {
    Fail("Cannot create the folder " + folder);
    return;
  }
  folder = os::Resolve(folder);  // the folder as it is on disk, in whatever case
  std::string name = os::NameOf(document_);
  name = name.substr(0, name.size() - os::ExtensionOf(name).size());
  std::string target = os::JoinPath(folder, name + " merged.docx");
  if (const std::string kept = os::KeptFileRefusal(target); !kept.empty()) {
    Fail(kept);
    return;
  }
  std::string tmp;
  // Only the name is needed, since libzip opens the file by path, so the descriptor is closed at
  // once. From here on every failure must reach the removal of `tmp` below.
  if (const int fd = os::CreateStagedFile(target, ".part", tmp); fd >= 0) {
    ::close(fd);
  } else {
    Fail("Cannot write in " + folder + ": " + std::strerror(errno));
    return;
  }
  ZipPtr out(zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr));
  bool ok = out != nullptr;
  zip_int64_t count = ok ? zip_get_num_entries(src.get(), 0) : 0;
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const char* entry = zip_get_name(src.get(), static_cast<zip_uint64_t>(i), 0);
    zip_source_t* s = nullptr;
    if (entry && kBody == entry)
      s = zip_source_buffer(out.get(), merged.data(), merged.size(), 0);
    else if (entry)
      s = zip_source_zip(out.get(), src.get(), static_cast<zip_uint64_t>(i), 0, 0, -1);
    if (!s || zip_file_add(out.get(), entry, s, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add takes ownership of the source only when it succeeds.
      if (s) zip_source_free(s);
      ok = false;
    }
  }
  if (ok) {
    ok = zip_close(out.get()) == 0;
    // A successful zip_close has freed the handle, so it is released to keep ZipCloser from
    // discarding it again. After a failed close the handle is still owned and gets discarded.
    if (ok) out.release();
  }
  if (ok) ok = os::RenameFile(tmp, target);
  if (!ok) {
    os::RemoveFile(tmp);
    Fail("Cannot write the merged document " + target);
    return;
  }
  // Set only once the finished file is at its final name, so a non-empty MergedPath means a
  // complete document was written.
  merged_ = target;
  Record("merged " + std::to_string(rows.size()) + " rows into \"" + target + "\"");
  gen::ShellOpen(target);
}

// Drops only the document, so MergedPath and LastError can still be read. A further Merge does
// nothing until OpenDocument succeeds again.
void MSWORDCLASS::Finish(int a, int b) {
  Record("finish " + std::to_string(a) + "," + std::to_string(b));
  document_.clear();
}

}  // namespace tv::office
