#pragma once
// The fields of a record buffer that a narrowed read did not load. Once the
// data layer marks them (UnreadMarked: from its first narrowed read, in
// every build), every byte of such a field of two bytes or more holds
// kUnreadByte rather than a blank, and a read of it (a text's view, a
// decimal's, date's or time's value, a field reference's) stops the run,
// naming the field, where it would otherwise read a blank the record may
// not hold. A whole number read straight from its record is not checked as
// it is read; it holds a number no record stores (0x1A1A...), which a run
// compared with the same run reading whole records shows.
#include <cstddef>
#include <string>

namespace tv {

inline constexpr unsigned char kUnreadByte = 0x1A;

// Whether unread fields are marked (set once, by the data layer's first
// narrowed read).
bool UnreadMarked();
void SetUnreadMarked(bool marked);

// What names the field at `addr` ("CLI:Town of CLIENT"), installed by the
// module that knows the records' buffers; without one the address is said.
void SetUnreadFieldNamer(std::string (*namer)(const void* addr));

// Throws, naming the field, where the `size` bytes at `p` are a marked
// unread field; else nothing.
void CheckRead(const void* p, std::size_t size);

// Whether the `size` bytes at `p` are a marked unread field: for a reader
// that takes a buffer as it stands, whatever it holds (a window showing its
// variables as it opens, before any record of the run is read), where an
// unread field reads as the blank it holds unmarked.
bool IsUnread(const void* p, std::size_t size);

// The same test as CheckRead, inline and cheap where nothing is marked: the
// first byte first, the rest only when it is the mark.
inline void CheckReadOf(const void* p, std::size_t size) {
  if (size >= 2 && *static_cast<const unsigned char*>(p) == kUnreadByte && UnreadMarked()) CheckRead(p, size);
}

}  // namespace tv
