#pragma once
// oi_OpenDoc: opens a finished file with its associated program (recorded in
// the outbox; opened for real only on a desktop).
#include <string_view>

namespace tv::component {

// Answers 0 when handed on, -1 when the path names no regular file.
int oi_OpenDoc(std::string_view path);

}  // namespace tv::component
