#pragma once
// A new PDF built from page files: each page file is played into the
// streaming PDF writer, scaled into a rectangle of a page of a size given in
// points, inches/1000 or millimetres. Pages go to the file as they end, so a
// part of any length holds one page in memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gen/pdf_writer.h"
#include "platform/pdflib/library_object.h"
#include "platform/wmf/reader.h"

namespace tv::pdflib {

// Unit codes of page sizes.
namespace units {
inline constexpr std::int32_t Millimetres = 31772;
inline constexpr std::int32_t Thousandths = 31773;  // of an inch
inline constexpr std::int32_t Points = 31774;
}  // namespace units

// The appearance of annotations: opacity 0 to 1 (callers give 0 to 255).
struct AnnotationAppearance {
  double opacity = 1;
  std::int32_t colour = 0, flags = 0;
  double border_width = 0;
  std::int32_t border_type = 0, dash_count = 0, dash_array = 0;
};

class PDFPageDocument : public PDFLibraryObject {
 public:
  PDFPageDocument();
  ~PDFPageDocument() override;

  std::uint8_t PAGEINIT = 0;
  std::uint8_t PAGEORIENTATION = 0;
  double PAGEWIDTH = 0, PAGEHEIGHT = 0;
  std::int32_t LASTPAGEID = 0;

  // A new document; with a name (and the flag off) the pages stream straight
  // into that file, which appears only when Write finishes it.
  virtual int Create(bool use_stored_name = true, std::string_view name = {});
  virtual void Release();

  int SetAnnotationDefaults(int opacity, std::int32_t colour, std::int32_t flags, int border_width,
                            std::int32_t border_type, std::int32_t dash_count, std::int32_t dash_array);
  int SetCompression(int on, int text, int ascii, std::int32_t colour, int jpeg_quality, std::int32_t indexed,
                     std::int32_t mono);
  int EnableLinkAnalyzer(int on);
  int SetEmbeddingOptions(int allow, int force, int third);
  int ClearNoEmbedList();
  // Fonts to embed by face name; type 1 = a subset, 2 = the whole face. The
  // writer embeds the TrueType faces the pages were measured with: those of
  // the named faces' families, or every face the pages use when embedding
  // is allowed and none is named.
  int SetFontEmbedding(std::string_view font, int type);

  // What the finished file states when it is written as it stands, with no
  // finishing pass over it: its information texts (Windows-1252; empty ones
  // left out), version (20: 1.4, 21: 1.5), page layout and page mode codes
  // (0 to 6, 0 none) and viewer preference flags (0 to 63). Only before the
  // first page; a code out of range is refused and changes nothing.
  int SetDocumentInfo(const gen::PdfInfo& info);
  int SetViewer(std::int32_t version, std::int32_t layout, std::int32_t mode, std::int32_t preferences);

  // Loads a page file as the document's image(s): one image per page file.
  // Given the file's bytes as read already, they are taken instead of the
  // file's (`file` names it in a failure).
  int AddImages(std::string_view file);
  int AddImages(std::string_view file, std::vector<std::uint8_t> bytes);
  std::int32_t ImageId(int i) const;
  int NewPage(int landscape, std::int32_t unit, double width, double height);
  int SetupPage(int landscape, std::int32_t unit, double width, double height);
  int BeginPage();
  // Image i drawn into the rectangle (points; y from the top when WINCOMPATY).
  int PlaceImage(int i, double x, double y, double width, double height);
  int EndPage();
  // Finishes the file under the name (or the stored name). An open command
  // other than -1 is kept for the caller; nothing is opened here.
  int Write(bool use_stored_name, std::int32_t flags, int open_command, std::string_view name = {});

  const AnnotationAppearance& AnnotationDefaults() const { return appearance_; }
  bool LinkAnalyzer() const { return link_analyzer_; }
  const std::vector<std::pair<std::string, int>>& EmbeddedFonts() const { return embed_fonts_; }

 private:
  bool StartWriter();
  int TakeImage(std::string_view file, std::vector<std::uint8_t>* bytes);

  AnnotationAppearance appearance_;
  gen::PdfOptions options_;
  gen::PdfInfo info_;
  bool link_analyzer_ = false;
  int embed_allow_ = 0, embed_force_ = 0;
  std::vector<std::pair<std::string, int>> embed_fonts_;
  std::optional<wmf::PageFile> image_;
  std::string target_;  // where the writer streams
  std::unique_ptr<gen::PdfStreamWriter> writer_;
  bool in_page_ = false;
  std::int32_t next_page_id_ = 1;
};

}  // namespace tv::pdflib
