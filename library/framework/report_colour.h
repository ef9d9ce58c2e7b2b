#pragma once
// The window colour every report window derives from the settings record, and
// the hook at which a procedure may use it.
#include <cstdint>

namespace tv::lib {

// Moves each of the colour's three bytes `percent` of the way towards white
// (92 gives the pale window shade, 40 the criteria windows' control shades).
// Red is the lowest byte; the top byte of the result is 0, so a system colour
// (0x80000005) loses its flag. A byte is worked out exactly and its fraction
// dropped; a result outside 0..255 (a percentage above 100 or below -100)
// is held at the nearest end instead of running into the next byte.
std::int32_t LightenColour(std::int32_t colour, std::int32_t percent);

// The point at which a procedure may take up the window colour. A true
// answer stops the window's Init; the frame's own answer is always false.
bool EmptyHook(std::int64_t colour);

}  // namespace tv::lib
