/*
 * Holds the catalogues of the designed lists: for each, the single values a design may print,
 * followed by the files whose fields it may print. Each catalogue is a function-local static,
 * built on the first call and returned by reference, so callers share one unchanging object that
 * outlives every run. Rows and Blocks turn the literal lists into the vectors a CatalogueSpec
 * holds.
 */
#include "library/listings/master/master_catalogues.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tv::lib {
namespace master_catalogues {

// Copies each literal into a string of its own; a null entry is not allowed.
std::vector<std::string> Rows(std::initializer_list<const char*> rows) { return {rows.begin(), rows.end()}; }

std::vector<CatalogueBlock> Blocks(std::initializer_list<const char*> files) {
  std::vector<CatalogueBlock> blocks;
  // The second member stays empty for every file, as in the labour list's catalogue.
  for (const char* f : files) blocks.push_back({f, {}});
  return blocks;
}

}  // namespace master_catalogues

const CatalogueSpec& ClientReportsCatalogue() {
  static const CatalogueSpec spec{
      master_catalogues::Rows({"GLO:LoginUser", "SY:CompanyLogo", "SUser_:Signature", "GLO:Date", "GLO:Time",
                               "LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total", "LOC:ReportTitle"}),
      master_catalogues::Blocks({"CLIENT", "SYCONF", "OFFICE", "CONTACT", "SSEC::USER", "CURRENCY"})};
  return spec;
}

const CatalogueSpec& CostCentreListCatalogue() {
  static const CatalogueSpec spec{
      master_catalogues::Rows({"GLO:Date", "GLO:Time", "GLO:LoginUser", "SUser_:Signature"}),
      master_catalogues::Blocks({"SYCONF", "SSEC::USER", "CENTRE"})};
  return spec;
}

const CatalogueSpec& EstimateReportsCatalogue() {
  // The leading rows begin with a list obtained by a call, so a lambda assembles them; it still
  // runs only once.
  static const CatalogueSpec spec = [] {
    // The tab columns lead, one row per tab slot.
    std::vector<std::string> leading = TabColumnRows();
    for (const char* r : {"SUser_:Signature", "SY:CompanyLogo", "GLO:Date", "GLO:Time", "GLO:LoginUser"})
      leading.emplace_back(r);
    return CatalogueSpec{std::move(leading), master_catalogues::Blocks(
                                                 {"QUOTES", "SYCONF", "SSEC::USER", "CURRENCY", "SPECTEXT"})};
  }();
  return spec;
}

const CatalogueSpec& MachineListCatalogue() {
  static const CatalogueSpec spec{master_catalogues::Rows({"GLO:Date", "GLO:Time", "GLO:LoginUser",
                                                           "SY:CompanyLogo", "SUser_:Signature"}),
                                  master_catalogues::Blocks({"MACHINE", "SYCONF", "SSEC::USER", "CURRENCY"})};
  return spec;
}

// The DEPT fields show the material's own department through the join on DeptIDKey that
// PrintMaterials declares.
const CatalogueSpec& MaterialListCatalogue() {
  static const CatalogueSpec spec{
      master_catalogues::Rows(
          {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SY:CompanyLogo", "SUser_:Signature"}),
      master_catalogues::Blocks({"MATERIAL", "SYCONF", "SSEC::USER", "DEPT", "CURRENCY"})};
  return spec;
}

// The five LOC: rows stand in the same order as the own values SupplierReport passes to
// AccountReport, so change both together. The OFFICE and CONTACT blocks print what RecordStep has
// read for the current supplier.
const CatalogueSpec& SupplierReportsCatalogue() {
  static const CatalogueSpec spec{
      master_catalogues::Rows({"LOC:ReportTitle", "LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total",
                               "GLO:Date", "GLO:Time", "GLO:LoginUser"}),
      master_catalogues::Blocks({"SUPPLIER", "OFFICE", "CONTACT", "CURRENCY", "SSEC::USER", "SYCONF"})};
  return spec;
}

}  // namespace tv::lib
