#pragma once
// The list of output generators a report can write through, in the order
// they were registered, and the one the user selected. Display names and
// icons come from the generators and are read before any output runs.
// Holds the generators by reference only: the report procedure owns them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/window_manager.h"
#include "platform/gen/report_generator.h"

namespace tv {

// A window item of the report window that offers it (it has no events of
// its own headless).
class ReportTargetSelectorClass : public WindowComponent {
 public:
  std::uint8_t HORIZONTAL = 0;
  std::uint8_t STRETCH = 0;
  std::uint8_t WITHPRINTER = 0;
  std::uint8_t PRINTSELECTED = 0;
  std::uint8_t SELECTEDITEMINDEX = 0;  // 1-based; 0 none
  std::uint8_t DEFAULTITEMINDEX = 0;

  ~ReportTargetSelectorClass() override = default;

  // Slots in the class library's order.
  // Registers a generator; `enabled` 0 keeps it out of the list offered.
  virtual void AddItem(gen::ReportGenerator& generator, std::uint8_t enabled = 1);
  // Headless: nothing is shown; answers the selected generator's number (0 none).
  virtual std::int32_t Ask();
  virtual std::int32_t Items() const;
  // Generator n (1-based); nullptr when there is none.
  virtual gen::ReportGenerator* Item(std::int32_t n) const;
  // The display names, one per registered generator.
  virtual void FillQueue(std::vector<std::string>& names) const;
  virtual std::string GetOutputGeneratorName(std::int32_t n) const;
  // By display name, ignoring case and blanks around it; nullptr when none.
  virtual gen::ReportGenerator* GetOutputGenerator(std::string_view display_name) const;
  // Answers false (and leaves the selection) when no generator has the name.
  virtual bool SetSelectedOutputGenerator(std::string_view display_name);
  virtual std::int32_t GetOutputGeneratorIndex(std::string_view display_name) const;
  virtual bool SetDefaultOutputGenerator(std::string_view display_name);

  gen::ReportGenerator* Selected() const { return Item(SELECTEDITEMINDEX); }
  std::string DisplayIcon(std::int32_t n) const;

 private:
  struct Entry {
    gen::ReportGenerator* generator;
    std::uint8_t enabled;
  };
  std::vector<Entry> items_;
};

}  // namespace tv
