#pragma once
// The change order: a document header whose items are the changes made to
// one or more jobs, each with its job's specification and picture, its
// material's picture and its tax rate, priced in the client's currency and
// signed by the header's owner, in the one design chosen when the run
// starts. Two procedures print it: PDFChangeOrders (the change order in the
// HEADER buffer, the PDF's path returned) and PrintChangeOrders (the user's
// tagged change orders, previewed or printed, a PDF each).
#include <string>
#include <string_view>

#include "library/framework/output_request.h"

namespace tv::lib {

std::string PDFChangeOrders(const OutputRequest& request);
void PrintChangeOrders(const OutputRequest& request);

struct CatalogueSpec;
// The names each twin's designs may bind: the tab columns and globals, the
// pictures and tab buffers, then the records' blocks (the printed twin
// offers the proof picture among its pictures and lists its blocks in an
// order of its own; every name binds the same data in both).
const CatalogueSpec& PdfChangeOrderCatalogue();
const CatalogueSpec& PrintedChangeOrderCatalogue();

// The amounts of a change order that print in its currency (converted in
// the buffer only; the stored header keeps the base amounts).
inline constexpr std::string_view kChangeOrderAmounts[] = {
    "HDR:Net", "HDR:DeliveryCost", "HDR:DeliverySell", "HDR:Extras", "HDR:Tax", "HDR:Total", "HDR:SDiscount"};

}  // namespace tv::lib
