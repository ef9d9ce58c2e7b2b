// Demo rows for the purchase orders and the material requisition (ids from
// 18001): the materials a buyer orders, and the material lines of March
// 2025 that the works office requisitions on active job 998, on the new
// active job 1010, on held job 999 and on company 2's job 1003.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillPurchaseOrders(Writer& w, const std::filesystem::path& folder) {
  bool ok = DemoFile(folder / "images" / "stock" / "silk130.png", "PNG demo image");
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // The materials the orders buy: the wizards' silk and uncoated papers
  // (shared by both companies), which PAPERCO supplies, and a product.
  struct Material {
    int id;
    const char* code;
    const char* rate;
    const char* unit;
    const char* location;
    const char* pack;
    const char* image;
  };
  const Material materials[] = {
      {101, "SILK130", "42.50", "1000", "Bay 3", "250", "stock/silk130.png"},
      {102, "UNC100", "18.00", "1000", "Bay 4", "500", ""},
  };
  for (const auto& m : materials)
    ok = ok && w.Change("MATERIAL", "MaterialIDKey", "MaterialID", Value(m.id),
                        {{"StockType", "Material"}, {"Category", "Paper"}, {"Supplier", "PAPERCO"},
                         {"SupplierID", 13001}, {"SupplierRef", std::string("PC-") + m.code},
                         {"CostRate1", Dec(m.rate)}, {"CostUnit", m.unit}, {"Location", m.location},
                         {"PackQty", Dec(m.pack)}, {"Depth", Dec("450.0")}, {"Width", Dec("640.0")},
                         {"Weight", Dec("130.0")}, {"Colour", "White"}, {"ImageFile", m.image}});
  row("MATERIAL", {{"MaterialID", 18001}, {"CompanyNo", 1}, {"Code", "MENUCARD"},
                   {"Description", "Laminated menu card blanks"}, {"StockType", "Product"}, {"Category", "Product"},
                   {"Supplier", "PAPERCO"}, {"SupplierID", 13001}, {"SupplierRef", "PC-MENUCARD"},
                   {"CostRate1", Dec("0.35")}, {"CostUnit", "Each"}, {"Location", "Shelf 1"}, {"PackQty", Dec("100")},
                   {"Colour", "White"}});

  // Job 1010: active, required in May 2025.
  row("ORDERS", {{"OrderID", 18001}, {"Number", 1010}, {"ClientID", 1}, {"CompanyNo", 1}, {"Code", "ACME"},
                 {"Name", "Acme Widgets Ltd"}, {"Title", "Autumn price list"}, {"Status", "Active"},
                 {"DateIn", Day(2025, 3, 3)}, {"Required", Day(2025, 5, 9)}, {"Owner", "OPR"}, {"Rep", "JSR"}});

  // The March material lines: jobs 998 (13001) and 1010 (18001) are active,
  // 999 (13002) is held, 1003 (13006) is company 2's and active. One line
  // of 998 is labour, one material line falls in April.
  struct Line {
    int id, job, material;
    const char* type;
    const char* code;
    const char* category;
    int day, month;
    const char* quantity;
  };
  const Line lines[] = {
      {18001, 13001, 101, "M", "SILK130", "Paper", 4, 3, "1000"},
      {18002, 13001, 102, "M", "UNC100", "Paper", 5, 3, "2500"},
      {18003, 18001, 101, "M", "SILK130", "Paper", 10, 3, "500"},
      {18004, 18001, 18001, "m", "MENUCARD", "Product", 12, 3, "250"},
      {18005, 13002, 102, "M", "UNC100", "Paper", 6, 3, "4000"},
      {18006, 13006, 101, "M", "SILK130", "Paper", 14, 3, "300"},
      {18007, 13001, 0, "L", "SM74", "Press", 4, 3, "2"},
      {18008, 13001, 102, "M", "UNC100", "Paper", 2, 4, "700"},
  };
  for (const auto& l : lines)
    row("ORDERITEMS", {{"ItemID", l.id}, {"OrderItemID", l.id}, {"OrderID", l.job}, {"Type", l.type},
                       {"MaterialID", l.material}, {"Code", l.code}, {"Category", l.category},
                       {"Supplier", l.material ? "PAPERCO" : ""}, {"SupplierID", l.material ? 13001 : 0},
                       {"Date", Day(2025, l.month, l.day)}, {"Quantity", Dec(l.quantity)},
                       {"Description", l.code}});
  return ok;
}

}  // namespace tv::dictionary::demo
