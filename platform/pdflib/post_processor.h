#pragma once
// Finished PDF files, opened again: pages counted and combined, document
// information and viewer settings, outlines, stamps (watermarks and
// overlays, placed as form XObjects), annotations, encryption and the final
// write, on qpdf (loaded with a plugin of ours when first needed).
//
// The codes this system hands over, written down once:
//
//   spec version   20 -> PDF 1.4, 21 -> PDF 1.5 (others refused)
//   page layout    0 leave to the viewer, 1 SinglePage, 2 OneColumn,
//                  3 TwoColumnLeft, 4 TwoColumnRight, 5 TwoPageLeft, 6 TwoPageRight
//   page mode      0 leave to the viewer, 1 UseNone, 2 UseOutlines, 3 UseThumbs,
//                  4 FullScreen, 5 UseOC, 6 UseAttachments
//   viewer prefs   bits: 1 HideToolbar, 2 HideMenubar, 4 HideWindowUI,
//                  8 FitWindow, 16 CenterWindow, 32 DisplayDocTitle
//   destinations   0 XYZ (left, top, zoom), 1 Fit, 2 FitH (top), 3 FitV (left),
//                  4 FitR (left, bottom, right, top), 5 FitB, 6 FitBH, 7 FitBV;
//                  a coordinate of 0 keeps the viewer's
//   info index     0 title, 1 subject, 2 author, 3 keywords, 4 creator
//   security type  0 none, 2 AES-128, 3 AES-256; the weaker ones are refused
//   permissions    the PDF permission bits: 4 print, 8 modify, 16 copy text,
//                  32 annotate, 256 fill forms, 512 accessibility,
//                  1024 assemble, 2048 print at full quality
//   place type     0 every page, 1 first page, 2 last page, 3 odd pages,
//                  4 even pages, 5 one page (page -1 = the last)
//   place order    0 over the page's content, 1 beneath it
//   overlay        pattern 0 page k on page k, 1 the overlay's last page on
//                  every later page, 2 the overlay's pages repeated
//   text icons     0 Note, 1 Comment, 2 Key, 3 Help, 4 NewParagraph,
//                  5 Paragraph, 6 Insert
//   line ends      0 None, 1 Square, 2 Circle, 3 Diamond, 4 OpenArrow,
//                  5 ClosedArrow
//
// Colours are Windows colours (0x00BBGGRR). Rectangles are in points with
// y measured from the bottom of the page. Stamps are centred on the page
// and moved by their offsets (x to the right, y upwards).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdflib/library_object.h"
#include "platform/pdflib/page_document.h"

namespace tv::pdflib {

class PostEngine;

struct PdfRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct Destination {
  std::int32_t type = 0;  // see the table above
  double left = 0, top = 0, right = 0, bottom = 0, zoom = 0;
};

struct BookmarkItem {
  std::string title;
  std::int32_t level = 0;  // nesting level; its absolute value counts
  std::int32_t open = 0, style = 0, colour = 0;
  std::int32_t page = 0;  // 1-based; 0 = not placed (left out)
  Destination dest;
};

struct TextStamp {
  std::int32_t text_mode = 0, colour = 0;
  double angle = 0;
  std::int32_t page = 0;  // for place type 5
  std::int32_t opacity = 255;
  double y_offset = 0, x_offset = 0;
  std::int32_t alignment = 0, order = 0, place_type = 0;
  double line_width = 0, font_size = 48;
  std::string text, font = "Helvetica";
};

struct ImageStamp {
  std::int32_t image_page = 1;
  double width = 0, height = 0;  // points; 0 = the bitmap's pixels as points
  std::int32_t page = 0, opacity = 255;
  double y_offset = 0, x_offset = 0;
  std::int32_t alignment = 0, order = 0, place_type = 0;
  double angle = 0;
  bool keep_aspect = true;
  std::string file;  // a Windows bitmap (.bmp)
};

class PDFPostProcessor : public PDFLibraryObject {
 public:
  PDFPostProcessor();
  ~PDFPostProcessor() override;

  int Init(int unicode = 0);
  virtual void Release();
  int Read(bool use_stored_name, bool no_password, std::string_view name = {},
           std::string_view password = {});
  int PageCount();

  int SetDocumentInfo(int index, std::string_view text);
  int SetSpecVersion(std::int32_t version);
  int SetPageLayout(std::int32_t code);
  int SetPageMode(std::int32_t code);
  int SetViewerPreferences(std::int32_t flags);
  int SetAnnotationDefaults(const AnnotationAppearance& appearance);
  int InsertBookmarks(const std::vector<BookmarkItem>& rows);
  int AddTextWatermark(const TextStamp& stamp);
  int AddImageWatermark(const ImageStamp& stamp);
  int PlaceOverlay(std::int32_t pattern, std::int32_t alignment, std::string_view file,
                   std::string_view password);
  int SetSecurity(std::int32_t type, std::int32_t key_length, std::int32_t permissions,
                  std::string_view owner, std::string_view user);
  // No certificate store and no signer: both answer -1.
  int SignFromStore();
  int SignWithPfx();

  int AddTextAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                        std::string_view title, std::string_view text, std::int32_t icon);
  int AddLink(int page, const AnnotationAppearance& look, const PdfRect& rect, std::string_view url);
  int AddLineAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                        std::string_view title, std::string_view text, double start_x, double start_y,
                        std::int32_t start_style, double end_x, double end_y, std::int32_t end_style,
                        std::int32_t interior);
  // Refused: a document of this system starts no program.
  int AddLaunchAction(int page, const AnnotationAppearance& look, const PdfRect& rect, std::string_view file,
                      std::string_view parameters, std::string_view operation);
  int AddGotoAction(int page, const AnnotationAppearance& look, const PdfRect& rect, int target_page,
                    const Destination& dest);
  // Refused: there is no 3D content to carry.
  int Add3DAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect);

  // Pages first..last (last -1 = the source's last) of the source, inserted
  // before page `before` (-1 = appended).
  int InsertPagesFrom(PDFPostProcessor& source, int before, int first, int last);
  int Optimize(bool fonts, bool named_destinations, bool streams);
  int Write(bool use_stored_name, int open_command, std::int32_t flags, bool keep,
            std::string_view name = {});
  // Opens the document: with the associated program, or with `application`
  // given the document as its one argument. Show command -1 opens nothing.
  int OpenFile(int show_command, bool use_stored_name, bool no_application, std::string_view document = {},
               std::string_view application = {});

  std::int32_t AppliedStamps() const;

 private:
  friend class QpdfEngine;
  // The engine of the PDF library, loaded with its plugin on first use; null
  // (the reason noted and the operation failed) when the plugin cannot be.
  PostEngine* Engine();
  int Unavailable();

  std::unique_ptr<PostEngine> engine_;
};

}  // namespace tv::pdflib
