#pragma once
// The printer: device name, port, copies, paper bin and paper, the device
// mode that procedures save and put back, and properties by number.
// Printing spools the run's pages as one PDF into a folder named after the
// device under the spool root; when the device names a configured system
// printer, the PDF goes to `lp` instead, started with an argument vector.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/codes.h"
#include "platform/core/value.h"
#include "platform/wmf/page_list.h"

namespace tv::report {

inline constexpr std::size_t kDeviceModeSize = 68;
using DeviceMode = std::array<std::uint8_t, kDeviceModeSize>;

struct PrintOutcome {
  bool ok = false;
  std::filesystem::path pdf;  // the spooled file (kept when spooled to a folder)
  std::string message;        // what went wrong
};

class Printer {
 public:
  // The process-wide default printer.
  static Printer& Default();

  std::string device = "Tolvan PDF";  // at most 120 characters
  std::string port = "FILE:";         // at most 80 characters
  int copies = 1;
  int paper_source = 0;
  int paper = 9;
  bool landscape = false;

  // Our device mode: the device name in 32 bytes (NUL-padded), then copies,
  // paper, paper source and orientation as little-endian 16-bit numbers,
  // the rest zero.
  DeviceMode GetDeviceMode() const;
  void SetDeviceMode(std::span<const std::uint8_t> mode);

  Value Get(int property) const;
  void Set(int property, const Value& v);

  // Where printer folders are made (default: $TOLVAN_SPOOL_DIR, else
  // <temp>/tolvan-printers).
  void SetSpoolRoot(std::filesystem::path root) { spool_root_ = std::move(root); }
  std::filesystem::path SpoolRoot() const;
  // Names of the system printers `lp` may be given (the host configures
  // them; none by default, so nothing leaves the machine unasked).
  void SetSystemPrinters(std::vector<std::string> names) { system_printers_ = std::move(names); }
  bool IsSystemPrinter(std::string_view name) const;

  // Renders the pages to one PDF and spools or hands it on. A failure is
  // reported in the outcome; no half-written PDF is left in the spool.
  PrintOutcome Print(std::span<const std::filesystem::path> pages, std::string_view job);
  PrintOutcome Print(const wmf::PageList& pages, std::string_view job);

 private:
  std::map<int, Value> props_;
  std::filesystem::path spool_root_;
  std::vector<std::string> system_printers_;
  int sequence_ = 0;
};

}  // namespace tv::report
