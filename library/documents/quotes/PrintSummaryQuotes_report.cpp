// The summary quotation on the document frame: its DocumentSpec rows, its
// design rule, its catalogue and its three bands. The estimate's records,
// price lines and specification lines are every quotation letter's.
#include "library/documents/quotes/PrintSummaryQuotes_report.h"

#include <array>
#include <string>

#include "library/documents/design_rules.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/quotes/quotation_letter.h"
#include "library/framework/exports.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/record_fetches.h"
#include "library/output/quote_dispatch.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_summary_quotes {

namespace dict = tv::dictionary;

// The shell's bands: page header 1 (its tab-text placeholder 2 goes with
// the design), the letter's header 3, a title or specification line 4, its
// footer 5, page footer 6, form 7.
enum Band : int { kPageHeader = 1, kHeader = 3, kLine = 4, kFooter = 5, kPageFooter = 6, kPageForm = 7 };

DocumentSpec SummaryDocument(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  return TwinSpec(pdf ? "PDFSummaryQuotes" : "PrintSummaryQuotes",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {kHeader, kLine, kFooter}}, kHeader,
                   SummaryQuoteCatalogue(pdf), true});
}

class SummaryQuote final : public QuotationLetter {
 public:
  SummaryQuote(DocumentTwin twin, const OutputRequest& request, DetailedQuoteArgs args)
      : QuotationLetter(SummaryDocument(twin), request, std::move(args)) {}

 protected:
  bool Qualifies() override {
    // A request for quotation goes out as the caller tagged it.
    if (SupplierRequest()) return true;
    FetchOrClear(dict::Access::JOBTYPE, "TYP:JobTypeID", dict::QTE.JobTypeID, dict::TYP_JobTypeIDKey);
    dict::CLI.ClientID = dict::QTE.ClientID;
    if (!Fetched(dict::Access::CLIENT, dict::CLI_ClientIDKey)) return false;
    return IsSummaryQuoteStyle(dict::CLI.QuoteStyle.view(), dict::TYP.JobType.view(),
                               dict::TYP.QuoteStyle.view(), dict::DEF.QuoteStyle.view());
  }

  // A request for quotation prints the estimates the caller tagged on disk.
  bool CallerTaggedOnDisk() override { return SupplierRequest(); }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // The layout set of the supplier (a request for quotation) or the
    // client; one that is gone is no layout set, and its owner is not written.
    const bool supplier = SupplierRequest();
    const bool set = LoadLayoutSet(supplier ? static_cast<std::int32_t>(dict::SUP.LayoutSetID)
                                            : static_cast<std::int32_t>(dict::CLI.LayoutSetID));
    const DesignFacts facts{dict::QTE.QuoteType.view(), dict::CLI.QuoteStyle.view(),
                            dict::QTE.JobTypeID != 0 ? dict::TYP.QuoteStyle.view() : std::string_view(), set};
    std::int32_t design = RuleDesign(supplier ? "supplier requests" : "summary quotes", facts, Request());
    // With no design named at all, the one the run started with.
    if (design == 0) design = StartingDesign();
    return {design != dict::R_D.DesignNumber ? design : 0, false};
  }

  DocumentTexts ComputeTexts() override { return {.skip = BuildPrices(kSummaryQuotePrices, nullptr)}; }

  void PrintBands() override {
    PrintBand(kHeader);
    PrintTabLines(kLine);
    PrintBand(kFooter);
  }
};

}  // namespace print_summary_quotes

bool IsSummaryQuoteStyle(std::string_view client_style, std::string_view job_type,
                         std::string_view job_type_style, std::string_view default_style) {
  // The client's style "SUMMARY", or "JOBTYPE" with the job type's (the
  // defaults' without a job type) "SUMMARY": no other style is a summary
  // letter's, whatever the dispatcher makes of it.
  const auto summary = [](std::string_view style) { return EqualsNoCase(Trim(style), "SUMMARY"); };
  if (summary(client_style)) return true;
  if (!EqualsNoCase(Trim(client_style), "JOBTYPE")) return false;
  return summary(Clip(job_type).empty() ? default_style : job_type_style);
}

const CatalogueSpec& SummaryQuoteCatalogue(bool pdf) {
  auto make = [](bool pdf) {
    CatalogueSpec c;
    c.leading = TabColumnRows();
    c.leading.insert(c.leading.end(),
                     {"GLO:Date", "GLO:Time", "GLO:LoginUser", "LOC:OrigPhrase", "LOC:Signature",
                      "LOC:SellingPrice[2]", "LOC:SellingPrice[1]", "LOC:SellingPrice[3]",
                      "LOC:SellingPrice[4]", "LOC:SellingPrice[5]", "LOC:Quantities", "LOC:UnitPrices"});
    if (!pdf) c.leading.emplace_back("LOC:SellPrices");
    c.leading.insert(c.leading.end(),
                     {"LOC:Prices",      "LOC:Net",          "LOC:Tax",
                      "LOC:Total",       "SUser_:Signature", "CON:Name",
                      "CON:Salutation",  "CON:Tel",          "CON:Fax",
                      "CON:Email",       "CON:Position",     "CUR:Symbol",
                      "CUR:SellRate",    "CUR:Description",  pdf ? "SY:CompanyLogo" : "LOC:TabText",
                      "QTE:ImageFile",   "LOC:TabPrompts",   "LOC:TabText",
                      "LOC:LineItemQty", "LOC:LineItemText", "LOC:LineItemPrices",
                      "LOC:ExtrasText",  "LOC:ExtrasPrices"});
    if (pdf) c.leading.emplace_back("LOC:SellPrices");
    c.leading.emplace_back("CMPY:CompanyLogo");
    for (const char* f : {"QUOTES", "SSEC::USER", "CLIENT", "SUPPLIER", "CONTACT", "CURRENCY"})
      c.blocks.push_back({f, {}});
    for (const char* f : pdf ? std::array{"CAMPAIGN", "OPPORTUNITY"} : std::array{"OPPORTUNITY", "CAMPAIGN"})
      c.blocks.push_back({f, {}});
    for (const char* f : {"WORKINGS", "SPECTEXT"}) c.blocks.push_back({f, {}});
    c.blocks.push_back({"TABTEXT", {"TXT:TextValue"}});
    for (const char* f : {"SYCONF", "COMPANY"}) c.blocks.push_back({f, {}});
    return c;
  };
  static const CatalogueSpec for_pdf = make(true), printed = make(false);
  return pdf ? for_pdf : printed;
}

std::string PDFSummaryQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                             std::string_view orig_caption, std::uint8_t separate_origination,
                             std::uint8_t request_for_quote, std::string_view) {
  print_summary_quotes::SummaryQuote frame(DocumentTwin::Pdf, request,
                                           DetailedQuoteArgs{first_quantity_only, std::string(orig_caption),
                                                             separate_origination, request_for_quote});
  return frame.Run();
}

void PrintSummaryQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                        std::string_view orig_caption, std::uint8_t separate_origination,
                        std::uint8_t request_for_quote, std::string_view) {
  print_summary_quotes::SummaryQuote frame(DocumentTwin::Printed, request,
                                           DetailedQuoteArgs{first_quantity_only, std::string(orig_caption),
                                                             separate_origination, request_for_quote});
  frame.Run();
}

namespace print_summary_quotes {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFSummaryQuotes, &PrintSummaryQuotes>("PDFSummaryQuotes", "PrintSummaryQuotes");
}  // namespace print_summary_quotes

}  // namespace tv::lib
