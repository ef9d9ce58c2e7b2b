#pragma once
// The runtime's numbers for events, keys, control types and properties.
// Procedures compare against these numbers directly, so a number named by the
// procedures keeps its value here; numbers the procedures never name are ours.
#include <cstdint>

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

// Control type codes.
namespace ctl {
inline constexpr int Prompt = 1;
inline constexpr int String = 2;
inline constexpr int Image = 3;
inline constexpr int Line = 4;
inline constexpr int Box = 5;
inline constexpr int Ellipse = 6;
inline constexpr int Region = 7;
inline constexpr int Entry = 8;
inline constexpr int Button = 9;
inline constexpr int Option = 10;
inline constexpr int Radio = 11;
inline constexpr int Check = 12;
inline constexpr int Group = 13;
inline constexpr int List = 14;
inline constexpr int Combo = 15;
inline constexpr int Spin = 16;
inline constexpr int Text = 17;
inline constexpr int DropList = 33;
inline constexpr int DropCombo = 34;
inline constexpr int Window = 25;
inline constexpr int Report = 26;
inline constexpr int Header = 27;
inline constexpr int Footer = 28;
inline constexpr int Break = 29;
inline constexpr int Form = 30;
inline constexpr int Detail = 31;
inline constexpr int Progress = 35;
inline constexpr int Sheet = 37;
inline constexpr int Tab = 38;
inline constexpr int Panel = 39;
inline constexpr int RichEntry = 40;
}  // namespace ctl

// Property numbers. Those without a fixed meaning are stored and read back.
namespace prop {
inline constexpr int Text = 31744;
inline constexpr int Type = 31745;
inline constexpr int XPos = 31746;
inline constexpr int YPos = 31747;
inline constexpr int Width = 31748;
inline constexpr int Height = 31749;
inline constexpr int Timer = 31878;        // hundredths of a second; 0 stops the timer
inline constexpr int Disable = 31257;
inline constexpr int Visible = 31911;
inline constexpr int Hide = 31912;          // the inverse view of Visible
inline constexpr int Required = 31868;
inline constexpr int FontColor = 31762;
inline constexpr int FontStyle = 31763;     // 400 normal, 700 bold
inline constexpr int Background = 31994;    // -1 (or absent) means the system colour
inline constexpr int ListFeq = 31250;       // the list control of a combo or drop control
inline constexpr int Cursor = 31837;
inline constexpr int Flat = 31252;
inline constexpr int Handle = 31894;        // 0 while the window is not open
inline constexpr int FontName = 31764;      // as report structures number it
inline constexpr int FontSize = 31765;
// Numbers of our own for what windows have and reports do not.
inline constexpr int Use = 32710;           // the bound variable's label (read-only)
inline constexpr int Picture = 32711;
inline constexpr int Selected = 32712;      // the selected row of a list (1-based)
inline constexpr int Progress = 32713;      // a progress bar's value
inline constexpr int RangeLow = 32714;
inline constexpr int RangeHigh = 32715;
inline constexpr int Tip = 32716;
inline constexpr int Caption = Text;
// The frame of a window as the desktop shows it (headless: stored and read).
inline constexpr int FrameStyle = 32700;        // the system's style bits
inline constexpr int FrameChanges = 32701;      // how often the frame was re-applied
inline constexpr int CornerPreference = 32702;  // 0 default, 1 square, 2 rounded, 3 small
inline constexpr int FrameMargins = 32703;      // index 1..4: left, right, top, bottom
}  // namespace prop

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
