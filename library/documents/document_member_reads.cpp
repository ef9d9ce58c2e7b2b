#include "library/documents/document_member_reads.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/report_frame.h"

namespace tv::lib {

namespace {

constexpr std::string_view kMemberReads[] = {
    // attachment (the mail's and the printer's; DocumentAttachments)
    "ATT:FileName",
    "ATT:FullPath",
    "ATT:Output",
    "ATT:Prompt",
    "ATT:UseFullPath",
    // client
    "CLI:CCManager",
    "CLI:CCRep",
    "CLI:ClientID",
    "CLI:CountryCode",
    "CLI:CountryID",
    "CLI:Email",
    "CLI:Fax",
    "CLI:LayoutSetID",
    "CLI:Manager",
    "CLI:Payment",
    "CLI:QuoteStyle",
    "CLI:QuoteTerms",
    "CLI:Rep",
    "CLI:RespondBy",
    "CLI:Tel1",
    "CLI:WebEnable",
    "CLI:WebHistory",
    // contact
    "CON:ContactID",
    "CON:DeliveryNotify",
    "CON:DoNotSMS",
    "CON:Email",
    "CON:EmailDialog",
    "CON:Ext",
    "CON:Fax",
    "CON:Firstname",
    "CON:Lastname",
    "CON:Mobile",
    "CON:Name",
    "CON:Position",
    "CON:Prefix",
    "CON:Salutation",
    "CON:Tel",
    // line
    "ITM:Description",
    "ITM:DiscountAmt",
    "ITM:Document",
    "ITM:HeaderID",
    "ITM:ItemID",
    "ITM:ItemNo",
    "ITM:MaterialID",
    "ITM:Net",
    "ITM:OrderID",
    "ITM:OrderItemID",
    "ITM:OrderPointID",
    "ITM:OutworkID",
    "ITM:PrintLine",
    "ITM:QuoteID",
    "ITM:SummaryID",
    "ITM:Tax",
    "ITM:TaxCode",
    "ITM:Total",
    "ITM:Type",
    // job
    "ORD:AckPrinted",
    "ORD:ActivityID",
    "ORD:CheckedFlag",
    "ORD:ClientID",
    "ORD:CompanyNo",
    "ORD:ContactID",
    "ORD:CreatedOn",
    "ORD:Currency",
    "ORD:DOfficeID",
    "ORD:DateIn",
    "ORD:DeliveryPoints",
    "ORD:DomainID",
    "ORD:ImageFile",
    "ORD:InvoiceNo",
    "ORD:JobType",
    "ORD:JobTypeID",
    "ORD:Name",
    "ORD:Number",
    "ORD:OfficeID",
    "ORD:OrderID",
    "ORD:OrderNo",
    "ORD:OrderType",
    "ORD:Owner",
    "ORD:PackType",
    "ORD:Printed",
    "ORD:ProjectID",
    "ORD:ProofFile",
    "ORD:Quantity",
    "ORD:QuoteID",
    "ORD:Rep",
    "ORD:Required",
    "ORD:Status",
    "ORD:StockCode",
    "ORD:StockItemID",
    "ORD:Title",
    // material
    "MTL:Code",
    "MTL:DeptID",
    "MTL:ImageFile",
    "MTL:MaterialID",
    "MTL:SellPackType",
    "MTL:Specification",
    "MTL:SupplierID",
    // supplier
    "SUP:Code",
    "SUP:CountryCode",
    "SUP:Email",
    "SUP:Fax",
    "SUP:LayoutSetID",
    "SUP:SupplierID",
    // note
    "NTE:Class",
    "NTE:ItemID",
    "NTE:LayerID",
    "NTE:ParentID",
    "NTE:ParentType",
    // outwork
    "OW:ClickCharge",
    "OW:OutworkID",
    "OW:POrderReqd",
    "OW:Specification",
    // layer
    "LYR:LayerID",
    "LYR:Material",
    "LYR:OrderID",
    "LYR:SectionID",
    "LYR:SectionNo",
    // job item
    "ORDI:DeptID",
    "ORDI:ItemID",
    "ORDI:LabourID",
    "ORDI:LayerID",
    "ORDI:MaterialID",
    "ORDI:OrderID",
    "ORDI:OrderItemID",
    "ORDI:OutworkID",
    "ORDI:SupplierID",
    "ORDI:Type",
    // delivery point
    "ORDP:OrderID",
    "ORDP:OrderPointID",
    "ORDP:PackType",
    "ORDP:Primary",
    // section
    "QTS:QuoteID",
    "QTS:SectionID",
    "QTS:Sequence",
};

}  // namespace

std::span<const std::string_view> DocumentMemberReads() { return kMemberReads; }

std::span<const std::string_view> DocumentMemberReadsWithEstimateKey() {
  static const std::vector<std::string_view> reads = [] {
    std::vector<std::string_view> r(std::begin(kMemberReads), std::end(kMemberReads));
    r.emplace_back("QTE:QuoteID");
    return r;
  }();
  return reads;
}

namespace {
// A label that names no field would leave a field the code reads blank.
const bool kChecked = [] {
  CheckAtLoad([] {
    const std::vector<std::string> labels(std::begin(kMemberReads), std::end(kMemberReads));
    return UnknownReadFault("the documents' member reads", labels);
  });
  return true;
}();
}  // namespace

}  // namespace tv::lib
