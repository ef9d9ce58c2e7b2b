// A server's address: told from a file's path, and written without its
// password for messages.
#include <libpq-fe.h>

#include <string>
#include <string_view>

#include "platform/data/pg/connection.h"

namespace tv::data::pg {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool KeywordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// libpq's keyword form with its password's value written as "***": each
// "keyword = value", the value quoted ('...', with \' and \\ inside) or up
// to the next blank, the rest kept as it was written.
std::string RedactKeywords(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && Blank(s[i])) out += s[i++];
    const std::size_t word = i;
    while (i < s.size() && !Blank(s[i]) && s[i] != '=') ++i;
    const std::string_view keyword = s.substr(word, i - word);
    out += keyword;
    while (i < s.size() && Blank(s[i])) out += s[i++];
    if (i >= s.size() || s[i] != '=') continue;
    out += s[i++];
    while (i < s.size() && Blank(s[i])) out += s[i++];
    const std::size_t value = i;
    if (i < s.size() && s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
      if (i < s.size()) ++i;
    } else {
      for (; i < s.size() && !Blank(s[i]); ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
    }
    out += keyword == "password" ? std::string_view("***") : s.substr(value, i - value);
  }
  return out;
}

}  // namespace

bool IsServerUrl(std::string_view s) {
  if (s.starts_with("postgresql://") || s.starts_with("postgres://")) return true;
  // libpq's keyword form: a word of letters and underscores, then "="
  // (blanks allowed around it). A file whose name begins so is named with
  // its folder ("./a=b.db").
  std::size_t i = 0;
  while (i < s.size() && Blank(s[i])) ++i;
  const std::size_t word = i;
  while (i < s.size() && KeywordChar(s[i])) ++i;
  if (i == word) return false;
  while (i < s.size() && Blank(s[i])) ++i;
  return i < s.size() && s[i] == '=';
}

std::string RedactUrl(std::string_view url) {
  if (!url.starts_with("postgresql://") && !url.starts_with("postgres://"))
    return IsServerUrl(url) ? RedactKeywords(url) : std::string(url);
  // scheme://[user[:password]@]host...: the password, if any, goes.
  std::size_t scheme = url.find("://");
  std::size_t start = scheme + 3;
  std::size_t end = url.find_first_of("/?", start);
  std::string_view authority =
      url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  std::string out(url.substr(0, start));
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view user = authority.substr(0, at);
    std::size_t colon = user.find(':');
    out += user.substr(0, colon);
    if (colon != std::string_view::npos) out += ":***";
    out += authority.substr(at);
  } else {
    out += authority;
  }
  if (end != std::string_view::npos) {
    // A password given as a parameter goes too.
    std::string rest(url.substr(end));
    for (std::size_t p = 0; (p = rest.find("password=", p)) != std::string::npos;) {
      if (p > 0 && rest[p - 1] != '?' && rest[p - 1] != '&') {
        ++p;
        continue;
      }
      std::size_t v = p + 9, e = rest.find('&', v);
      rest.replace(v, e == std::string::npos ? std::string::npos : e - v, "***");
      p = v;
    }
    out += rest;
  }
  return out;
}

}  // namespace tv::data::pg
