#pragma once
// Loading a user design into a report shell: the shell is stripped to its
// bands, the designer runtime creates the design's controls band by band,
// and each created control is bound by its use-name through the design
// field queue. Image controls are collected and get their file names from
// their fields each time the report opens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/design_catalogue.h"
#include "platform/core/queue.h"

namespace tv::designer {
class ReportTarget;
}
namespace tv::report {
struct Report;
}

namespace tv::lib {

// The shell's band numbers, as each procedure's resource numbers them.
struct ShellBands {
  int form = 0;
  int header = 0;
  int footer = 0;
  std::vector<int> details;  // detail band 1, 2, ... (up to 12)
};

// A use-name a procedure composes itself (tab texts, quotation texts): the
// number of the last design control bearing it is kept in `control`.
struct SpecialName {
  std::string_view name;  // upper case: "LOC:TABTEXT"
  std::int32_t* control;
};

// The tab-text and quotation special names, in the order they are compared.
inline constexpr std::string_view kTabSpecialNames[] = {"LOC:TABTEXT", "LOC:TABPROMPTS"};
inline constexpr std::string_view kQuotationSpecialNames[] = {
    "LOC:TABTEXT",      "LOC:TABPROMPTS",     "LOC:EXTRASQTY",   "LOC:EXTRASTEXT",   "LOC:EXTRASPRICES",
    "LOC:LINEITEMTEXT", "LOC:LINEITEMPRICES", "LOC:LINEITEMQTY", "LOC:LINEITEMRATE", "LOC:LINEITEMPER"};

// The shell stripped to its bands: whatever a design (or the resource) put
// into them goes, in one pass however many controls there were.
void StripToBands(report::Report& report);

class DesignLoader {
 public:
  // The loader works on the procedure's report (through `target`, which
  // creates controls in it for the designer runtime) and its queues.
  DesignLoader(report::Report& report, designer::ReportTarget& target, DesignFieldQueue& fields,
               Queue<DesignImage>& images, ShellBands bands, std::vector<SpecialName> specials = {});

  // Strips the shell to its bands and reads the current design into it.
  void LoadDesign();
  // Binds the control the runtime has just created.
  void BindDesignControl();
  // Gives every image control of the design its file from its field.
  void BindImageControls();
  // The fields the image controls take their files from: what the design
  // reads of the records besides its controls' uses.
  std::vector<FieldRef> ImageFields() const;
  // The control prints the referenced field.
  void SetControlUse(std::int32_t control, const FieldRef& ref);
  // The control's text (for an image: the file it shows).
  void SetControlText(std::int32_t control, std::string_view value);

  // The runtime's answer variables for the control just created.
  std::int32_t created = 0;
  FString<32> use_name;

  // Runtime calls made by the last LoadDesign, for tests of the protocol.
  int Calls() const { return calls_; }

 private:
  int Read(int kind, int detail, int band);
  report::Report& report_;
  designer::ReportTarget& target_;
  DesignFieldQueue& fields_;
  Queue<DesignImage>& images_;
  ShellBands bands_;
  std::vector<SpecialName> specials_;
  int calls_ = 0;
};

}  // namespace tv::lib
