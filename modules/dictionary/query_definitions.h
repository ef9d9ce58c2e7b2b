#pragma once
// Query-wizard field definitions made from the schema: one record per field
// a procedure offers, file by file in the order its table gives and each
// file's fields in record order. Record identifiers (the primary key's
// fields), the links a table leaves out and every secret are not offered;
// unnamed ranges and arrays are not either. The cells follow the wizard's
// rules: data kind, width and picture from the storage type, a drop list
// where the field has choices, a check box where the table says so.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::dictionary {

struct DefinitionFile {
  std::string_view file;                    // "QUOTES", or an alias ("QUOTEALIAS")
  std::vector<std::string_view> leave_out;  // labels (any case): links to other files
  // The fields the file offers to designs (the dictionary's marks), each of
  // its groups just ahead of the group's first member, as a text entry as
  // wide as the group; rather than every field but the record's id.
  bool offered = false;
  // Those fields in this order instead (labels), when given.
  std::vector<std::string_view> only = {};
  // Each field shown through its own display picture where it has one.
  bool own_pictures = false;
  // The file's groups offered too, each just ahead of the group's first
  // member, as a text entry as wide as the group (with `offered`, always).
  bool groups = false;
};

struct DefinitionOverride {
  std::string_view label;    // "QTE:Printed"
  int control = 0;           // 2 check box, 3 drop list; 0 keeps the rule's
  std::string_view options;  // the check box's caption or the choices
  std::string_view picture;  // empty keeps the rule's
  int width = 0;             // 0 keeps the rule's
};

std::string QueryDefinitions(std::span<const DefinitionFile> files,
                             std::span<const DefinitionOverride> overrides = {});

// The labels a definitions text offers, in order.
std::vector<std::string> DefinitionLabels(std::string_view definitions);

}  // namespace tv::dictionary
