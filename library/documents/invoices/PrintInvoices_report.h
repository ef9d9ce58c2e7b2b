#pragma once
// Sales invoices and credit notes: the invoice's lines with their jobs, tab
// texts and images, every amount in the invoice's own currency, in the
// design the client's layout set names for an invoice or for a credit note.
// Two procedures print them: PDFInvoices (the invoice in the HEADER buffer,
// the PDF's path returned) and PrintInvoices (the user's tagged invoices,
// previewed or printed, a PDF each).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/report_frame.h"
#include "platform/core/decimal.h"

namespace tv::lib {

// `alternative_template` 1: an e-mailed invoice takes its layout set's
// alternative invoice template.
std::string PDFInvoices(const OutputRequest& request, std::uint8_t alternative_template);
void PrintInvoices(const OutputRequest& request);

// The design field catalogue both procedures offer their designs.
const CatalogueSpec& InvoiceCatalogue();

// The report set-up of the PDF twin (`pdf`) or the printed one: their
// previewer and output texts.
FrameSpec InvoiceFrame(bool pdf);

// The header and line amounts an invoice prints in its own currency; no
// other amount is converted (paid, balance and the document-currency
// amounts are stored in that currency already).
inline constexpr std::string_view kInvoiceHeaderAmounts[] = {
    "HDR:Net",          "HDR:InvoiceNet", "HDR:Handling", "HDR:Shipping", "HDR:DeliveryCost",
    "HDR:DeliverySell", "HDR:Extras",     "HDR:Tax",      "HDR:Total",    "HDR:SDiscount"};
inline constexpr std::string_view kInvoiceLineAmounts[] = {"ITM:Net", "ITM:Tax", "ITM:Total",
                                                           "ITM:DiscountAmt"};

// Which design an invoice asks for. A credit note (a converted net below
// zero) takes its layout set's credit-note design, an invoice the set's
// invoice design; without a set, or with a set that names none, the
// request's design for credit notes (OTHERLAYOUT) or invoices
// (DEFAULTLAYOUT), else the design the run started with, so that no other
// client's design stays in force.
struct InvoiceDesignInputs {
  Decimal converted_net;
  bool has_layout_set = false;
  std::int32_t set_invoice_design = 0;  // LYT:InvoiceLayout
  std::int32_t set_credit_design = 0;   // LYT:InvoiceLayout2
  std::int32_t default_layout = 0;      // DEFAULTLAYOUT
  std::int32_t other_layout = 0;        // OTHERLAYOUT
  std::int32_t starting_design = 0;
};
struct InvoiceDesign {
  bool credit_note = false;
  std::int32_t design = 0;  // 0: the design in force stays
  std::int32_t saved = 0;   // what SAVEDLAYOUT becomes: where a missing design falls back to
};
InvoiceDesign ChooseInvoiceDesign(const InvoiceDesignInputs& in);

}  // namespace tv::lib
