// The change orders' field catalogues: heads over the records' blocks.
#include <initializer_list>
#include <string>
#include <vector>

#include "library/documents/changes/PrintChangeOrders_report.h"
#include "library/framework/record_catalogue.h"

namespace tv::lib {
namespace {

// Both twins' lists pass through here, so a name added to the shared part reaches both; the order
// given by the caller is kept for pictures and for files.
CatalogueSpec Catalogue(std::initializer_list<const char*> pictures,
                        std::initializer_list<const char*> files) {
  CatalogueSpec spec;
  spec.leading = TabColumnRows();
  spec.leading.insert(spec.leading.end(), {"GLO:Date", "GLO:Time"});
  spec.leading.insert(spec.leading.end(), pictures.begin(), pictures.end());
  spec.leading.insert(spec.leading.end(), {"LOC:TabPrompts", "LOC:TabText", "CMPY:CompanyLogo"});
  // One block per file, its second member left empty.
  for (const char* f : files) spec.blocks.push_back({f, {}});
  return spec;
}

}  // namespace

const CatalogueSpec& PdfChangeOrderCatalogue() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const CatalogueSpec spec =
      Catalogue({"SY:CompanyLogo", "ORD:ImageFile", "SUser_:Signature", "MTL:ImageFile"},
                {"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "CURRENCY", "SSEC::USER", "SPECTEXT",
                 "TABTEXT", "TAXRATES", "SYCONF", "COMPANY"});
  return spec;
}

const CatalogueSpec& PrintedChangeOrderCatalogue() {
  // Five pictures put ten entries after the tab column rows (2 + 5 + 3), against nine for the PDF
  // twin's four.
  static const CatalogueSpec spec =
      Catalogue({"SY:CompanyLogo", "SUser_:Signature", "ORD:ImageFile", "ORD:ProofFile", "MTL:ImageFile"},
                {"SYCONF", "HEADER", "ITEMS", "ORDERS", "CURRENCY", "CLIENT", "CONTACT", "SSEC::USER",
                 "SPECTEXT", "TABTEXT", "TAXRATES", "COMPANY"});
  return spec;
}

}  // namespace tv::lib
