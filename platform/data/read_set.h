#pragma once
// Read sets as callers see them: the type (its form is the file's own,
// file_internal.h) and the switch that makes every narrowed read whole.
namespace tv::data {

// The fields a narrowed read loads (File::ReadSetFor). A row read through one
// has those fields as stored; every other field of the buffer holds its
// blank value (STRING blanks, everything else zero) until the row is
// completed. Anything that writes the row or reads key values from the buffer
// completes it first, so an update writes back what was stored.
class ReadSet;
// Whether TOLVAN_WHOLE_RECORDS is set in the environment: then every
// narrowed read loads whole records (a view reads every member), so that a
// run's output can be compared with the same run narrowed. A field the code
// reads but no read names shows as a difference rather than as a blank.
bool WholeReadsForced();
// Forces whole reads or not from here on, whatever the environment says
// (for tests comparing the two).
void ForceWholeReads(bool whole);

}  // namespace tv::data
