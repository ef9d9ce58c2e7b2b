#pragma once
// vk_File2String: a whole file read into a text buffer.
#include <string>
#include <string_view>

namespace tv::component {

// Reads the file at `path` into `text` (replacing what it held). 0 when read;
// non-zero, with `text` empty, when the path is blank, names no regular file
// or cannot be read: a device or a folder is never read.
int vk_File2String(std::string_view path, std::string& text);

}  // namespace tv::component
