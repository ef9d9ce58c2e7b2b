#pragma once
// The job-type enquiry: jobs raised in a period for the job types tagged in
// the window's list (none tagged: all), by job type, client, job number,
// invoice date or rep, with counts, average price and sums. The answer (1
// completed, 2 cancelled or empty) is left in GlobalResponse.
namespace tv::lib {

void PrintJobTypeEnquiry();

}  // namespace tv::lib
