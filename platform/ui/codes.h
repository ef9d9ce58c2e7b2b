#pragma once
// The runtime's numbers for events, keys, control types and properties.
// Procedures compare against these numbers directly, so a number named by the
// procedures keeps its value here; numbers the procedures never name are ours.
#include <cstdint>

#include "platform/core/codes.h"

namespace tv::ui {

// Event codes. Field events carry a control number, window events carry 0.
namespace event {
inline constexpr int Accepted = 1;       // a control took the user's input
inline constexpr int NewSelection = 2;   // a list row or drop-list choice changed
inline constexpr int GainFocus = 21;     // the focus moved to a control
inline constexpr int Selected = 257;     // a control was selected (got the focus)
inline constexpr int CloseWindow = 513;  // the window is asked to close
inline constexpr int CloseDown = 514;    // the application is closing down
inline constexpr int OpenWindow = 515;   // the window has just opened
inline constexpr int Timer = 516;        // the window's timer fired
inline constexpr int AlertKey = 517;     // an alerted key was pressed
inline constexpr int Sized = 563;        // the window changed size: highlights are redrawn
inline constexpr int Redrawn = 1023;     // the window was redrawn: highlights are redrawn
inline constexpr int User = 1706;        // posted by a report window to itself after it opens

// Window events never carry a control number.
constexpr bool IsWindowEvent(int code) { return code >= 512 && code < 1024 && code != Sized; }
}  // namespace event

// Key codes: the key plus 256 for Shift, 512 for Ctrl, 1024 for Alt.
namespace key {
inline constexpr int Shift = 256;
inline constexpr int Ctrl = 512;
inline constexpr int Alt = 1024;
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int Space = 32;
inline constexpr int F1 = 112;
constexpr int F(int n) { return F1 + n - 1; }
inline constexpr int Popup = 130;  // the context-menu key
}  // namespace key

// Control type codes and property numbers: the one table in core.
namespace ctl = ::tv::code::ctl;
namespace prop = ::tv::code::prop;

// Window style bits a frame may carry.
namespace style {
inline constexpr std::int64_t Caption = 0x00C00000;
inline constexpr std::int64_t SizingFrame = 0x00040000;
inline constexpr std::int64_t ClipSiblings = 0x04000000;
inline constexpr std::int64_t ClipChildren = 0x02000000;
inline constexpr std::int64_t Standard = Caption | SizingFrame;  // a new window's frame
}  // namespace style

// Colours: red in the lowest byte; this one is the system's window colour.
inline constexpr std::int64_t ColorWindow = 0x80000005;
inline constexpr std::int64_t ColorNone = -1;

// Message box buttons (flags) and icons.
namespace button {
inline constexpr int Ok = 1;
inline constexpr int Yes = 2;
inline constexpr int No = 4;
inline constexpr int Abort = 8;
inline constexpr int Retry = 16;
inline constexpr int Ignore = 32;
inline constexpr int Cancel = 64;
inline constexpr int Help = 128;
}  // namespace button

namespace icon {
inline constexpr const char* None = "";
inline constexpr const char* Exclamation = "Exclamation";
inline constexpr const char* Question = "Question";
inline constexpr const char* Asterisk = "Asterisk";
inline constexpr const char* Hand = "Hand";
}  // namespace icon

}  // namespace tv::ui
