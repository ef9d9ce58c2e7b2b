#pragma once
// The runtime's control type codes and property numbers, in one table for
// windows, report structures and stored designs alike. Procedures compare
// against these numbers directly, so a number the procedures name keeps its
// value here; numbers the procedures never name are ours. Kept in core so
// the report and designer layers read the same table as the window layer
// without depending on it.

namespace tv::code {

// Control type codes. A report's bands are 27 to 31; 26 is the report itself.
namespace ctl {
inline constexpr int None = 0;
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
inline constexpr int Text = 17;  // multi-line, wrapped at its width
inline constexpr int Window = 25;
inline constexpr int Report = 26;
inline constexpr int Header = 27;
inline constexpr int Footer = 28;
inline constexpr int Break = 29;
inline constexpr int Form = 30;
inline constexpr int Detail = 31;
inline constexpr int Ole = 32;  // hosts an automation object (a word processor)
inline constexpr int DropList = 33;
inline constexpr int DropCombo = 34;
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
inline constexpr int FontColor = 31762;
inline constexpr int FontStyle = 31763;  // weight: 400 normal, 700 bold
inline constexpr int FontName = 31764;
inline constexpr int FontSize = 31765;
inline constexpr int Millimetres = 31772;  // report units
inline constexpr int Thousandths = 31773;
inline constexpr int Points = 31774;
inline constexpr int LineCount = 31800;  // of a text control, read only
inline constexpr int JobName = 31801;
inline constexpr int Cursor = 31837;
inline constexpr int Landscape = 31852;
inline constexpr int Required = 31868;
inline constexpr int Timer = 31878;   // hundredths of a second; 0 stops the timer
inline constexpr int Handle = 31894;  // 0 while the window is not open
inline constexpr int Visible = 31911;
inline constexpr int Hide = 31912;        // 1 hides: the inverse view of Visible
inline constexpr int Background = 31994;  // -1 (or absent) means the system colour / transparent
inline constexpr int ListFeq = 31250;     // the list control of a combo or drop control
inline constexpr int Flat = 31252;
inline constexpr int Disable = 31257;
inline constexpr int Paper = 31489;  // Windows paper code: 1 Letter, 9 A4
inline constexpr int Copies = 31493;
inline constexpr int PaperSource = 31494;
inline constexpr int PrinterDevice = 31528;
inline constexpr int PrinterPort = 31529;
// Numbers of our own for what windows have and reports do not.
inline constexpr int FrameStyle = 32700;        // the system's style bits
inline constexpr int FrameChanges = 32701;      // how often the frame was re-applied
inline constexpr int CornerPreference = 32702;  // 0 default, 1 square, 2 rounded, 3 small
inline constexpr int FrameMargins = 32703;      // index 1..4: left, right, top, bottom
inline constexpr int Use = 32710;               // the bound variable's label (read-only)
inline constexpr int Picture = 32711;
inline constexpr int Selected = 32712;  // the selected row of a list (1-based)
inline constexpr int Progress = 32713;  // a progress bar's value
inline constexpr int RangeLow = 32714;
inline constexpr int RangeHigh = 32715;
inline constexpr int Tip = 32716;
inline constexpr int PageBefore = 32717;  // a break: each group after the first starts a page
inline constexpr int Icon = 32718;        // the picture a button shows
inline constexpr int Caption = Text;
}  // namespace prop

}  // namespace tv::code
