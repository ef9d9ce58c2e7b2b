#pragma once
// The designer runtime: reads a stored design into a report shell one
// control per call, as a designed report's loader asks for it.
//
//   RDREPORTSTART(type name, design name)   fetch the design (again after a
//                                           switch; no end in between)
//   RDREADTOREPORT(report, 1, 0, 0, ...)    begin: the report takes the
//                                           design's units, paper and font
//   RDREADTOREPORT(report, kind, n, band, created, use)
//       kind 4 form, 5 header, 6 footer, 7 detail n: creates the band's next
//       control in the shell's band `band` and answers non-zero with the new
//       control's number and use-name; answers 0 when the band has no more
//       (an empty band costs exactly one call)
//   RDREADTOREPORT(report, 0, 0, 0, ...)    end of reading
//   RDREPORTEND()                           release the design
//
// State is per thread: each thread runs its own report.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/fstring.h"
#include "platform/designer/design.h"

namespace tv::data {
class Database;
}

namespace tv::designer {

// What the runtime needs of a report: create a control in a band and take
// the design's band heights and report settings. The report structure's
// adapter implements it; tests use a recording one.
class ReportTarget {
 public:
  virtual ~ReportTarget() = default;
  // Creates the control inside the band control `band`; answers the new
  // control's number, 0 when the report cannot make it.
  virtual int CreateControl(int band, const Control& control, const ReportSettings& report) = 0;
  virtual void SizeBand(int /*band*/, int /*height*/, const ReportSettings& /*report*/) {}
  virtual void ApplySettings(const ReportSettings& /*report*/) {}
};

// Walks a design band by band; pure, so that the call protocol can be
// checked without a database or a report.
class DesignReader {
 public:
  DesignReader() = default;
  explicit DesignReader(Design d);
  // A reader of its own over a design another reader already indexed: the
  // design and its band index are shared, read only; the position is not.
  DesignReader(const DesignReader& other) = default;
  const Design& design() const { return *design_; }

  // The next control of a band, or nullptr when the band is done. Asking for
  // another band starts that band from its first control.
  const Control* Next(int band, int detail);
  // The band's height when the design gives one.
  std::optional<int> BandHeight(int band, int detail) const;
  void Rewind() { current_ = {-1, -1}, index_ = 0; }

 private:
  using BandIndex = std::map<std::pair<int, int>, std::vector<std::size_t>>;
  std::shared_ptr<const Design> design_ = std::make_shared<const Design>();
  // The controls of each band (band kind, detail number) in creation order,
  // found once: reading a design costs the same per control however many
  // it has.
  std::shared_ptr<const BandIndex> bands_ = std::make_shared<const BandIndex>();
  std::pair<int, int> current_{-1, -1};
  std::size_t index_ = 0;
};

// Where the runtime finds the thread's database. A thread may bind one for a
// scope (tests, the host); otherwise the process-wide provider is asked (the
// dictionary module registers the one that answers each thread's connection).
using DatabaseProvider = std::function<data::Database*()>;
void SetDatabaseProvider(DatabaseProvider provider);
class DatabaseScope {
 public:
  explicit DatabaseScope(data::Database& db);
  ~DatabaseScope();
  DatabaseScope(const DatabaseScope&) = delete;
  DatabaseScope& operator=(const DatabaseScope&) = delete;

 private:
  data::Database* previous_;
};
data::Database* ThreadDatabase();

// Runtime calls. The names are those the report procedures use.
void RDREPORTSTART(std::string_view type_name, std::string_view design_name);
// The same, preferring the design with that number when it belongs to the
// type: two designs of one type may share a name in a database edited by
// hand, and the design buffer knows which one was chosen. A number of
// another type is never used.
void RDREPORTSTART(std::string_view type_name, std::string_view design_name, int design_number);
int RDREADTOREPORT(ReportTarget& report, int kind, int detail, int band, std::int32_t& created,
                   std::string& use_name);
int RDREADTOREPORT(ReportTarget& report, int kind, int detail, int band, std::int32_t& created,
                   FString<32>& use_name);
void RDREPORTEND();

// While one is alive on a thread, RDREPORTSTART keeps each design it reads,
// by the type name, design name and number that chose it, and a later start
// with the same three takes the kept design instead of reading and parsing
// it again. For a run that switches between a few designs record by record:
// the kept designs are the run's, so a design saved after the scope ends is
// read afresh by the next run. Scopes nest; the innermost one keeps.
class DesignCacheScope {
 public:
  DesignCacheScope();
  ~DesignCacheScope();
  DesignCacheScope(const DesignCacheScope&) = delete;
  DesignCacheScope& operator=(const DesignCacheScope&) = delete;

  struct Kept;
  // The innermost scope's designs on this thread, null when none is alive.
  static Kept* Current();

 private:
  DesignCacheScope* previous_;
  std::unique_ptr<Kept> kept_;
};

// What the last RDREPORTSTART found, for the transcript and for tests: the
// design number (0 when none) and why none was found.
struct RuntimeState {
  bool started = false;
  int design_number = 0;
  std::string problem;  // empty when a design is loaded
};
RuntimeState CurrentRuntime();

}  // namespace tv::designer
