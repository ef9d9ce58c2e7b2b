/*
 * Turns the pages of a finished report into a .docx package in which each printed row is a
 * paragraph of exact height with tab stops, and boxes and pictures are anchored to the page. Write
 * passes the pages in order to one DocxBuilder, which gathers body text, picture files and their
 * relations. The first page sets the paper size and margins for the whole document. The parts are
 * wrapped and zipped only after the last page, since the body and the relations grow until then.
 */
#include "modules/component/word.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/core/strfun.h"
#include "platform/gen/grid.h"
#include "platform/gen/image.h"
#include "platform/gen/output_file.h"
#include "platform/gen/text_encoding.h"
#include "platform/office/zip_archive.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"

namespace tv::component {

bool oiWord::Init(std::int32_t, std::int32_t) {
  started_ = true;
  return true;
}

void oiWord::Kill(std::int32_t) { started_ = false; }

// Refuses until Init has run; the count goes up only for a document that was accepted, and the
// argument is ignored.
bool oiWord::NewDoc(std::string_view) {
  if (!started_) return false;
  ++documents_;
  return true;
}

namespace {

// The png default covers every picture, however many a report has, so pictures need no entry of
// their own. The other parts with a type of their own are named one by one, and each name must
// match an entry made in Write.
constexpr std::string_view kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Default Extension="png" ContentType="image/png"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
    R"(</Types>)";

// These targets are relative to the package root, unlike those in DocumentRels, which are relative
// to the word folder.
constexpr std::string_view kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

// The document's properties: its title (the report's name), when it was
// made, and the program that made it.
std::string CoreProperties(std::string_view title_utf8) {
  // The title stands between tags, not in an attribute, so quotes can stay as they are.
  std::string title;
  for (char c : title_utf8) {
    switch (c) {
      case '<':
        title += "&lt;";
        break;
      case '>':
        title += "&gt;";
        break;
      case '&':
        title += "&amp;";
        break;
      default:
        title.push_back(c);
    }
  }
  char when[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // The format ends in Z, which promises UTC, so local time would give a wrong hour here.
  gmtime_r(&now, &utc);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Both stamps take the same argument, as the document is made in one go.
  return fmt::format(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
      R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
      R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>{0}</dc:title>)"
      R"(<dcterms:created xsi:type="dcterms:W3CDTF">{1}</dcterms:created>)"
      R"(<dcterms:modified xsi:type="dcterms:W3CDTF">{1}</dcterms:modified></cp:coreProperties>)",
      title, when);
}

constexpr std::string_view kAppProperties =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Application>Tolvan</Application></Properties>)";

// A text of the report (Windows-1252) as the document's UTF-8, its markup escaped.
std::string Escape(std::string_view cp1252) { return EscapeMarkup(gen::Cp1252ToUtf8(cp1252)); }

// The document being built: the body, its pictures and their relations.
struct DocxBuilder {
  std::string font;
  std::int32_t size = 8;  // points
  std::string body;
  // Filled picture by picture and moved into the package after the fixed parts.
  std::vector<office::ZipEntry> media;
  // Holds bare Relationship elements; DocumentRels puts the enclosing element around them.
  std::string rels;
  // A4 upright until the first page brings its own size.
  std::int32_t page_w = 11906, page_h = 16838;  // twips
  // The page's margins (twips): what the first page leaves free around all
  // it draws, as the printed page has it.
  std::int64_t margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  // Runs through the whole document, not page by page: it forms the file name, the relation id and
  // the drawing id, which would collide if a page began again at 1.
  int picture_id = 0;
  int shape_id = 0;

  void Margins(const gen::GridPage& page, int upi) {
    // The rectangle starts inside out, left at the page's width and right at 0, so the first item
    // taken sets all four sides. With nothing taken right stays 0, which the test below
    // recognises.
    std::int64_t left = page.info.width, top = page.info.height, right = 0, bottom = 0;
    auto take = [&](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
      left = std::min(left, l), top = std::min(top, t), right = std::max(right, r),
      bottom = std::max(bottom, b);
    };
    for (const auto& r : page.runs) take(r.x0, r.top, r.x1, r.bottom);
    for (const auto& b : page.boxes) take(b.left, b.top, b.right, b.bottom);
    // A line may be drawn in either direction, so its ends are put in order before they are taken.
    for (const auto& l : page.lines)
      take(std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2), std::max(l.y1, l.y2));
    for (const auto& im : page.images) take(im.dest.left, im.dest.top, im.dest.right, im.dest.bottom);
    if (right <= left || bottom <= top) return;  // an empty page keeps none
    margin_left = Twips(std::max<std::int64_t>(0, left), upi);
    margin_top = Twips(std::max<std::int64_t>(0, top), upi);
    // A little room beyond the farthest text on the right and below the
    // last row: a word processor that rounds a line or a tab stop the other
    // way would otherwise wrap a right-aligned text or carry the page's last
    // row (its footer) over to a page of its own.
    constexpr std::int64_t kRoom = 72;  // twips
    // On a page 11906 wide whose farthest text ends at 11000, the margin is 11906 - 11000 - 72 =
    // 834. Text that ends within 72 twips of the edge gives 0, not a negative margin. The page
    // size must already be in twips here.
    margin_right = std::max<std::int64_t>(0, page_w - Twips(right, upi) - kRoom);
    margin_bottom = std::max<std::int64_t>(0, page_h - Twips(bottom, upi) - kRoom);
  }

  // Whole-number arithmetic that drops the fraction: 250 units at 600 per inch give 600 twips, 100
  // units at 203 give 709. With no resolution the value counts as twips already.
  std::int64_t Twips(std::int64_t v, int upi) const { return upi ? v * 1440 / upi : v; }

  void Page(const gen::GridPage& page, const std::vector<gen::GridRow>& rows, bool first, oiWordRepGen& gen) {
    // Falling back to 1440 makes a unit a twip, and also keeps the font size division further down
    // from dividing by zero.
    const int upi = page.info.units_per_inch ? page.info.units_per_inch : 1440;
    // The document has a single section, so one size and one set of margins serve all pages. The
    // size comes before Margins, which subtracts from it.
    if (first) {
      page_w = static_cast<std::int32_t>(Twips(page.info.width, upi));
      page_h = static_cast<std::int32_t>(Twips(page.info.height, upi));
      Margins(page, upi);
    }
    // Only the first paragraph of a later page carries the break; paragraph_start clears the flag
    // once it is used.
    bool break_before = !first;
    std::int64_t at = margin_top;  // twips below the page's top reached so far
    // Leaves the paragraph and its properties open, so that a caller can add tab stops; the caller
    // must close both. A row that starts above the point reached gets no space before it instead
    // of a negative one, and a height is at least one twip.
    auto paragraph_start = [&](std::int64_t before, std::int64_t height, const char* rule = "atLeast") {
      body += "<w:p><w:pPr>";
      if (break_before) body += "<w:pageBreakBefore/>";
      break_before = false;
      body += fmt::format(R"(<w:spacing w:before="{}" w:after="0" w:line="{}" w:lineRule="{}"/>)",
                          std::max<std::int64_t>(0, before), std::max<std::int64_t>(1, height), rule);
    };
    // Pictures and boxes stand where the page put them, anchored to the page.
    if (!page.images.empty() || !page.boxes.empty()) {
      // The anchors' paragraph takes no height: the rows keep their places.
      paragraph_start(0, 1, "exact");
      body += "</w:pPr>";
      for (const auto& b : page.boxes) {
        const double pt = 1.0 / 20.0;  // a twip in points
        // The number is raised once and used twice, so Box3 has z-index -3; a negative index puts
        // the outline behind the text. Measures are in points: a box 1440 twips from the left
        // stands at 72.00pt. A box without width or height still gets one twip.
        body += fmt::format(
            R"(<w:r><w:pict><v:rect id="Box{0}" filled="f" strokeweight="0.5pt" style="position:absolute;)"
            R"(mso-position-horizontal-relative:page;mso-position-vertical-relative:page;)"
            R"(margin-left:{1:.2f}pt;margin-top:{2:.2f}pt;width:{3:.2f}pt;height:{4:.2f}pt;z-index:-{0}"/></w:pict></w:r>)",
            ++shape_id, Twips(b.left, upi) * pt, Twips(b.top, upi) * pt,
            std::max<std::int64_t>(1, Twips(b.right - b.left, upi)) * pt,
            std::max<std::int64_t>(1, Twips(b.bottom - b.top, upi)) * pt);
      }
      for (const auto& im : page.images) {
        auto rgb = gen::DecodeDib(im.dib);
        // A picture that cannot be decoded is dropped before the number goes up, so the names have
        // no gaps and no relation points to an absent file.
        if (!rgb) continue;
        ++picture_id;
        const std::string name = fmt::format("image{}.png", picture_id);
        media.push_back({"word/media/" + name, gen::EncodePng(*rgb)});
        const std::string rid = fmt::format("rIdImg{}", picture_id);
        rels += fmt::format(
            R"(<Relationship Id="{}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/{}"/>)",
            rid, name);
        // The hook gets the bare name, "image1.png", without the folder it has in the package.
        gen.ProcessImage(name);
        // An inch is 914400 EMU and 1440 twips, hence 635.
        const std::int64_t emu = 635;  // per twip
        const std::int64_t x = Twips(im.dest.left, upi) * emu, y = Twips(im.dest.top, upi) * emu;
        const std::int64_t cx = std::max<std::int64_t>(1, Twips(im.dest.right - im.dest.left, upi) * emu);
        const std::int64_t cy = std::max<std::int64_t>(1, Twips(im.dest.bottom - im.dest.top, upi) * emu);
        // The picture lies behind the text and wraps nothing, so it cannot push a row aside. Its
        // size is given twice, for the anchor and for the shape, and both must agree; the last
        // argument is the relation id that leads to the file.
        body += fmt::format(
            R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="{0}" behindDoc="1" locked="0" layoutInCell="1" allowOverlap="1">)"
            R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>{1}</wp:posOffset></wp:positionH>)"
            R"(<wp:positionV relativeFrom="page"><wp:posOffset>{2}</wp:posOffset></wp:positionV>)"
            R"(<wp:extent cx="{3}" cy="{4}"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>)"
            R"(<wp:docPr id="{0}" name="Picture {0}"/><wp:cNvGraphicFramePr/>)"
            R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
            R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr><pic:cNvPr id="{0}" name="{5}"/><pic:cNvPicPr/></pic:nvPicPr>)"
            R"(<pic:blipFill><a:blip r:embed="{6}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
            R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{3}" cy="{4}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"
            R"(</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)",
            picture_id, x, y, cx, cy, name, rid);
      }
      body += "</w:p>";
      at = margin_top + 1;  // the anchors' paragraph is a twip high
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const gen::GridRow& row = rows[i];
      const std::int64_t top = Twips(row.top, upi);
      // Exactly the row's height, and no further than where the next row
      // starts: a word processor's own line height for the font, or a row
      // reaching into the next, would add up row by row and move the texts
      // off their places.
      std::int64_t bottom = std::max(top, Twips(row.bottom, upi));
      // A row from 1000 to 1260 followed by one at 1240 ends at 1240. If the next row starts at
      // the same height, one twip remains, so that the following row is still placed after this
      // one.
      if (i + 1 < rows.size()) bottom = std::max(top + 1, std::min(bottom, Twips(rows[i + 1].top, upi)));
      // The gap since the last row becomes space before this one: after a row ending at 1240, a
      // row from 1300 to 1540 gets 60 before and a height of 240.
      paragraph_start(top - at, bottom - top, "exact");
      // A tab stop where each text starts (or ends, or centres) as printed:
      // a figure padded with blanks stands where its digits do.
      auto stop = [&](const gen::GridRun* r) {
        const std::int32_t x = r->align == wmf::TextAlign::Right    ? r->x1
                               : r->align == wmf::TextAlign::Centre ? (r->x0 + r->x1) / 2
                                                                    : r->x0;
        // Stops count from the left margin, not from the paper's edge: a text at 2160 with a
        // margin of 720 has its stop at 1440. Whatever lies left of the margin goes to 0.
        return std::max<std::int64_t>(0, Twips(x, upi) - margin_left);
      };
      body += "<w:tabs>";
      // Each run gets one stop, and the tabs written below use them up in turn. A word processor
      // goes through stops by position, so this relies on the runs standing from left to right.
      for (const auto* r : row.runs) {
        const char* kind = r->align == wmf::TextAlign::Right    ? "right"
                           : r->align == wmf::TextAlign::Centre ? "center"
                                                                : "left";
        body += fmt::format(R"(<w:tab w:val="{}" w:pos="{}"/>)", kind, stop(r));
      }
      body += "</w:tabs><w:ind w:left=\"0\"/></w:pPr>";
      bool line_start = true;
      for (const auto* r : row.runs) {
        // A text at the margin starts the line itself: a tab there would
        // go on to the next stop, taking the place of the next text.
        const bool tabbed = !(line_start && r->align == wmf::TextAlign::Left && stop(r) == 0);
        // Cleared after the first run, so a later text that also falls on position 0 still gets
        // its tab.
        line_start = false;
        body += "<w:r><w:rPr>";
        if (r->bold) body += "<w:b/>";
        if (r->italic) body += "<w:i/>";
        if (r->underline) body += "<w:u w:val=\"single\"/>";
        // Sizes are in half-points, 144 to the inch: an em of 100 at 600 units per inch gives 24,
        // which is 12 points. The least is 2, one point. Without an em the run takes the default
        // size from Styles.
        if (r->em > 0)
          body += fmt::format(R"(<w:sz w:val="{}"/>)", std::max<long>(2, std::lround(r->em * 144.0 / upi)));
        // Without the preserve attribute, blanks at either end of a text could be lost, and with
        // them the place of a padded figure.
        body += fmt::format("</w:rPr>{}<w:t xml:space=\"preserve\">{}</w:t></w:r>", tabbed ? "<w:tab/>" : "",
                            Escape(r->text));
      }
      body += "</w:p>";
      // The shortened bottom counts, not the printed one, because that is the height the paragraph
      // really took.
      at = bottom;
    }
  }

  std::string Document() const {
    // The section properties must come last in the body. The body goes in as an argument, so
    // braces in a report's text are not read as format fields. A report that gave no paragraph
    // gets an empty one, as the orientation is named only when the page is wider than high.
    return fmt::format(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
        R"(xmlns:v="urn:schemas-microsoft-com:vml"><w:body>{})"
        R"(<w:sectPr><w:pgSz w:w="{}" w:h="{}"{}/><w:pgMar w:top="{}" w:right="{}" w:bottom="{}" w:left="{}" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>)"
        R"(</w:body></w:document>)",
        body.empty() ? "<w:p/>" : body, page_w, page_h, page_w > page_h ? R"( w:orient="landscape")" : "",
        margin_top, margin_right, margin_bottom, margin_left);
  }

  std::string Styles() const {
    // Font and size stand both in the defaults and in the Normal style. The size is doubled into
    // half-points: 8 becomes 16.
    return fmt::format(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults>)"
        R"(<w:rPrDefault><w:rPr><w:rFonts w:ascii="{0}" w:hAnsi="{0}" w:cs="{0}"/><w:sz w:val="{1}"/><w:szCs w:val="{1}"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault>)"
        R"(</w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
        R"(<w:rPr><w:rFonts w:ascii="{0}" w:hAnsi="{0}" w:cs="{0}"/><w:sz w:val="{1}"/><w:szCs w:val="{1}"/></w:rPr></w:style></w:styles>)",
        Escape(font), size * 2);
  }

  std::string DocumentRels() const {
    // The fixed id for the styles cannot meet a picture's, which begins with rIdImg and ends in a
    // number.
    return std::string(
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)") +
           rels + "</Relationships>";
  }
};

}  // namespace

// Nothing is held open between pages, yet Write calls this after a success and after a caught
// failure alike.
void oiWordRepGen::KillOffice() {}

// Answers the one file written or throws GenError; there is no empty answer. The state of an
// earlier run is cleared first, so its failure text cannot show up in this one.
std::vector<std::filesystem::path> oiWordRepGen::Write(const gen::PageSource& pages,
                                                       const std::filesystem::path& file) {
  target_ = file;
  WORDFILENAME = file.string();
  failure_.clear();
  written_ = false;
  if (file.has_parent_path()) {
    // The error code is not looked at: a folder that could not be made shows up below, when the
    // staged file cannot be created.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  InitOffice();
  DocxBuilder doc;
  // Without an oiWord object the text falls back to Arial at 8 points.
  doc.font = THISOIOBJECT ? THISOIOBJECT->FontName() : "Arial";
  doc.size = THISOIOBJECT ? THISOIOBJECT->FontSize() : 8;
  try {
    gen::ForEachGridPage(
        pages, [&](std::size_t n, const gen::GridPage& page, const std::vector<gen::GridRow>& rows) {
          doc.Page(page, rows, n == 0, *this);
        });
    // Built only once every page has been through the builder, since the document and its
    // relations are complete only then. The names must match those in the content types and
    // relations.
    std::vector<office::ZipEntry> entries = {{"[Content_Types].xml", std::string(kContentTypes)},
                                             {"_rels/.rels", std::string(kPackageRels)},
                                             {"word/document.xml", doc.Document()},
                                             {"word/styles.xml", doc.Styles()},
                                             {"word/_rels/document.xml.rels", doc.DocumentRels()},
                                             {"docProps/core.xml", CoreProperties(file.stem().string())},
                                             {"docProps/app.xml", std::string(kAppProperties)}};
    for (auto& m : doc.media) entries.push_back(std::move(m));
    // Written beside the target and moved over it whole: a reader never
    // finds half a document under its name.
    std::string staged;
    if (const int fd = os::CreateStagedFile(file, ".part", staged); fd >= 0) {
      ::close(fd);
      // The rename is tried only after a complete write; if either step fails, the staged file is
      // removed.
      if (office::WriteZip(staged, entries) && os::RenameFile(staged, file.string())) {
        written_ = true;
      } else {
        os::RemoveFile(staged);
        failure_ = "cannot write " + file.string();
      }
    } else {
      failure_ = "cannot write " + file.string() + ": " + std::strerror(errno);
    }
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
  KillOffice();
  // Thrown only here, after KillOffice, so that the closing call also runs when building the
  // document failed.
  if (!written_) throw gen::GenError(failure_.empty() ? "cannot write " + file.string() : failure_);
  return {file};
}

}  // namespace tv::component
