#pragma once
// What the PDF writer owns besides its settings: the part files of one
// output file and their merge, the bookmarks, the watermarks and the
// annotations to put into each output file, with their placements found by
// page markers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdflib/post_processor.h"

namespace tv::lib::output {

class PDFPartList {
 public:
  struct Part {
    std::string PDFFILENAME;
    std::int32_t PDFPAGECOUNT = 0;
    std::int32_t PDFPASSOMITTED = 1;
    std::string PDFPASSWORD;
  };
  std::uint8_t DONEINIT = 0;
  std::vector<Part> FNQ;

  void Begin();
  // Only between Begin and End, for an existing file that can be read:
  // answers 0 when added, else the read's answer (-1).
  int AddPart(std::string_view file, bool no_password, std::string_view password = {});
  // Why the last AddPart could not read its file, when the reader said.
  const std::string& LastCause() const { return last_cause_; }
  // The parts in order into `target`: 0, or -1 (nothing is left at the
  // target then).
  int MergeParts(std::string_view target);
  // With delete_files the part files are removed.
  void End(bool delete_files);
  std::int32_t TotalPages() const;

 private:
  std::string last_cause_;
};

class PDFBookmarkTree {
 public:
  struct Info {
    std::int32_t MASK = 0, FITTYPE = 0;
    float LEFT = 0, RIGHT = 0, TOP = 0, BOTTOM = 0, ZOOM = 0;
  };
  Info BOOKMARKINFO;
  std::vector<pdflib::BookmarkItem> BOOKMARKSQ;

  int SetInfo(std::int32_t fit_type, double left, double right, double top, double bottom, double zoom);
  void AddItem(std::string_view title, std::int32_t page, std::int32_t level);
  // Row n takes the page a marker found (and its title unless keep_title);
  // a row placed already gets a copy at the end for the new page.
  int SetFromMarker(std::int32_t row, std::int32_t page, bool keep_title, std::string_view title);
  std::int32_t Count() const { return static_cast<std::int32_t>(BOOKMARKSQ.size()); }
  int Apply(pdflib::PDFPostProcessor& pp) const;
};

class PDFWatermarkList {
 public:
  struct Row {
    std::string DESCRIPTION;
    std::uint8_t WMKTYPE = 0;  // 0 text, 1 image
    std::int32_t PLACETYPE = 0;
    std::uint8_t ORDERTYPE = 0;
    std::int32_t OPACITY = 255, ALIGN = 0;
    double HOFFSET = 0, VOFFSET = 0;
    std::int32_t PAGENO = 0;  // place type 5: the page, -1 the last, 0 only where a marker puts it
    std::string FONTNAME;
    std::int32_t FONTSIZE = 48, TEXTMODE = 0;
    double LINEWIDTH = 0;
    std::int32_t COLOR = 0, IMAGEPAGE = 1, IMAGEWIDTH = 0, IMAGEHEIGHT = 0, KEEPASPECT = 1, ANGLE = 0;
    std::string NAMETEXT;  // the text, or the image file
  };
  std::vector<Row> WMQ, OUTPUTQ;

  void PlaceFromMarker(std::int32_t row, std::int32_t page);
  std::int32_t Count() const { return static_cast<std::int32_t>(WMQ.size()); }
  // Answers 0, or -1 when a watermark could not be applied.
  int Apply(pdflib::PDFPostProcessor& pp) const;
  // "7" -> "Helvetica Bold Italic"; a name that is not a number stays.
  static std::string StandardFontName(std::string_view font);
};

class PDFAnnotationList {
 public:
  enum Kind : std::int32_t { k3D = 1, kGoto = 2, kLaunch = 3, kLine = 4, kLink = 5, kText = 6 };
  struct Row {
    std::string ANNOID;
    std::int32_t ANNOTYPE = 0;
    std::string PSZTITLE, PSZANNOT;
    std::int32_t PAGENO = 0;  // 0 = only where markers put it, -1 = the last page
    pdflib::PdfRect RECT;
    std::int32_t PIOPACITY = 255, PICOLOR = 0, PIFLAGS = 0, PBWIDTH = 0, PBTYPE = 0, PBDASHCOUNT = 0,
                 PBDASHARRAY = 0;
    // Goto
    std::int32_t TARGETPAGE = 0;
    pdflib::Destination DEST;
    // Launch
    std::string FILE, PARAMS, OPER;
    // Line
    double STARTX = 0, STARTY = 0, ENDX = 0, ENDY = 0;
    std::int32_t STARTSTYLE = 0, ENDSTYLE = 0, INTERIOR = 0;
    // Link
    std::string URL;
    // Text note
    std::int32_t ICON = 0;
  };
  struct Placement {
    std::int32_t PINDEX = 0, PAGENO = 0;
    double PLEFT = 0, PTOP = 0;
  };
  std::vector<Row> ANNOTQ;
  std::vector<Placement> OUTPUTQ;
  pdflib::AnnotationAppearance PINFO;

  virtual ~PDFAnnotationList() = default;
  virtual int Add3D(const Row& row);
  virtual int AddGoto(const Row& row);
  virtual int AddLaunch(const Row& row);
  virtual int AddLine(const Row& row);
  virtual int AddLink(const Row& row);
  virtual int AddText(const Row& row);

  void SetInfo(int opacity, std::int32_t colour, std::int32_t flags, int border_width,
               std::int32_t border_type, std::int32_t dash_count, std::int32_t dash_array);
  void PlaceFromMarker(std::int32_t row, std::int32_t page, double x, double y);
  std::int32_t Count() const { return static_cast<std::int32_t>(ANNOTQ.size()); }
  // Answers 0, or -1 when an annotation could not be added.
  int Apply(pdflib::PDFPostProcessor& pp) const;

 private:
  int Add(Row row, std::int32_t kind);
};

}  // namespace tv::lib::output
