/*
 * Lays out two byte-exact records and the integer type they are built from. Le keeps a number as
 * separate bytes and converts on each read and write, so a member may stand at any offset, odd
 * ones included. A caller passes both records to the previewer by reference, and results come back
 * through the same fields. The assertions at the end pin sizes and offsets, so a member that is
 * added, resized or moved stops the build instead of shifting what follows it.
 */
#pragma once
// The two fixed records a report hands to the previewer, byte for byte:
// packed, little-endian, blank-padded STRINGs and NUL-terminated CSTRINGs.
// References are 32-bit handles from a per-thread table (never pointers).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/fstring.h"

namespace tv::previewer {

using tv::CString;
using tv::FString;

// Little-endian integers of alignment 1, so that the records need no packing
// pragmas and their fields can be taken by reference.
template <typename T>
struct Le {
  // Zeroed by default, so an integer member without an initializer still starts at 0;
  // PreviewerParams{} and its Clear rely on that.
  std::array<std::uint8_t, sizeof(T)> b{};
  Le() = default;
  Le(T v) { *this = v; }
  Le& operator=(T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    // Shifting the unsigned copy gives the same bytes on any host. A 16-bit -2 becomes 0xFFFE and
    // is stored as b[0] = 0xFE, b[1] = 0xFF.
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return *this;
  }
  operator T() const {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // Each byte is widened to U before the shift: for 32 bits, a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int. The outer cast brings the promoted 16-bit result back to
    // U.
    for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (U(b[i]) << (8 * i)));
    // The same bit pattern read as signed: 0xFFFE comes back as -2.
    return static_cast<T>(u);
  }
};
using BYTE = std::uint8_t;
using SHORT = Le<std::int16_t>;
using LONG = Le<std::int32_t>;
// A 12-byte reference: the handle in the first four bytes, the rest zero.
struct Ref12 {
  LONG handle;
  std::array<std::uint8_t, 8> unused{};
};

// Declaration order is the layout. With no padding, each member starts where the one before it
// ends, so a change here needs matching assertions below and the same change in whatever reads the
// bytes.
struct PreviewerParams {
  BYTE LSIOPTIONS1 = 0, LSIOPTIONS2 = 0, LSIOPTIONS3 = 0, LSIOPTIONS4 = 0, LSIOPTIONS5 = 0, LSIOPTIONS6 = 0,
       LSIOPTIONS7 = 0;
  BYTE LSIADJUST2UP = 0, LSIADJUST4UP = 0;
  CString<260> LSIARCFILENAME;
  CString<260> LSIARCPATH;
  BYTE LSITIMERCOUNT = 0;
  BYTE LSIPRINTCOUNT = 0;
  BYTE LSIRPT_DEST = 0;
  FString<30> LSIPROCEDURENAME;
  FString<30> LSIREPORTTITLE;
  CString<260> LSIINIFILENAME;
  // RPM_REPORTPREVIEW takes values below 1 as 1 and only notes a later page in the transcript.
  SHORT LSISTARTPAGE;
  FString<20> LSIPOPFILL;
  FString<20> LSISTRINGTEXT;
  FString<10> LSICONNECTORTEXT;
  FString<4> LSISAVEPREFIX;
  CString<260> LSISAVEPATH;
  SHORT LSICOLCORRECTION;
  BYTE LSIROWCORRECTION = 0;
  CString<260> LSIEXPORTFILENAME;
  CString<260> LSIEXPORTPATH;
  FString<80> LSIEXPORTPAGESEP;
  FString<20> LSIADDONCHRLIST;
  LONG LSINEWPALETTE;
  CString<260> LSIRESTOREHELP;
  BYTE LSIPUPMOUSEAREA = 0;
  FString<1> LSIPUPCURSOR;
  FString<160> LSIPUPFPSTRING;
  FString<10> LSIPUPFPEQUATES;
  FString<160> LSIPUPTNSTRING;
  FString<10> LSIPUPTNEQUATES;
  FString<10> LSIPUPTNSELECTS;
  FString<160> LSIPUPTZSTRING;
  FString<10> LSIPUPTZEQUATES;
  FString<12> LSIDEVEXTERNAL;
  LONG LSIDEVHOTKEY;
  // Signed: RPM_REPORTPREVIEW takes zero or a negative count as one copy.
  SHORT LSICOPIES;
  BYTE LSIUPCOUNT = 0;
  BYTE LSIBORDERTYPE = 0;
  FString<20> LSIDIALOGTITLE;
  LONG LSIUPWIDTH2;
  LONG LSIUPHEIGHT2;
  SHORT LSIUPPAPER2;
  LONG LSIUPWIDTH4;
  LONG LSIUPHEIGHT4;
  SHORT LSIUPPAPER4;
  CString<260> LSIHELPFILE;
  CString<81> LSIARCOWNER;
  LONG reserved;
  LONG _RPM_BITFLAGS;
  LONG _RPM_FUTURELONG;
  Ref12 _RPM_FUTUREGROUPREF;
  LONG _RPM_DEVLONG;
  Ref12 _RPM_DEVGROUPREF;
  // Set to 1 by a print or a save, not by a png action. The previewer does not set it back to 0,
  // so a caller that reuses the record clears it.
  BYTE _RPM_OUTPUTUSED = 0;
  // Written at the start of a preview and capped at 32767, the most a SHORT holds.
  SHORT _RPM_PAGECOUNT;
  LONG _RPM_FUTUREFLAGS;
  LONG _RPM_FUTURERETURN;

  // Every field zero or blank, as a procedure clears it at the start of a call.
  void Clear() { *this = PreviewerParams{}; }
};

// Four members of 4, 4, 5 and 4 bytes, which puts RPMADDITIONAL at the odd offset 13.
struct PreviewerSaveAs {
  LONG SAVEASREF;  // handle of the report's save-as target (RegisterSaveAsTarget)
  LONG TRAPKEYCODE;
  CString<5> HTMLEXTENSION;
  LONG RPMADDITIONAL;
};

// The last member starts at 3025 and takes 4 bytes, which gives 3029 with no padding at the tail.
static_assert(sizeof(PreviewerParams) == 3029);
static_assert(sizeof(PreviewerSaveAs) == 17);
// Alignment 1 is what keeps gaps out: a plain std::int32_t member would raise it to 4 on common
// platforms and push members to multiples of 4.
static_assert(alignof(PreviewerParams) == 1 && alignof(PreviewerSaveAs) == 1);
// Offsets as the previewer reads them.
static_assert(offsetof(PreviewerParams, LSIOPTIONS1) == 0);
static_assert(offsetof(PreviewerParams, LSIOPTIONS7) == 6);
static_assert(offsetof(PreviewerParams, LSIADJUST2UP) == 7);
static_assert(offsetof(PreviewerParams, LSIADJUST4UP) == 8);
// Seven option bytes and two adjust bytes come first, hence 9; the 260-byte name then puts the
// next member at 269.
static_assert(offsetof(PreviewerParams, LSIARCFILENAME) == 9);
static_assert(offsetof(PreviewerParams, LSIARCPATH) == 269);
static_assert(offsetof(PreviewerParams, LSITIMERCOUNT) == 529);
static_assert(offsetof(PreviewerParams, LSIPRINTCOUNT) == 530);
static_assert(offsetof(PreviewerParams, LSIRPT_DEST) == 531);
static_assert(offsetof(PreviewerParams, LSIPROCEDURENAME) == 532);
static_assert(offsetof(PreviewerParams, LSIREPORTTITLE) == 562);
static_assert(offsetof(PreviewerParams, LSIINIFILENAME) == 592);
static_assert(offsetof(PreviewerParams, LSISTARTPAGE) == 852);
static_assert(offsetof(PreviewerParams, LSIPOPFILL) == 854);
static_assert(offsetof(PreviewerParams, LSISTRINGTEXT) == 874);
static_assert(offsetof(PreviewerParams, LSICONNECTORTEXT) == 894);
static_assert(offsetof(PreviewerParams, LSISAVEPREFIX) == 904);
static_assert(offsetof(PreviewerParams, LSISAVEPATH) == 908);
static_assert(offsetof(PreviewerParams, LSICOLCORRECTION) == 1168);
static_assert(offsetof(PreviewerParams, LSIROWCORRECTION) == 1170);
static_assert(offsetof(PreviewerParams, LSIEXPORTFILENAME) == 1171);
static_assert(offsetof(PreviewerParams, LSIEXPORTPATH) == 1431);
static_assert(offsetof(PreviewerParams, LSIEXPORTPAGESEP) == 1691);
static_assert(offsetof(PreviewerParams, LSIADDONCHRLIST) == 1771);
static_assert(offsetof(PreviewerParams, LSINEWPALETTE) == 1791);
static_assert(offsetof(PreviewerParams, LSIRESTOREHELP) == 1795);
static_assert(offsetof(PreviewerParams, LSIPUPMOUSEAREA) == 2055);
static_assert(offsetof(PreviewerParams, LSIPUPCURSOR) == 2056);
static_assert(offsetof(PreviewerParams, LSIPUPFPSTRING) == 2057);
static_assert(offsetof(PreviewerParams, LSIPUPFPEQUATES) == 2217);
static_assert(offsetof(PreviewerParams, LSIPUPTNSTRING) == 2227);
static_assert(offsetof(PreviewerParams, LSIPUPTNEQUATES) == 2387);
static_assert(offsetof(PreviewerParams, LSIPUPTNSELECTS) == 2397);
static_assert(offsetof(PreviewerParams, LSIPUPTZSTRING) == 2407);
static_assert(offsetof(PreviewerParams, LSIPUPTZEQUATES) == 2567);
static_assert(offsetof(PreviewerParams, LSIDEVEXTERNAL) == 2577);
static_assert(offsetof(PreviewerParams, LSIDEVHOTKEY) == 2589);
static_assert(offsetof(PreviewerParams, LSICOPIES) == 2593);
static_assert(offsetof(PreviewerParams, LSIUPCOUNT) == 2595);
static_assert(offsetof(PreviewerParams, LSIBORDERTYPE) == 2596);
static_assert(offsetof(PreviewerParams, LSIDIALOGTITLE) == 2597);
static_assert(offsetof(PreviewerParams, LSIUPWIDTH2) == 2617);
static_assert(offsetof(PreviewerParams, LSIUPHEIGHT2) == 2621);
static_assert(offsetof(PreviewerParams, LSIUPPAPER2) == 2625);
static_assert(offsetof(PreviewerParams, LSIUPWIDTH4) == 2627);
static_assert(offsetof(PreviewerParams, LSIUPHEIGHT4) == 2631);
static_assert(offsetof(PreviewerParams, LSIUPPAPER4) == 2635);
static_assert(offsetof(PreviewerParams, LSIHELPFILE) == 2637);
static_assert(offsetof(PreviewerParams, LSIARCOWNER) == 2897);
static_assert(offsetof(PreviewerParams, reserved) == 2978);
static_assert(offsetof(PreviewerParams, _RPM_BITFLAGS) == 2982);
static_assert(offsetof(PreviewerParams, _RPM_FUTURELONG) == 2986);
static_assert(offsetof(PreviewerParams, _RPM_FUTUREGROUPREF) == 2990);
static_assert(offsetof(PreviewerParams, _RPM_DEVLONG) == 3002);
static_assert(offsetof(PreviewerParams, _RPM_DEVGROUPREF) == 3006);
static_assert(offsetof(PreviewerParams, _RPM_OUTPUTUSED) == 3018);
static_assert(offsetof(PreviewerParams, _RPM_PAGECOUNT) == 3019);
static_assert(offsetof(PreviewerParams, _RPM_FUTUREFLAGS) == 3021);
static_assert(offsetof(PreviewerParams, _RPM_FUTURERETURN) == 3025);
static_assert(offsetof(PreviewerSaveAs, SAVEASREF) == 0);
static_assert(offsetof(PreviewerSaveAs, TRAPKEYCODE) == 4);
static_assert(offsetof(PreviewerSaveAs, HTMLEXTENSION) == 8);
static_assert(offsetof(PreviewerSaveAs, RPMADDITIONAL) == 13);

}  // namespace tv::previewer
