#include "library/wizards/job_wizards.h"

#include <vector>

#include "modules/dictionary/query_definitions.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace {

// Links between files are not conditions a user writes.
const dict::DefinitionFile kPoints{"ORDERPOINTS", {"ORDP:OrderID", "ORDP:ClientID", "ORDP:ContactID", "ORDP:SupplierID"}};
const dict::DefinitionFile kJobs{"ORDERS",
                                 {"ORD:ClientID", "ORD:ContactID", "ORD:QuoteID", "ORD:ParentID", "ORD:CompanyNo",
                                  "ORD:JobTypeID", "ORD:DeptID", "ORD:ProjectID", "ORD:OpportunityID",
                                  "ORD:ActivityID", "ORD:CampaignID", "ORD:OfficeID", "ORD:DOfficeID"}};
const dict::DefinitionFile kSpecText{"SPECTEXT", {"SPTXT:OrderID", "SPTXT:QuoteID"}};

}  // namespace

WizardSpec JobWizardBase(std::string procedure, std::string stem) {
  WizardSpec w;
  w.procedure = std::move(procedure);
  w.wizard = w.procedure;
  w.previewer.procedure = "PrintOrderWizard";
  w.previewer.page_text = "PageNumber##";
  w.previewer.connector_text = "";
  w.previewer.col_correction = 500;
  w.previewer.row_correction = 10;
  w.previewer.restore_help = "TOLVAN.HLP";
  w.previewer.options = {16, 0, 1, 132, 128, 115};
  w.output.pdf_title = "KQ Report";
  w.output.pdf_author = "report";
  w.output.pdf_subject = "PrintOrderWizard";
  w.output.pdf_keywords = "PrintOrderWizard";
  w.output.spreadsheet_stem = std::move(stem);
  w.query.name = w.procedure;
  w.query.text_size = 4096;
  w.query.description_size = 151;
  return w;
}

std::string JobQueryDefinitions(bool spectext) {
  std::vector<dict::DefinitionFile> files{kPoints, kJobs};
  if (spectext) files.push_back(kSpecText);
  return dict::QueryDefinitions(files);
}

std::string JobItemQueryDefinitions() {
  const std::vector<dict::DefinitionFile> files{
      {"ORDERITEMS", {"ORDI:OrderID", "ORDI:OrderPointID", "ORDI:LayerID", "ORDI:MaterialID", "ORDI:ParentID"}},
      kJobs,
      {"LAYERS", {"LYR:OrderID", "LYR:SectionID"}},
      {"MATERIAL", {"MTL:ParentID", "MTL:SupplierID", "MTL:ClientID", "MTL:QuoteID"}},
      kPoints,
  };
  return dict::QueryDefinitions(files);
}

std::string DeliveryPointQueryDefinitions() {
  const std::vector<dict::DefinitionFile> files{
      {"CONTACT", {"CON:ClientID", "CON:SupplierID"}},
      {"ITEMS", {"ITM:HeaderID", "ITM:OrderID", "ITM:OrderItemID", "ITM:OrderPointID", "ITM:MaterialID"}},
      kPoints,
      kJobs,
  };
  return dict::QueryDefinitions(files);
}

}  // namespace tv::lib
