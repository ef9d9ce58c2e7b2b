#pragma once
// A listing's rows held to the dictionary as the library loads: every file,
// key and field label its ListingSpec names (the view and its joins, the files it
// opens and uses, its read lists, tag tests, tag list, look-ups, sorts and
// unattended tags) resolves, or the library refuses to load, in one
// sentence naming the procedure and the name.
#include <functional>
#include <span>
#include <string>

#include "library/listings/listing_frame.h"

namespace tv::lib {

// The sentence refusing the first name of the listing's ListingSpec that names
// nothing; empty when every one resolves.
std::string ListingNamesFault(const ListingSpec& spec);

// One static object beside a listing's ListingSpec: the ListingSpec is built and checked
// once, as the library's load is checked.
class ListingRows {
 public:
  explicit ListingRows(std::function<ListingSpec()> spec);
  ListingRows(const ListingRows&) = delete;
  ListingRows& operator=(const ListingRows&) = delete;
};

// Every ListingSpec a ListingRows holds, built anew, in the order they were
// declared: what a test holds to the dictionary.
std::vector<ListingSpec> CheckedListingSpecs();

}  // namespace tv::lib
