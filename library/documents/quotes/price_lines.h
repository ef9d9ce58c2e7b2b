#pragma once
// Quotation price lines: for the estimate in the calling thread's QUOTES
// buffer, everything a quotation's header and price block print: the
// signatory, the currency and tax-rate records, the prices of up to five
// quantities converted into the estimate's currency, the formatted texts of
// quantities, net, tax, total and unit prices, the run-on line, the
// origination phrase, the line items and optional extras, the image path and
// the default terms.
//
// One routine serves every quotation document; what differs between the
// detailed and summary quotations and the proposals is a PriceLineStyle row.
// It changes record buffers (QUOTES, CLIENT, CONTACT, SSEC::USER, CURRENCY,
// TAXRATES) and the caller's PriceLineOutputs only; nothing is saved, except
// the printed stamp of a style that stamps first. Amounts are exact decimals,
// stored at the places of the field that receives them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/fieldref.h"
#include "platform/core/fstring.h"
#include "platform/core/layout.h"

namespace tv::classlib {
class FileManager;
}

namespace tv::lib {

struct QuoteWorkingRows;

// What one family of quotation documents does differently. Later families
// add rows (and, where they need one, a field with a default that keeps the
// rows before them as they are).
struct PriceLineStyle {
  std::string_view name;
  // SETPRINTED 1: QTE:Printed, PrintedDate, PrintedTime and PrintedBy are set
  // and the estimate saved before anything else (proposals).
  bool stamp_first = false;
  // After the terms: the estimate's tab texts (AssignTabSpec, document mode,
  // no blank lines, kind "QTE") into PriceLineInputs::tab_values and
  // tab_prompts.
  bool tab_texts = false;
  // The request-for-quotation flag is honoured: the remembered supplier
  // contact is made current again and the estimator signs.
  bool supplier_mode = true;
  // The seven price texts (quantities, net, tax, total, unit prices, prices,
  // sell prices) and the unit label are filled; off for a family that lays
  // out its prices itself.
  bool texts_filled = true;
  // A run-on quantity (QTE:Runon > 0) adds its lines under the prices.
  bool run_on = true;
  // QTE:IncludeTax 1 adds the tax to the unit and selling prices (and the
  // run-on prices) after the net line is formatted.
  bool tax_in_unit_prices = true;
  // The columns a letter of several estimates prints, one block each: the
  // price column is the unit price with its unit's wording (a job's is its
  // selling price), tax and total per unit for units other than a job, the
  // run-on at its stored unit price. No net column; tax goes into the
  // prices (before they are formatted) only when the estimate's tax code is
  // on file and its first quantity carries tax, at that code's rate.
  bool per_unit_columns = false;
  // A job is worded " each" after its prices; off: a job has no wording.
  bool job_worded_each = true;
  // The origination shows three places for the country code "uae" written
  // so alone; off: in any case, as the per-job prices.
  bool origination_uae_exact = false;
};

// The detailed quotation, printed and as PDF.
extern const PriceLineStyle kDetailedQuotePrices;
// The summary quotation letter, printed and as PDF: the same steps.
extern const PriceLineStyle kSummaryQuotePrices;
// The proposal letter: one block of per-unit columns per estimate, the
// estimates stamped once their letter is written (never first).
extern const PriceLineStyle kProposalPrices;

// Control numbers of the design's special text controls (0: not in the
// design), remembered by the design loader.
struct PriceLineControls {
  std::int32_t line_item_qty = 0;     // LOC:LINEITEMQTY
  std::int32_t line_item_text = 0;    // LOC:LINEITEMTEXT
  std::int32_t line_item_prices = 0;  // LOC:LINEITEMPRICES
  std::int32_t extras_qty = 0;        // LOC:EXTRASQTY
  std::int32_t extras_text = 0;       // LOC:EXTRASTEXT
  std::int32_t extras_prices = 0;     // LOC:EXTRASPRICES
};

// What the procedure holds and hands in for one estimate.
struct PriceLineInputs {
  std::uint8_t detailed = 0;              // DETAILED of the output request: 1 lists the line items
  std::uint8_t first_quantity_only = 0;   // the texts show the first quantity only
  std::string_view orig_caption;          // leading words of the origination phrase; blank: none
  std::uint8_t separate_origination = 0;  // the origination is taken out of every price
  std::uint8_t request_for_quote = 0;     // 1: a request for quotation to a supplier
  std::int32_t supplier_contact = 0;      // the contact current when the procedure started (RFQ), else 0
  std::uint8_t set_printed = 0;           // SETPRINTED of the output request (styles that stamp first)
  PriceLineControls controls;
  // The lines a control of the caller's report shows now (the engine's
  // LineCount, the report as the target). Null: columns are not padded.
  std::function<int(std::int32_t control)> line_count;
  // Refreshes the design's image controls once QTE:ImageFile is a full path
  // (BindImageControls). Null: nothing to refresh.
  std::function<void()> bind_images;
  // Tab texts for styles with tab_texts: the caller's two columns and controls.
  CString<10001>* tab_values = nullptr;
  std::int32_t tab_values_control = 0;
  CString<2001>* tab_prompts = nullptr;
  std::int32_t tab_prompts_control = 0;
  // Where the line items keep the estimate's workings as their walk read
  // them, for a caller that walks the same workings again (see
  // QuoteWorkingRows). Null: kept for the call only.
  QuoteWorkingRows* workings = nullptr;
};

// The procedure's display variables, bound to its designs by name (see
// PriceLineFields). Multi-line texts separate lines by CR LF.
struct PriceLineOutputs {
  FString<60> Signature;                            // LOC:Signature
  std::array<DecimalField<11, 2>, 5> SellingPrice;  // LOC:SellingPrice[1..5]: as stored, before conversion
  CString<250> OrigPhrase;                          // LOC:OrigPhrase
  CString<301> Quantities;                          // LOC:Quantities
  CString<301> Net;                                 // LOC:Net
  CString<301> Tax;                                 // LOC:Tax
  CString<301> Total;                               // LOC:Total
  CString<301> UnitPrices;                          // LOC:UnitPrices
  CString<301> Prices;                              // LOC:Prices
  CString<301> SellPrices;                          // LOC:SellPrices
  FString<3000> LineItemQty;                        // LOC:LineItemQty
  FString<5000> LineItemText;                       // LOC:LineItemText
  FString<1000> LineItemPrices;                     // LOC:LineItemPrices
  FString<5000> ExtrasQty;                          // LOC:ExtrasQty
  FString<5000> ExtrasText;                         // LOC:ExtrasText
  FString<1000> ExtrasPrices;                       // LOC:ExtrasPrices
  CString<21> UnitLabel;                            // LOC:UnitLabel: " /1000", " each", " /sq.metre", ...
  // Working values, not bound: the pictures the amounts were formatted with.
  CString<20> PricePicture;
  CString<20> UnitPricePicture;
};

// The bindable names of the outputs ("LOC:Net", "LOC:SellingPrice" for the
// first entry, "LOC:SellingPrice[1]" to "LOC:SellingPrice[5]" for each, ...),
// as the procedure's field catalogue adds them.
std::vector<std::pair<std::string_view, FieldRef>> PriceLineFields(PriceLineOutputs& out);

// BuildQuotePriceLines: prepares the estimate in the QUOTES buffer (its
// CLIENT row current) for printing. Shows no message; a missing currency,
// tax rate or contact leaves what the fetch left. An estimate in a currency
// without a rate, or with an amount its field cannot hold once converted,
// is refused (RefuseDocument, document_steps.h) for the document frame to leave out. Always
// answers false (nothing tells the caller to stop the estimate).
bool BuildQuotePriceLines(const PriceLineStyle& style, const PriceLineInputs& in, PriceLineOutputs& out);

// The user code a signatory role names for the estimate in the QUOTES
// buffer and its client in the CLIENT buffer, the role compared upper-cased:
// "ESTIMATOR" gives QTE:Estimator, "MANAGER" CLI:Manager, "REP" QTE:Rep,
// anything else ("OTHER", blank included) QTE:SignUser. One resolver for the
// quotation's signatory and for the sender of its e-mail; a blank answer or a
// user that does not exist means the logged-in user.
std::string SignatoryUser(std::string_view role);

// Loads the signatory for the estimate in the buffers into SSEC::USER: the
// estimator in request-for-quotation mode, else by QTE:Signee; a user that
// does not exist falls back to GLO:LoginUser. Answers whether a user was found.
bool LoadSignatory(std::uint8_t request_for_quote);

// The calling thread's files the price lines, the line items and the sums
// read. Each call opens (and closes again) what is not open yet; a procedure
// that prices many estimates opens these once for its run, since opening and
// closing a file costs more than pricing an estimate.
std::vector<classlib::FileManager*> PriceLineFiles();

// SumQuoteWorkings: adds the cost, net, tax and total of each quantity of the
// direct sub-lines (valid, not printed as lines of their own) of the working
// in the WORKINGS buffer into that working, for the quantities of the
// estimate in the QUOTES buffer. One level only; nothing is saved.
// With `kept`, the estimate's workings as a walk read them moments ago (for
// this estimate): the sub-lines are found among those, not read again.
void SumQuoteWorkings(const QuoteWorkingRows* kept = nullptr);

}  // namespace tv::lib
