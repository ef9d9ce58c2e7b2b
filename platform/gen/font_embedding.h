#pragma once
// Embedded fonts for the PDF writer: a subset of the TrueType face the text
// was measured with, holding the glyphs of the Windows-1252 codes a file
// uses, and the map from those codes back to Unicode, so that text copied
// or extracted from the file reads as it was written.
#include <bitset>
#include <string>

#include "platform/gen/font_metrics.h"

namespace tv::gen {

// The face's file cut down to the codes (whole when `whole`). Throws GenError
// when the face cannot be read or cut.
std::string TrueTypeSubset(const FontMetrics& m, const std::bitset<256>& codes, bool whole);
// A ToUnicode CMap for single-byte Windows-1252 codes.
std::string WinAnsiToUnicodeCMap(const std::bitset<256>& codes);
// Six capital letters naming a subset, the same for the same codes.
std::string SubsetTag(const FontMetrics& m, const std::bitset<256>& codes);

}  // namespace tv::gen
