/*
 * Builds one PDF at a time, page by page, streaming it to a file as the pages are made. Create
 * opens the document, the setters gather options, and the first BeginPage makes the writer from
 * the options as they stand then. Each page is sized by SetupPage, opened, filled by PlaceImage
 * from the one image held, and closed by EndPage. Write finishes the file and moves it to its
 * final name when that differs from the one being written. Release drops whatever is left and
 * makes the object ready for another Create.
 */
#include "platform/pdflib/page_document.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/gen/font_metrics.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"

namespace tv::pdflib {

PDFPageDocument::PDFPageDocument() = default;

PDFPageDocument::~PDFPageDocument() { Release(); }

int PDFPageDocument::Create(bool use_stored_name, std::string_view name) {
  Begin();
  // Write leaves PDFDOC set, so Release has to come before another Create, even after a successful
  // write.
  if (PDFDOC) return Fail();
  PDFDOC = NextHandle();
  appearance_ = {1, 0xFF0000, 0, 1, 4, 0, 0};
  FILENAME = use_stored_name ? std::string() : std::string(name);
  image_.reset();
  IMAGECOUNT = 0;
  options_ = {};
  info_ = {};
  link_analyzer_ = false;
  embed_fonts_.clear();
  embed_allow_ = embed_force_ = 0;
  PAGEINIT = 0;
  return 0;
}

void PDFPageDocument::Release() {
  // An unfinished file is removed by the writer: no half-written part stays.
  writer_.reset();
  // A temporary name reserved for an unnamed document goes with it.
  if (!target_.empty() && target_ != FILENAME) os::RemoveFile(target_);
  image_.reset();
  in_page_ = false;
  IMAGECOUNT = 0;
  PDFDOC = 0;
  FILENAME.clear();
  target_.clear();
  LASTERRORCODE = 0;
}

int PDFPageDocument::SetAnnotationDefaults(int opacity, std::int32_t colour, std::int32_t flags,
                                           int border_width, std::int32_t border_type,
                                           std::int32_t dash_count, std::int32_t dash_array) {
  Begin();
  if (!NeedDocument()) return -1;
  // Opacity arrives as 0 to 255 and is kept as a fraction: 128 becomes about 0.502, and 300 is
  // clamped to 1.
  appearance_ = {std::clamp(opacity, 0, 255) / 255.0,
                 colour,
                 flags,
                 static_cast<double>(border_width),
                 border_type,
                 dash_count,
                 dash_array};
  return 0;
}

int PDFPageDocument::SetCompression(int on, int text, int /*ascii*/, std::int32_t colour,
                                    int /*jpeg_quality*/, std::int32_t /*indexed*/, std::int32_t /*mono*/) {
  Begin();
  // With `on` zero the call succeeds even without a document, and the options set before stay as
  // they are.
  if (on == 0) return 0;
  if (!NeedDocument()) return -1;
  if (writer_) return Fail();  // the first page has fixed how the file is written
  options_.compress_text = text != 0;
  // Page bitmaps are kept losslessly; method 0 leaves them uncompressed.
  options_.compress_images = colour != 0;
  return 0;
}

int PDFPageDocument::EnableLinkAnalyzer(int on) {
  Begin();
  link_analyzer_ = on != 0;
  return 0;
}

int PDFPageDocument::SetEmbeddingOptions(int allow, int force, int third) {
  Begin();
  if (!NeedDocument()) return -1;
  // `third` must be 0 or 1 like the others, but its value is not kept.
  for (int v : {allow, force, third})
    if (v != 0 && v != 1) return Fail();
  embed_allow_ = allow;
  embed_force_ = force;
  return 0;
}

int PDFPageDocument::ClearNoEmbedList() {
  Begin();
  return NeedDocument() ? 0 : -1;
}

int PDFPageDocument::SetFontEmbedding(std::string_view font, int type) {
  Begin();
  if (!NeedDocument()) return -1;
  if (font.empty() || (type != 1 && type != 2)) return Fail();
  // The name is cut to 127 bytes. Type 2 for even one face makes StartWriter ask for whole fonts
  // for the document.
  embed_fonts_.emplace_back(std::string(font.substr(0, 127)), type);
  return 0;
}

int PDFPageDocument::SetDocumentInfo(const gen::PdfInfo& info) {
  Begin();
  if (!NeedDocument()) return -1;
  if (writer_) return Fail();
  info_ = info;
  return 0;
}

int PDFPageDocument::SetViewer(std::int32_t version, std::int32_t layout, std::int32_t mode,
                               std::int32_t preferences) {
  Begin();
  if (!NeedDocument()) return -1;
  if (writer_ || (version != 20 && version != 21) || layout < 0 || layout > 6 || mode < 0 || mode > 6 ||
      preferences < 0 || preferences >= 64)
    return Fail();
  options_.version_minor = version == 21 ? 5 : 4;
  options_.page_layout = layout;
  options_.page_mode = mode;
  options_.viewer_preferences = preferences;
  return 0;
}

int PDFPageDocument::AddImages(std::string_view file) { return TakeImage(file, nullptr); }

int PDFPageDocument::AddImages(std::string_view file, std::vector<std::uint8_t> bytes) {
  return TakeImage(file, &bytes);
}

// Null `bytes` means the page file is loaded from disk; otherwise the caller's bytes are moved
// from and `file` only names them. The former image goes first, so a failure leaves no image and a
// count of 0.
int PDFPageDocument::TakeImage(std::string_view file, std::vector<std::uint8_t>* bytes) {
  Begin();
  if (!NeedDocument()) return -1;
  image_.reset();
  IMAGECOUNT = 0;
  try {
    image_.emplace(bytes ? wmf::PageFile::Parse(std::move(*bytes), std::string(file))
                         : wmf::PageFile::Load(std::string(file)));
  } catch (const std::exception&) {
    return Fail(status::BadPageFile);
  }
  IMAGECOUNT = 1;
  return 0;
}

std::int32_t PDFPageDocument::ImageId(int i) const { return (i >= 1 && i <= IMAGECOUNT && image_) ? i : -1; }

int PDFPageDocument::SetupPage(int landscape, std::int32_t unit, double width, double height) {
  Begin();
  if ((landscape != 0 && landscape != 1) || width <= 0 || height <= 0) return Fail();
  PAGEORIENTATION = static_cast<std::uint8_t>(landscape);
  switch (unit) {
    case units::Thousandths:
      // Sizes are kept in points, 72 to the inch: 8500 thousandths give 612, and 210 millimetres
      // give about 595.28.
      PAGEWIDTH = width * 72 / 1000;
      PAGEHEIGHT = height * 72 / 1000;
      break;
    case units::Millimetres:
      PAGEWIDTH = width * 72 / 25.4;
      PAGEHEIGHT = height * 72 / 25.4;
      break;
    case units::Points:
      PAGEWIDTH = width;
      PAGEHEIGHT = height;
      break;
    default:
      break;  // other units keep the size set before
  }
  // The size stays valid for later pages, so BeginPage can be called again without another
  // SetupPage.
  PAGEINIT = 1;
  return 0;
}

// Does its work for the first page only; later pages find the writer there. False means that no
// file could be reserved or the writer threw, and BeginPage reports either as WriteFailed.
bool PDFPageDocument::StartWriter() {
  if (writer_) return true;
  // Embedding asked for: the faces named (every style of their family), or
  // every face the pages use when none is named.
  options_.embed_fonts = 0;
  options_.embed_whole = false;
  options_.link_text = link_analyzer_;
  if (embed_allow_ || embed_force_ || !embed_fonts_.empty()) {
    if (embed_fonts_.empty()) options_.embed_fonts = 0x0FFF;
    for (const auto& [face, type] : embed_fonts_) {
      // Each family owns four bits, one for each style: family number 1 sets 0x00F0. Faces of the
      // same family simply set the same bits again.
      options_.embed_fonts |=
          static_cast<std::uint16_t>(0xF << (4 * static_cast<int>(gen::FamilyOfFace(face))));
      if (type == 2) options_.embed_whole = true;
    }
  }
  if (!FILENAME.empty()) {
    target_ = FILENAME;
  } else {
    // An unnamed document is written under a reserved temporary name until Write gives it its own.
    // Release removes that file if Write never does.
    target_ = os::CreateTempFile("pdf", ".pdf");
    if (target_.empty()) return false;
  }
  try {
    writer_ = std::make_unique<gen::PdfStreamWriter>(target_, options_);
    writer_->SetInfo(info_);
  } catch (const std::exception& e) {
    NoteCause(e);
    return false;
  }
  return true;
}

int PDFPageDocument::BeginPage() {
  Begin();
  if (!NeedDocument()) return -1;
  if (!PAGEINIT) return Fail();
  if (!StartWriter()) return Fail(status::WriteFailed);
  const bool swap = PAGEORIENTATION == 1;
  // Landscape swaps the sides here, while the fields keep them as given: 595 by 842 becomes a page
  // 842 wide and 595 high.
  writer_->BeginSizedPage(swap ? PAGEHEIGHT : PAGEWIDTH, swap ? PAGEWIDTH : PAGEHEIGHT);
  in_page_ = true;
  // Neither Create nor Release resets the counter, so page numbers run on from one document to the
  // next in the same object.
  LASTPAGEID = next_page_id_++;
  return 0;
}

int PDFPageDocument::NewPage(int landscape, std::int32_t unit, double width, double height) {
  if (SetupPage(landscape, unit, width, height) != 0) return -1;
  return BeginPage();
}

int PDFPageDocument::PlaceImage(int i, double x, double y, double width, double height) {
  Begin();
  if (!NeedDocument()) return -1;
  if (!in_page_ || x < 0 || y < 0 || i < 1 || i > IMAGECOUNT || !image_) return Fail();
  // Must follow the swap made in BeginPage, or bottom-up positions would be turned against the
  // wrong side. On a page 842 high, an image 50 high at y 100 gets its top at 842 - 100 - 50 =
  // 692.
  const double page_h = PAGEORIENTATION == 1 ? PAGEWIDTH : PAGEHEIGHT;
  // The writer takes positions from the top; bottom-up positions are turned.
  const double top = WINCOMPATY ? y : page_h - y - height;
  try {
    gen::PlacedSink sink(*writer_, x, top, width, height);
    image_->Play(sink);
  } catch (const std::exception&) {
    return Fail(status::BadPageFile);
  }
  return 0;
}

int PDFPageDocument::EndPage() {
  Begin();
  if (!NeedDocument()) return -1;
  if (!PAGEINIT || !in_page_) return Fail();
  // Cleared before the call that may throw, so Write does not try to end the same page a second
  // time.
  in_page_ = false;
  try {
    writer_->EndPage();
  } catch (const std::exception& e) {
    NoteCause(e);
    return Fail(status::WriteFailed);
  }
  return 0;
}

int PDFPageDocument::Write(bool use_stored_name, std::int32_t /*flags*/, int /*open_command*/,
                           std::string_view name) {
  Begin();
  if (!NeedDocument()) return -1;
  const std::string out = use_stored_name ? FILENAME : std::string(name);
  // Without a writer no page was ever begun, so there is nothing to finish.
  if (out.empty() || !writer_) return Fail();
  try {
    // A page still open is ended here. EndPage reports by code, so its cause is thrown on to reach
    // the same clean-up as a failure of Finish.
    if (in_page_ && EndPage() != 0) throw std::runtime_error(LastCause());
    writer_->Finish();
  } catch (const std::exception& e) {
    NoteCause(e);
    writer_.reset();
    os::RemoveFile(target_);
    return Fail(status::WriteFailed);
  }
  writer_.reset();
  // The names differ for an unnamed document, or when the caller asks for another name than the
  // stored one. The writer is already gone here, so the finished file can be moved.
  if (out != target_) {
    if (std::string kept = os::KeptFileRefusal(out); !kept.empty()) {
      NoteCause(std::runtime_error(kept));
      os::RemoveFile(target_);
      return Fail(status::WriteFailed);
    }
    // A rename cannot cross file systems; the copy, followed by removing the source, covers that
    // case.
    if (!os::RenameFile(target_, out) && !(os::CopyFile(target_, out) && os::RemoveFile(target_))) {
      NoteCause(std::runtime_error(std::strerror(errno)));
      os::RemoveFile(target_);
      os::RemoveFile(out);
      return Fail(status::WriteFailed);
    }
  }
  // With the name cleared, Release finds no temporary file to remove and leaves the delivered one
  // alone.
  target_.clear();
  return 0;
}

}  // namespace tv::pdflib
