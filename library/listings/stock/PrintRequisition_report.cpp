// The material requisition: the material lines of active jobs dated in a
// range, narrowed by the job's required date, client and owner and by the
// line's supplier, in six sorts with group headings, subtotals of records
// and quantities, and a grand total. It sets no company filter: the works
// office orders material for every company's jobs.
#include "library/listings/stock/PrintRequisition_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/datetime.h"

namespace tv::lib {
namespace print_requisition {

namespace dict = tv::dictionary;

// The numbers by which the criteria and query steps below refer to the window's controls. Only
// kStarting has a value of its own; the rest count up from it, so a name inserted or removed in
// the middle shifts those after it, and the window's numbering would have to move with them.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  // Unlike the start and end dates this is a lone limit, so it has its own calendar entry and its
  // own filter in RequisitionSpec and takes no part in the DateRange call.
  kRequiredBy,
  kRequiredByCalendar,
  kClient,
  kClientLookup,
  kOwner,
  kOwnerLookup,
  kSupplier,
  kSupplierLookup,
  kSortList,
  kSubtotals,
  // These two are used by RequisitionQuery, which stands outside this namespace and brings them in
  // with a using-declaration.
  kQuery,
  kResetQuery,
  // Counting on from 10 without a gap makes this 26.
  kStart,
};

// How far ahead the required-date limit starts.
constexpr int kRequiredAhead = 60;

}  // namespace print_requisition

// A row holds the caption, the order, the field whose change ends a group, the field that heads
// the group and, where needed, the heading's picture. Each order leads with its row's break field,
// so that the lines of one group arrive together; a sort that broke on a later component would
// open the same group several times. The ORD: and SUP: fields come from the files RequisitionSpec
// joins, so dropping a join there breaks the rows that read them.
std::vector<SortRow> RequisitionSorts() {
  // A job's id orders as a number: job 10000 follows job 9999. The
  // "Supplier" groups break on the line's supplier code and are headed by
  // the supplier's name; the "Job-no" groups break on the job's id and are
  // headed by its number.
  return {
      {"Material", "+UPPER(ORDI:Code),+ORDI:OrderID", "ORDI:Code", "ORDI:Code"},
      {"Supplier", "+UPPER(ORDI:Supplier),+UPPER(ORDI:Category),+UPPER(ORDI:Code),+ORDI:OrderID",
       "ORDI:Supplier", "SUP:Name"},
      {"Job-no", "+ORDI:OrderID,+UPPER(ORDI:Category),+UPPER(ORDI:Code)", "ORDI:OrderID", "ORD:Number",
       "@n_8"},
      {"Category", "+UPPER(ORDI:Category),+UPPER(ORDI:Code)", "ORDI:Category", "ORDI:Category"},
      {"Owner", "+ORD:Owner,+UPPER(ORDI:Category),+ORDI:Code", "ORD:Owner", "ORD:Owner"},
      {"Required-by", "+ORD:Required,+ORDI:Category,+ORDI:Code", "ORD:Required", "ORD:Required", "@D17"},
  };
}

// The text comes from two tables: the files with the fields they offer, and corrections for single
// fields. ORDERITEMS is cut down to the names in kJobItemFields, so a field added to that file
// stays out of the wizard until it is listed there, while the other three files leave nothing out.
// In the corrections a row with 2 carries a caption, one with 3 its choices divided by bars, as in
// "PO|WO", and one with 0 no text but a picture. The tables are static, so later calls reuse them.
std::string RequisitionDefinitions() {
  namespace dict = tv::dictionary;
  // The job items' fields a job sheet offers, in its order.
  static constexpr std::string_view kJobItemFields[] = {
      "ORDI:Notes",
      "ORDI:Description",
      "ORDI:ItemID",
      "ORDI:TableLinkID",
      "ORDI:ParentType",
      "ORDI:NoteID",
      "ORDI:User",
      "ORDI:Operator",
      "ORDI:Type",
      "ORDI:Reference",
      "ORDI:Status",
      "ORDI:Date",
      "ORDI:Time",
      "ORDI:Code",
      "ORDI:Short",
      "ORDI:Subref",
      "ORDI:Category",
      "ORDI:SubCategory",
      "ORDI:BatchRef",
      "ORDI:ItemRef",
      "ORDI:Warehouse",
      "ORDI:Location",
      "ORDI:Sequence",
      "ORDI:Supplier",
      "ORDI:Client",
      "ORDI:POrderMethod",
      "ORDI:POrder",
      "ORDI:POrderDate",
      "ORDI:POrderTime",
      "ORDI:POrderBy",
      "ORDI:SupplierRef",
      "ORDI:LeadTime",
      "ORDI:Priority",
      "ORDI:Quantity",
      "ORDI:CustomQty",
      "ORDI:RunQuantity",
      "ORDI:NumberFrom",
      "ORDI:NumberTo",
      "ORDI:NumberColour",
      "ORDI:Method",
      "ORDI:NoUp",
      "ORDI:Group",
      "ORDI:Speed",
      "ORDI:CustomSpeed",
      "ORDI:Cycles",
      "ORDI:Difficulty",
      "ORDI:Ratio",
      "ORDI:Nominal",
      "ORDI:PackQty",
      "ORDI:NoBoxes",
      "ORDI:CostRate",
      "ORDI:CostPer",
      "ORDI:Cost",
      "ORDI:CustomCostRate",
      "ORDI:SetupCost",
      "ORDI:SellRate",
      "ORDI:SellPer",
      "ORDI:CustomSellRate",
      "ORDI:Net",
      "ORDI:TaxCode",
      "ORDI:LTaxRate",
      "ORDI:LTax",
      "ORDI:GTaxRate",
      "ORDI:GTax",
      "ORDI:TaxRate",
      "ORDI:Tax",
      "ORDI:Total",
      "ORDI:CustomTax",
      "ORDI:CurrencyRate",
      "ORDI:CurrencyUsed",
      "ORDI:CurrencyCostRate",
      "ORDI:CurrencyCost",
      "ORDI:CurrencySellRate",
      "ORDI:CurrencyNet",
      "ORDI:CurrencyTax",
      "ORDI:CurrencyTotal",
      "ORDI:EuroNet",
      "ORDI:EuroTax",
      "ORDI:EuroTotal",
      "ORDI:MakeReadies",
      "ORDI:SubMakeReadies",
      "ORDI:Markup",
      "ORDI:InvoiceReqd",
      "ORDI:InvoiceNo",
      "ORDI:InvoiceQty",
      "ORDI:InvoiceNet",
      "ORDI:InvoiceTax",
      "ORDI:InvoiceTotal",
      "ORDI:Discount",
      "ORDI:DiscountAmt",
      "ORDI:DiscountApplied",
      "ORDI:Weight",
      "ORDI:Subtype",
      "ORDI:DeliveredQty",
      "ORDI:BalanceQty",
      "ORDI:BaseQty",
      "ORDI:BaseQuantity",
      "ORDI:ItemNo",
      "ORDI:PrintLine",
      "ORDI:RoundQty",
      "ORDI:CustomRate",
      "ORDI:ScheduledOn",
      "ORDI:ScheduledAt",
      "ORDI:ScheduledBy",
      "ORDI:CreatedOn",
      "ORDI:CreatedAt",
      "ORDI:Createdby",
      "ORDI:UpdatedOn",
      "ORDI:UpdatedAt",
      "ORDI:UpdatedBy",
      "ORDI:Posted",
      "ORDI:Valid",
      "ORDI:Extra",
      "ORDI:Auto",
      "ORDI:HasTasks",
      "ORDI:IsVoucher",
      "ORDI:IsDelivery",
      "ORDI:IsHandling",
      "ORDI:IsKit",
  };
  // Every field a design may show of the material, the job and the
  // supplier, with their groups; the material's in its own pictures.
  static const std::vector<dict::DefinitionFile> kFiles = {
      {.file = "MATERIAL", .leave_out = {}, .offered = true, .own_pictures = true},
      {.file = "ORDERITEMS", .leave_out = {}, .only = {std::begin(kJobItemFields), std::end(kJobItemFields)}},
      {.file = "ORDERS", .leave_out = {}, .offered = true},
      {.file = "SUPPLIER", .leave_out = {}, .offered = true},
  };
  // The check boxes and drop lists the schema's types do not tell.
  static const dict::DefinitionOverride kOverrides[] = {
      {"ORDI:CustomQty", 2, "Custom Qty:", ""},
      {"ORDI:CustomSpeed", 2, "Custom Speed:", ""},
      {"ORDI:CustomCostRate", 2, "Custom Cost Rate:", ""},
      {"ORDI:CustomSellRate", 2, "Custom Sell Rate:", ""},
      {"ORDI:CustomTax", 2, "Custom Tax", ""},
      {"ORDI:CurrencyUsed", 2, "Enter values using target currency", "@n12.6"},
      {"ORDI:InvoiceReqd", 2, "Create invoice line-item", ""},
      {"ORDI:DiscountApplied", 2, "Disc-applied", "@n7.2~%~"},
      {"ORDI:PrintLine", 2, "Print this line item", ""},
      {"ORDI:RoundQty", 2, "Round calculated quantity to whole units", ""},
      {"ORDI:CustomRate", 2, "Custom cost-rate", ""},
      {"ORDI:Posted", 2, "Posted", ""},
      {"ORDI:Extra", 2, "Extra", ""},
      {"ORDI:Auto", 2, "Auto:", ""},
      {"ORDI:HasTasks", 2, "Has Tasks:", ""},
      {"ORDI:IsVoucher", 2, "Is Voucher", ""},
      {"ORDI:IsDelivery", 2, "Is Delivery:", ""},
      {"ORDI:IsHandling", 2, "Handling?", ""},
      {"ORDI:IsKit", 2, "Is Kit:", ""},
      {"ORDI:POrderMethod", 3, "PO|WO", ""},
      {"ORDI:Priority", 3, "Low|Normal|High|Urgent", ""},
      {"ORD:InvoiceReqd", 2, "Invoice required", ""},
      {"ORD:InvoicedFlag", 2, "Invoiced", ""},
      {"ORD:CustomCommission", 2, "Custom Commission:", ""},
      {"ORD:RoundPrice", 2, "Round &price to nearest whole unit", ""},
      {"ORD:TaxCodeForce", 2, "Force tax code", ""},
      {"ORD:Approved", 2, "A&pprove this job for invoicing", ""},
      {"ORD:Printed", 2, "Printed", ""},
      {"ORD:AckPrinted", 2, "Ack Printed", ""},
      {"ORD:AnalPrinted", 2, "Anal Printed", ""},
      {"ORD:DepositPaid", 2, "Received", ""},
      {"ORD:Prepaid", 2, "Prepaid", ""},
      {"ORD:CheckedFlag", 2, "Chec&ked", ""},
      {"ORD:Active", 2, "Active", ""},
      {"ORD:Costed", 2, "Costed", ""},
      {"ORD:WebEnable", 2, "Allo&w web module access", ""},
      {"ORD:HasAttachments", 2, "Attachments", ""},
      {"ORD:HasWorksOrders", 2, "Works-orders", ""},
      {"ORD:Close", 2, "Close-off transaction", ""},
      {"ORD:OrderType", 3, "Service|Product", ""},
      {"ORD:PadText", 3, "pads|books", ""},
      {"ORD:Priority", 3, "Low|Normal|Moderate|High|Urgent", ""},
      {"ORD:Movable", 3, "Yes|No", ""},
      {"ORD:DeliveryPoints", 3, "Single|Multi", ""},
      {"ORD:Unit", 3,
       "Job|Each|2|5|10|25|50|100|150|200|250|500|750|1000|2000|3000|5000|7500|10000|25000|50000|Area|Pad",
       ""},
      {"ORD:PackType", 3, "Box|Parcel|Envelope|Cylinder|Pallet|Crate|Other", ""},
      {"ORD:ShippingBillto", 3, "Sender|Recipient|Other", ""},
      {"ORD:Status", 3, "Active|Held|Complete|Invoiced|Dead", ""},
      {"ORD:CostLocate", 3, "Displa&y|&Note|&Item", ""},
      {"SUP:IsResidential", 2, "Residential address", ""},
      {"SUP:IsPOBox", 2, "Is PO box", ""},
      {"SUP:AssignSubref", 2, "Assign subref for new p-order", ""},
      {"SUP:ClearSubref", 2, "Clear subref when quote/order copied", ""},
      {"SUP:ClearExternalRef", 2, "Clear external-ref when quote/order copied", ""},
      {"SUP:OnStop", 2, "This account is placed on credit stop", ""},
      {"SUP:OnStopOverride", 2, "Allow o&verride of on-stop message", ""},
      {"SUP:TaxExempt", 2, "Tax exempt?", ""},
      {"SUP:CreditApproved", 2, "Credit Approved", ""},
      {"SUP:PaperType", 2, "Studio", ""},
      {"SUP:StudioType", 2, "Studio", ""},
      {"SUP:ReproType", 2, "Studio", ""},
      {"SUP:PrintType", 2, "Studio", ""},
      {"SUP:FinishingType", 2, "Studio", ""},
      {"SUP:SundryType", 2, "Studio", ""},
      {"SUP:DepositReqd", 2, "Deposit Reqd", ""},
      {"SUP:TaxCodeForce", 2, "Force tax code", ""},
      {"SUP:TaxByDelivery", 2, "Assign tax based on delivery address", ""},
      {"SUP:POrderSyncDelivery", 2, "Assign job delivery address to purchase-order", ""},
      {"SUP:POrderSendArtwork", 2, "Attach job artwork to purchase-order", ""},
      {"SUP:POrderCheck", 2, "New purchase-orders require checking", ""},
      {"SUP:PInvoiceCheck", 2, "New purchase-invoices require checking", ""},
      {"SUP:GroupInvoice", 2, "Group p-orders on one invoice", ""},
      {"SUP:CurrencyUsed", 2, "Enter values using target currency", ""},
      {"SUP:CustomPackaging", 2, "Use custom packaging for deliveries", ""},
      {"SUP:IsPallet", 2, "Package is pallet", ""},
      {"SUP:StatusNotify", 2, "Notify account handler(s) of status changes", ""},
      {"SUP:HasAttachments", 2, "Attachments", ""},
      {"SUP:XMLTransferRFQ", 2, "Create XML for RFQ transfer", ""},
      {"SUP:XMLTransferPO", 2, "Create XML for PO transfer", ""},
      {"SUP:WebEnable", 2, "Enable for web access", ""},
      {"SUP:WebNotify", 2, "Send supplier notifications", ""},
      {"SUP:Exported", 2, "Exported", ""},
      {"SUP:Reconciled", 2, "Reconciled", ""},
      {"SUP:Favourite", 2, "Record is favourite", ""},
      {"SUP:TermsBasis", 3,
       "Days after invoice|Days after month-end|Day of this month|Day of next month|Day in 2 months|"
       "End of this month|End of next month|End of two months",
       ""},
      {"SUP:Payment", 3, "Credit|Prepay|COD", ""},
      {"SUP:PaymentMethod", 3, "Cheque|Card|Transfer|Internal|Cash|Other|None", ""},
      {"SUP:RespondBy", 3, "Email|Fax|Print", ""},
      {"SUP:ShippingBillto", 3, "Sender|Recipient|Other", ""},
      {"SUP:PackType", 3, "Box|Parcel|Envelope|Cylinder|Pallet|Crate|Other", ""},
      {"SUP:PackNoteAction", 3, "Display|Item|None", ""},
      {"SUP:Status", 3, "Active|Inactive", ""},
      // Pictures the storage types do not tell.
      {"ORDI:Notes", 0, "", "@s255"},
      {"ORDI:Description", 0, "", "@s255"},
      {"ORDI:Sequence", 0, "", "@n_6"},
      {"ORDI:POrder", 0, "", "@n_8"},
      {"ORDI:NumberFrom", 0, "", "@n10B"},
      {"ORDI:NumberTo", 0, "", "@n10B"},
      {"ORDI:ItemNo", 0, "", "@n6"},
      {"ORD:Spec", 0, "", "@s255"},
      {"ORD:UserNote1", 0, "", "@s255"},
      {"ORD:UserNote2", 0, "", "@s255"},
      {"ORD:CostingNotes", 0, "", "@s255"},
      {"ORD:Title", 0, "", "@s255"},
      {"ORD:TitleCaps", 0, "", "@s255"},
      {"ORD:WebID", 0, "", "@s10"},
      {"ORD:Number", 0, "", "@n_8"},
      {"ORD:Revision", 0, "", "@n3B"},
      {"ORD:LastRevision", 0, "", "@n3B"},
      {"ORD:Previous", 0, "", "@n8"},
      {"ORD:PadsOf", 0, "", "@n8"},
      {"ORD:DeliveryNote", 0, "", "@n8"},
      {"ORD:Quote", 0, "", "@n6"},
      {"ORD:PackQty", 0, "", "@n6"},
      {"ORD:OrderItems", 0, "", "@n6"},
      {"ORD:Address", 0, "", "@s255"},
      {"ORD:DAddress", 0, "", "@s255"},
      {"ORD:Pages", 0, "", "@n6"},
      {"ORD:PadQuantity", 0, "", "@n10B"},
      {"ORD:ToFollow", 0, "", "@n10B"},
      {"ORD:RequiredAt", 0, "", "@T7"},
      {"ORD:QuantityValue", 0, "", "@n14.2"},
      {"ORD:ProofFile", 0, "", "@s255"},
      {"ORD:ImageFile", 0, "", "@s255"},
      {"ORD:UserGroup", 0, "", "@s255", 358},
      {"SUP:Address", 0, "", "@s255"},
      {"SUP:Contact", 0, "", "@s51"},
      {"SUP:Satisfaction", 0, "", "@n3~%~"},
      {"SUP:OnStopText", 0, "", "@s149"},
      {"SUP:Terms", 0, "", "@n3"},
      {"SUP:TermsAdvance", 0, "", "@n2B"},
      {"SUP:DeliveryNotes", 0, "", "@s255"},
      {"SUP:PaymentMethod", 0, "", "@s20"},
      {"SUP:User1", 0, "", "@s255"},
      {"SUP:User2", 0, "", "@s255"},
      {"SUP:User3", 0, "", "@s255"},
      {"SUP:User4", 0, "", "@s255"},
      {"SUP:XMLTransferPath", 0, "", "@s255"},
      {"SUP:Notes", 0, "", "@s255"},
      {"SUP:ShippingDays", 0, "", "@n4"},
      {"SUP:PackNotes", 0, "", "@s255"},
      {"SUP:PackQty", 0, "", "@n6"},
  };
  // The corrections go in beside the files and are matched by field name, as ORD:Number with
  // "@n_8". These names are plain text that the compiler does not check, so a field renamed in the
  // schema has to be renamed in both tables.
  return dict::QueryDefinitions(kFiles, kOverrides);
}

// Takes the settings the enquiries share and changes two of them for this window. RequisitionSpec
// puts the result into its criteria, so a change made here reaches the report's own window.
QuerySpec RequisitionQuery() {
  using print_requisition::kQuery, print_requisition::kResetQuery;
  // The 151 is also the size LOC:Query is declared with in RequisitionSpec; change the two
  // together. The definitions are passed as a function and not as text, so this code does not
  // build the long field list itself.
  QuerySpec q = EnquiryQuery("REQUISITIONQUERY", 151, &RequisitionDefinitions, kQuery, kResetQuery);
  // Set after the call above, which returns a whole QuerySpec and would overwrite anything
  // assigned before it.
  q.filter_caption = "Material requisition";
  q.load_error_icon = ui::icon::Asterisk;
  return q;
}

namespace print_requisition {

// Describes the whole report as data: frame, criteria, filters, joins, files and variables. It
// keeps no state and builds a new spec for each caller, so one run cannot alter the next one's.
// Its filters and look-ups name fields and LOC: variables inside strings; a misspelt or renamed
// one still compiles and shows up only when the report is used.
ListingSpec RequisitionSpec() {
  ListingSpec l;
  // `s` is a reference into `l`, not a copy, so the sort key and the joins set through it further
  // down end up in the returned spec. This assignment replaces the whole frame and therefore has
  // to come before them.
  FrameSpec& s = l.frame = EnquiryDefaults("PrintRequisition", "ORDERITEMS", "", "Material_requisition",
                                           {0x12, 0x00, 0x01, 0x84, 0x80, 0x73});
  s.sort_key = "TypeKey";
  // The structure names the run "Material requisition".
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = RequisitionSorts();
  // Called once the sorts are in place, as in the other stock listings. The 0 stands where the
  // stock activity by client passes its summary box, a control this window does not have. The
  // variable's name is given because it must match the LOC:SubTotal declared below, capital T
  // included.
  EnquirySorting(c, kSortList, kSubtotals, 0, {.subtotal = "LOC:SubTotal"});
  // Each look-up ties an entry and its button to a variable and to the condition that narrows the
  // run. For the supplier, a code typed into kSupplier is looked for in SUP:Code on SUPPLIER's
  // CodeKey, or picked through SELECTSUPPLIER, and the lines are then held to ORDI:Supplier =
  // LOC:Supplier. ClientLookup is given no variable name, yet its condition reads LOC:Client, so
  // that name has to stay as it is.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k3IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(2, kOwner, kOwnerLookup, "LOC:Owner", filter_id::k4IfFilter, "ORD:Owner = LOC:Owner"),
      // The line's own supplier, not the material's.
      {3, kSupplier, kSupplierLookup, "LOC:Supplier", "SELECTSUPPLIER", "SUPPLIER", "CodeKey", "SUP:Code",
       std::string(filter_id::k5IfFilter), "ORDI:Supplier = LOC:Supplier"},
  };
  // The line's date decides, not the job's; only material lines of jobs
  // still active are ordered for.
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORDI:Date");
  // Appended and not assigned, so that calendars already in the list stay. This entry only fills
  // in the date; the limit itself is the ORD:Required condition in l.filters.
  c.calendars.push_back({kRequiredByCalendar, kRequiredBy, "LOC:RequiredBy"});
  // Holds whatever the user enters. The type is compared in upper case, so 'm' passes as well as
  // 'M', but the status must match as written: an 'M' line of a job that is 'Held' or 'Complete'
  // is left out. ORD:Status is read through the ORDERS join.
  c.fixed_filter = "UPPER(ORDI:Type) = 'M' AND ORD:Status = 'Active'";
  c.query = RequisitionQuery();
  // `c` is moved from here and must not be used afterwards; later changes to the criteria belong
  // in l.criteria.
  l.criteria = std::move(c);
  // A required-by date of 0 sets no limit.
  l.filters = {{std::string(filter_id::k6IfFilter), "ORD:Required <= LOC:RequiredBy", "LOC:RequiredBy", "0",
                "", false}};
  // A line whose material or supplier is gone still lists; one without its
  // job cannot be an active job's.
  s.view.joins = {
      {"MATERIAL", "MaterialIDKey"}, {"SUPPLIER", "SupplierIDKey"}, InnerJoin("ORDERS", "OrderIDKey")};
  // Neither file is joined to the view: the client and owner conditions test the job's own
  // ORD:Code and ORD:Owner.
  l.relate_files = {"CLIENT", "USERALIAS"};
  // The same three files as the joins above; ORDERITEMS, which the view starts from, is named in
  // the EnquiryDefaults call.
  l.use_files = {"ORDERS", "SUPPLIER", "MATERIAL"};
  using V = ListingVariable;
  // The LOC: names used in the conditions above and in CriteriaReady must be declared here under
  // the same spelling. Subtotals start ticked through the "1"; the three dates get no default here
  // because CriteriaReady sets them from the current day.
  l.variables = {V::Date("LOC:Starting"),     V::Date("LOC:Ending"),        V::Date("LOC:RequiredBy"),
                 V::Text("LOC:Client", 11),   V::Text("LOC:Owner", 4),      V::Text("LOC:Supplier", 11),
                 V::Padded("LOC:SortBy", 21), V::Byte("LOC:SubTotal", "1"), V::Text("LOC:Query", 151)};
  // Names the variable that belongs to the query step, so it has to be one declared in the list
  // above.
  l.query_use = "LOC:Query";
  return l;
}

// Adds nothing to the frame but the starting dates. Which lines print is decided wholly by the
// spec's conditions and joins: there is no record test here, as there is in the stock activity by
// client, so a new rule for choosing lines belongs in RequisitionSpec.
class Requisition final : public ListingFrame {
 public:
  // Builds its own spec for each object, so the frame shares no criteria with another run.
  Requisition() : ListingFrame(RequisitionSpec(), {}) {}

 protected:
  // Each call starts on today's lines of jobs required within the coming
  // weeks; nothing of a previous call's criteria is kept.
  void CriteriaReady() override {
    // Read once, so that the three dates agree even if midnight passes between the assignments.
    const std::int64_t today = Today();
    // Equal start and end dates make a range of one day, which the user can widen in the window.
    Local("LOC:Starting").Set(Value(today));
    Local("LOC:Ending").Set(Value(today));
    // The condition is "<=", so the limit day itself counts. If today is day 80000 the limit is
    // 80060: a job required on 80060 lists and one required on 80061 does not. A job whose
    // required date is 0 also passes, as 0 lies below the limit.
    Local("LOC:RequiredBy").Set(Value(today + kRequiredAhead));
    // The base step comes after the assignments, so that it already finds the new dates in the
    // variables.
    ListingFrame::CriteriaReady();
    ShowProgress();
  }
};

}  // namespace print_requisition

// The frame lives for this one call, and its variables start afresh with it.
void PrintRequisition() {
  print_requisition::Requisition frame;
  // Run is called on the finished object and not from a constructor: while the base is still being
  // constructed, a virtual call would not reach Requisition's CriteriaReady and the dates would
  // stay unset.
  frame.Run();
}

namespace print_requisition {
// Takes the function and not a finished spec, so these rows and the report itself draw on one
// description and cannot drift apart.
const ListingRows kRows{&RequisitionSpec};
// Created when the program loads, with no call needed; it ties the text name to the function. The
// name is a separate string, so renaming the function does not rename what is registered, and
// callers that go by the name depend on this spelling.
const Registration kRegistration = Exported<&PrintRequisition>("PrintRequisition");
}  // namespace print_requisition

}  // namespace tv::lib
