#pragma once
// The designer runtime's hands on a report structure: makes each design
// control as a control of the shell's band, sizes the bands and gives the
// report the design's paper, units, margins and font.
#include <cstdint>
#include <string>

#include "platform/designer/runtime.h"
#include "platform/report/structure.h"

namespace tv::designer {

class ReportShell : public ReportTarget {
 public:
  explicit ReportShell(report::Report& report) : report_(report) {}
  int CreateControl(int band, const Control& control, const ReportSettings& settings) override;
  void SizeBand(int band, int height, const ReportSettings& settings) override;
  void ApplySettings(const ReportSettings& settings) override;

 private:
  report::Report& report_;
};

// The call a designed report's loader makes, on its report structure.
int RDREADTOREPORT(report::Report& report, int kind, int detail, int band, std::int32_t& created,
                   FString<32>& use_name);
int RDREADTOREPORT(report::Report& report, int kind, int detail, int band, std::int32_t& created,
                   std::string& use_name);

}  // namespace tv::designer
