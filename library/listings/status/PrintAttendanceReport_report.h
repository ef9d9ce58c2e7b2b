#pragma once
// The attendance report: for the shop-floor operators picked in the window
// (every operator of the company when none is), the attendance spans that
// started in a date range and have ended, each operator's subtotals and paid
// hours, and the run's totals.
#include <string>
#include <string_view>

namespace tv::lib {

void PrintAttendanceReport();

namespace print_attendance_report {
// An operator's group heading: the employee number (the operator code when
// there is none), ": ", last name, ", ", first name and, when set, " @ " and
// the branch; each part without its trailing blanks, the whole cut to 100
// characters.
std::string OperatorHeading(std::string_view employee_no, std::string_view user, std::string_view last_name,
                            std::string_view first_name, std::string_view branch);
}  // namespace print_attendance_report

}  // namespace tv::lib
