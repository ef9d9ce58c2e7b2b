/*
 * Fills a report shell with a design by calling the designer runtime step by step, and ties the
 * created controls to fields. Each read leaves its answer in `created` and `use_name`, which
 * BindDesignControl must use before the next read replaces them. Image controls go into a queue
 * that BindImageControls and ImageFields read afterwards, so LoadDesign comes first. The report,
 * target and queues are held by reference and must outlive the loader.
 */
#include "library/framework/design_loader.h"

#include "platform/core/strfun.h"
#include "platform/designer/runtime.h"
#include "platform/report/structure.h"

namespace tv::lib {

DesignLoader::DesignLoader(report::Report& report, designer::ReportTarget& target, DesignFieldQueue& fields,
                           Queue<DesignImage>& images, ShellBands bands, std::vector<SpecialName> specials)
    : report_(report),
      target_(target),
      fields_(fields),
      images_(images),
      bands_(std::move(bands)),
      specials_(std::move(specials)) {}

int DesignLoader::Read(int kind, int detail, int band) {
  ++calls_;
  return designer::RDREADTOREPORT(target_, kind, detail, band, created, use_name);
}

void StripToBands(report::Report& report) {
  report.DestroyWhere([](const report::Control& c) {
    const int t = static_cast<int>(c.type);
    // A numbered control goes when its type lies outside 26 to 31: type 25 is destroyed, type 26
    // stays. Number 0 stays whatever its type.
    return c.no != 0 && (t < 26 || t > 31);
  });
}

void DesignLoader::LoadDesign() {
  calls_ = 0;
  // The shell keeps only its bands: whatever a previous design (or the
  // resource) put into them goes before the new design is read.
  StripToBands(report_);

  Read(1, 0, 0);
  auto band = [&](int kind, int detail, int no) {
    while (Read(kind, detail, no) != 0) BindDesignControl();
  };
  band(4, 0, bands_.form);
  band(5, 0, bands_.header);
  band(6, 0, bands_.footer);
  // The runtime counts details from 1, the vector from 0: details {5, 9} are read as (7, 1, 5),
  // then (7, 2, 9).
  for (std::size_t n = 0; n < bands_.details.size(); ++n) band(7, static_cast<int>(n + 1), bands_.details[n]);
  created = 0;
  Read(0, 0, 0);
}

void DesignLoader::BindDesignControl() {
  // Upper case because the special names below are upper case and compared exactly.
  std::string use = Upper(use_name.clipped());
  const report::Control* c = report_.Find(created);
  if (c != nullptr && c->type == report::ControlType::Image) {
    images_.Clear();
    images_.buffer.CTRLNO = created;
    images_.buffer.CTRLFIELD = use;
    images_.Add();
    // An image takes only its file name from the field, so it gets neither a field reference nor a
    // special name.
    return;
  }
  if (!use.empty()) {
    if (auto ref = fields_.Lookup(use)) SetControlUse(created, *ref);
  }
  for (const auto& s : specials_) {
    if (use == s.name) {
      if (s.control) *s.control = created;
      break;
    }
  }
}

void DesignLoader::BindImageControls() {
  // As the report opens, before its first record: each buffer as it stands.
  for (const auto& img : images_) {
    // A name the field queue does not know leaves the control's text as it was.
    if (auto ref = fields_.Lookup(img.CTRLFIELD.clipped()))
      SetControlText(img.CTRLNO, Clip(ref->GetAsItStands().ToString()));
  }
}

std::vector<FieldRef> DesignLoader::ImageFields() const {
  std::vector<FieldRef> used;
  for (const auto& img : images_)
    if (auto ref = fields_.Lookup(img.CTRLFIELD.clipped())) used.push_back(*ref);
  return used;
}

// A number the report does not hold is ignored.
void DesignLoader::SetControlUse(std::int32_t control, const FieldRef& ref) {
  if (report::Control* c = report_.Find(control)) c->ref = ref;
}

void DesignLoader::SetControlText(std::int32_t control, std::string_view value) {
  if (report::Control* c = report_.Find(control)) c->text = std::string(value);
}

}  // namespace tv::lib
