/*
 * Builds the job labels' catalogue of fields and files on the first call and hands every caller a
 * reference to that same constant object.
 */
#include "library/listings/label_catalogues.h"

namespace tv::lib {

const CatalogueSpec& JobLabelsCatalogue() {
  static const CatalogueSpec spec{
      {"GLO:Date", "GLO:Time", "GLO:LoginUser", "LOC:LabelText", "ORD:ImageFile", "SY:CompanyLogo",
       "SUser_:Signature", "LOC:TabPrompts", "LOC:TabText", "NTE:Notes"},
      {{"ORDERS", {}}, {"SSEC::USER", {}}, {"SPECTEXT", {}}, {"ORDERPOINTS", {}}, {"PACKAGING", {}}, {"LAYERS", {}}}};
  return spec;
}

}  // namespace tv::lib
