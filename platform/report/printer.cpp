/*
 * Renders a run's page files into one PDF and either leaves it in the device's folder or passes it
 * to `lp` and then removes it. The settings are plain fields that can also be reached by property
 * number and through the device-mode bytes, so a mode taken earlier can be put back. Print looks
 * at the device name at the moment of the call to choose between the two ways. A folder that
 * cannot be made, a rendering that throws and an `lp` that fails all come back as a message in the
 * outcome.
 */
#include "platform/report/printer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/wmf/cairo_player.h"
#include "platform/wmf/format.h"

extern char** environ;

namespace tv::report {

namespace {
// A device name as a folder name: what could leave the spool root or hide
// the folder becomes "_".
std::string FolderName(std::string_view device) {
  // Replacing the first character ends the first loop, since "_" is neither a dot nor a blank:
  // ".." becomes "_." and so no longer names the parent folder. Only an empty device name reaches
  // "printer"; a single blank has already become "_".
  std::string out;
  for (char c : device)
    out += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.front() = '_';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "printer" : out;
}

// The process number keeps apart processes that share a spool root, and the sequence keeps apart
// the jobs of one Printer: job "List 7/A" as the first of process 812 gives "List_7_A-812-1.pdf".
std::string JobFileName(std::string_view job, int sequence) {
  std::string base;
  for (char c : job) base += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  if (base.empty()) base = "job";
  return base + "-" + std::to_string(::getpid()) + "-" + std::to_string(sequence) + ".pdf";
}
}  // namespace

Printer& Printer::Default() {
  static Printer printer;
  return printer;
}

DeviceMode Printer::GetDeviceMode() const {
  DeviceMode m{};
  // At most 31 bytes are copied into the zeroed array, so byte 31 stays NUL and the name always
  // ends inside its field.
  std::memcpy(m.data(), device.data(), std::min<std::size_t>(device.size(), 31));
  wmf::PutU16(&m[32], static_cast<std::uint16_t>(copies));
  wmf::PutU16(&m[34], static_cast<std::uint16_t>(paper));
  wmf::PutU16(&m[36], static_cast<std::uint16_t>(paper_source));
  wmf::PutU16(&m[38], landscape ? 2 : 1);
  return m;
}

void Printer::SetDeviceMode(std::span<const std::uint8_t> m) {
  if (m.size() < kDeviceModeSize) return;  // not one of ours: the printer stays as it is
  std::size_t n = 0;
  while (n < 32 && m[n] != 0) ++n;
  std::string name(reinterpret_cast<const char*>(m.data()), n);
  // The mode's name holds 31 characters; a longer device name keeps its tail.
  if (device.compare(0, name.size(), name) != 0 || name.size() < 31) device = name;
  // A mode holding zero copies counts as one, the same lower limit that Set applies.
  copies = std::max(1, static_cast<int>(wmf::GetU16(m, 32)));
  paper = wmf::GetU16(m, 34);
  paper_source = wmf::GetU16(m, 36);
  landscape = wmf::GetU16(m, 38) == 2;
}

Value Printer::Get(int property) const {
  switch (property) {
    case code::prop::Paper:
      return Value(paper);
    case code::prop::Copies:
      return Value(copies);
    case code::prop::PaperSource:
      return Value(paper_source);
    case code::prop::PrinterDevice:
      return Value(device);
    case code::prop::PrinterPort:
      return Value(port);
    default: {
      auto it = props_.find(property);
      return it == props_.end() ? Value() : it->second;
    }
  }
}

// The five named properties go to the fields that the device mode and Print use; any other number
// is just kept in props_ for Get.
void Printer::Set(int property, const Value& v) {
  switch (property) {
    case code::prop::Paper:
      paper = static_cast<int>(v.ToLong());
      return;
    case code::prop::Copies:
      copies = std::max<int>(1, static_cast<int>(v.ToLong()));
      return;
    case code::prop::PaperSource:
      paper_source = static_cast<int>(v.ToLong());
      return;
    case code::prop::PrinterDevice:
      device = v.ToString().substr(0, 120);
      return;
    case code::prop::PrinterPort:
      port = v.ToString().substr(0, 80);
      return;
    default:
      props_[property] = v;
      return;
  }
}

std::filesystem::path Printer::SpoolRoot() const {
  if (!spool_root_.empty()) return spool_root_;
  if (const char* env = std::getenv("TOLVAN_SPOOL_DIR"); env && *env) return env;
  return std::filesystem::temp_directory_path() / "tolvan-printers";
}

bool Printer::IsSystemPrinter(std::string_view name) const {
  return std::find(system_printers_.begin(), system_printers_.end(), name) != system_printers_.end();
}

PrintOutcome Printer::Print(std::span<const std::filesystem::path> pages, std::string_view job) {
  return Print(wmf::PageList(pages), job);
}

PrintOutcome Printer::Print(const wmf::PageList& pages, std::string_view job) {
  PrintOutcome out;
  if (pages.empty()) {
    out.message = "nothing to print";
    return out;
  }
  // A name beginning with "-" is spooled to a folder even when it is configured, because `lp`
  // could take it for an option.
  bool system = IsSystemPrinter(device) && !device.empty() && device.front() != '-';
  std::error_code ec;
  std::filesystem::path folder =
      system ? std::filesystem::temp_directory_path() : SpoolRoot() / FolderName(device);
  // The folders this job makes: a job that fails leaves none of them behind.
  std::vector<std::filesystem::path> made;
  // Climbs from the folder to the first ancestor that exists. With only /tmp there, /tmp/a/b gives
  // b, then a, the order in which unmake can remove them. The root is its own parent, hence the
  // break.
  for (auto f = folder; !f.empty() && !std::filesystem::exists(f, ec); f = f.parent_path()) {
    made.push_back(f);
    if (f == f.parent_path()) break;
  }
  auto unmake = [&] {
    for (const auto& f : made) std::filesystem::remove(f, ec);  // the deepest first; only while empty
  };
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    out.message = "cannot make the printer folder " + folder.string() + ": " + ec.message();
    unmake();
    return out;
  }
  // The sequence moves on even if the job fails later, so a name is not used again by this
  // Printer.
  out.pdf = folder / JobFileName(job, ++sequence_);
  try {
    wmf::RenderPdf(pages, out.pdf);
  } catch (const std::exception& e) {
    out.message = e.what();
    unmake();
    return out;
  }
  if (!system) {
    out.ok = true;
    return out;
  }
  // The device name and the job title are single arguments: nothing in them
  // can reach a shell.
  std::vector<std::string> args{"lp",
                                "-d",
                                device,
                                "-n",
                                std::to_string(std::max(1, copies)),
                                "-t",
                                std::string(job),
                                out.pdf.string()};
  // argv points into the strings of `args`, which must therefore stay unchanged until the process
  // has been started.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "lp", nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) {
    out.message = std::string("cannot start lp: ") + std::strerror(rc);
  } else {
    int status = 0;
    // Waits for `lp` to end, since the PDF it was given is removed right below, whether it
    // succeeded or not.
    waitpid(pid, &status, 0);
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!out.ok) out.message = "lp failed for printer " + device;
  }
  std::filesystem::remove(out.pdf, ec);
  return out;
}

}  // namespace tv::report
