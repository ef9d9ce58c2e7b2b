// Demo rows for the time reports, ids from 15601: two time-sheet batches of
// April 2025 (the first entered on two headers that share its batch number,
// as a batch continued on a second sheet) and their time entries, and the
// operator's signature, a picture of its own.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// A small picture of `width` by `height` pixels: a signature in `colour`
// that the forms print, told apart by its size.
bool Signature(const std::filesystem::path& path, int width, int height, std::uint32_t colour) {
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto u32 = [](std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  };
  const auto crc = [](const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  const auto chunk = [&](const char* type, const std::string& body) {
    u32(png, static_cast<std::uint32_t>(body.size()));
    const std::string typed = std::string(type) + body;
    png += typed;
    u32(png, crc(typed));
  };
  std::string header;
  u32(header, static_cast<std::uint32_t>(width));
  u32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk("IHDR", header);
  // Stored (uncompressed) deflate blocks of the raw rows.
  std::string raw;
  // A handwritten stroke in the ink colour on white paper: a run of loops
  // over the middle of the picture, with a flourish under its second half.
  const auto ink = [&](int x, int y) {
    const double t = static_cast<double>(x) / width;
    const double loops = height * (0.5 - 0.3 * std::sin(t * 6.0 * std::numbers::pi) *
                                             (0.6 + 0.4 * std::cos(t * 3.0 * std::numbers::pi)));
    const double flourish = height * (0.85 - 0.1 * t);
    return std::abs(y - loops) < 1.3 || (t > 0.45 && t < 0.95 && std::abs(y - flourish) < 0.8);
  };
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = ink(x, y) ? colour : 0xFFFFFFu;
      raw += static_cast<char>((pixel >> 16) & 0xFF);
      raw += static_cast<char>((pixel >> 8) & 0xFF);
      raw += static_cast<char>(pixel & 0xFF);
    }
  }
  std::string z = "\x78\x01";
  const auto len = static_cast<std::uint16_t>(raw.size());
  z += '\x01';
  z += static_cast<char>(len & 0xFF);
  z += static_cast<char>(len >> 8);
  z += static_cast<char>(~len & 0xFF);
  z += static_cast<char>((~len >> 8) & 0xFF);
  z += raw;
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  u32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return DemoFile(path, png);
}

}  // namespace

bool FillTimesheets(Writer& w, const std::filesystem::path& folder) {
  struct Header {
    int id;
    const char* reference;
    int day;
    const char* user;
    const char* opr;
  };
  // Batch 7001 runs on two sheets; 7002 is Ed's.
  const Header headers[] = {{15601, "7001", 14, "ADM", "OPR"},
                            {15602, "7001", 15, "ADM", "OPR"},
                            {15603, "7002", 16, "JSR", "EST"}};
  for (const auto& h : headers)
    if (!w.Row("HEADER", {{"HeaderID", h.id},
                          {"CompanyNo", 1},
                          {"Type", "TS"},
                          {"Reference", h.reference},
                          {"Date", Day(2025, 4, h.day)},
                          {"User", h.user},
                          {"Operator", h.opr},
                          {"Description", "Time sheet"}}))
      return false;
  struct Entry {
    int id, header, job;
    const char* code;
    const char* description;
    const char* category;
    const char* costing;
    const char* standard;
    const char* overtime;
    const char* rate;
    const char* overtime_rate;
    const char* cost;
  };
  // Direct time is booked to a job, indirect time to none; the quantity is
  // the hours of both kinds. The entries are the batches' as keyed, not yet
  // posted: they take the batch's date only when posted, so the reports of
  // dated entries do not count them twice meanwhile.
  const Entry entries[] = {
      {15611, 15601, 1001, "LITHO-RUN", "Make-ready and run", "Printing", "D", "3.5", "0", "40.00", "60.00",
       "140.00"},
      {15612, 15601, 0, "CLEAN", "Press wash-up", "Printing", "I", "0.5", "0", "40.00", "60.00", "20.00"},
      {15613, 15602, 1002, "LITHO-RUN", "Second run", "Printing", "D", "2", "1", "40.00", "60.00", "140.00"},
      {15614, 15603, 1001, "ARTWORK", "Artwork corrections", "Pre-press", "D", "1.25", "0", "30.00", "45.00",
       "37.50"},
      {15615, 15603, 0, "ADMIN", "Job bag filing", "Pre-press", "I", "0.75", "0", "30.00", "45.00", "22.50"},
  };
  for (const auto& e : entries) {
    const Decimal hours = Decimal::Parse(e.standard) + Decimal::Parse(e.overtime);
    const bool direct = std::string(e.costing) == "D";
    if (!w.Row("ENTRIES", {{"EntryID", e.id},
                           {"HeaderID", e.header},
                           {"CompanyNo", 1},
                           {"Type", "L"},
                           {"Order", e.job},
                           {"Code", e.code},
                           {"Description", e.description},
                           {"Category", e.category},
                           {"CostingType", e.costing},
                           {"StandardQty", Dec(e.standard)},
                           {"OvertimeQty", Dec(e.overtime)},
                           {"StandardRate", Dec(e.rate)},
                           {"OvertimeRate", Dec(e.overtime_rate)},
                           {"Cost", Dec(e.cost)},
                           {"Quantity", Value(hours)},
                           {"Direct", Value(direct ? hours : Decimal{})},
                           {"Indirect", Value(direct ? Decimal{} : hours)}}))
      return false;
  }
  // The operator's signature beside the estimator's (demo/documents.cpp),
  // in the images folder the host uses; a cut path would name another file.
  const std::filesystem::path file = folder / "images" / "signatures" / "opr.png";
  if (file.string().size() > 200 || !Signature(file, 96, 32, 0x1F3A93)) return false;
  return w.Change("SSEC::USER", "UserKey", "User", Value("OPR"), {{"Signature", Value(file.string())}});
}

}  // namespace tv::dictionary::demo
