/*
 * Assembles the field and record lists of the two delivery note twins, each from a row helper and
 * a block helper. Each list is built on the first call of its accessor and shared by reference
 * from then on.
 */
#include "library/documents/deliveries/delivery_catalogues.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tv::lib {
namespace {

// The tab column rows come first and the given names follow in argument order: with n tab rows,
// GLO:Date lands at index n.
std::vector<std::string> Leading(std::initializer_list<const char*> after_tabs) {
  std::vector<std::string> rows = TabColumnRows();
  rows.insert(rows.end(), after_tabs.begin(), after_tabs.end());
  return rows;
}

std::vector<CatalogueBlock> Blocks(std::initializer_list<const char*> files) {
  std::vector<CatalogueBlock> blocks;
  // Each block carries only its record's name, its second member left empty.
  for (const char* f : files) blocks.push_back({f, {}});
  return blocks;
}

}  // namespace

const CatalogueSpec& PdfDeliveryNoteCatalogue() {
  // A function-local static is initialised once, even under concurrent first calls, so the
  // returned reference outlives the call.
  static const CatalogueSpec spec{
      Leading({"GLO:Date", "GLO:Time", "SY:CompanyLogo", "ORD:ImageFile", "SUser_:Signature", "MTL:ImageFile",
               "LOC:TabPrompts", "LOC:TabText", "CMPY:CompanyLogo"}),
      Blocks({"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "SSEC::USER", "MATERIAL", "SPECTEXT",
              "TABTEXT", "SUPPLIER", "CLIENTALIAS", "ORDERPOINTS", "SYCONF", "COMPANY"})};
  return spec;
}

const CatalogueSpec& PrintedDeliveryNoteCatalogue() {
  static const CatalogueSpec spec{
      Leading({"GLO:Date", "GLO:Time", "SY:CompanyLogo", "SUser_:Signature", "ORD:ImageFile", "CON:Prefix",
               "CON:Firstname", "CON:Lastname", "CON:Salutation", "CON:Ext", "CON:Fax", "CON:Email",
               "CON:Mobile", "CON:Position", "MTL:ImageFile", "LOC:TabPrompts", "LOC:TabText",
               "CMPY:CompanyLogo"}),
      Blocks({"ORDERS", "ITEMS", "HEADER", "SYCONF", "CLIENT", "SSEC::USER", "MATERIAL", "CURRENCY",
              "SPECTEXT", "TABTEXT", "SUPPLIER", "CLIENTALIAS", "ORDERPOINTS", "COMPANY"})};
  return spec;
}

}  // namespace tv::lib
