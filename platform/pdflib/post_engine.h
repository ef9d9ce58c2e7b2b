#pragma once
// What a post-processor asks of the PDF library that opens finished files
// again: a plugin of our own (libtolvan_qpdf.so) implements it, and the
// runtime loads the plugin when a run first post-processes a file. The
// members answer as the post-processor's operations of the same names do
// (post_processor.h); the owner's shared state is the engine's to set.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pdflib/post_processor.h"

namespace tv::pdflib {

class PostEngine {
 public:
  virtual ~PostEngine() = default;
  virtual int Init(int unicode) = 0;
  // Lets go of the document (the owner clears its own state).
  virtual void DropDocument() = 0;
  virtual int Read(bool use_stored_name, bool no_password, std::string_view name,
                   std::string_view password) = 0;
  virtual int PageCount() = 0;
  virtual int SetDocumentInfo(int index, std::string_view text) = 0;
  virtual int SetSpecVersion(std::int32_t version) = 0;
  virtual int SetPageLayout(std::int32_t code) = 0;
  virtual int SetPageMode(std::int32_t code) = 0;
  virtual int SetViewerPreferences(std::int32_t flags) = 0;
  virtual int SetAnnotationDefaults(const AnnotationAppearance& appearance) = 0;
  virtual int InsertBookmarks(const std::vector<BookmarkItem>& rows) = 0;
  virtual int AddTextWatermark(const TextStamp& stamp) = 0;
  virtual int AddImageWatermark(const ImageStamp& stamp) = 0;
  virtual int PlaceOverlay(std::int32_t pattern, std::int32_t alignment, std::string_view file,
                           std::string_view password) = 0;
  virtual int SetSecurity(std::int32_t type, std::int32_t key_length, std::int32_t permissions,
                          std::string_view owner, std::string_view user) = 0;
  virtual int AddTextAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                std::string_view title, std::string_view text, std::int32_t icon) = 0;
  virtual int AddLink(int page, const AnnotationAppearance& look, const PdfRect& rect,
                      std::string_view url) = 0;
  virtual int AddLineAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                std::string_view title, std::string_view text, double start_x, double start_y,
                                std::int32_t start_style, double end_x, double end_y, std::int32_t end_style,
                                std::int32_t interior) = 0;
  virtual int AddGotoAction(int page, const AnnotationAppearance& look, const PdfRect& rect, int target_page,
                            const Destination& dest) = 0;
  virtual int InsertPagesFrom(PDFPostProcessor& source, int before, int first, int last) = 0;
  virtual int Optimize(bool fonts, bool named_destinations, bool streams) = 0;
  virtual int Write(bool use_stored_name, int open_command, std::int32_t flags, bool keep,
                    std::string_view name) = 0;
  virtual std::int32_t AppliedStamps() const = 0;
};

// The plugin's one entry point: a new engine working for `owner`.
inline constexpr const char* kPostEnginePlugin = "libtolvan_qpdf.so";
inline constexpr const char* kPostEngineEntry = "tv_pdflib_make_post_engine";
using MakePostEngineFn = PostEngine* (*)(PDFPostProcessor& owner);

}  // namespace tv::pdflib
