#pragma once
// The job acknowledgement: job number, title, order number, delivery and
// prices, the specification tabs and, for "Product" jobs, one line per item,
// signed by the job's owner, in the client's layout-set design. Two
// procedures print it: PDFAcknowledgements (the job in the buffer, the PDF's
// path returned) and PrintAcknowledgements (the user's tagged jobs,
// previewed or printed, a PDF each).
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"

namespace tv::lib {

std::string PDFAcknowledgements(const OutputRequest& request);
void PrintAcknowledgements(const OutputRequest& request);

// --- the rules of one job, as the record step applies them ---

// A "Product" job: exactly that spelling, trailing blanks aside.
bool IsProductJob(std::string_view order_type);

// The design a job asks for and the one SwitchLayout falls back to.
struct AcknowledgementDesign {
  std::int32_t wanted = 0;  // 0: keep the design in use
  std::int32_t saved = 0;   // SAVEDLAYOUT
};
struct AcknowledgementDesignInputs {
  bool layout_set = false;          // the client's layout set exists
  bool product = false;             // IsProductJob
  std::int32_t ack_design = 0;      // LYT:AckLayout
  std::int32_t product_design = 0;  // LYT:ProductAckLayout
  std::int32_t other_layout = 0;    // OTHERLAYOUT
  std::int32_t default_layout = 0;  // DEFAULTLAYOUT
  std::int32_t in_use = 0;          // R_D:DesignNumber
};
AcknowledgementDesign ChooseAcknowledgementDesign(const AcknowledgementDesignInputs& in);

// The job's image under the image root's "orders" folder, lower-cased (the
// file is then found whatever case it is stored in); a material's under
// "stock", its case kept. Blank when the record names no image.
std::string OrderImagePath(std::string_view images_root, std::string_view image_file);
std::string MaterialImagePath(std::string_view images_root, std::string_view image_file);

// The packaging of an item: the material's selling pack type, else the job's.
std::string ItemPackType(std::string_view material_pack, std::string_view job_pack);

}  // namespace tv::lib
