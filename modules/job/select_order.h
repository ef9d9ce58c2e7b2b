#pragma once
// The job module's job list: a pick puts the job in the ORDERS buffer; tags
// ("tag 998,999") put the jobs' ids in tag set 4. Called with GlobalRequest 4.
namespace tv::job {

void SELECTORDER();

}  // namespace tv::job
