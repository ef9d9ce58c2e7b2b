// The material list: the materials of one stock type, category and material
// type (or stock items only), or the ones tagged in set 2, in code order,
// through a user design of the report type "Material list". The selection
// texts reach the filters as bound values, never as filter text.
#include "library/listings/master/PrintMaterials_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/master/master_catalogues.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/layout.h"
#include "platform/data/view.h"

namespace tv::lib {
namespace print_materials {

ListingSpec MaterialSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedListDefaults("PrintMaterials", "Material list", "MATERIAL", "MTL", MaterialListCatalogue());
  s.estimate = 1500;
  s.tag_set = tagset::kMaterials;
  s.record_id_field = "MTL:MaterialID";
  s.run_messages = false;
  s.output.pdf_title = "Material report";
  s.output.pdf_keywords = "Material report";
  s.output.spreadsheet_stem = "Material_report";
  l.filters = {
      {filter_id::k2StockTypeFilter, "MTL:StockType = LOC:StockType", "LOC:StockType", "Both", ""},
      {filter_id::k2CategoryFilter, "MTL:Category = LOC:Category", "LOC:Category", "", ""},
      {filter_id::k2TypeFilter, "MTL:Type = LOC:MaterialType", "LOC:MaterialType", "", ""},
      {filter_id::k2StockFilter, "MTL:Stock = 1", "LOC:StockOnly", "", "1"},
  };
  s.view.joins = {{"DEPT", "DeptIDKey"}};
  l.relate_files = {"DEPT"};
  // Nothing of the records is read beyond what the design prints.
  return l;
}

struct Parameters {
  CString<21> StockType;
  CString<21> Category;
  CString<11> MaterialType;
  std::uint8_t StockOnly = 0;
  bool too_long = false;
};

class MaterialList final : public ListingFrame {
 public:
  explicit MaterialList(const Parameters& p) : ListingFrame(MaterialSpec(), {}), p_(p) {
    AddLocal("LOC:StockType", RefOf(p_.StockType));
    AddLocal("LOC:Category", RefOf(p_.Category));
    AddLocal("LOC:MaterialType", RefOf(p_.MaterialType));
    AddLocal("LOC:StockOnly", RefOf(p_.StockOnly));
  }

 protected:
  // A selection text longer than its field names no material: nothing is
  // listed, rather than the materials of the text cut short.
  int RecordTest() override { return p_.too_long ? classlib::record::Filtered : classlib::record::OK; }

 private:
  Parameters p_;
};

}  // namespace print_materials

void PrintMaterials(std::string_view stock_type, std::string_view category, std::string_view material_type,
                    std::uint8_t stock_only) {
  print_materials::Parameters p;
  p.StockType = stock_type;
  p.Category = category;
  p.MaterialType = material_type;
  p.StockOnly = stock_only;
  p.too_long = Clip(stock_type).size() > 20 || Clip(category).size() > 20 || Clip(material_type).size() > 10;
  print_materials::MaterialList frame(p);
  frame.Run();
}

namespace print_materials {
const ListingRows kRows{&MaterialSpec};
const Registration kRegistration = Exported<&PrintMaterials>("PrintMaterials");
}  // namespace print_materials

}  // namespace tv::lib
