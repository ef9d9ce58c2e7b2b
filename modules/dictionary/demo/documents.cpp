// Demo rows for quotations printed through the document frame: estimate
// 1001A as a letter with two sections and their notes, workings printed in
// and outside its sections (a group with two sub-lines of its own), and
// optional extras.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillDocuments(Writer& w, const std::filesystem::path& folder) {
  (void)folder;
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // Standard rate 20 %, zero-rated and exempt.
  row("TAXRATES", {{"TaxID", 1}, {"TaxCode", "S"}, {"TaxRate", Dec("20")}, {"SLDescription", "Standard"}});
  row("TAXRATES", {{"TaxID", 2}, {"TaxCode", "Z"}, {"TaxRate", Dec("0")}, {"SLDescription", "Zero rated"}});
  row("TAXRATES", {{"TaxID", 3}, {"TaxCode", "E"}, {"TaxRate", Dec("0")}, {"SLDescription", "Exempt"}});
  row("SECTIONS", {{"SectionID", 1}, {"QuoteID", 1}, {"Sequence", 1}, {"Label", "Leaflet, four colour"}});
  row("SECTIONS", {{"SectionID", 2}, {"QuoteID", 1}, {"Sequence", 2}, {"Label", "Finishing"}});
  row("NOTES", {{"NoteID", 1}, {"ParentType", "QTS"}, {"ParentID", 1}, {"SectionID", 1},
                {"Notes", "Printed on 150gsm silk from your supplied PDF artwork."}});
  row("NOTES", {{"NoteID", 2}, {"ParentType", "QTS"}, {"ParentID", 2}, {"SectionID", 2},
                {"Notes", "Trimmed to size and packed in boxes of 250."}});
  struct Working {
    int id, section, seq, parent, group, print, extra;
    const char* description;
    const char* total1;
    const char* total2;
  };
  const Working workings[] = {
      {1, 1, 1, 0, 0, 1, 0, "Artwork check and PDF proof", "45.00", "45.00"},
      {2, 1, 2, 0, 0, 1, 0, "Four colour litho printing both sides", "260.00", "410.00"},
      {3, 2, 3, 0, 0, 1, 0, "Guillotine to A5", "38.00", "52.00"},
      {4, 2, 4, 0, 0, 1, 1, "Spot UV varnish on the front", "95.00", "140.00"},
      // Outside the sections: a group with two sub-lines and a line of its own.
      {5, 0, 5, 0, 1, 1, 0, "Delivery and packing", "0", "0"},
      {6, 0, 6, 5, 0, 0, 0, "Packing in boxes of 250", "12.00", "20.00"},
      {7, 0, 7, 5, 0, 0, 0, "Delivery to one address in Northgate", "25.00", "25.00"},
      {8, 0, 8, 0, 0, 1, 0, "Paper: 150gsm silk", "0", "0"},
      {9, 0, 9, 0, 0, 1, 1, "Shrink-wrapping in 50s", "18.00", "30.00"},
  };
  for (const auto& k : workings)
    row("WORKINGS", {{"WorkingID", k.id}, {"QuoteID", 1}, {"SectionID", k.section}, {"Sequence", k.seq},
                     {"ParentID", k.parent}, {"Group", k.group}, {"PrintLine", k.print}, {"Valid", 1},
                     {"Extra", k.extra}, {"Description", k.description}, {"Total1", Dec(k.total1)},
                     {"Total2", Dec(k.total2)}, {"Net1", Dec(k.total1)}, {"Net2", Dec(k.total2)}});
  return ok;
}

}  // namespace tv::dictionary::demo
