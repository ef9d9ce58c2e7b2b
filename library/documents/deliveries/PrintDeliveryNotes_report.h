#pragma once
// The delivery note: the delivery address, the addressee (a client or a
// supplier), the contact and delivery point, and one line per delivered item
// with its job, material, tab texts and images, in the design the client's
// layout set names. Two procedures print it: PDFDeliveryNotes (the note in
// the HEADER buffer, the PDF's path returned) and PrintDeliveryNotes (the
// user's tagged notes, previewed or printed, a PDF each).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/output_request.h"

namespace tv::lib {

std::string PDFDeliveryNotes(const OutputRequest& request);
void PrintDeliveryNotes(const OutputRequest& request);

// The web-portal tasks of a note the portal may show: one for each distinct
// job its items name (job id 0 names none). Answers how many.
int DeliveryNoteWebTasks(const std::vector<std::int32_t>& item_jobs);

// The images of a delivery line: a job of type "Service" shows its own image
// from the images folder's "orders", a job of type "Product" its material's
// from "stock"; any other type shows the names as they are. Answers the
// folder ("orders", "stock") or "" for none.
std::string_view DeliveryImageFolder(std::string_view order_type);

}  // namespace tv::lib
