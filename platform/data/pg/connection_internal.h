#pragma once
// What the sources of Connection (connection.cpp, transaction.cpp,
// prepared.cpp, cursor.cpp, pipeline.cpp, copy_out.cpp, catalogue.cpp)
// share and no caller sees: libpq's messages as one line with no secret in
// them, the catalogue's questions prepared at login, the most a pipeline
// sends, and what the process received from servers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tv::data::pg {

// One line from libpq's text: lines joined, the "FATAL:" and "ERROR:"
// markers and surrounding blanks dropped.
inline std::string OneLine(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    i = j + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) continue;
    if (!out.empty()) out += "; ";
    out += line;
  }
  for (std::string_view marker : {"FATAL:  ", "ERROR:  "}) {
    for (std::size_t p; (p = out.find(marker)) != std::string::npos;) out.erase(p, marker.size());
  }
  return out;
}

// Removes every copy of `secret` from `text`.
inline void Scrub(std::string& text, std::string_view secret) {
  if (secret.size() < 1) return;
  for (std::size_t p; (p = text.find(secret)) != std::string::npos;) text.replace(p, secret.size(), "***");
}

inline void ScrubSecrets(std::string& text) {
  if (const char* pw = std::getenv("PGPASSWORD")) Scrub(text, pw);
}

// The catalogue itself rather than its views, which take the server many
// times as long.
constexpr const char* kCatalogue =
    "SELECT 'c', a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
    "AND c.relname = $1 AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
    "UNION ALL SELECT 'i', c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
    "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('i', 'I') "
    "AND c.relname = ANY ($2::text[])";
constexpr const char* kCatalogueName = "tv_catalogue";
constexpr const char* kCataloguesName = "tv_catalogues";

constexpr const char* kCatalogues =
    "SELECT 'c', c.relname, a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c "
    "ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
    "current_schema() "
    "AND c.relname = ANY ($1::text[]) AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT "
    "a.attisdropped "
    "UNION ALL SELECT 'i', c.relname, c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
    "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('i', 'I') "
    "AND c.relname = ANY ($2::text[])";
// The most bytes of values a statement prepared and run in one exchange sends.
constexpr std::size_t kPipelinedBytes = 64 * 1024;

// What the process received from servers, counted when TOLVAN_SERVER_STATS
// is set (a benchmark's measure) and said on stderr as each connection
// closes: rows and bytes of the results (each value's bytes, each row's and
// value's framing), as the protocol carries them.
struct Received {
  const bool on = std::getenv("TOLVAN_SERVER_STATS") != nullptr;
  std::atomic<std::int64_t> rows{0}, bytes{0};
};
inline Received& Counted() {
  static Received r;
  return r;
}

}  // namespace tv::data::pg
