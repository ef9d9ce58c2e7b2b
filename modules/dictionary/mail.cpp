#include "modules/dictionary/mail.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <type_traits>

#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/cp1252.h"
#include "platform/core/strfun.h"
#include "platform/data/file.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ini/ini.h"
#include "platform/os/os.h"
#include "platform/ui/session.h"

namespace tv::dictionary {
namespace fs = std::filesystem;

namespace GLO {
thread_local Queue<AttachmentRow> ATTACHMENTQ;
}

namespace {

std::string_view TrimmedView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsAsciiText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// "a@x; b@y, c@z" -> the addresses, blanks dropped; a quoted name keeps
// its commas ("Buyer, Sam" <sam@x>).
std::vector<std::string> SplitAddresses(std::string_view list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] == '"') quoted = !quoted;
    if (i == list.size() || (!quoted && (list[i] == ';' || list[i] == ','))) {
      auto a = TrimmedView(list.substr(start, i - start));
      if (!a.empty()) out.emplace_back(a);
      start = i + 1;
    }
  }
  return out;
}

// One recipient or sender: the address a server is given and the name a
// reader is shown.
struct Address {
  std::string name;  // UTF-8; "" when none
  std::string addr;  // the bare address, ASCII
};

std::string Join(const std::vector<Address>& list) {
  std::string out;
  for (const auto& a : list) out += (out.empty() ? "" : ", ") + a.addr;
  return out;
}

void AddAll(std::vector<Address>& to, const std::vector<Address>& more) {
  for (const auto& a : more)
    if (std::none_of(to.begin(), to.end(), [&](const Address& b) { return EqualsNoCase(a.addr, b.addr); }))
      to.push_back(a);
}

// Why a bare address cannot go into a header or to a server as it stands, or
// "" when it can. Only plain ASCII addresses are carried: a local part
// outside ASCII needs a server extension the message cannot count on, and a
// blank or bracket would end the address early in every reader.
std::string AddressFault(std::string_view addr) {
  const auto at = addr.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == addr.size() ||
      addr.find('@', at + 1) != std::string_view::npos)
    return "is not an e-mail address";
  for (char c : addr) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || std::string_view(" <>()[],;:\\\"").find(c) != std::string_view::npos)
      return "holds a blank or one of < > ( ) [ ] , ; : \\ \"";
  }
  if (!IsAsciiText(addr.substr(0, at))) return "has letters outside ASCII before the @";
  if (!IsAsciiText(addr.substr(at + 1))) return "has letters outside ASCII in its domain";
  return {};
}

// One item of an address list, "name <address>" or a bare address (in the
// group's Windows-1252); nullopt with `why` set when it cannot be carried.
std::optional<Address> ReadAddress(std::string_view item, std::string& why) {
  Address a;
  std::string_view bare = item;
  if (const auto lt = item.find('<'); lt != std::string_view::npos) {
    std::string_view name = TrimmedView(item.substr(0, lt));
    bare = item.substr(lt + 1);
    if (bare.empty() || bare.back() != '>' || name.find('>') != std::string_view::npos) {
      why = "The address \"" + std::string(item) + "\" is not written name <address>.";
      return std::nullopt;
    }
    bare.remove_suffix(1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    for (char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
        why = "The name of the address \"" + std::string(item) +
              "\" holds a quote, backslash or control character.";
        return std::nullopt;
      }
    a.name = Utf8FromCp1252(name);
  }
  if (const std::string fault = AddressFault(bare); !fault.empty()) {
    why = "The address \"" + std::string(item) + "\" " + fault + ".";
    return std::nullopt;
  }
  a.addr = std::string(bare);
  return a;
}

// Every item of a list, or nullopt with `why` for the first that cannot be carried.
std::optional<std::vector<Address>> ReadAddresses(std::string_view list, std::string& why) {
  std::vector<Address> out;
  for (const auto& item : SplitAddresses(list)) {
    auto a = ReadAddress(item, why);
    if (!a) return std::nullopt;
    AddAll(out, {*a});
  }
  return out;
}

// A user's e-mail address by user code, read through a buffer of its own so
// that the thread's user record stays as the caller left it.
std::string UserEmail(std::string_view code) {
  code = Clip(code);
  if (code.empty()) return {};
  const int index = FindFile("SSEC::USER");
  if (index < 0 || !SchemaOf(index)) return {};
  data::Status st;
  auto db = ThreadDatabase(st);
  if (!db) return {};
  std::vector<std::byte> buffer(SchemaOf(index)->size);
  data::File users(SchemaOf(index), buffer);
  if (!users.Open(db).ok()) return {};
  const int key = users.FindKey("UserKey");
  std::string email;
  if (key >= 0) {
    const Value code_value{std::string(code)};
    if (users.Fetch(key, std::span<const Value>(&code_value, 1)).ok()) {
      auto ref = users.Field("Email");
      if (ref.valid()) email = std::string(Clip(ref.Get().ToString()));
    }
  }
  users.Close();
  return email;
}

std::string Base64(std::string_view data, bool wrap) {
  static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(data.size() * 4 / 3 + data.size() / 57 * 2 + 8);
  std::size_t line = 0;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const unsigned a = static_cast<unsigned char>(data[i]);
    const unsigned b = i + 1 < data.size() ? static_cast<unsigned char>(data[i + 1]) : 0;
    const unsigned c = i + 2 < data.size() ? static_cast<unsigned char>(data[i + 2]) : 0;
    const unsigned v = (a << 16) | (b << 8) | c;
    out += kTable[(v >> 18) & 63];
    out += kTable[(v >> 12) & 63];
    out += i + 1 < data.size() ? kTable[(v >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kTable[v & 63] : '=';
    if (wrap && (line += 4) >= 76) {
      out += "\r\n";
      line = 0;
    }
  }
  if (wrap && line) out += "\r\n";
  return out;
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0)) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// A header text in UTF-8 as encoded words: each at most 75 characters, a
// character's bytes never split between two, blank-separated so that the
// header can be folded between them.
std::string EncodedWords(std::string_view utf8) {
  constexpr std::size_t kBytes = 39;  // 52 base64 characters: a word of 64
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t end = std::min(i + kBytes, utf8.size());
    while (end < utf8.size() && end > i + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(utf8.substr(i, end - i), false) + "?=";
    i = end;
  }
  return out;
}

bool PlainHeaderText(std::string_view utf8) {
  return IsAsciiText(utf8) && utf8.find("=?") == std::string_view::npos &&
         std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A header value in UTF-8: as it is when plain ASCII, else encoded words.
std::string HeaderText(std::string_view utf8) {
  if (PlainHeaderText(utf8)) return std::string(utf8);
  return EncodedWords(utf8);
}

// An address as a header shows it: the name (quoted where its characters
// would be read as syntax, encoded outside ASCII) and the address.
std::string HeaderAddress(const Address& a) {
  if (a.name.empty()) return a.addr;
  std::string name;
  if (!PlainHeaderText(a.name)) {
    name = EncodedWords(a.name);
  } else if (a.name.find_first_of("()<>[]:;@\\,.\"") != std::string::npos) {
    name = "\"" + a.name + "\"";
  } else {
    name = a.name;
  }
  return name + " <" + a.addr + ">";
}

std::string HeaderAddresses(const std::vector<Address>& list) {
  std::string out;
  for (const auto& a : list) out += (out.empty() ? "" : ", ") + HeaderAddress(a);
  return out;
}

// "Name: value" as header lines of at most 76 characters where a blank
// allows it, folded before a blank (which unfolding keeps), each line ended
// CR LF.
std::string Header(std::string_view name, std::string_view value) {
  constexpr std::size_t kLimit = 76;
  const std::string line = std::string(name) + ": " + std::string(value);
  std::string out;
  std::size_t start = 0;
  std::size_t least = name.size() + 1;  // never fold before the first word
  while (line.size() - start > kLimit) {
    std::size_t cut = line.rfind(' ', start + kLimit);
    if (cut == std::string::npos || cut <= start + least) cut = line.find(' ', start + kLimit + 1);
    if (cut == std::string::npos) break;
    out.append(line, start, cut - start);
    out += "\r\n";
    start = cut;
    least = 1;
  }
  out.append(line, start, std::string::npos);
  out += "\r\n";
  return out;
}

// The ASCII letters a reader that knows no extended parameter shows for a
// name: the Latin letters without their accents, anything else "_".
std::string AsciiFallback(std::string_view utf8) {
  // U+00C0 to U+00FF.
  static constexpr std::string_view kLatin1[64] = {
      "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
      "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
      "d", "n", "o", "o", "o", "o", "o",  "_", "o", "u", "u", "u", "u", "y", "th", "y"};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += (c == '"' || c == '\\' || c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    len = std::min(len, utf8.size() - i);
    if (c == 0xC3 && len == 2) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0xBF) {
        out += kLatin1[next - 0x80];
        i += 2;
        continue;
      }
    }
    out += '_';
    i += len;
  }
  return out;
}

// The plain ASCII form of a name as its header line(s): folded before a
// blank of the name where the line would pass `width` (unfolding gives the
// name back whole); a part with no blank to fold at is cut, its extension
// kept, so that no line passes the width.
std::string FoldedFallback(std::string name, std::size_t width) {
  const std::string head = " filename=\"";
  std::string out, line = head;
  std::size_t from = 0;
  while (from <= name.size()) {
    std::size_t blank = name.find(' ', from + 1);
    if (blank == std::string::npos) blank = name.size();
    std::string word = name.substr(from, blank - from);
    const bool last = blank == name.size();
    const std::size_t tail = last ? 1 : 0;  // the closing quote
    if (line.size() + word.size() + tail > width && line.size() > head.size()) {
      out += line + "\r\n";
      line.clear();
    }
    if (line.size() + word.size() + tail > width) {
      // Too long for a line of its own: cut before the extension.
      const std::size_t room = width - line.size() - tail;
      const std::size_t dot = word.rfind('.');
      const std::string ext =
          dot != std::string::npos && dot > 0 && word.size() - dot <= 8 ? word.substr(dot) : std::string();
      word = word.substr(0, room > ext.size() ? room - ext.size() : 0) + ext;
    }
    line += word;
    from = blank;
    if (last) break;
  }
  return out + line + "\"\r\n";
}

// The Content-Disposition of an attachment. A name outside ASCII goes in the
// extended form (RFC 2231), with a plain ASCII form after it for readers that
// know no other, each parameter on a line of its own, and the extended value
// cut into numbered sections so that no line is longer than 78.
std::string DispositionHeader(std::string_view utf8) {
  std::string plain;
  for (char c : utf8) plain += (c == '"' || c == '\\') ? '_' : c;
  if (IsAsciiText(plain)) return Header("Content-Disposition", "attachment; filename=\"" + plain + "\"");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<std::string> units;  // a character, or a byte in %XX
  for (unsigned char c : utf8) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
      units.emplace_back(1, static_cast<char>(c));
    else
      units.push_back({'%', kHex[c >> 4], kHex[c & 15]});
  }
  constexpr std::size_t kLine = 78;
  // The extended form first: a reader that takes the first name it finds
  // then takes the whole one.
  std::string out = "Content-Disposition: attachment;\r\n";
  const std::string fallback = FoldedFallback(AsciiFallback(utf8), kLine);
  std::string whole = " filename*=UTF-8''";
  for (const auto& u : units) whole += u;
  if (whole.size() + 1 <= kLine) return out + whole + ";\r\n" + fallback;
  std::vector<std::string> sections;
  std::string line;
  for (const auto& u : units) {
    const std::string head =
        " filename*" + std::to_string(sections.size()) + "*=" + (sections.empty() ? "UTF-8''" : "");
    if (line.empty()) line = head;
    // Room for the ";" that ends every section.
    if (line.size() + u.size() + 1 > kLine && line.size() > head.size()) {
      sections.push_back(std::move(line));
      line = " filename*" + std::to_string(sections.size()) + "*=";
    }
    line += u;
  }
  sections.push_back(std::move(line));
  for (const auto& section : sections) out += section + ";\r\n";
  return out + fallback;
}

std::string ContentType(std::string_view name) {
  const std::string ext = Lower(GETFILEPART(name, 8));
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".pdf", "application/pdf"},
      {".txt", "text/plain"},
      {".htm", "text/html"},
      {".html", "text/html"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".csv", "text/csv"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  for (const auto& [e, type] : kTypes)
    if (ext == e) return std::string(type);
  return "application/octet-stream";
}

// Lines ended CR LF, as a message wants them.
std::string CrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 40);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// A text in CR LF lines as quoted-printable (RFC 2045): bytes outside
// printable ASCII, "=" and a blank ending a line as =XX, each line broken
// softly ("=" CR LF) so that none is longer than 76.
std::string QuotedPrintable(std::string_view crlf) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t run = 0;
  const auto put = [&](std::string_view unit) {
    if (run + unit.size() > 75) {
      out += "=\r\n";
      run = 0;
    }
    out += unit;
    run += unit.size();
  };
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    const auto c = static_cast<unsigned char>(crlf[i]);
    if (c == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') {
      out += "\r\n";
      run = 0;
      ++i;
      continue;
    }
    const bool line_end = i + 1 == crlf.size() || crlf[i + 1] == '\r';
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !line_end)) {
      put(std::string_view(&crlf[i], 1));
    } else {
      const char unit[] = {'=', kHex[c >> 4], kHex[c & 15]};
      put(std::string_view(unit, 3));
    }
  }
  return out;
}

bool LongLines(std::string_view crlf) {
  std::size_t run = 0;
  for (char c : crlf) {
    run = c == '\n' ? 0 : run + 1;
    if (run > 998) return true;
  }
  return false;
}

std::string RfcDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
  return buf;
}

std::string Boundary() {
  static std::mutex m;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard lock(m);
  char buf[40];
  std::snprintf(buf, sizeof buf, "=_tolvan_%016llx", static_cast<unsigned long long>(rng()));
  return buf;
}

// An outbox name made of the first attachment's name: its letters and digits
// (outside ASCII too, as the system names files in UTF-8), '-' and '_', at
// most 60 bytes, never cut inside a letter.
std::string Stem(std::string_view name) {
  std::string stem;
  const std::string part = GETFILEPART(name, 4);
  for (std::size_t i = 0; i < part.size();) {
    const auto c = static_cast<unsigned char>(part[i]);
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    bool whole = len != 0 && i + len <= part.size();
    for (std::size_t k = 1; whole && k < len; ++k)
      whole = (static_cast<unsigned char>(part[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      ++i;  // a byte that is no letter of UTF-8
      continue;
    }
    const bool keep = len > 1 || std::isalnum(c) || c == '-' || c == '_';
    if (keep && stem.size() + len > 60) break;
    if (keep) stem.append(part, i, len);
    i += len;
  }
  return stem.empty() ? std::string("mail") : stem;
}

struct Attachment {
  std::string name;  // UTF-8
  std::string path;
};

struct Message {
  Address from;
  std::vector<Address> to, cc, bcc;
  std::string fax;      // a fax number: the gateway's, never an SMTP recipient
  std::string subject;  // UTF-8
  std::string body;     // UTF-8
  bool html = false;
  std::vector<Attachment> attachments;
};

struct Composed {
  std::string stored;  // with its Bcc line: the outbox copy
  std::string wire;    // without: what the server gets
};

// The message's text as a part of it: its headers, a blank line and the text.
std::string TextPart(const std::string& body, bool html) {
  std::string part =
      std::string("Content-Type: ") + (html ? "text/html" : "text/plain") + "; charset=utf-8\r\n";
  if (LongLines(body)) return part + "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(body, true);
  // A text outside ASCII goes quoted-printable, as mail readers expect.
  const bool ascii = IsAsciiText(body);
  part += std::string("Content-Transfer-Encoding: ") + (ascii ? "7bit" : "quoted-printable") + "\r\n\r\n" +
          (ascii ? body : QuotedPrintable(body));
  if (!body.empty() && body.back() != '\n') part += "\r\n";
  return part;
}

std::optional<Composed> Compose(const Message& m, std::string& error) {
  std::string head;
  head += Header("From", HeaderAddress(m.from));
  if (!m.to.empty()) head += Header("To", HeaderAddresses(m.to));
  if (!m.fax.empty()) head += Header("X-Fax-Number", HeaderText(Utf8FromCp1252(m.fax)));
  if (!m.cc.empty()) head += Header("Cc", HeaderAddresses(m.cc));
  const std::string bcc = m.bcc.empty() ? std::string() : Header("Bcc", HeaderAddresses(m.bcc));
  std::string rest;
  rest += Header("Subject", HeaderText(m.subject));
  rest += "Date: " + RfcDate() + "\r\n";
  const std::string boundary = Boundary();
  rest += "Message-ID: <" + boundary.substr(9) + "@tolvan.invalid>\r\n";
  rest += "MIME-Version: 1.0\r\n";
  rest += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  // A message of attachments alone (a report mailed as it was written,
  // nothing typed) has no text part: an empty one shows in mail readers as
  // an empty body, or as a nameless attachment.
  if (const std::string body = CrLf(m.body); !body.empty() || m.attachments.empty())
    rest += "--" + boundary + "\r\n" + TextPart(body, m.html);
  for (const auto& a : m.attachments) {
    std::ifstream in(os::SystemPath(a.path), std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    if (!in && !in.eof()) {
      error = "cannot read the attachment " + a.path;
      return std::nullopt;
    }
    rest += "--" + boundary + "\r\n";
    rest += "Content-Type: " + ContentType(a.name) + "\r\n";
    rest += DispositionHeader(a.name);
    rest += "Content-Transfer-Encoding: base64\r\n\r\n";
    rest += Base64(data.str(), true);
  }
  rest += "--" + boundary + "--\r\n";
  return Composed{head + bcc + rest, head + rest};
}

// The mail transfer library, loaded when a run first sends a message: most
// runs send none, and loading it with the libraries it needs cost the start
// of every run. Null, with the reason in `why`, when it cannot be loaded.
struct CurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

const CurlApi* Curl(std::string& why) {
  static std::string failed;
  static const CurlApi* api = []() -> const CurlApi* {
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = ::dlerror();
      failed = e ? e : "libcurl.so.4 cannot be loaded";
      return nullptr;
    }
    static CurlApi a;
    bool all = true;
    auto take = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      if (!fn && all) {
        all = false;
        failed = std::string("the mail transfer library has no ") + name;
      }
    };
    take(a.global_init, "curl_global_init");
    take(a.easy_init, "curl_easy_init");
    take(a.easy_setopt, "curl_easy_setopt");
    take(a.easy_perform, "curl_easy_perform");
    take(a.easy_cleanup, "curl_easy_cleanup");
    take(a.easy_strerror, "curl_easy_strerror");
    take(a.slist_append, "curl_slist_append");
    take(a.slist_free_all, "curl_slist_free_all");
    if (!all) return nullptr;
    a.global_init(CURL_GLOBAL_DEFAULT);
    return &a;
  }();
  if (!api) why = failed;
  return api;
}

// Sends over SMTP with TLS required. The password is read here from the
// user's own file and goes nowhere but to the connection.
bool SendSmtp(const MailSettings& s, const Message& m, const std::string& wire, std::string& error) {
  struct stat st {};
  if (::stat(s.password_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    error = "the mail password file must be the user's own file, readable by nobody else";
    return false;
  }
  std::string password;
  {
    std::ifstream in(s.password_file);
    std::getline(in, password);
  }
  std::string why;
  const CurlApi* api = Curl(why);
  if (!api) {
    std::fill(password.begin(), password.end(), '\0');
    error = "cannot start the mail transfer: " + why;
    return false;
  }
  CURL* curl = api->easy_init();
  if (!curl) {
    error = "cannot start the mail transfer";
    return false;
  }
  struct Reader {
    std::string_view left;
  } reader{wire};
  auto read = +[](char* buf, size_t size, size_t n, void* user) -> size_t {
    auto* r = static_cast<Reader*>(user);
    const size_t k = std::min(size * n, r->left.size());
    std::memcpy(buf, r->left.data(), k);
    r->left.remove_prefix(k);
    return k;
  };
  curl_slist* rcpt = nullptr;
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const auto& a : *list) rcpt = api->slist_append(rcpt, ("<" + a.addr + ">").c_str());
  const std::string from = "<" + m.from.addr + ">";
  api->easy_setopt(curl, CURLOPT_URL, s.server.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  api->easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  api->easy_setopt(curl, CURLOPT_USERNAME, s.user.c_str());
  api->easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
  api->easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  api->easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  api->easy_setopt(curl, CURLOPT_READFUNCTION, read);
  api->easy_setopt(curl, CURLOPT_READDATA, &reader);
  api->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  api->easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const CURLcode rc = api->easy_perform(curl);
  api->slist_free_all(rcpt);
  api->easy_cleanup(curl);
  std::fill(password.begin(), password.end(), '\0');
  if (rc != CURLE_OK) {
    error = std::string("the mail server did not take the message: ") + api->easy_strerror(rc);
    return false;
  }
  return true;
}

// A message that was not sent is a failure of the run, said once for the
// document it carries (`what`): the caller learns which and why.
void SayNotSent(std::string_view what, std::string_view why) {
  ui::Failure("|" + std::string(what) + ": " + std::string(why) + "|", "E-mail not sent",
              ui::icon::Exclamation);
}

// A field's text for one tab-separated column of the outbox's lists: UTF-8,
// with no tab or line break to start a column or line of its own.
std::string Column(std::string_view cp1252) {
  std::string out = Utf8FromCp1252(cp1252);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// Every message refused is in the outbox's list with why, as one sent or written.
MailOutcome Refuse(std::string_view what, std::string_view recipients, std::string why) {
  const std::string shown = Column(recipients);
  gen::AppendToOutbox(
      "mail.txt", "refused\t-\t" + (shown.empty() ? std::string("-") : shown) + "\t" + Column(why) + "\n");
  SayNotSent(what, why);
  MailOutcome out;
  out.status = MailStatus::Refused;
  out.error = std::move(why);
  return out;
}

// An address the message cannot carry refuses it, and the outbox's list says so.
MailOutcome RefuseAddress(std::string_view what, std::string_view recipients, std::string why) {
  return Refuse(what, recipients, std::move(why));
}

std::string ReadTemplate(std::string_view path, bool& ok) {
  ok = false;
  const std::string p = os::SystemPath(Clip(path));
  if (p.empty()) return {};
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) return {};
  ok = true;
  std::string text = s.str();
  return ValidUtf8(text) ? text : Utf8FromCp1252(text);
}

// A template may give the message's subject in its first line,
// "Subject: Purchase order {subject}", where "{subject}" stands for the
// subject the run gave (the document's name); the line, and one blank line
// after it, are not part of the text.
void TakeTemplateSubject(std::string& body, std::string& subject) {
  constexpr std::string_view kHead = "subject:";
  if (body.size() < kHead.size() || Lower(body.substr(0, kHead.size())) != kHead) return;
  auto end = body.find('\n');
  std::string line =
      body.substr(kHead.size(), end == std::string::npos ? std::string::npos : end - kHead.size());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string given = subject;
  subject = std::string(TrimmedView(line));
  for (auto at = subject.find("{subject}"); at != std::string::npos;
       at = subject.find("{subject}", at + given.size())) {
    subject.replace(at, 9, given);
  }
  body.erase(0, end == std::string::npos ? body.size() : end + 1);
  if (body.rfind("\r\n", 0) == 0)
    body.erase(0, 2);
  else if (body.rfind("\n", 0) == 0)
    body.erase(0, 1);
}

}  // namespace

bool HasLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool MailSettings::AllowsSender(std::string_view address) const {
  const std::string a = Lower(TrimmedView(address));
  return !a.empty() && std::find(senders.begin(), senders.end(), a) != senders.end();
}

fs::path MailSettingsPath() { return DataFolder() / "mail.ini"; }

MailSettings LoadMailSettings() {
  MailSettings s;
  const std::string file = MailSettingsPath().string();
  const IniFile ini = IniFile::Load(file);
  s.server = std::string(TrimmedView(ini.Get("Mail", "Server").value_or("")));
  s.user = std::string(TrimmedView(ini.Get("Mail", "User").value_or("")));
  s.password_file = std::string(TrimmedView(ini.Get("Mail", "PasswordFile").value_or("")));
  for (const auto& a : SplitAddresses(ini.Get("Mail", "Senders").value_or(""))) s.senders.push_back(Lower(a));
  // Only a mail server reached over TLS is used.
  if (s.server.rfind("smtps://", 0) != 0 && s.server.rfind("smtp://", 0) != 0) {
    if (!s.server.empty()) s.unusable_server = s.server;
    s.server.clear();
  }
  return s;
}

std::string GETFILEPART(std::string_view path, int part) {
  std::string_view p = path;
  std::string drive;
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    drive = std::string(p.substr(0, 2));
    p.remove_prefix(2);
  }
  const auto slash = p.find_last_of("\\/");
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view{} : p.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? p : p.substr(slash + 1);
  const auto dot = file.find_last_of('.');
  const std::string_view name = dot == std::string_view::npos ? file : file.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : file.substr(dot);
  std::string out;
  if (part & 1) out += drive;
  if (part & 2) out += folder;
  if (part & 4) out += name;
  if (part & 8) out += ext;
  return out;
}

MailOutcome EMAILDIALOG(EMAILPARAMTYPE& send, EMAILBUFFERTYPE& /*buffer*/) {
  const MailSettings settings = LoadMailSettings();
  const std::string method = Upper(Clip(send.OUTPUTTO.view()));
  Message m;
  // What a failure names: the document, by the subject its procedure gave
  // the message, else by the first file it carries (which may be another
  // attachment when the document's own PDF does not go with it).
  std::string what(Clip(send.SUBJECT.view()));
  if (what.empty())
    what = GETFILEPART(Clip(GLO::ATTACHMENTQ.empty() ? send.ATTACHMENTNAME.view()
                                                     : GLO::ATTACHMENTQ.begin()->FileName.view()),
                       12);
  if (what.empty()) what = "The message";
  for (char& c : what)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  const std::string given_to(Clip(send.TOADDRESS.view()));
  std::string why;

  // Texts that would start a header line of their own are refused whole.
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"recipient", send.TOADDRESS.view()},
      {"copy address", send.CCADDRESS.view()},
      {"copy address", send.CCOTHERADDRESS.view()},
      {"blind copy address", send.BCCADDRESS.view()},
      {"blind copy address", send.BCCOTHERADDRESS.view()},
      {"sender", send.FROMADDRESS.view()},
      {"subject", send.SUBJECT.view()},
  };
  for (const auto& [field, text] : texts)
    if (HasLineBreak(Clip(text)))
      return Refuse(what, given_to, "The " + std::string(field) + " holds a line break.");

  const auto addresses = [&](std::string_view list, std::vector<Address>& into) {
    auto read = ReadAddresses(list, why);
    if (read) AddAll(into, *read);
    return read.has_value();
  };
  if (method == "FAX") {
    m.fax = given_to;
  } else if (!addresses(send.TOADDRESS.view(), m.to)) {
    return RefuseAddress(what, given_to, why);
  }
  for (std::string_view list : {send.CCADDRESS.view(), send.CCOTHERADDRESS.view()})
    if (!addresses(list, m.cc)) return RefuseAddress(what, given_to, why);
  const std::pair<std::uint8_t, std::string_view> copies[] = {{send.CCREP, send.REPUSER.view()},
                                                              {send.CCMGR, send.MGRUSER.view()},
                                                              {send.CCOWNER, send.OWNERUSER.view()}};
  for (const auto& [wanted, user] : copies) {
    if (wanted != 1) continue;
    const std::string email = UserEmail(user);
    if (HasLineBreak(email))
      return Refuse(what, given_to,
                    "The e-mail address of user " + std::string(Clip(user)) + " holds a line break.");
    if (!email.empty() && !addresses(email, m.cc)) return RefuseAddress(what, given_to, why);
  }
  for (std::string_view list : {send.BCCADDRESS.view(), send.BCCOTHERADDRESS.view()})
    if (!addresses(list, m.bcc)) return RefuseAddress(what, given_to, why);

  // The sender: the group's address, else the owner's, else the logged-in
  // user's; where the settings list senders, only one of those. An address
  // the message could not carry is passed over.
  const std::string candidates[] = {std::string(Clip(send.FROMADDRESS.view())),
                                    UserEmail(send.OWNERUSER.view()),
                                    UserEmail(GLO::NONTHREADED.LoginUser.view())};
  for (const auto& c : candidates) {
    if (c.empty() || HasLineBreak(c)) continue;
    std::string ignored;
    auto a = ReadAddress(TrimmedView(c), ignored);
    if (a && (settings.senders.empty() || settings.AllowsSender(a->addr))) {
      m.from = *a;
      break;
    }
  }
  if (m.from.addr.empty() && !settings.senders.empty()) m.from.addr = settings.senders.front();
  if (m.from.addr.empty()) m.from.addr = "tolvan@localhost.invalid";

  // Body: the template file, else the message text.
  bool read = false;
  std::string body = ReadTemplate(send.TEMPLATE.view(), read);
  if (read) {
    const std::string ext = Lower(GETFILEPART(Clip(send.TEMPLATE.view()), 8));
    m.html = ext == ".htm" || ext == ".html";
  } else {
    body = Utf8FromCp1252(Clip(send.MESSAGETEXT.view()));
  }
  // A payment link the document asked for goes below the text.
  if (const std::string url(Clip(send.PAYMENTURL.view()));
      !url.empty() && method != "FAX" && !HasLineBreak(url))
    body += m.html ? "<p><a href=\"" + url + "\">Pay online</a></p>" : "\r\nPay online: " + url + "\r\n";
  m.subject = Utf8FromCp1252(Clip(send.SUBJECT.view()));
  if (read) TakeTemplateSubject(body, m.subject);
  m.body = std::move(body);

  // Attachments: the queue, else the one named in the group. Each must be an
  // existing regular file: a device or a folder is never read into a message.
  if (!GLO::ATTACHMENTQ.empty()) {
    for (const auto& row : GLO::ATTACHMENTQ) {
      std::string name(Clip(row.FileName.view()));
      const std::string path(Clip(row.FullPath.view()));
      if (name.empty()) name = GETFILEPART(path, 12);
      m.attachments.push_back({os::SystemPath(name), path});
    }
  } else if (!Clip(send.ATTACHMENTNAME.view()).empty()) {
    const std::string path(Clip(send.ATTACHMENTNAME.view()));
    m.attachments.push_back({os::SystemPath(GETFILEPART(path, 12)), path});
  }
  for (const auto& a : m.attachments) {
    struct stat st {};
    if (a.path.empty() || ::stat(os::SystemPath(a.path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return Refuse(what, given_to, "The attachment " + a.path + " is not a file.");
    if (HasLineBreak(a.name))
      return Refuse(what, given_to, "The attachment name " + a.name + " holds a line break.");
  }
  if (m.subject.empty() && !m.attachments.empty()) m.subject = GETFILEPART(m.attachments.front().name, 4);

  // The dialog: the user sends it as it stands, readdresses it, or cancels.
  if (send.DIALOG == 1) {
    const std::string shown = Utf8FromCp1252(m.fax.empty() ? Join(m.to) : m.fax) + " | " + m.subject;
    auto answer = ui::Session::Current().Choose("EMAILDIALOG", Cp1252FromUtf8(shown));
    const std::string a(TrimmedView(answer.value_or("")));
    if (answer && Upper(a).rfind("SEND TO ", 0) == 0) {
      const std::string to(TrimmedView(a.substr(8)));
      if (HasLineBreak(to)) return Refuse(what, given_to, "The recipient holds a line break.");
      if (method == "FAX") {
        m.fax = to;
      } else {
        m.to.clear();
        if (!addresses(to, m.to)) return RefuseAddress(what, to, why);
      }
    } else if (!answer || Upper(a) != "SEND") {
      SayNotSent(what, "The e-mail dialog was cancelled.");
      return {};
    }
  }
  if (m.to.empty() && m.fax.empty()) return Refuse(what, given_to, "The message has no recipient.");
  if (m.fax.empty() && !settings.unusable_server.empty())
    return Refuse(what, given_to,
                  MailSettingsPath().string() + " names the server " + settings.unusable_server +
                      ": only smtps:// or smtp:// (with STARTTLS) is used");

  std::string error;
  auto composed = Compose(m, error);
  if (!composed) return Refuse(what, given_to, error);
  MailOutcome out;
  auto file =
      gen::WriteOutboxFile(Stem(m.attachments.empty() ? std::string("mail") : m.attachments.front().name),
                           ".eml", composed->stored, &error);
  if (!file) return Refuse(what, given_to, error);
  out.file = *file;
  out.status = MailStatus::Written;
  const std::string recipients = m.fax.empty() ? Join(m.to) : "fax " + Column(m.fax);
  if (m.fax.empty() && settings.Complete()) {
    if (!settings.AllowsSender(m.from.addr)) {
      out.status = MailStatus::SendFailed;
      out.error = "the sender " + m.from.addr + " is not one the mail settings allow";
    } else if (SendSmtp(settings, m, composed->wire, out.error)) {
      out.status = MailStatus::Sent;
    } else {
      out.status = MailStatus::SendFailed;
    }
  }
  const char* verb = out.status == MailStatus::Sent      ? "sent"
                     : out.status == MailStatus::Written ? "written"
                                                         : "failed";
  gen::AppendToOutbox("mail.txt", std::string(verb) + "\t" + out.file.filename().string() + "\t" +
                                      recipients + (out.error.empty() ? "" : "\t" + out.error) + "\n");
  if (out.status == MailStatus::SendFailed) SayNotSent(what, out.error);
  return out;
}

namespace {

// One line per message: tabs and line breaks of a column are written \t,
// \n and \r, a backslash as \\, so that no value starts a column or line
// of its own.
std::string EscapedColumn(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// A mobile number as a gateway takes it: digits with the blanks, "+", "-",
// ".", "/" and brackets people write between them.
bool IsPhoneNumber(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (std::string_view(" +-./()").find(c) == std::string_view::npos)
      return false;
  }
  return digit;
}

}  // namespace

std::uint8_t SENDSMSTEXT(EMAILPARAMTYPE& send) {
  const std::string mobile(Clip(send.TOADDRESS.view()));
  if (mobile.empty()) return 0;
  const std::string who(Clip(send.DISPLAYNAME.view()).empty() ? mobile : Clip(send.DISPLAYNAME.view()));
  const auto refuse = [&](const std::string& why) -> std::uint8_t {
    ui::Failure("|SMS to " + who + ": " + why + "|", "SMS not sent", ui::icon::Exclamation);
    return 0;
  };
  if (!IsPhoneNumber(mobile)) return refuse("\"" + mobile + "\" is not a mobile number.");
  const std::string country(Clip(send.COUNTRYCODE.view()));
  if (!country.empty() && !IsPhoneNumber(country))
    return refuse("\"" + country + "\" is not a country code.");
  for (std::string_view field : {send.DISPLAYNAME.view(), send.SUBJECT.view()})
    if (HasLineBreak(Clip(field))) return refuse("The name or subject holds a line break.");
  bool read = false;
  std::string text = ReadTemplate(send.TEMPLATE.view(), read);
  if (!read) text = Utf8FromCp1252(Clip(send.MESSAGETEXT.view()));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  // A template's last line break ends the file, not the text.
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string line =
      mobile + "\t" + country + "\t" + EscapedColumn(Utf8FromCp1252(Clip(send.DISPLAYNAME.view()))) + "\t" +
      EscapedColumn(Utf8FromCp1252(Clip(send.SUBJECT.view()))) + "\t" + EscapedColumn(text) + "\n";
  std::string error;
  if (!gen::AppendToOutbox("sms.txt", line, &error)) return refuse(error);
  return 1;
}

void ASSIGNBUFFERS(EMAILBUFFERTYPE& buffer, std::uint8_t /*mode*/) {
  struct Slot {
    std::string_view label;
    LeLong EMAILBUFFERTYPE::*id;
    LeUShort EMAILBUFFERTYPE::*state;
  };
  static constexpr Slot kSlots[] = {
      {"QTE:QuoteID", &EMAILBUFFERTYPE::EMAILQUOTEID, &EMAILBUFFERTYPE::EMAILQUOTESTATE},
      {"ORD:OrderID", &EMAILBUFFERTYPE::EMAILORDERID, &EMAILBUFFERTYPE::EMAILORDERSTATE},
      {"SPTXT:SpecTextID", &EMAILBUFFERTYPE::EMAILSPECID, &EMAILBUFFERTYPE::EMAILSPECSTATE},
      {"HDR:HeaderID", &EMAILBUFFERTYPE::EMAILHEADERID, &EMAILBUFFERTYPE::EMAILHEADERSTATE},
      {"ITM:ItemID", &EMAILBUFFERTYPE::EMAILITEMID, &EMAILBUFFERTYPE::EMAILITEMSTATE},
      {"CLI:ClientID", &EMAILBUFFERTYPE::EMAILCLIENTID, &EMAILBUFFERTYPE::EMAILCLIENTSTATE},
      {"SUP:SupplierID", &EMAILBUFFERTYPE::EMAILSUPPLIERID, &EMAILBUFFERTYPE::EMAILSUPPLIERSTATE},
      {"CON:ContactID", &EMAILBUFFERTYPE::EMAILCONTACTID, &EMAILBUFFERTYPE::EMAILCONTACTSTATE},
      {"OFF:OfficeID", &EMAILBUFFERTYPE::EMAILOFFICEID, &EMAILBUFFERTYPE::EMAILOFFICESTATE},
      {"ACT:ActivityID", &EMAILBUFFERTYPE::EMAILACTIVITYID, &EMAILBUFFERTYPE::EMAILACTIVITYSTATE},
      {"CUR:CurrencyID", &EMAILBUFFERTYPE::EMAILCURRENCYID, &EMAILBUFFERTYPE::EMAILCURRENCYSTATE},
  };
  for (const auto& s : kSlots) {
    auto ref = FindFieldRef(s.label);
    const std::int64_t id = ref.valid() ? ref.Get().ToLong() : 0;
    buffer.*s.id = static_cast<std::int32_t>(id);
    buffer.*s.state = static_cast<std::uint16_t>(id != 0 ? 1 : 0);
  }
}

}  // namespace tv::dictionary
