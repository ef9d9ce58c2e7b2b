/*
 * Reads single fields out of a caller's output request by name, and works out the path of the PDF
 * that an unattended run writes. The two functions share no state: the path comes from the
 * arguments and from what the disk holds at the time of the call. A refused path comes back as
 * nullopt, so a caller must test the result before writing.
 */
#include "library/listings/unattended.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "library/output/pdf_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "modules/estimating/select_table_item.h"
#include "modules/shell/select_list.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

// Finds the field's type and offset by name and reads the group's raw bytes there. An unknown name
// gives an empty string, the same as a blank text field.
Value RequestValue(const OutputRequest& group, std::string_view field) {
  const RequestField* f = FindRequestField(field);
  if (f == nullptr) return Value(std::string());
  const char* at = reinterpret_cast<const char*>(&group) + f->offset;
  switch (f->type) {
    case RequestFieldType::String:
      return Value(std::string(Clip(std::string_view(at, f->size))));
    case RequestFieldType::CString: {
      std::string_view s(at, f->size);
      // Without a NUL, find returns npos and the whole field is taken.
      return Value(std::string(Clip(s.substr(0, s.find('\0')))));
    }
    case RequestFieldType::Byte:
      return Value(std::int64_t{*reinterpret_cast<const std::uint8_t*>(at)});
    case RequestFieldType::Long:
    case RequestFieldType::Date: {
      std::int32_t v = 0;
      // Copied bytewise because the offset need not be aligned for the type.
      std::memcpy(&v, at, sizeof v);
      return Value(std::int64_t{v});
    }
    case RequestFieldType::Real: {
      double v = 0;
      std::memcpy(&v, at, sizeof v);
      return Value(v);
    }
  }
  return Value(std::string());
}

std::optional<std::string> UnattendedPath(const OutputRequest& group, const UnattendedProfile& profile,
                                          std::string_view documents, std::int32_t today, std::int32_t clock,
                                          bool reserve) {
  namespace fs = std::filesystem;
  const std::string root(Clip(documents));
  const std::string given(group.FILENAME.clipped());
  // Only a generated name is numbered or reserved; a given one is returned without a look at
  // whether the file exists.
  if (given.empty()) {
    // No colon in a file name: the time is written hh-mm.
    const std::string name =
        profile.stem + std::string(Trim(Format(Value(std::int64_t{today}), "@D10-"))) + "_" +
        ReplaceAll(std::string(Trim(Format(Value(std::int64_t{clock}), "@T7-"))), ":", "-");
    const std::string folder = os::JoinPath(root, profile.folder);
    std::string path = os::JoinPath(folder, name + ".pdf");
    if (reserve) {
      // Taken by whoever creates it first: another run's file is never ours.
      os::MakeFolders(folder);
      if (std::string taken = os::CreateNumberedFile(path); !taken.empty()) return taken;
      return std::nullopt;
    }
    std::error_code ec;
    // A failed existence test counts as "not there" and ends the loop.
    for (int n = 2; fs::exists(os::Resolve(path), ec); ++n)
      path = os::JoinPath(folder, name + "_" + std::to_string(n) + ".pdf");
    return path;
  }
  // A caller names a file of the documents folder, never one elsewhere.
  if (root.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(os::NormalizePath(root)), ec);
  if (ec) return std::nullopt;
  fs::path file(os::NormalizePath(given));
  if (file.is_relative()) file = base / file;
  // Resolves ".." and links in the part that exists, so the comparison below sees real locations.
  file = fs::weakly_canonical(file, ec);
  if (ec) return std::nullopt;
  // With base /docs, /docs/a/x.pdf gives "a/x.pdf" and passes; /other/x.pdf gives "../other/x.pdf"
  // and is refused.
  const auto rel = file.lexically_relative(base);
  if (rel.empty() || rel == "." || rel.native().starts_with("..") || !file.has_filename())
    return std::nullopt;
  return file.string();
}

}  // namespace tv::lib
