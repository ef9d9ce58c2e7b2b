// Demo rows for the works: the listings' jobs (demo/listings.cpp) made
// active and given sections on the presses, rows from 24001. Job 1003 is
// company 2's; job 1001 is no longer active; job 1004 is active without a
// section; job 999 waits for approval.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

bool WorksJobs(Writer& w) {
  struct Job {
    int id, active, checked;
    const char* priority;
    const char* movable;
  };
  const Job jobs[] = {{13001, 1, 1, "Urgent", "No"}, {13002, 1, 0, "Normal", "Yes"}, {13003, 1, 1, "Normal", "Yes"},
                      {13004, 0, 1, "Normal", "Yes"}, {13006, 1, 1, "Normal", "No"},  {13007, 1, 1, "Low", "Yes"}};
  for (const auto& j : jobs)
    if (!w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{j.id}),
                  {{"Active", j.active}, {"CheckedFlag", j.checked}, {"Priority", j.priority},
                   {"Movable", j.movable}, {"RequiredAt", Value(std::int64_t{10 * 360000 + 1})}}))
      return false;
  return true;
}

// Sections on the machines of demo/listings.cpp: one press no machine has,
// one section without a press, two sections of a job on one press.
bool WorksSections(Writer& w) {
  struct Section {
    int id, job, sequence;
    const char* label;
    const char* press;
    const char* hours;
    int pages, face, reverse;
    const char* method;
    const char* inks;
  };
  const Section sections[] = {
      {24001, 13001, 1, "Cover", "SM52", "3.50", 4, 4, 4, "S", "CMYK"},
      {24002, 13001, 2, "Text", "SM52", "6.25", 32, 2, 2, "W", "Black, PMS 286"},
      {24003, 13001, 3, "Insert", "DIGI", "0.00", 2, 4, 0, "S", "CMYK"},
      {24004, 13001, 4, "Proof", "", "0.50", 2, 1, 0, "S", "Black"},
      {24005, 13002, 1, "Brochure", "SM52", "2.00", 8, 4, 4, "T", "CMYK"},
      {24006, 13002, 2, "Sleeve", "XL106", "1.75", 2, 1, 0, "S", "PMS 032"},
      {24007, 13003, 1, "Menu", "DIGI", "1.20", 2, 4, 4, "S", "CMYK"},
      {24008, 13004, 1, "Cards", "SM52", "9.99", 2, 2, 0, "S", "INACTIVE JOB"},
      {24009, 13006, 1, "Orders", "RSWIDE", "4.00", 1, 4, 0, "S", "CMYK"},
  };
  for (const auto& s : sections)
    if (!w.Row("LAYERS", {{"SectionID", s.id}, {"LayerID", s.id}, {"OrderID", s.job}, {"Sequence", s.sequence},
                          {"SectionNo", s.sequence}, {"Label", s.label}, {"Press", s.press},
                          {"PressTime", Dec(s.hours)}, {"Pages", s.pages}, {"Face", s.face},
                          {"Reverse", s.reverse}, {"Method", s.method}, {"InkColoursFace", s.inks}}))
      return false;
  return true;
}

}  // namespace

bool FillWorks(Writer& w, const std::filesystem::path& /*folder*/) { return WorksJobs(w) && WorksSections(w); }

}  // namespace tv::dictionary::demo
