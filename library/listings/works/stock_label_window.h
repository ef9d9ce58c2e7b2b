#pragma once
// What the stock labels and the stock-batch labels share: a criteria window
// that opens paused with the start position and the labels per item, both
// kept in the local INI file, a "&Layout" button that picks the design and
// shows its name, the user's selection copied to a disk set for the run and
// released after it, and a "Stock labels" design remembered whatever the
// settings say.
#include <cstdint>
#include <string>

#include "library/listings/listing_frame.h"

namespace tv::lib {

// The listing both start from: `procedure`'s window and shell, the tag rows
// joined to `joins`, the catalogue given.
ListingSpec StockLabelSpec(std::string procedure, std::vector<ViewJoin> joins,
                           const CatalogueSpec& catalogue);

class StockLabelWindow : public ListingFrame {
 protected:
  explicit StockLabelWindow(ListingSpec spec) : ListingFrame(std::move(spec), {}) {}

  // Labels a record gets, as the window holds it.
  std::int32_t PerItem() const;
  // Whether the host's in-memory selection is consumed once the run starts.
  virtual bool ConsumesSelection() const = 0;

  void CriteriaReady() override;
  void RunStarts() override;
  void RunBegins() override;
  void CriteriaButton(int field) override;

  // The packaging of the first pack type given that is not blank; cleared
  // when none is.
  static void LoadPackaging(std::initializer_list<std::string_view> pack_types);

 private:
  void ShowDesignName();
};

}  // namespace tv::lib
