#include "platform/designer/report_shell.h"

#include "platform/core/cp1252.h"

namespace tv::designer {

namespace {

report::FontSpec FontOf(const Font& f) {
  report::FontSpec out;
  out.face = Cp1252FromUtf8(f.face);
  out.size = f.size;
  // The design keeps weight and the italic and underline flags in one style
  // number, as the runtime's font style property does.
  out.weight = f.style & 0x0FFF;
  if (f.style & 4096) out.italic = true;
  if (f.style & 8192) out.underline = true;
  if (f.colour) out.colour = static_cast<std::uint32_t>(f.colour);
  return out;
}

report::Units UnitsOf(Units u) {
  switch (u) {
    case Units::Millimetres:
      return report::Units::Millimetres;
    case Units::Points:
      return report::Units::Points;
    case Units::Thousandths:
      break;
  }
  return report::Units::Thousandths;
}

}  // namespace

int ReportShell::CreateControl(int band, const Control& c, const ReportSettings&) {
  const report::Control* target = report_.Find(band);
  // Controls go into bands only; a number that is not a band of this shell
  // makes nothing rather than a control the engine would never print.
  if (!target || !target->IsBand()) return 0;
  int no = report_.Create(band, static_cast<report::ControlType>(c.kind));
  report::Control* made = report_.Find(no);
  if (!made) return 0;
  made->x = c.x;
  made->y = c.y;
  made->w = c.width;
  made->h = c.height;
  // A design holds its texts as UTF-8; a report control holds them as the
  // runtime's code page, like every record text it prints beside them.
  made->text = Cp1252FromUtf8(c.text);
  made->use = c.use;
  made->picture = Cp1252FromUtf8(c.picture);
  made->align = c.align == Align::Centre ? report::Align::Centre
                : c.align == Align::Left ? report::Align::Left
                                         : report::Align::Right;  // decimal figures line up at the right
  made->font = FontOf(c.font);
  if (c.background != -1) made->background = static_cast<std::uint32_t>(c.background);
  if (c.special == special::Page) made->special = report::Special::PageNumber;
  if (c.special == special::PageCount) made->special = report::Special::PageCount;
  if (c.special == special::LastPageOnly) made->special = report::Special::LastPageOnly;
  made->hidden = c.hidden;
  return no;
}

void ReportShell::SizeBand(int band, int height, const ReportSettings& s) {
  report::Control* b = report_.Find(band);
  if (b == nullptr || !b->IsBand()) return;
  b->h = height;
  if (!(s.margin_left || s.margin_top || s.margin_right || s.margin_bottom)) return;
  // Inside the design's margins the page header sits at the top and the page
  // footer at the bottom; the body, where details flow, is what lies between,
  // so that no detail is printed over either of them.
  const int top = report_.y, bottom = report_.y + report_.h;
  if (b->type == report::ControlType::Header) {
    b->x = report_.x;
    b->y = top;
    b->w = report_.w;
    report_.y = top + height;
    report_.h = bottom - report_.y;
  } else if (b->type == report::ControlType::Footer) {
    b->x = report_.x;
    b->y = bottom - height;
    b->w = report_.w;
    report_.h = b->y - top;
  }
}

void ReportShell::ApplySettings(const ReportSettings& s) {
  report_.units = UnitsOf(s.units);
  report_.paper = s.paper;
  report_.landscape = s.landscape;
  report_.font = FontOf(s.font);
  // The body is the page inside the design's margins.
  if (s.margin_left || s.margin_top || s.margin_right || s.margin_bottom) {
    auto page = PageInUnits(s);
    report_.x = s.margin_left;
    report_.y = s.margin_top;
    report_.w = page.width - s.margin_left - s.margin_right;
    report_.h = page.height - s.margin_top - s.margin_bottom;
  }
}

int RDREADTOREPORT(report::Report& report, int kind, int detail, int band, std::int32_t& created,
                   FString<32>& use_name) {
  ReportShell shell(report);
  return RDREADTOREPORT(static_cast<ReportTarget&>(shell), kind, detail, band, created, use_name);
}

int RDREADTOREPORT(report::Report& report, int kind, int detail, int band, std::int32_t& created,
                   std::string& use_name) {
  ReportShell shell(report);
  return RDREADTOREPORT(static_cast<ReportTarget&>(shell), kind, detail, band, created, use_name);
}

}  // namespace tv::designer
