#pragma once
// The material list: the materials of one stock type, category and material
// type (or stock items only), or the ones tagged in set 2, through a user
// design of the report type "Material list".
#include <cstdint>
#include <string_view>

namespace tv::lib {

void PrintMaterials(std::string_view stock_type, std::string_view category, std::string_view material_type,
                    std::uint8_t stock_only);

}  // namespace tv::lib
