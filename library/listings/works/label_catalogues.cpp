/*
 * Builds the lists of what label designs can show, single named values first and then whole
 * records. Each list is a static inside its function, made on the first call and shared by
 * reference from then on, so a caller such as StockLabelSpec can pass it along without building or
 * owning one.
 */
#include "library/listings/works/label_catalogues.h"

namespace tv::lib {

const CatalogueSpec& JobLabelsCatalogue() {
  // The two LOC:Tab names are the ones TabColumnsList::TabLocals pairs with its buffers; a name
  // changed on one side alone would no longer match.
  static const CatalogueSpec spec{
      {"GLO:Date", "GLO:Time", "GLO:LoginUser", "LOC:LabelText", "ORD:ImageFile", "SY:CompanyLogo",
       "SUser_:Signature", "LOC:TabPrompts", "LOC:TabText", "NTE:Notes"},
      {{"ORDERS", {}},
       {"SSEC::USER", {}},
       {"SPECTEXT", {}},
       {"ORDERPOINTS", {}},
       {"PACKAGING", {}},
       {"LAYERS", {}}}};
  return spec;
}

const CatalogueSpec& ParcelLabelsCatalogue() {
  static const CatalogueSpec spec{
      {"LOC:LabelText", "LOC:LabelNo", "LOC:LabelQty", "LOC:TabPrompts", "LOC:TabText", "LOC:Numbering",
       "LOC:NumberFrom", "LOC:NumberTo", "LOC:Quantity", "SY:CompanyLogo", "ORD:ImageFile",
       "SUser_:Signature", "GLO:Date", "GLO:Time"},
      {{"ITEMS", {}},
       {"ORDERS", {}},
       {"SYCONF", {}},
       {"SSEC::USER", {}},
       {"HEADER", {}},
       {"SPECTEXT", {}},
       {"PACKAGING", {}}}};
  return spec;
}

const CatalogueSpec& StockLabelsCatalogue() {
  static const CatalogueSpec spec{
      {"GLO:LoginUser"},
      {{"MATERIAL", {}}, {"STOCKBALANCE", {}}, {"WAREHOUSE", {}}, {"SUPPLIER", {}}, {"PACKAGING", {}}}};
  return spec;
}

const CatalogueSpec& StockBatchLabelsCatalogue() {
  static const CatalogueSpec spec{{"GLO:LoginUser"},
                                  {{"MATERIAL", {}},
                                   {"SUPPLIER", {}},
                                   {"STOCKBALANCE", {}},
                                   {"STOCKACTIVITY", {}},
                                   {"ORDERS", {}},
                                   {"PACKAGING", {}}}};
  return spec;
}

}  // namespace tv::lib
