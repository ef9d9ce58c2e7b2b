/*
 * Forwards each operation on a finished PDF to an engine that lives in a plugin, so a run that
 * never post-processes a file never loads it. The first operation that needs the engine loads the
 * plugin and has it make one engine for this object, which then stays until the object goes. Init
 * must come first, as it gives the engine a document; Read, the edits and Write then work on that,
 * and Release drops it. The handle, stored name and last error code are shared state that both
 * sides set. Signing, launch actions and 3D annotations are refused here, and OpenFile needs no
 * engine either.
 */
#include "platform/pdflib/post_processor.h"

#include <stdexcept>
#include <string>

#include "platform/core/lazy_library.h"
#include "platform/os/os.h"
#include "platform/pdflib/post_engine.h"

namespace tv::pdflib {
namespace {

// Built on the first call and shared by every post-processor in the process, so the library is
// described once however many objects use it.
const LazyLibrary& Plugin() {
  static const LazyLibrary lib(kPostEnginePlugin, LazyLibrary::Place::kBesideRuntime, {kPostEngineEntry});
  return lib;
}

}  // namespace

// Constructor and destructor are defined here, where PostEngine is complete; the header only
// declares it, and a unique_ptr cannot delete an incomplete type.
PDFPostProcessor::PDFPostProcessor() = default;

PDFPostProcessor::~PDFPostProcessor() { Release(); }

// Returns the engine made earlier, or loads the plugin and makes one. A failed load stores
// nothing, so the next operation tries again.
PostEngine* PDFPostProcessor::Engine() {
  if (engine_) return engine_.get();
  std::string why;
  if (!Plugin().Load(why)) {
    // The caller's failure says it, with this cause (LastCause): one line.
    NoteCause(std::runtime_error("cannot post-process PDF files: " + why));
    return nullptr;
  }
  // Reached only after a successful load, so the entry point is looked up once per process and
  // never from a library that is absent.
  static const auto make = reinterpret_cast<MakePostEngineFn>(Plugin().Function(kPostEngineEntry));
  engine_.reset(make(*this));
  return engine_.get();
}

// Completes an operation that has no engine: Engine has noted the cause by then, so only the code
// and the -1 are left to give.
int PDFPostProcessor::Unavailable() {
  LASTERRORCODE = status::Failed;
  return -1;
}

int PDFPostProcessor::Init(int unicode) {
  Begin();
  auto* e = Engine();
  return e ? e->Init(unicode) : Unavailable();
}

// Drops the document but keeps the engine, so a later Init need not load anything. The handle must
// go to 0 here because the engine's Init refuses to start while it is set. The engine's Write also
// comes here when the document is not to be kept.
void PDFPostProcessor::Release() {
  if (engine_) engine_->DropDocument();
  PDFDOC = 0;
  FILENAME.clear();
  LASTERRORCODE = 0;
}

// A plain query: it neither loads the plugin nor starts an operation, and answers 0 while there is
// no engine.
std::int32_t PDFPostProcessor::AppliedStamps() const { return engine_ ? engine_->AppliedStamps() : 0; }

// Each operation on a document goes to the engine; without one, it fails as
// the library's failure, with the reason kept (LastCause).
#define TV_POST_ENGINE(call)            \
  do {                                  \
    Begin();                            \
    auto* e = Engine();                 \
    return e ? e->call : Unavailable(); \
  } while (false)

// The macro returns from the method itself, so nothing placed after it would run.
int PDFPostProcessor::Read(bool use_stored_name, bool no_password, std::string_view name,
                           std::string_view password) {
  TV_POST_ENGINE(Read(use_stored_name, no_password, name, password));
}
int PDFPostProcessor::PageCount() { TV_POST_ENGINE(PageCount()); }
int PDFPostProcessor::SetDocumentInfo(int index, std::string_view text) {
  TV_POST_ENGINE(SetDocumentInfo(index, text));
}
int PDFPostProcessor::SetSpecVersion(std::int32_t version) { TV_POST_ENGINE(SetSpecVersion(version)); }
int PDFPostProcessor::SetPageLayout(std::int32_t code) { TV_POST_ENGINE(SetPageLayout(code)); }
int PDFPostProcessor::SetPageMode(std::int32_t code) { TV_POST_ENGINE(SetPageMode(code)); }
int PDFPostProcessor::SetViewerPreferences(std::int32_t flags) {
  TV_POST_ENGINE(SetViewerPreferences(flags));
}
int PDFPostProcessor::SetAnnotationDefaults(const AnnotationAppearance& appearance) {
  TV_POST_ENGINE(SetAnnotationDefaults(appearance));
}
int PDFPostProcessor::InsertBookmarks(const std::vector<BookmarkItem>& rows) {
  TV_POST_ENGINE(InsertBookmarks(rows));
}
int PDFPostProcessor::AddTextWatermark(const TextStamp& stamp) { TV_POST_ENGINE(AddTextWatermark(stamp)); }
int PDFPostProcessor::AddImageWatermark(const ImageStamp& stamp) { TV_POST_ENGINE(AddImageWatermark(stamp)); }
int PDFPostProcessor::PlaceOverlay(std::int32_t pattern, std::int32_t alignment, std::string_view file,
                                   std::string_view password) {
  TV_POST_ENGINE(PlaceOverlay(pattern, alignment, file, password));
}
int PDFPostProcessor::SetSecurity(std::int32_t type, std::int32_t key_length, std::int32_t permissions,
                                  std::string_view owner, std::string_view user) {
  TV_POST_ENGINE(SetSecurity(type, key_length, permissions, owner, user));
}
int PDFPostProcessor::AddTextAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                        std::string_view title, std::string_view text, std::int32_t icon) {
  TV_POST_ENGINE(AddTextAnnotation(page, look, rect, title, text, icon));
}
int PDFPostProcessor::AddLink(int page, const AnnotationAppearance& look, const PdfRect& rect,
                              std::string_view url) {
  TV_POST_ENGINE(AddLink(page, look, rect, url));
}
int PDFPostProcessor::AddLineAnnotation(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                        std::string_view title, std::string_view text, double start_x,
                                        double start_y, std::int32_t start_style, double end_x, double end_y,
                                        std::int32_t end_style, std::int32_t interior) {
  TV_POST_ENGINE(AddLineAnnotation(page, look, rect, title, text, start_x, start_y, start_style, end_x, end_y,
                                   end_style, interior));
}
int PDFPostProcessor::AddGotoAction(int page, const AnnotationAppearance& look, const PdfRect& rect,
                                    int target_page, const Destination& dest) {
  TV_POST_ENGINE(AddGotoAction(page, look, rect, target_page, dest));
}
// Only this object's engine does the work; it reaches into the source's engine for the pages, so
// the source needs a document of its own.
int PDFPostProcessor::InsertPagesFrom(PDFPostProcessor& source, int before, int first, int last) {
  TV_POST_ENGINE(InsertPagesFrom(source, before, first, last));
}
int PDFPostProcessor::Optimize(bool fonts, bool named_destinations, bool streams) {
  TV_POST_ENGINE(Optimize(fonts, named_destinations, streams));
}
// The open command comes before the flags here, the reverse of PDFPageDocument::Write. Both are
// integers, so swapped arguments would compile without a word.
int PDFPostProcessor::Write(bool use_stored_name, int open_command, std::int32_t flags, bool keep,
                            std::string_view name) {
  TV_POST_ENGINE(Write(use_stored_name, open_command, flags, keep, name));
}

#undef TV_POST_ENGINE

// Refused before any engine is asked for, so it answers the same with or without a document and
// loads nothing.
int PDFPostProcessor::SignFromStore() {
  Begin();
  return Fail(status::Refused);
}

int PDFPostProcessor::SignWithPfx() {
  Begin();
  return Fail(status::Refused);
}

int PDFPostProcessor::AddLaunchAction(int, const AnnotationAppearance&, const PdfRect&, std::string_view,
                                      std::string_view, std::string_view) {
  Begin();
  return Fail(status::Refused);
}

int PDFPostProcessor::Add3DAnnotation(int, const AnnotationAppearance&, const PdfRect&) {
  Begin();
  return Fail(status::Refused);
}

// A negative show command succeeds at once, before the name is looked at, so a caller may pass -1
// with no document at all.
int PDFPostProcessor::OpenFile(int show_command, bool use_stored_name, bool no_application,
                               std::string_view document, std::string_view application) {
  Begin();
  if (show_command < 0) return 0;
  const std::string doc = use_stored_name ? FILENAME : std::string(document);
  // An empty name, a folder or a missing file stops here and never reaches the shell or a program.
  if (doc.empty() || !os::IsRegularFile(doc)) return Fail();
  if (!no_application && !application.empty()) {
    // The path is one element of the argument list, not part of a command line.
    const std::string args[] = {doc};
    return os::StartProgram(application, args) > 0 ? 0 : Fail(status::Failed);
  }
  return os::ShellOpen(doc) ? 0 : Fail(status::Failed);
}

}  // namespace tv::pdflib
