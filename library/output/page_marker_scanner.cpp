/*
 * Opens a page file, works out its size in points and, when markers are wanted, walks its records
 * in one pass over a memory copy. Markers must be registered with AddMarker before ScanPage is
 * called. Matching text runs are added to WMFOBJQ, or set LASTFILENAME, and are blanked in the
 * copy, which is written back at the end if anything changed. WMFOBJQ grows from page to page, as
 * ScanPage does not clear it; GetObject then reads it by a number that starts at 1.
 */
#include "library/output/page_marker_scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/wmf/format.h"
#include "platform/wmf/reader.h"

namespace tv::lib::output {
namespace {

// Takes off trailing spaces and NUL bytes, the padding a fixed-length text may carry; leading ones
// stay.
std::string Clip(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

// Closes the descriptor on each way out of ScanPage. Create it only after open has succeeded.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

// The whole of `bytes` from the file's start; false when it is shorter.
bool ReadAll(int fd, std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A read may bring fewer bytes than asked for, so the loop goes on from done. An interrupted
    // call is tried again; 0 means the file ended early and counts as failure.
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The marker is cut to 20 characters here, so a longer one matches on its first 20 alone.
void PageMarkerScanner::AddMarker(std::int32_t type, std::int32_t user, std::string_view marker) {
  WMFMARKQ.push_back({type, user, std::string(marker.substr(0, 20))});
}

int PageMarkerScanner::ScanPage(const std::string& file, std::int32_t page, double& width, double& height,
                                double& margin_x, double& margin_y, std::vector<std::uint8_t>* keep) {
  const bool markers = PARSEALL || !WMFMARKQ.empty();
  // With no markers to look for and no one to hand the page to, only the
  // page's size is read, from its head. Plain reads: a run scans thousands.
  const bool whole = markers || keep;
  // Write access is asked for only when markers may have to be blanked; a read-only file can still
  // be measured.
  const int fd = ::open(file.c_str(), (markers ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return -1;
  const FileCloser closer{fd};
  std::size_t size = wmf::kPlaceableSize;
  if (whole) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > wmf::PageFile::kMaxFileSize)
      return -1;
    size = static_cast<std::size_t>(st.st_size);
  }
  std::vector<std::uint8_t> bytes;
  // The swap leaves *keep empty, and it stays so if a later step fails.
  if (keep) bytes.swap(*keep);  // its room is reused
  bytes.resize(size);
  if (!ReadAll(fd, bytes)) return -1;
  std::span<const std::uint8_t> b(bytes);
  if (b.size() < wmf::kPlaceableSize || wmf::GetU32(b, 0) != wmf::kPlaceableKey) return -1;
  const std::int16_t left = wmf::GetS16(b, 6), top = wmf::GetS16(b, 8);
  const std::int16_t right = wmf::GetS16(b, 10), bottom = wmf::GetS16(b, 12);
  const std::uint16_t scale = wmf::GetU16(b, 14);
  if (scale == 0) return -1;
  // A size the caller already set is kept. Bounds 0 to 8500 at 1000 units per inch give 8500 * 72
  // / 1000 = 612 points.
  if (width == 0) width = (right - left) * 72.0 / scale;
  if (height == 0) height = (bottom - top) * 72.0 / scale;
  margin_x = margin_y = 0;
  if (!markers) {
    if (keep) keep->swap(bytes);
    return 0;
  }

  bool changed = false;
  std::size_t pos = wmf::kFirstRecord;
  while (pos + 6 <= b.size()) {
    const std::uint32_t words = wmf::GetU32(b, pos);
    const std::uint16_t opcode = wmf::GetU16(b, pos + 4);
    // Record lengths count 16-bit words and include the six-byte head, hence at least 3. A length
    // of 0 would keep the walk on the same spot for ever.
    if (opcode == wmf::fn::Eof || words < 3) break;  // a record under its own head ends the walk
    if (words > (b.size() - pos) / 2) break;         // a length past the end of the file
    const std::size_t length = std::size_t{words} * 2;
    // 14 bytes cover the position, count and options read below.
    if (opcode == wmf::fn::ExtTextOut && length >= 14) {
      const std::size_t read = std::min<std::size_t>(length, 2070);
      const std::int16_t y = wmf::GetS16(b, pos + 6), x = wmf::GetS16(b, pos + 8);
      const std::uint16_t count = wmf::GetU16(b, pos + 10), options = wmf::GetU16(b, pos + 12);
      // Opaque (2) or clipped (4) text carries a rectangle before its characters.
      const std::size_t text_at = (options & 0x0006) ? 22 : 14;
      const std::size_t avail = read > text_at ? read - text_at : 0;
      // The record's own count is not relied on: it is limited to the bytes present, and to none
      // if the record ends before its text.
      const std::size_t n = std::min<std::size_t>(count, avail);
      std::uint8_t* chars = bytes.data() + pos + text_at;
      std::string_view text(reinterpret_cast<const char*>(chars), n);
      auto add = [&](std::int32_t type, std::int32_t user, std::string_view marker, std::string_view rest) {
        Object o;
        o.OBJTYPE = type;
        o.PAGENO = page;
        // Positions from the page's own origin, whatever the bounding box's.
        o.XPOS = (x - left) * 72.0 / scale + margin_x;
        // Page units run downwards and points upwards. With top 0, scale 1000 and height 792, y =
        // 1000 gives 792 - 72 = 720.
        o.YPOS = height - (y - top) * 72.0 / scale - margin_y;
        o.TOPMARGIN = margin_y;
        o.LEFTMARGIN = margin_x;
        o.PAGEWIDTH = width;
        o.PAGEHEIGHT = height;
        o.USER = user;
        o.MARKER = marker;
        o.TEXTFIELD = Clip(rest).substr(0, 511);
        WMFOBJQ.push_back(std::move(o));
      };
      // Records each text run as type 0 without testing markers, so nothing is blanked and the
      // file is not rewritten.
      if (PARSEALL) {
        add(0, 0, {}, text);
      } else {
        // The first registered marker that fits wins. If one marker begins another, the longer
        // must be registered first or it is never found.
        for (const auto& m : WMFMARKQ) {
          if (m.MARKER.empty() || text.size() < m.MARKER.size() ||
              text.substr(0, m.MARKER.size()) != m.MARKER)
            continue;
          // A copy, since text looks into the very bytes that are overwritten below.
          const std::string rest = Clip(text.substr(m.MARKER.size()));
          if (m.TYPE == kFileName)
            LASTFILENAME = rest;
          else
            add(m.TYPE, m.USER, m.MARKER, rest);
          // A watermark's text stays visible without its marker; every other
          // marked run is blanked.
          std::string shown(n, ' ');
          // With marker "~W", the eight characters "~WDraft " become "Draft" and three spaces. The
          // run keeps its length, so no record moves.
          if (m.TYPE == kWatermark) std::copy(rest.begin(), rest.end(), shown.begin());
          std::copy(shown.begin(), shown.end(), chars);
          changed = true;
          break;
        }
      }
    }
    pos += length;
  }
  if (changed && !WriteAll(fd, bytes)) return -1;
  if (keep) keep->swap(bytes);
  return 0;
}

int PageMarkerScanner::GetObject(std::int32_t n, std::int32_t& type, std::int32_t& page, std::string& text,
                                 std::size_t text_size, std::int32_t& user, double& y, double& x) {
  // n starts at 1. When it is out of range the outputs and LASTINDEX stay as they were.
  if (n < 1 || n > ObjectCount()) return -1;
  const auto& o = WMFOBJQ[n - 1];
  type = o.OBJTYPE;
  page = o.PAGENO;
  text = o.TEXTFIELD.substr(0, text_size);
  user = o.USER;
  y = o.YPOS;
  x = o.XPOS;
  LASTINDEX = n;
  return 0;
}

std::string PageMarkerScanner::LastFileText() const { return Clip(LASTFILENAME); }

}  // namespace tv::lib::output
