#pragma once
// What the job reports share on their criteria windows: the "currently in
// department" entry, whose category narrows the jobs to one department's
// id, and the part-delivered rule.
#include <string>

#include "library/listings/criteria.h"
#include "library/listings/listing_frame.h"

namespace tv::lib {

// The department entry's look-up: the category typed into LOC:Dept is found
// on DEPT's CategoryKey or picked from VIEWDEPTS, and narrows the jobs on
// ORD:DeptID = LOC:DeptID.
LookupRow DepartmentLookup(int number, int entry, int button, std::string filter_id);

// Some of the job's quantity is still to follow, but less than the whole
// (ORD:Quantity's text read as a number: "1,000" is 1000).
bool PartDelivered();

// A job listing whose criteria hold the department look-up: the listing
// gets LOC:Dept and LOC:DeptID. A category found or picked gives its
// department's id; one that names no department keeps the window from
// starting, so that the run never narrows to the jobs without a department.
class DepartmentListing : public ListingFrame {
 protected:
  // `caption`: the title of the message that refuses the start.
  DepartmentListing(ListingSpec spec, std::string caption);

  void CriteriaButton(int field) override;
  bool StartRefused() override;

 private:
  // The department the typed category names: the one picked or found before
  // while it still has that category, else the first with it. Sets
  // LOC:DeptID to its id, or to 0 when none has it.
  bool ResolveDept();

  LookupRow row_;
  std::string caption_;
};

}  // namespace tv::lib
