// Demo rows for the attendance report: April 2025, ids from 15501. Three
// shop-floor operators of company 1 (one with an employee number and a
// branch, one without either, one with no attendance in April), one of
// company 2 and a group that is flagged for the shop floor; their attendance
// spans include one still open, a night shift that ends the next day and one
// that starts the day before April. Kim's shop-floor log adds labour,
// material and outwork captured on the floor in early May, beside an entry
// keyed in at the office and one no longer active, which the log leaves out;
// the system captures attendance.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// A time of day as the files hold it.
Value At(int hour, int minute) {
  // Hundredths of a second since midnight, plus one. 08:00 gives 28800 * 100 + 1 = 2880001, and
  // midnight gives 1, which leaves 0 free to mean that no time is set, as an open span's end time
  // needs.
  return Value(static_cast<std::int64_t>((hour * 3600 + minute * 60) * 100 + 1));
}

// Adds the users first, because the spans and the floor log name their operator by the code given
// here. The first row that fails ends the function, and the rows after it are not tried.
bool Operators(Writer& w) {
  struct Operator {
    int no;
    const char* code;
    const char* first;
    const char* last;
    int company;
    const char* employee;
    const char* branch;
    int group;
  };
  // The group VZG also gets VIZOperator 1 below, so only its group flag and empty title set it
  // apart from a person. BAR's one span is in May, which keeps him without attendance in April.
  const Operator operators[] = {
      {15501, "KTN", "Kim", "Turner", 1, "E1042", "Northgate", 0},
      {15502, "BAR", "Ben", "Archer", 1, "", "", 0},
      {15503, "DWS", "Dana", "Walsh", 1, "E1077", "", 0},
      {15504, "RVZ", "Rhea", "Vance", 2, "R2001", "Riverside", 0},
      {15505, "VZG", "Shop", "Floor", 1, "", "", 1},
  };
  for (const auto& o : operators)
    if (!w.Row("SSEC::USER", {{"No", o.no},
                              {"User", o.code},
                              {"FirstName", o.first},
                              {"LastName", o.last},
                              {"Fullname", fmt::format("{} {}", o.first, o.last)},
                              {"CompanyNo", o.company},
                              {"Level", 1},
                              {"Email", fmt::format("{}@demo.invalid", o.code)},
                              {"EmployeeNo", o.employee},
                              {"Branch", o.branch},
                              {"GroupFlag", o.group},
                              {"Title", o.group ? "" : "Machine operator"},
                              {"VIZOperator", 1},
                              {"VIZDept", o.company == 2 ? "Digital" : "Press"},
                              {"VIZAttendanceCode", "CLOCK"},
                              {"VIZPaidBreak1", "TEA"},
                              {"VIZUnPaidBreak1", "LUNCH"},
                              {"VIZLastLogonDate", Day(2025, 4, 1)}}))
      return false;
  return true;
}

// Adds one attendance entry for each span. The hours are given in the table and not worked out
// from the times, so a changed start or end needs its attendance figure changed too.
bool Spans(Writer& w) {
  struct Span {
    int id;
    const char* op;
    int company;
    int month, day, hour, minute;
    // With end_day 0 the other end fields are ignored, and the entry gets a zero end date and time
    // and the status Active.
    int end_month, end_day, end_hour, end_minute;  // end_day 0: still open
    const char* station;
    const char* attendance;
    const char* paid_break;
    const char* unpaid_break;
  };
  // Paid hours are attendance less the unpaid break; the thirds add up to
  // whole hours only when every place is kept.
  const Span spans[] = {
      {15501, "KTN", 1, 4, 1, 8, 0, 4, 1, 16, 50, "FLOOR-1", "8.833333", "0.25", "0.5"},
      {15502, "KTN", 1, 4, 2, 8, 0, 4, 2, 16, 50, "FLOOR-1", "8.833333", "0.25", "0.5"},
      {15503, "KTN", 1, 4, 3, 22, 0, 4, 4, 6, 50, "FLOOR-2", "8.833334", "0.25", "0.5"},
      {15504, "KTN", 1, 4, 7, 8, 0, 0, 0, 0, 0, "FLOOR-1", "0", "0", "0"},
      {15505, "KTN", 1, 3, 31, 22, 0, 4, 1, 6, 0, "FLOOR-2", "8.0", "0.25", "0.5"},
      {15506, "DWS", 1, 4, 30, 14, 0, 5, 1, 0, 30, "FLOOR-1", "10.5", "0.5", "0.75"},
      {15507, "DWS", 1, 4, 14, 6, 0, 4, 14, 14, 0, "FLOOR-1", "8.0", "0.25", "0"},
      {15508, "RVZ", 2, 4, 2, 9, 0, 4, 2, 17, 0, "RS-1", "8.0", "0", "1.0"},
      {15509, "BAR", 1, 5, 6, 8, 0, 5, 6, 16, 0, "FLOOR-1", "8.0", "0.25", "0.5"},
  };
  for (const auto& s : spans) {
    // Parsed here because PaidQty is their difference; the paid break is stored but not taken off.
    // Kim's first three spans give 8.333333, 8.333333 and 8.333334 paid hours, exactly 25
    // together. Rounded to two places first, they would add up to 24.99.
    const Decimal attendance = Decimal::Parse(s.attendance), unpaid = Decimal::Parse(s.unpaid_break);
    // Start and end each need their own date: span 15503 runs from 22:00 on 3 April to 06:50 on
    // the 4th, so its end time is the smaller number although 8 hours 50 minutes have passed.
    if (!w.Row("ENTRIES",
               {{"EntryID", s.id},
                {"CompanyNo", s.company},
                {"Type", "A"},
                {"Operator", s.op},
                {"User", s.op},
                {"Date", Day(2025, s.month, s.day)},
                {"Time", At(s.hour, s.minute)},
                {"StartDate", Day(2025, s.month, s.day)},
                {"StartTime", At(s.hour, s.minute)},
                {"EndDate", s.end_day ? Day(2025, s.end_month, s.end_day) : Value(std::int64_t{0})},
                {"EndTime", s.end_day ? At(s.end_hour, s.end_minute) : Value(std::int64_t{0})},
                {"Code", "CLOCK"},
                {"Description", s.end_day ? "Clocked in and out" : "Clocked in, still at work"},
                {"Method", "VIZ"},
                {"CostingType", "I"},
                {"Station", s.station},
                {"IsAttendance", 1},
                {"Status", s.end_day ? "Complete" : "Active"},
                {"AttendanceQty", Value(attendance)},
                {"PaidBreakQty", Dec(s.paid_break)},
                {"UnPaidBreakQty", Value(unpaid)},
                {"PaidQty", Value(attendance - unpaid)},
                {"Quantity", Value(attendance)}}))
      return false;
  }
  return true;
}

bool FloorLog(Writer& w) {
  struct Entry {
    int id;
    const char* type;
    // The day is in May 2025 and the hour is a whole one. The entry ends one hour after it starts
    // whatever its quantity, so hour must stay below 23.
    int order_id, job, dept, day, hour;
    const char* code;
    const char* description;
    const char* method;
    int active;
    const char* standard;
    const char* overtime;
    const char* pause;
    const char* run;
    int delay;
    const char* delay_period;
    const char* notes;
  };
  // order_id and job go in fixed pairs: 13001 with 998, 13002 with 999, 13003 with 1000. Entry
  // 15525 differs by its method TS and 15526 by its active flag; these are the two that the log
  // leaves out.
  const Entry entries[] = {
      {15520, "L", 13001, 998, 3, 5, 8, "SM74", "Four-colour litho running", "VIZ", 0, "2.5", "0.5", "0.25",
       "4000", 1, "0.25", "Plate change on the second unit"},
      {15521, "L", 13002, 999, 5, 6, 9, "GUIL", "Guillotine", "VIZ", 0, "1.333333", "0", "0", "0", 0, "0",
       ""},
      {15522, "L", 13002, 999, 5, 6, 11, "GUIL", "Guillotine, second lift", "VIZ", 0, "1.333334", "0", "0",
       "0", 0, "0", ""},
      {15523, "M", 13001, 998, 3, 5, 8, "SILK170", "Silk 170gsm SRA2", "VIZ", 0, "500", "0", "0", "0", 0, "0",
       ""},
      {15524, "O", 13003, 1000, 5, 6, 14, "LAMIN", "Outwork lamination sent", "VIZ", 0, "1", "0", "0", "0", 0,
       "0", ""},
      {15525, "L", 13001, 998, 3, 7, 8, "SM74", "Keyed in at the office", "TS", 0, "1", "0", "0", "0", 0, "0",
       ""},
      {15526, "L", 13001, 998, 3, 7, 10, "SM74", "Running, not yet ended", "VIZ", 1, "1", "0", "0", "0", 0,
       "0", ""},
  };
  for (const auto& e : entries) {
    const Decimal standard = Decimal::Parse(e.standard), overtime = Decimal::Parse(e.overtime);
    // The string_view makes this a comparison of text; on the bare pointers == would compare
    // addresses. Labour alone gets a Direct quantity: 15520 has 2.5 + 0.5 = 3.0, while the 500 of
    // material entry 15523 leaves Direct at zero.
    const bool labour = std::string_view(e.type) == "L";
    if (!w.Row("ENTRIES", {{"EntryID", e.id},
                           {"CompanyNo", 1},
                           {"Type", e.type},
                           {"Operator", "KTN"},
                           {"User", "KTN"},
                           {"OrderID", e.order_id},
                           {"Order", e.job},
                           {"DeptID", e.dept},
                           {"Date", Day(2025, 5, e.day)},
                           {"Time", At(e.hour, 0)},
                           {"StartDate", Day(2025, 5, e.day)},
                           {"StartTime", At(e.hour, 0)},
                           {"EndDate", Day(2025, 5, e.day)},
                           {"EndTime", At(e.hour + 1, 0)},
                           {"Code", e.code},
                           {"Description", e.description},
                           {"Method", e.method},
                           {"Active", e.active},
                           {"CostingType", "D"},
                           {"Station", "FLOOR-1"},
                           {"Status", "Complete"},
                           {"Quantity", Value(standard + overtime)},
                           {"StandardQty", Value(standard)},
                           {"OvertimeQty", Value(overtime)},
                           {"PauseQty", Dec(e.pause)},
                           {"RunQuantity", Dec(e.run)},
                           {"Direct", Value(labour ? standard + overtime : Decimal{})},
                           {"Delay", e.delay},
                           {"DelayPeriod", Dec(e.delay_period)},
                           {"Notes", e.notes}}))
      return false;
  }
  // Changes the existing settings record 1 instead of adding a row. It is reached only when the
  // entries above have gone in, and its outcome is the function's result.
  return w.Change("SYCONF", "RecordIDKey", "RecordID", 1, {{"Attendance", 1}});
}

}  // namespace

// The && chain fixes the order, users before the entries that name them, and stops at the first
// step that fails. The folder is unused because these rows need no files; the parameter keeps the
// signature the same as that of the other fill functions.
bool FillAttendance(Writer& w, const std::filesystem::path& /*folder*/) {
  return Operators(w) && Spans(w) && FloorLog(w);
}

}  // namespace tv::dictionary::demo
