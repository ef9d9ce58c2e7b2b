#pragma once
// Reads one page file before it becomes a PDF page: the page size from its
// placeable header, and the marker texts a report printed (a text run that
// begins with a registered marker). A marker's position and the text after
// it are recorded for bookmarks, annotations, watermarks and file names, and
// the marker is rubbed out of the page file so that it does not show.
//
// The walk trusts nothing in the file: a record shorter than its own head
// ends it, no length reaches past the end of the file, and a text record is
// rewritten only within the bytes that were read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv::lib::output {

class PageMarkerScanner {
 public:
  // Marker types.
  static constexpr std::int32_t kBookmark = 1, kAnnotation = 2, kWatermark = 3, kFileName = 4;

  struct Marker {
    std::int32_t TYPE = 0, USER = 0;
    std::string MARKER;  // at most 20 characters
  };
  struct Object {
    std::int32_t OBJTYPE = 0, PAGENO = 0;
    double XPOS = 0, YPOS = 0;  // points; y from the bottom of the page
    double TOPMARGIN = 0, LEFTMARGIN = 0, PAGEWIDTH = 0, PAGEHEIGHT = 0;
    std::int32_t USER = 0;
    std::string MARKER, TEXTFIELD;
  };

  std::vector<Marker> WMFMARKQ;
  std::vector<Object> WMFOBJQ;
  std::int32_t LASTINDEX = 0;
  std::uint8_t PARSEALL = 0;
  std::string LASTFILENAME;

  void AddMarker(std::int32_t type, std::int32_t user, std::string_view marker);
  // Width and height (points) are filled from the header when 0. Answers 0,
  // or -1 when the file is no placeable page file. Given `keep`, the whole
  // file is read and left there as it now stands on disk (markers rubbed
  // out): its loader need not read it again.
  int ScanPage(const std::string& file, std::int32_t page, double& width, double& height, double& margin_x,
               double& margin_y, std::vector<std::uint8_t>* keep = nullptr);
  std::int32_t ObjectCount() const { return static_cast<std::int32_t>(WMFOBJQ.size()); }
  int GetObject(std::int32_t n, std::int32_t& type, std::int32_t& page, std::string& text,
                std::size_t text_size, std::int32_t& user, double& y, double& x);
  std::string LastFileText() const;
};

}  // namespace tv::lib::output
