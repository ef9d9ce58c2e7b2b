// The document kinds: their own rows, their twins' rows, and the mail
// routines' row of each kind.
#include <array>
#include <string>
#include <vector>

#include "library/documents/document_kind_rows.h"
#include "library/documents/document_mail.h"
#include "library/framework/previewer_setup.h"
#include "library/framework/row_names.h"
#include "library/framework/tag_sets.h"
#include "library/framework/tagged_copy.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

using Payment = DocumentMailRow::Payment;

// The question of the kinds whose printed attachments are "output".
constexpr std::string_view kOutputQuestion = "Do you want to this output the following attachment?";
constexpr std::string_view kOutputCaption = "Add attachment?";

// A kind whose document is a header record: its reference is the number,
// HeaderIDKey links its attachments, one folder holds both its PDFs and its
// unlinked attachments, and the header's user owns it.
constexpr DocumentMailRow HeaderKind(std::string_view name, std::string_view folder,
                                     std::string_view ini_section) {
  return {.name = name,
          .pdf_folder = folder,
          .number = "HDR:Reference",
          .attachment_key = "HeaderIDKey",
          .attachment_field = "HeaderID",
          .document_id = "HDR:HeaderID",
          .attachment_folder = folder,
          .ini_section = ini_section,
          .owner = "HDR:User"};
}

// A kind sent to a client: the client's address when the contact has none,
// signed by `rep`, else the client's rep, with the client's manager.
constexpr DocumentMailRow ToClient(DocumentMailRow k, std::string_view rep) {
  k.fallback_email = "CLI:Email";
  k.fallback_fax = "CLI:Fax";
  k.rep = rep;
  k.rep_fallback = "CLI:Rep";
  k.manager = "CLI:Manager";
  return k;
}

constexpr DocumentMailRow Quotations() {
  DocumentMailRow k = ToClient({.name = "quotations",
                                .pdf_folder = "quotes",
                                .number = "QTE:Number",
                                .revision = "QTE:Revision",
                                .attachment_key = "QuoteIDKey",
                                .attachment_field = "QuoteID",
                                .document_id = "QTE:QuoteID",
                                .attachment_folder = "quotes",
                                .ini_section = "SelectLetters",
                                .request_ini_section = "TenderOptions"},
                               "QTE:Rep");
  k.signee_role = true;
  k.estimator = "QTE:Estimator";
  k.domain = "QTE:DomainID";
  k.assign_from_owner = true;
  k.force_dialog = true;
  k.email_template = "QuoteTemplate";
  k.request_template = "RFQTemplate";
  // A request for quotation never takes the client's letter's file.
  k.supplier_suffix = "SUP:Code";
  return k;
}

// Proposals are headers kept with the estimate they propose.
constexpr DocumentMailRow Proposals() {
  DocumentMailRow k = ToClient(HeaderKind("proposals", "proposals", "SelectProposals"), "HDR:Rep");
  k.attachment_key = "QuoteIDKey";
  k.attachment_field = "QuoteID";
  k.document_id = "QTE:QuoteID";
  k.attachment_folder = "quotes";
  k.estimator = "QTE:Estimator";
  k.domain = "HDR:DomainID";
  k.force_dialog = true;
  k.email_template = "ProposalTemplate";
  return k;
}

constexpr DocumentMailRow Acknowledgements() {
  DocumentMailRow k = ToClient({.name = "acknowledgements",
                                .pdf_folder = "orders",
                                .number = "ORD:Number",
                                .attachment_key = "OrderIDKey",
                                .attachment_field = "OrderID",
                                .document_id = "ORD:OrderID",
                                .attachment_folder = "orders",
                                .ini_section = "SelectAcknowledgements",
                                .notices = true},
                               "ORD:Rep");
  k.owner = "ORD:Owner";
  k.domain = "ORD:DomainID";
  k.from_address = true;
  k.payment = Payment::Prepay;
  k.email_template = "AckTemplate";
  k.service_template = "ServiceAckTemplate";
  k.notice_template = "AckNoticeTemplate";
  k.sms_template = "AckSMSTemplate";
  return k;
}

constexpr DocumentMailRow ChangeOrders() {
  DocumentMailRow k = ToClient(HeaderKind("change orders", "changes", "SelectChangeOrders"), "HDR:Rep");
  k.output_to = "Email";
  k.force_dialog = true;
  k.email_template = "ChangeOrderTemplate";
  k.print_question = "Do you want to output the following attachment?";
  return k;
}

// Delivery notes address by the note's type and sign without the client's rep.
constexpr DocumentMailRow DeliveryNotes() {
  DocumentMailRow k = HeaderKind("delivery notes", "deliveries", "SelectDeliveryNotes");
  k.print_question = kOutputQuestion;
  k.print_caption = kOutputCaption;
  k.notices = true;
  k.addressee_by_dtype = true;
  k.rep = "HDR:Rep";
  k.manager = "CLI:Manager";
  k.domain = "HDR:DomainID";
  k.assign_from_owner = true;
  k.from_address = true;
  k.from_user = "HDR:User";
  k.email_template = "DeliveryTemplate";
  k.notice_template = "DeliveryNoticeTemplate";
  k.sms_template = "DeliverySMSTemplate";
  return k;
}

// The printed delivery notes address and sign as the PDF ones, with the
// client's rep as fall-back and the job's domain.
constexpr DocumentMailRow PrintedDeliveryNotes() {
  DocumentMailRow k = DeliveryNotes();
  k.name = "printed delivery notes";
  k.rep_fallback = "CLI:Rep";
  k.domain = "ORD:DomainID";
  k.from_user = {};
  return k;
}

constexpr DocumentMailRow Invoices() {
  DocumentMailRow k = ToClient(HeaderKind("invoices", "invoices", "SelectInvoices"), "HDR:Rep");
  k.print_question = kOutputQuestion;
  k.print_caption = kOutputCaption;
  k.ask_icon = "Question";
  k.domain = "ORD:DomainID";
  k.assign_from_owner = true;
  k.force_dialog = true;
  k.payment = Payment::Invoice;
  k.email_template = "InvoiceTemplate";
  k.alternative_template = "AltInvoiceTemplate";
  k.set_template_by_request = true;
  return k;
}

// Purchase orders go to the supplier, unsigned by a rep; one raised for a
// client's job is worded for that client.
constexpr DocumentMailRow PurchaseOrders() {
  DocumentMailRow k = HeaderKind("purchase orders", "porders", "SelectPOrders");
  k.fallback_email = "SUP:Email";
  k.fallback_fax = "SUP:Fax";
  k.country_code = "SUP:CountryCode";
  k.prints_any_output = true;
  k.force_dialog = true;
  k.ask_icon = "Question";
  k.email_template = "POrderTemplate";
  k.client_subtype = "HDR:SubType";
  k.client_template = "ClientPOrderTemplate";
  return k;
}

constexpr DocumentMailRow ProofNotes() {
  DocumentMailRow k = ToClient(HeaderKind("proof notes", "proofs", "SelectProofNotes"), "HDR:Rep");
  k.domain = "HDR:DomainID";
  k.force_dialog = true;
  k.from_address = true;
  k.owner_address = true;
  k.print_question = "Do you want to output the following attachment?";
  k.ask_icon = "Question";
  k.email_template = "ProofTemplate";
  k.alternative_template = "AltProofTemplate";
  return k;
}

constexpr DocumentMailRow JobTickets() {
  DocumentMailRow k = ToClient({.name = "job tickets",
                                .pdf_folder = "jobsheets",
                                .number = "ORD:Number",
                                .attachment_key = "OrderIDKey",
                                .attachment_field = "OrderID",
                                .document_id = "ORD:OrderID",
                                .attachment_folder = "orders",
                                .ini_section = "SelectJobSheets"},
                               "ORD:Rep");
  k.owner = "ORD:Owner";
  k.ask_icon = "Question";
  k.output_to = "Email";
  return k;
}

constexpr DocumentMailRow WorkSheets() {
  DocumentMailRow k = ToClient({.name = "work sheets",
                                .pdf_folder = "worksheets",
                                .number = "ORD:Number",
                                .attachment_key = "OrderIDKey",
                                .attachment_field = "OrderID",
                                .document_id = "ORD:OrderID",
                                .attachment_folder = "orders",
                                .ini_section = "SelectWorkSheets",
                                .print_question = "Do you want to this print the following attachment?",
                                .print_caption = "Print attachment?"},
                               "ORD:Rep");
  k.owner = "ORD:Owner";
  k.output_to = "Email";
  return k;
}

constexpr std::array kKinds = {
    Quotations(),
    Proposals(),
    Acknowledgements(),
    ChangeOrders(),
    DeliveryNotes(),
    PrintedDeliveryNotes(),
    Invoices(),
    PurchaseOrders(),
    ProofNotes(),
    // Job tickets make a PDF per job on request, mailed to the recipients
    // the user chooses.
    JobTickets(),
    WorkSheets(),
};

// The files each kind's steps read besides the frame's own.
constexpr std::string_view kQuotationReads[] = {"QTE:ClientID", "QTE:JobType", "QTE:JobTypeID"};
// The estimate's fields the quotation kinds' steps, the frame and the
// letters' texts read while an estimate prints.
constexpr std::string_view kQuotationPrintReads[] = {
    "QTE:ActivityID",
    "QTE:ActivityID2",
    "QTE:AnalPrinted",
    "QTE:CampaignID",
    "QTE:CheckedFlag",
    "QTE:ClientID",
    "QTE:Code",
    "QTE:CompanyNo",
    "QTE:ContRate",
    "QTE:ContTotal",
    "QTE:ContTotal1",
    "QTE:Contact",
    "QTE:ContactID",
    "QTE:CreatedOn",
    "QTE:Currency",
    "QTE:CurrencyRate",
    "QTE:Date",
    "QTE:DomainID",
    "QTE:Estimator",
    "QTE:EuroRate",
    "QTE:EuroSellingPrice1",
    "QTE:EuroSellingPrice2",
    "QTE:EuroSellingPrice3",
    "QTE:EuroSellingPrice4",
    "QTE:EuroSellingPrice5",
    "QTE:EuroUnitPrice1",
    "QTE:EuroUnitPrice2",
    "QTE:EuroUnitPrice3",
    "QTE:EuroUnitPrice4",
    "QTE:EuroUnitPrice5",
    "QTE:FollowupBy",
    "QTE:FollowupDate",
    "QTE:HasLineItems",
    "QTE:ImageFile",
    "QTE:IncludeTax",
    "QTE:JobIndex",
    "QTE:JobTitle",
    "QTE:JobType",
    "QTE:JobTypeID",
    "QTE:Markup",
    "QTE:Name",
    "QTE:NoSections",
    "QTE:Number",
    "QTE:OpportunityID",
    "QTE:OrderID",
    "QTE:OrigSell1",
    "QTE:OrigSell2",
    "QTE:OrigSell3",
    "QTE:OrigSell4",
    "QTE:OrigSell5",
    "QTE:OverallCost",
    "QTE:OverallCost1",
    "QTE:OverallCost2",
    "QTE:OverallCost3",
    "QTE:OverallCost4",
    "QTE:OverallCost5",
    "QTE:PadText",
    "QTE:ParentID",
    "QTE:Printed",
    "QTE:PrintedBy",
    "QTE:PrintedDate",
    "QTE:PrintedTime",
    "QTE:Profit",
    "QTE:Profit1",
    "QTE:Profit5",
    "QTE:ProfitRate",
    "QTE:ProjectID",
    "QTE:Quantity",
    "QTE:Quantity1",
    "QTE:Quantity2",
    "QTE:Quantity3",
    "QTE:Quantity4",
    "QTE:Quantity5",
    "QTE:QuantityText",
    "QTE:QuantityText1",
    "QTE:QuantityText2",
    "QTE:QuantityText3",
    "QTE:QuantityText4",
    "QTE:QuantityText5",
    "QTE:QuoteID",
    "QTE:QuoteType",
    "QTE:Rep",
    "QTE:RespondBy",
    "QTE:Result",
    "QTE:ResultDate",
    "QTE:ResultTime",
    "QTE:Revision",
    "QTE:Runon",
    "QTE:RunonPrice",
    "QTE:RunonText",
    "QTE:SellingPrice",
    "QTE:SellingPrice1",
    "QTE:SellingPrice2",
    "QTE:SellingPrice3",
    "QTE:SellingPrice4",
    "QTE:SellingPrice5",
    "QTE:SignUser",
    "QTE:Signatory",
    "QTE:Signee",
    "QTE:Spec",
    "QTE:Status",
    "QTE:Subref",
    "QTE:Tax1",
    "QTE:Tax2",
    "QTE:Tax3",
    "QTE:Tax4",
    "QTE:Tax5",
    "QTE:TaxCode",
    "QTE:TaxRate",
    "QTE:Time",
    "QTE:Title",
    "QTE:Total1",
    "QTE:Total2",
    "QTE:Total3",
    "QTE:Total4",
    "QTE:Total5",
    "QTE:Unit",
    "QTE:UnitPer",
    "QTE:UnitPer1",
    "QTE:UnitPer2",
    "QTE:UnitPer3",
    "QTE:UnitPer4",
    "QTE:UnitPer5",
    "QTE:UnitPrice",
    "QTE:UnitPrice1",
    "QTE:UnitPrice2",
    "QTE:UnitPrice3",
    "QTE:UnitPrice4",
    "QTE:UnitPrice5",
    "QTE:UnitQuantity1",
    "QTE:UnitQuantity2",
    "QTE:UnitQuantity3",
    "QTE:UnitQuantity4",
    "QTE:UnitQuantity5",
    "QTE:UnitRunonPrice",
    "QTE:VaddedRate",
    "QTE:VaddedTotal",
    "QTE:VaddedTotal1",
    "QTE:Volume",
};
constexpr std::string_view kQuotationBuffers[] = {"QUOTES", "CONTACT", "CURRENCY", "SPECTEXT", "CLIENT"};
constexpr std::string_view kProposalAfterOutput[] = {"QUOTES"};
constexpr std::string_view kDetailedQuoteFiles[] = {
    "QUOTES", "WORKINGALIAS", "TOLVAN", "ACTIVITY", "DEFAULTS", "TAGFILE_", "SECTIONS", "WORKINGS", "NOTES",
    "TABS", "TABLINKS", "TABTEXT", "SPECTEXT", "JOBTYPE", "CLIENT", "CONTACT", "SUPPLIER", "LAYOUTSET",
    "ORDERALIAS", "OPPORTUNITY", "CAMPAIGN", "TAXRATES", "ATTACHMENTS", "CRMLINKS", "COMPANY", "WEBTASK",
    // Read by the price lines, the line items and the CRM link for every
    // estimate: open for the run, not once per estimate.
    "LABOUR", "MATERIAL", "OUTWORK", "CURRENCY", "SSEC::USER", "ORDERS", "SYCONF"};
constexpr std::string_view kSummaryQuoteFiles[] = {
    "QUOTES", "WORKINGALIAS", "TOLVAN", "ACTIVITY", "DEFAULTS", "TAGFILE_", "WORKINGS", "TABS", "TABLINKS",
    "TABTEXT", "SPECTEXT", "JOBTYPE", "CLIENT", "CONTACT", "SUPPLIER", "LAYOUTSET", "ORDERALIAS",
    "OPPORTUNITY", "CAMPAIGN", "TAXRATES", "ATTACHMENTS", "CRMLINKS", "COMPANY", "WEBTASK",
    // Read by the price lines, the line items and the CRM link for every
    // estimate: open for the run, not once per estimate.
    "LABOUR", "MATERIAL", "OUTWORK", "CURRENCY", "SSEC::USER", "ORDERS", "SYCONF"};
constexpr std::string_view kProposalFiles[] = {
    "HEADER", "TOLVAN", "DEFAULTS", "TAGFILE_", "CLIENT", "CONTACT", "CURRENCY", "LAYOUTSET", "ITEMS",
    "ORDERS", "QUOTES", "SPECTEXT", "OPPORTUNITY", "CAMPAIGN", "TABS", "TABLINKS", "TABTEXT", "JOBTYPE",
    "TAXRATES", "COMPANY", "SYCONF", "ATTACHMENTS",
    // Read by the price lines and the line items for every estimate: open
    // for the run, not once per estimate.
    "SSEC::USER", "WORKINGS", "WORKINGALIAS", "LABOUR", "MATERIAL", "OUTWORK"};
constexpr std::string_view kAcknowledgementFiles[] = {
    "ORDERS",      "TOLVAN",     "DEFAULTS", "TAGFILE_",  "CLIENT",  "CONTACT",   "QUOTES",
    "SPECTEXT",    "TABS",       "TABLINKS", "TABTEXT",   "JOBTYPE", "LAYOUTSET", "OFFICE",
    "OFFICEALIAS", "ORDERITEMS", "MATERIAL", "PACKAGING", "HEADER",  "CURRENCY",  "COMPANY",
    "ATTACHMENTS", "ACTIVITY",   "CRMLINKS", "WEBTASK",   "SYCONF"};
constexpr std::string_view kChangeOrderFiles[] = {
    "HEADER",   "ITEMS",    "ORDERS",    "SPECTEXT", "MATERIAL", "TAXRATES",  "CLIENT",
    "CONTACT",  "CURRENCY", "LAYOUTSET", "TABS",     "TABLINKS", "TABTEXT",   "ATTACHMENTS",
    "TAGFILE_", "DEFAULTS", "TOLVAN",    "COMPANY",  "SYCONF",   "SSEC::USER"};
constexpr std::string_view kDeliveryNoteFiles[] = {
    "HEADER",      "ITEMS",    "ORDERS",      "SPECTEXT",  "MATERIAL", "TAXRATES", "CLIENT",   "CLIENTALIAS",
    "SUPPLIER",    "CONTACT",  "ORDERPOINTS", "LAYOUTSET", "CURRENCY", "TABS",     "TABLINKS", "TABTEXT",
    "ATTACHMENTS", "TAGFILE_", "DEFAULTS",    "TOLVAN",    "COMPANY",  "WEBTASK"};
constexpr std::string_view kInvoiceFiles[] = {
    "HEADER",  "ITEMS",       "ORDERS",      "SPECTEXT",  "MATERIAL", "TAXRATES", "CLIENT",
    "CONTACT", "OFFICE",      "OFFICEALIAS", "LAYOUTSET", "CURRENCY", "TABS",     "TABLINKS",
    "TABTEXT", "ATTACHMENTS", "TAGFILE_",    "DEFAULTS",  "TOLVAN",   "COMPANY",  "WEBTASK"};
constexpr std::string_view kPOrderFiles[] = {
    "HEADER",  "ITEMS",    "SUPPLIER",    "CONTACT",  "CURRENCY", "ORDERS",   "CLIENT",  "LAYOUTSET",
    "NOTES",   "MATERIAL", "OUTWORK",     "TAXRATES", "QUOTES",   "SPECTEXT", "TABS",    "TABLINKS",
    "TABTEXT", "JOBTYPE",  "ATTACHMENTS", "TAGFILE_", "DEFAULTS", "TOLVAN",   "COMPANY", "SYCONF"};
constexpr std::string_view kProofNoteFiles[] = {"HEADER",  "ITEMS",    "ORDERS",      "SPECTEXT", "CLIENT",
                                                "CONTACT", "CURRENCY", "LAYOUTSET",   "TABS",     "TABLINKS",
                                                "TABTEXT", "JOBTYPE",  "ATTACHMENTS", "TAGFILE_", "DEFAULTS",
                                                "TOLVAN",  "COMPANY",  "WEBTASK",     "SYCONF"};
constexpr std::string_view kJobTicketFiles[] = {
    "ORDERS",   "CLIENT",   "CONTACT",     "CURRENCY",    "QUOTES",       "SPECTEXT", "PROJECTS",
    "JOBTYPE",  "OFFICE",   "OFFICEALIAS", "ORDERPOINTS", "PACKAGING",    "LAYERS",   "NOTES",
    "MATERIAL", "SUPPLIER", "ORDERITEMS",  "SECTIONS",    "OUTWORK",      "LABOUR",   "DEPT",
    "TABS",     "TABLINKS", "TABTEXT",     "ATTACHMENTS", "TAGFILE_",     "DEFAULTS", "TOLVAN",
    "COMPANY",  "WEBTASK",  "SYCONF",      "LAYOUTSET",   "CONTACTALIAS", "USERALIAS"};
constexpr std::string_view kWorkSheetFiles[] = {
    "ORDERS",   "CLIENT",      "CONTACT",     "CONTACTALIAS", "USERALIAS", "CURRENCY", "QUOTES", "SPECTEXT",
    "PROJECTS", "OFFICE",      "OFFICEALIAS", "ORDERPOINTS",  "PACKAGING", "LAYERS",   "NOTES",  "MATERIAL",
    "SUPPLIER", "ORDERITEMS",  "OUTWORK",     "LABOUR",       "DEPT",      "ITEMS",    "TABS",   "TABLINKS",
    "TABTEXT",  "ATTACHMENTS", "TAGFILE_",    "DEFAULTS",     "TOLVAN",    "COMPANY",  "SYCONF", "LAYOUTSET"};

constexpr DocumentStamp kHeaderStamp{"HDR:Printed", "HDR:PrintedDate", "HDR:PrintedTime", "HDR:PrintedBy",
                                     "HDR:Document"};

// A kind whose document is a header record, found by HeaderIDKey.
constexpr DocumentKindRow HeaderRow(std::string_view kind, std::int32_t tag_set, bool empty_memory_set,
                                    std::string_view dispatcher, std::string_view dispatch_pdf) {
  return {.kind = kind,
          .document_file = "HEADER",
          .id_field = "HDR:HeaderID",
          .id_key = "HeaderIDKey",
          .tag_set = tag_set,
          .empty_memory_set = empty_memory_set,
          .dispatcher = dispatcher,
          .dispatch_disk_set = tag_set,
          .dispatch_pdf = dispatch_pdf};
}

constexpr DocumentKindRow Gated(DocumentKindRow r, std::string_view gate_switch, std::string_view gate_flag) {
  r.gate_switch = gate_switch;
  r.gate_flag = gate_flag;
  return r;
}

// The header's fields an invoice's steps read while it prints: the frame's
// (gate, owner, domain, stamp, method, mail, sender and addressee) and the
// kind's (its related records, currency, amounts converted into it, design
// choice, payment link and PDF path); its designs' fields are the frame's.
constexpr std::string_view kInvoicePrintReads[] = {
    "HDR:CheckedFlag",
    "HDR:ClientID",
    "HDR:Code",
    "HDR:ContactID",
    "HDR:Currency",
    "HDR:CurrencyRate",
    "HDR:CurrencyBalance",
    "HDR:DCode",
    "HDR:DContactID",
    "HDR:DOfficeID",
    "HDR:DType",
    "HDR:DeliveryCost",
    "HDR:DeliverySell",
    "HDR:Description",
    "HDR:Document",
    "HDR:DomainID",
    "HDR:ExternalURL",
    "HDR:Extras",
    "HDR:Handling",
    "HDR:HeaderID",
    "HDR:InvoiceNet",
    "HDR:Name",
    "HDR:Net",
    "HDR:OfficeID",
    "HDR:Order",
    "HDR:OrderPointID",
    "HDR:ParentID",
    "HDR:Printed",
    "HDR:PrintedBy",
    "HDR:PrintedDate",
    "HDR:PrintedTime",
    "HDR:Reference",
    "HDR:Rep",
    "HDR:RespondBy",
    "HDR:SDiscount",
    "HDR:Shipping",
    "HDR:Status",
    "HDR:SubType",
    "HDR:Subref",
    "HDR:Tax",
    "HDR:Total",
    "HDR:Type",
    "HDR:User",
    "HDR:Weight",
};

// What a window of invoices reads ahead: each invoice's lines, parties and
// offices, and its lines' jobs with their specifications.
constexpr WindowRead kInvoiceWindowReads[] = {
    WalkAhead("ITEMS", "HeaderIDItemNoKey"),
    FetchAhead("CLIENT", "ClientIDKey", "HDR:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "HDR:ContactID"),
    FetchAhead("OFFICE", "OfficeIDKey", "HDR:OfficeID"),
    FetchAhead("OFFICEALIAS", "OfficeIDKey", "HDR:DOfficeID"),
    FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("SPECTEXT", "OrderIDKey", "ITM:OrderID"),
};

constexpr DocumentKindRow InvoiceRow() {
  DocumentKindRow r = Gated(HeaderRow("invoices", tagset::kInvoices, false, "OutputInvoices", "PDFInvoices"),
                            "DEF:InvoiceApproval", "HDR:CheckedFlag");
  r.dispatch_disk_set = tagset::kDispatchWorking;
  r.dispatch_print = "PrintInvoices";
  r.domain_field = "HDR:DomainID";
  r.parent_field = "HDR:ParentID";
  r.stamp = kHeaderStamp;
  r.web = {"Order", "Invoice"};
  r.pdf_title = "Sales invoice";
  r.output_title = "Sales invoice";
  r.pdf_subject = "Sales invoice";
  r.own_method = "HDR:RespondBy";
  // A tagged invoice qualifies by being there and readable as it prints:
  // the tag copy reads what its steps read, not the whole record, and not
  // what the run reads for its pages besides (its lines, its client ...).
  r.qualify_reads = kInvoicePrintReads;
  r.print_reads = kInvoicePrintReads;
  // The steps after output need the invoice as stored and its row alone.
  r.document_alone_after_output = true;
  r.window_reads = kInvoiceWindowReads;
  return r;
}

// The header's fields a proposal's, delivery note's, proof note's and change
// order's steps read while it prints: the frame's (gate, owner, domain,
// parent, stamp, method, mail, sender and addressee, currency and the amounts
// converted into it) and the kinds' own; their designs' fields are the frame's.
constexpr std::string_view kHeaderPrintReads[] = {
    "HDR:CheckedFlag",
    "HDR:ClientID",
    "HDR:Code",
    "HDR:CompanyNo",
    "HDR:ContactID",
    "HDR:Currency",
    "HDR:CurrencyBalance",
    "HDR:CurrencyRate",
    "HDR:DCode",
    "HDR:DContactID",
    "HDR:DOfficeID",
    "HDR:DType",
    "HDR:DeliveryCost",
    "HDR:DeliverySell",
    "HDR:Description",
    "HDR:Document",
    "HDR:DomainID",
    "HDR:ExternalURL",
    "HDR:Extras",
    "HDR:Handling",
    "HDR:HeaderID",
    "HDR:InvoiceNet",
    "HDR:Name",
    "HDR:Net",
    "HDR:OfficeID",
    "HDR:Order",
    "HDR:OrderPointID",
    "HDR:ParentID",
    "HDR:Printed",
    "HDR:PrintedBy",
    "HDR:PrintedDate",
    "HDR:PrintedTime",
    "HDR:Reference",
    "HDR:Rep",
    "HDR:RespondBy",
    "HDR:SDiscount",
    "HDR:Shipping",
    "HDR:Status",
    "HDR:SubType",
    "HDR:Subref",
    "HDR:SupplierID",
    "HDR:Tax",
    "HDR:Total",
    "HDR:Type",
    "HDR:User",
    "HDR:Weight",
};

// The job's fields an acknowledgement's and a work sheet's steps read while
// it prints: the frame's (gate, owner, domain, stamp, title, mail) and the
// kinds' and the paperwork's (the job's related records, order point,
// pictures, tabs, web rule); their designs' fields are the frame's.
constexpr std::string_view kJobPrintReads[] = {
    "ORD:AckPrinted", "ORD:ActivityID", "ORD:CheckedFlag", "ORD:ClientID", "ORD:CompanyNo", "ORD:ContactID",
    "ORD:CreatedOn",  "ORD:Currency",   "ORD:DOfficeID",   "ORD:DateIn",   "ORD:DomainID",  "ORD:ImageFile",
    "ORD:InvoiceNo",  "ORD:JobType",    "ORD:JobTypeID",   "ORD:Name",     "ORD:Number",    "ORD:OfficeID",
    "ORD:OrderID",    "ORD:OrderNo",    "ORD:OrderType",   "ORD:Owner",    "ORD:PackType",  "ORD:Printed",
    "ORD:ProjectID",  "ORD:ProofFile",  "ORD:Quantity",    "ORD:QuoteID",  "ORD:Rep",       "ORD:Required",
    "ORD:Status",     "ORD:StockCode",  "ORD:StockItemID", "ORD:Title",
};

// What a window of proposals reads ahead: each proposal's lines (each then
// fetched by its own id), client, contact, company and the client's layout
// set; its lines' jobs and estimates, the estimates' specifications,
// opportunities and campaigns.
constexpr WindowRead kProposalWindowReads[] = {
    WalkAhead("ITEMS", "HeaderIDItemNoKey", {}, "ItemIDKey"),
    FetchAhead("CLIENT", "ClientIDKey", "HDR:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "HDR:ContactID"),
    FetchAhead("COMPANY", "CompanyNoKey", "HDR:CompanyNo"),
    FetchAhead("LAYOUTSET", "LayoutSetIDKey", "CLI:LayoutSetID"),
    FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("QUOTES", "QuoteIDKey", "ITM:QuoteID"),
    FetchAhead("SPECTEXT", "QuoteIDKey", "ITM:QuoteID"),
    FetchAhead("OPPORTUNITY", "OpportunityIDKey", "QTE:OpportunityID"),
    FetchAhead("CAMPAIGN", "CampaignIDKey", "QTE:CampaignID"),
};

// What a window of delivery notes reads ahead: each note's lines (and its
// first line by the note alone: whether it has any), client, delivery
// contact and point, the client's layout set; its lines' jobs with their
// specifications and their materials.
constexpr WindowRead kDeliveryWindowReads[] = {
    WalkAhead("ITEMS", "HeaderIDItemNoKey"),
    FetchAhead("ITEMS", "HeaderIDKey"),
    FetchAhead("CLIENT", "ClientIDKey", "HDR:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "HDR:DContactID"),
    FetchAhead("ORDERPOINTS", "OrderPointIDKey", "HDR:OrderPointID"),
    FetchAhead("LAYOUTSET", "LayoutSetIDKey", "CLI:LayoutSetID"),
    FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("SPECTEXT", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("MATERIAL", "MaterialIDKey", "ITM:MaterialID"),
};

// What a window of proof notes reads ahead: each note's lines by the note
// alone (its first names its job), client, contact and the client's layout
// set, and the job with its specification.
constexpr WindowRead kProofNoteWindowReads[] = {
    WalkAhead("ITEMS", "HeaderIDKey"),
    FetchAhead("CLIENT", "ClientIDKey", "HDR:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "HDR:ContactID"),
    FetchAhead("LAYOUTSET", "LayoutSetIDKey", "CLI:LayoutSetID"),
    FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("SPECTEXT", "OrderIDKey", "ITM:OrderID"),
};

// What a window of change orders reads ahead: each order's items (and its
// first item by the order alone: whether it has any), client, contact and
// the client's layout set; its items' jobs with their specifications and
// their materials.
constexpr WindowRead kChangeOrderWindowReads[] = {
    WalkAhead("ITEMS", "HeaderIDItemNoKey"),
    FetchAhead("ITEMS", "HeaderIDKey"),
    FetchAhead("CLIENT", "ClientIDKey", "HDR:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "HDR:ContactID"),
    FetchAhead("LAYOUTSET", "LayoutSetIDKey", "CLI:LayoutSetID"),
    FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("SPECTEXT", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("MATERIAL", "MaterialIDKey", "ITM:MaterialID"),
};

// A proposal's header is stamped once its PDF is written; its estimates
// by the kind's own step after it.
constexpr DocumentKindRow ProposalRow() {
  DocumentKindRow r = HeaderRow("proposals", tagset::kProposals, true, "OutputProposals", "PDFProposals");
  r.domain_field = "HDR:DomainID";
  r.stamp = kHeaderStamp;
  r.pdf_title = "Quote proposal";
  r.pdf_subject = "Quote proposal";
  // The estimates' files go only with the standing list.
  r.own_attachments = OwnAttachments::WithList;
  r.after_output_files = kProposalAfterOutput;
  r.print_reads = kHeaderPrintReads;
  r.window_reads = kProposalWindowReads;
  return r;
}

constexpr DocumentKindRow DeliveryRow() {
  DocumentKindRow r =
      HeaderRow("delivery notes", tagset::kDeliveryNotes, false, "OutputDeliveryNotes", "PDFDeliveryNotes");
  r.domain_field = "HDR:DomainID";
  r.parent_field = "HDR:ParentID";
  r.stamp = kHeaderStamp;
  r.web = {"Order", "Delivery"};
  r.pdf_title = "Delivery note";
  r.output_title = "Delivery note";
  r.pdf_subject = "Delivery note";
  r.print_reads = kHeaderPrintReads;
  r.window_reads = kDeliveryWindowReads;
  return r;
}

// A proof header is stamped once its note's PDF is written.
constexpr DocumentKindRow ProofNoteRow() {
  DocumentKindRow r =
      HeaderRow("proof notes", tagset::kProofNotes, true, "OutputProofNotes", "PDFProofNotes");
  r.domain_field = "HDR:DomainID";
  r.parent_field = "HDR:ClientID";
  r.stamp = kHeaderStamp;
  r.pdf_title = "Proof note";
  r.output_title = "Proof note";
  r.pdf_subject = "Proof note";
  // The proof file goes with every mail, ahead of the note's own PDF, which
  // goes when asked for.
  r.pdf_mailed_on_request = true;
  r.extras_before_pdf = true;
  r.print_reads = kHeaderPrintReads;
  r.window_reads = kProofNoteWindowReads;
  return r;
}

// A change order's stamp records its PDF; it has no web task.
constexpr DocumentKindRow ChangeOrderRow() {
  DocumentKindRow r =
      HeaderRow("change orders", tagset::kChangeOrders, true, "OutputChangeOrders", "PDFChangeOrders");
  r.stamp = kHeaderStamp;
  r.pdf_title = "Change order";
  r.output_title = "Change order";
  r.pdf_subject = "Change order";
  r.print_reads = kHeaderPrintReads;
  r.window_reads = kChangeOrderWindowReads;
  return r;
}

// The header's fields a purchase order's steps read while it prints: the
// frame's, as an invoice's, and the kind's (its supplier or client, company,
// currency and the amounts converted into it).
constexpr std::string_view kPOrderPrintReads[] = {
    "HDR:CheckedFlag",  "HDR:ClientID",     "HDR:Code",         "HDR:CompanyNo",
    "HDR:ContactID",    "HDR:Currency",     "HDR:CurrencyRate", "HDR:CurrencyBalance",
    "HDR:DCode",        "HDR:DContactID",   "HDR:DOfficeID",    "HDR:DType",
    "HDR:DeliveryCost", "HDR:DeliverySell", "HDR:Description",  "HDR:Document",
    "HDR:DomainID",     "HDR:ExternalURL",  "HDR:Extras",       "HDR:Handling",
    "HDR:HeaderID",     "HDR:InvoiceNet",   "HDR:Name",         "HDR:Net",
    "HDR:OfficeID",     "HDR:Order",        "HDR:OrderPointID", "HDR:ParentID",
    "HDR:Printed",      "HDR:PrintedBy",    "HDR:PrintedDate",  "HDR:PrintedTime",
    "HDR:Reference",    "HDR:Rep",          "HDR:RespondBy",    "HDR:SDiscount",
    "HDR:Shipping",     "HDR:Status",       "HDR:SubType",      "HDR:Subref",
    "HDR:SupplierID",   "HDR:Tax",          "HDR:Total",        "HDR:Type",
    "HDR:User",         "HDR:Weight",
};

// What a window of purchase orders reads ahead: each order's lines (and
// its first line by the order alone: whether it has any), its client,
// supplier and contact, its lines' notes, materials, outwork and jobs with
// their specifications, and the jobs' estimates.
constexpr WindowRead kPOrderWindowReads[] = {
    WalkAhead("ITEMS", "HeaderIDItemNoKey"),
    FetchAhead("ITEMS", "HeaderIDKey"),
    FetchAhead("CLIENT", "ClientIDKey", "HDR:ClientID"),
    FetchAhead("SUPPLIER", "SupplierIDKey", "HDR:SupplierID"),
    FetchAhead("CONTACT", "ContactIDKey", "HDR:ContactID"),
    FetchAhead("NOTES", "ItemIDKey", "ITM:ItemID"),
    FetchAhead("MATERIAL", "MaterialIDKey", "ITM:MaterialID"),
    FetchAhead("OUTWORK", "OutworkIDKey", "ITM:OutworkID"),
    FetchAhead("ORDERS", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("SPECTEXT", "OrderIDKey", "ITM:OrderID"),
    FetchAhead("QUOTES", "QuoteIDKey", "ORD:QuoteID"),
};

constexpr DocumentKindRow POrderRow() {
  DocumentKindRow r =
      Gated(HeaderRow("purchase orders", tagset::kPurchaseOrders, true, "OutputPOrders", "PDFPOrders"),
            "DEF:POrderApproval", "HDR:CheckedFlag");
  r.stamp = kHeaderStamp;
  r.pdf_title = "Purchase order";
  r.qualify_reads = kPOrderPrintReads;  // as an invoice's
  r.print_reads = kPOrderPrintReads;
  r.output_title = "Purchase order";
  r.pdf_subject = "Purchase order";
  r.window_reads = kPOrderWindowReads;
  return r;
}

// The job's fields a job ticket's steps read while it prints: the frame's
// (gate, stamp, title, owner, mail) and the paperwork's and the ticket's
// (the job's related records, order point, sections, pictures, tabs and
// rules).
constexpr std::string_view kJobTicketPrintReads[] = {
    "ORD:CheckedFlag", "ORD:ClientID", "ORD:CompanyNo", "ORD:ContactID", "ORD:Currency",  "ORD:DOfficeID",
    "ORD:DateIn",      "ORD:DomainID", "ORD:ImageFile", "ORD:InvoiceNo", "ORD:JobType",   "ORD:JobTypeID",
    "ORD:Name",        "ORD:Number",   "ORD:OfficeID",  "ORD:OrderID",   "ORD:OrderNo",   "ORD:OrderType",
    "ORD:Owner",       "ORD:PackType", "ORD:Printed",   "ORD:ProjectID", "ORD:ProofFile", "ORD:Quantity",
    "ORD:QuoteID",     "ORD:Rep",      "ORD:Required",  "ORD:Status",    "ORD:Title",
};

// A work sheet reads the job as an acknowledgement does, and lays it out by
// its delivery points.
constexpr std::string_view kWorkSheetPrintReads[] = {
    "ORD:AckPrinted",     "ORD:ActivityID", "ORD:CheckedFlag", "ORD:ClientID",    "ORD:CompanyNo",
    "ORD:ContactID",      "ORD:CreatedOn",  "ORD:Currency",    "ORD:DOfficeID",   "ORD:DateIn",
    "ORD:DeliveryPoints", "ORD:DomainID",   "ORD:ImageFile",   "ORD:InvoiceNo",   "ORD:JobType",
    "ORD:JobTypeID",      "ORD:Name",       "ORD:Number",      "ORD:OfficeID",    "ORD:OrderID",
    "ORD:OrderNo",        "ORD:OrderType",  "ORD:Owner",       "ORD:PackType",    "ORD:Printed",
    "ORD:ProjectID",      "ORD:ProofFile",  "ORD:Quantity",    "ORD:QuoteID",     "ORD:Rep",
    "ORD:Required",       "ORD:Status",     "ORD:StockCode",   "ORD:StockItemID", "ORD:Title",
};

// What a window of job tickets reads ahead: each job's layers, items and
// delivery points, walked by the job and then fetched one by one by their
// own ids, and its outwork items, walked by the job and their type; its
// parties, specification and primary delivery point; its layers' notes and
// sections; the materials and suppliers its items name.
constexpr WindowRead kJobTicketWindowReads[] = {
    WalkAhead("LAYERS", "OrderIDSeqKey", {}, "LayerIDKey"),
    WalkAhead("ORDERITEMS", "OrderIDSequenceKey", {}, "ItemIDKey"),
    WalkAhead("ORDERPOINTS", "OrderIDRequiredKey", {}, "OrderPointIDKey"),
    {.way = WindowReadWay::Walk, .file = "ORDERITEMS", .key = "OrderIDTypeCodeKey", .then = "O"},
    FetchAhead("CLIENT", "ClientIDKey", "ORD:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "ORD:ContactID"),
    FetchAhead("QUOTES", "QuoteIDKey", "ORD:QuoteID"),
    FetchAhead("OFFICE", "OfficeIDKey", "ORD:OfficeID"),
    FetchAhead("OFFICEALIAS", "OfficeIDKey", "ORD:DOfficeID"),
    FetchAhead("SPECTEXT", "OrderIDKey"),
    {.way = WindowReadWay::Fetch, .file = "ORDERPOINTS", .key = "OrderIDPrimaryKey", .second = 1},
    FetchAhead("NOTES", "LayerIDKey", "LYR:LayerID"),
    FetchAhead("SECTIONS", "SectionIDKey", "LYR:SectionID"),
    FetchAhead("MATERIAL", "MaterialIDKey", "ORDI:MaterialID"),
    FetchAhead("SUPPLIER", "SupplierIDKey", "ORDI:SupplierID"),
};

// What a window of quotations reads ahead: each estimate's client, contact,
// job type, opportunity, campaign and specification, and the client's
// layout set.
constexpr WindowRead kQuotationWindowReads[] = {
    FetchAhead("CLIENT", "ClientIDKey", "QTE:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "QTE:ContactID"),
    FetchAhead("JOBTYPE", "JobTypeIDKey", "QTE:JobTypeID"),
    FetchAhead("OPPORTUNITY", "OpportunityIDKey", "QTE:OpportunityID"),
    FetchAhead("CAMPAIGN", "CampaignIDKey", "QTE:CampaignID"),
    FetchAhead("SPECTEXT", "QuoteIDKey"),
    FetchAhead("LAYOUTSET", "LayoutSetIDKey", "CLI:LayoutSetID"),
};

// What a window of acknowledgements reads ahead: each job's parties, its
// estimate's specification and its own (its tabs read it), its company and
// the client's layout set.
constexpr WindowRead kAcknowledgementWindowReads[] = {
    FetchAhead("CLIENT", "ClientIDKey", "ORD:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "ORD:ContactID"),
    FetchAhead("QUOTES", "QuoteIDKey", "ORD:QuoteID"),
    FetchAhead("OFFICE", "OfficeIDKey", "ORD:OfficeID"),
    FetchAhead("OFFICEALIAS", "OfficeIDKey", "ORD:DOfficeID"),
    FetchAhead("SPECTEXT", "QuoteIDKey", "ORD:QuoteID"),
    FetchAhead("SPECTEXT", "OrderIDKey"),
    FetchAhead("COMPANY", "CompanyNoKey", "ORD:CompanyNo"),
    FetchAhead("LAYOUTSET", "LayoutSetIDKey", "CLI:LayoutSetID"),
};

// What a window of work sheets reads ahead: each job's parties, project,
// specification, company and primary delivery point; its items, walked by
// the job and then fetched one by one by their own ids, and the labour,
// materials, outwork and suppliers they name.
constexpr WindowRead kWorkSheetWindowReads[] = {
    FetchAhead("CLIENT", "ClientIDKey", "ORD:ClientID"),
    FetchAhead("CONTACT", "ContactIDKey", "ORD:ContactID"),
    FetchAhead("QUOTES", "QuoteIDKey", "ORD:QuoteID"),
    FetchAhead("OFFICE", "OfficeIDKey", "ORD:OfficeID"),
    FetchAhead("OFFICEALIAS", "OfficeIDKey", "ORD:DOfficeID"),
    FetchAhead("PROJECTS", "ProjectIDKey", "ORD:ProjectID"),
    FetchAhead("SPECTEXT", "OrderIDKey"),
    FetchAhead("COMPANY", "CompanyNoKey", "ORD:CompanyNo"),
    {.way = WindowReadWay::Fetch, .file = "ORDERPOINTS", .key = "OrderIDPrimaryKey", .second = 1},
    WalkAhead("ORDERITEMS", "OrderIDSequenceKey", {}, "ItemIDKey"),
    FetchAhead("LABOUR", "LabourIDKey", "ORDI:LabourID"),
    FetchAhead("MATERIAL", "MaterialIDKey", "ORDI:MaterialID"),
    FetchAhead("OUTWORK", "OutworkIDKey", "ORDI:OutworkID"),
    FetchAhead("SUPPLIER", "SupplierIDKey", "ORDI:SupplierID"),
};

// A kind whose Qualifies reads nothing of the job tests a tagged job by its
// id alone, not by a record of hundreds of fields.
constexpr std::string_view kJobIdAlone[] = {"ORD:OrderID"};

constexpr std::array kKindRows = {
    // The quotation dispatcher walks a disk set of its own: the printed
    // quotations it calls copy theirs into the estimates' set.
    DocumentKindRow{.kind = "quotations",
                    .document_file = "QUOTES",
                    .id_field = "QTE:QuoteID",
                    .id_key = "QuoteIDKey",
                    .gate_switch = "DEF:QuoteApproval",
                    .gate_flag = "QTE:CheckedFlag",
                    .domain_field = "QTE:DomainID",
                    .parent_field = "QTE:ClientID",
                    .date_field = "QTE:CreatedOn",
                    .tag_set = tagset::kEstimates,
                    .dispatcher = "OutputQuotes",
                    .dispatch_disk_set = tagset::kDispatchWorking,
                    .stamp = {"QTE:Printed", "QTE:PrintedDate", "QTE:PrintedTime", "QTE:PrintedBy", ""},
                    .web = {"Quote", "Quote"},
                    .pdf_title_field = "QTE:Title",
                    .pdf_subject = "Estimate",
                    // A quotation's own files go unless ATTACHMENTS is 0.
                    .own_attachments = OwnAttachments::UnlessNone,
                    // The stamp, the web task (from the document's row) and
                    // the CRM link read the estimate alone.
                    .document_alone_after_output = true,
                    .crm_links = true,
                    .own_method = "QTE:RespondBy",
                    .qualify_reads = kQuotationReads,
                    .print_reads = kQuotationPrintReads,
                    // The quotation batch's letter merge reads the estimate,
                    // its contact, currency and specification as the letter
                    // printed them.
                    .printed_buffers = kQuotationBuffers,
                    .window_reads = kQuotationWindowReads},
    ProposalRow(),
    DocumentKindRow{.kind = "acknowledgements",
                    .document_file = "ORDERS",
                    .id_field = "ORD:OrderID",
                    .id_key = "OrderIDKey",
                    .gate_switch = "DEF:JobApproval",
                    .gate_flag = "ORD:CheckedFlag",
                    .domain_field = "ORD:DomainID",
                    .parent_field = "ORD:ClientID",
                    .date_field = "ORD:CreatedOn",
                    .tag_set = tagset::kJobs,
                    .empty_memory_set = true,
                    .dispatcher = "OutputAcknowledgements",
                    .dispatch_disk_set = tagset::kJobs,
                    .dispatch_pdf = "PDFAcknowledgements",
                    .stamp = {"ORD:AckPrinted", "", "", "", ""},
                    .web = {"Order", "Order"},
                    .pdf_subject = "Order confirmation",
                    .output_title = "Order acknowledgement",
                    .pdf_mailed_on_request = true,
                    .crm_links = true,
                    .print_reads = kJobPrintReads,
                    .window_reads = kAcknowledgementWindowReads},
    ChangeOrderRow(),
    DeliveryRow(),
    InvoiceRow(),
    POrderRow(),
    ProofNoteRow(),
    // A job is stamped once its ticket was output, whatever SETPRINTED says;
    // each PDF is titled by its own job.
    DocumentKindRow{.kind = "job tickets",
                    .document_file = "ORDERS",
                    .id_field = "ORD:OrderID",
                    .id_key = "OrderIDKey",
                    .gate_switch = "DEF:JobApproval",
                    .gate_flag = "ORD:CheckedFlag",
                    .parent_field = "ORD:ClientID",
                    .tag_set = tagset::kJobs,
                    .stamp = {"ORD:Printed", "", "", "", ""},
                    .pdf_title_field = "ORD:Title",
                    .pdf_subject = "Job tickets",
                    .printed_only = true,
                    .qualify_reads = kJobIdAlone,
                    .print_reads = kJobTicketPrintReads,
                    .window_reads = kJobTicketWindowReads},
    // A job is stamped printed once its work sheet was output; the host's
    // selection stays tagged.
    DocumentKindRow{.kind = "work sheets",
                    .document_file = "ORDERS",
                    .id_field = "ORD:OrderID",
                    .id_key = "OrderIDKey",
                    .gate_switch = "DEF:JobApproval",
                    .gate_flag = "ORD:CheckedFlag",
                    .parent_field = "ORD:ClientID",
                    .tag_set = tagset::kJobs,
                    .stamp = {"ORD:Printed", "", "", "", ""},
                    .pdf_title_field = "ORD:Title",
                    .pdf_subject = "Worksheets",
                    .printed_only = true,
                    .qualify_reads = kJobIdAlone,
                    .print_reads = kWorkSheetPrintReads,
                    .window_reads = kWorkSheetWindowReads},
};

// The previewer's options of a letter's printed twin.
constexpr std::array<std::uint8_t, 6> kLetterOptions{18, 0, 25, 128, 128, 114};

// The previewer's PDF texts of a twin titled by `title`, as the application's.
constexpr DocumentPdfTarget Titled(std::string_view title, std::string_view subject = "Report") {
  return {.title = title, .author = "Tolvan", .subject = subject, .keywords = title};
}

// A quotation without a method is e-mailed; a printed letter without one
// goes on paper. The designs are the type's standard ones; the PDF twin too
// starts from the caller's design; a document to be printed is the printed
// twin's.
constexpr DocumentTwinRow QuotationTwin(std::string_view procedure, DocumentTwin twin, std::string_view type,
                                        std::span<const std::string_view> files) {
  const bool pdf = twin == DocumentTwin::Pdf;
  return {.procedure = procedure,
          .kind = "quotations",
          .twin = twin,
          .spreadsheet_stem = "Quote",
          .blank_method = pdf ? "Email" : "PRINT",
          .type_name = type,
          .way = DesignWay::Standard,
          .previewer_options = pdf ? std::array<std::uint8_t, 6>{18, 0, 25, 132, 128, 123} : kLetterOptions,
          .previewer_corrections = false,
          // The shared structure's progress window is the printed twin's;
          // the PDF twin's has a title of its own.
          .progress_caption = pdf ? "Progress..." : "",
          .files = files,
          .own_method_elsewhere = pdf ? "Print" : "",
          .pdf_takes_callers_design = true};
}

constexpr DocumentTwinRow DetailedQuoteTwin(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  DocumentTwinRow t = QuotationTwin(pdf ? "PDFDetailedQuotes" : "PrintDetailedQuotes", twin,
                                    "Detailed quotes", kDetailedQuoteFiles);
  t.report_title = pdf ? "" : "PrintDetailedQuote";
  t.target = pdf ? Titled("Quote letter", "PDFDetailedQuotes") : Titled("Estimate letter", "PrintLetters");
  // A quotation letter takes FILENAME as its PDF's path, the printed one's
  // too (a batch is refused it).
  t.reads_file_name = true;
  return t;
}

constexpr DocumentTwinRow SummaryQuoteTwin(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  DocumentTwinRow t =
      QuotationTwin(pdf ? "PDFSummaryQuotes" : "PrintSummaryQuotes", twin, "Estimates", kSummaryQuoteFiles);
  t.pdf_print_destination = true;
  t.target = Titled("Estimate letter", pdf ? "PDFLetters" : "PrintLetters");
  // Under "ASPARENT" an estimate to be printed is the printed twin's, in
  // any spelling of "Print", and every other one the PDF twin's.
  t.own_method_here = pdf ? "" : "Print";
  // The run's fallback design is the request's default: its other design
  // is the detailed letters'.
  t.saved_design = DocumentSavedDesign::Default;
  return t;
}

// Both proposal twins write the proposal's PDF texts into the previewer's
// PDF; the printed one always reaches the previewer and sends nothing.
constexpr DocumentTwinRow ProposalTwin(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  return {.procedure = pdf ? "PDFProposals" : "PrintProposals",
          .kind = "proposals",
          .twin = twin,
          .always_previews = !pdf,
          .spreadsheet_stem = "Quote-proposal",
          .type_name = "Proposals",
          .report_title = pdf ? "Proposals" : "",
          .previewer_options = kLetterOptions,
          .previewer_corrections = false,
          .pdf_print_destination = true,
          .target = Titled("Estimate proposal"),
          .files = kProposalFiles,
          .saved_design = DocumentSavedDesign::LoadedElseDefault,
          .sends_document = pdf};
}

// The report title names the printer memory's section ("PrintInvoices15"):
// a printed twin's is its procedure's name, a PDF twin's is stated.
constexpr std::array kTwinRows = {
    DetailedQuoteTwin(DocumentTwin::Pdf),
    DetailedQuoteTwin(DocumentTwin::Printed),
    SummaryQuoteTwin(DocumentTwin::Pdf),
    SummaryQuoteTwin(DocumentTwin::Printed),
    ProposalTwin(DocumentTwin::Pdf),
    ProposalTwin(DocumentTwin::Printed),
    // Whether or not the request asks for the stamp, a written
    // acknowledgement is stamped.
    // Each twin titles its PDFs with a text of its own, not the job's title.
    DocumentTwinRow{.procedure = "PDFAcknowledgements",
                    .kind = "acknowledgements",
                    .stamp_always = true,
                    .pdf_title = "Order",
                    .type_name = "Acknowledgements",
                    .report_title = "Acknowledgements",
                    .files = kAcknowledgementFiles,
                    .saved_design = DocumentSavedDesign::LoadedElseDefault},
    // The printed acknowledgements send only their notices.
    DocumentTwinRow{.procedure = "PrintAcknowledgements",
                    .kind = "acknowledgements",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .pdf_title = "Order confirmation",
                    .spreadsheet_stem = "Acknowledgement",
                    .type_name = "Acknowledgements",
                    .pause_button = 6,
                    .files = kAcknowledgementFiles,
                    .saved_design = DocumentSavedDesign::LoadedElseDefault,
                    .sends_document = false},
    DocumentTwinRow{.procedure = "PDFChangeOrders",
                    .kind = "change orders",
                    .type_name = "Change orders",
                    .report_title = "ChangeOrders",
                    .files = kChangeOrderFiles},
    // Printed change orders are previewed (or go to the target chosen
    // there) whatever the method, and stamped whatever the request says.
    DocumentTwinRow{.procedure = "PrintChangeOrders",
                    .kind = "change orders",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Change-order",
                    .type_name = "Change orders",
                    .files = kChangeOrderFiles},
    // The PDF notes have report structures of their own.
    DocumentTwinRow{.procedure = "PDFDeliveryNotes",
                    .kind = "delivery notes",
                    .spreadsheet_stem = "Deliverynote",
                    .type_name = "Delivery notes",
                    .resource = "report$PDFDeliveryNotes_report",
                    .report_title = "DeliveryNotes",
                    .files = kDeliveryNoteFiles},
    // The printed notes address as the PDF ones with other fall-backs, are
    // stamped once printed, and send only their notices, never the note.
    DocumentTwinRow{.procedure = "PrintDeliveryNotes",
                    .kind = "delivery notes",
                    .twin = DocumentTwin::Printed,
                    .mail_row = "printed delivery notes",
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Deliverynote",
                    .type_name = "Delivery notes",
                    .files = kDeliveryNoteFiles,
                    .sends_document = false},
    // The portal reads an invoice's PDF where it lies. The previewer's PDF
    // takes the twin's title and subject, no author nor keywords, and the
    // application and the program as its creator and producer. Under
    // "ASPARENT" the printed twin takes the invoices that go on paper, the
    // PDF twin all the others.
    DocumentTwinRow{.procedure = "PDFInvoices",
                    .kind = "invoices",
                    .spreadsheet_stem = "Invoice",
                    .web_task_by_path = true,
                    .type_name = "Invoices",
                    .report_title = "Invoices",
                    .target = {.title = "Sales invoice",
                               .subject = "Sales invoice",
                               .creator = "Tolvan",
                               .producer = "Report"},
                    .files = kInvoiceFiles,
                    .own_method_elsewhere = "Print"},
    // The printed invoices always reach the previewer or the chosen target;
    // they send none of them.
    DocumentTwinRow{.procedure = "PrintInvoices",
                    .kind = "invoices",
                    .twin = DocumentTwin::Printed,
                    .always_previews = true,
                    .spreadsheet_stem = "Invoice",
                    .type_name = "Invoices",
                    .target = {.title = "KQ Report",
                               .subject = "PrintInvoices",
                               .creator = "report",
                               .producer = "PrintInvoices"},
                    .files = kInvoiceFiles,
                    .own_method_here = "Print",
                    .saved_design = DocumentSavedDesign::LoadedElseDefault,
                    .sends_document = false},
    // Both twins take the previewer's destination from the print mode; the
    // PDF twin's previewer numbers its pages and offers no spreadsheet.
    DocumentTwinRow{.procedure = "PDFPOrders",
                    .kind = "purchase orders",
                    .type_name = "Purchase orders",
                    .report_title = "PurchaseOrders",
                    .previewer_options = {18, 0, 1, 132, 128, 115},
                    .numbered_previewer = true,
                    .pdf_print_destination = true,
                    .spreadsheet_target = false,
                    .files = kPOrderFiles},
    // The printed orders are previewed whatever the method; each order's
    // attachments print after a completed preview. The printed run names
    // each PDF after its order, whatever FILENAME says, and sends nothing.
    DocumentTwinRow{.procedure = "PrintPOrders",
                    .kind = "purchase orders",
                    .twin = DocumentTwin::Printed,
                    .always_previews = true,
                    .spreadsheet_stem = "Purchase-order",
                    .type_name = "Purchase orders",
                    .files = kPOrderFiles,
                    .sends_document = false},
    DocumentTwinRow{.procedure = "PDFProofNotes",
                    .kind = "proof notes",
                    .type_name = "Proof notes",
                    .report_title = "ProofNotes",
                    .files = kProofNoteFiles,
                    .saved_design = DocumentSavedDesign::LoadedElseDefault},
    // The printed notes are previewed whatever the method and stamped once
    // written, whatever the request's SETPRINTED says; they send nothing.
    DocumentTwinRow{.procedure = "PrintProofNotes",
                    .kind = "proof notes",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Proof-note",
                    .type_name = "Proof notes",
                    .files = kProofNoteFiles,
                    .saved_design = DocumentSavedDesign::LoadedElseDefault,
                    .sends_document = false},
    DocumentTwinRow{.procedure = "PrintJobSheets",
                    .kind = "job tickets",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Jobsheet",
                    .type_name = "Job sheets",
                    .files = kJobTicketFiles,
                    .saved_design = DocumentSavedDesign::LoadedElseDefault},
    DocumentTwinRow{.procedure = "PrintWorkSheets",
                    .kind = "work sheets",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Order_worksheets",
                    .type_name = "Work sheets",
                    .target = {.title = "WorkSheet", .author = "report", .subject = "PrintWorkSheets"},
                    .files = kWorkSheetFiles,
                    .saved_design = DocumentSavedDesign::LoadedElseDefault},
};

// The tag-copy rules of the kinds' procedures: every printed twin copies its
// kind's set into the same set on disk; a dispatcher into its own disk set.
std::vector<tagset::TaggedCopy> MakeTaggedCopies() {
  std::vector<tagset::TaggedCopy> rules;
  for (const DocumentTwinRow& t : kTwinRows) {
    const DocumentKindRow* k = FindDocumentKindRow(t.kind);
    // A twin row without its kind's is refused at load (DocumentRowsFault).
    if (t.twin != DocumentTwin::Printed || !k) continue;
    rules.push_back({t.procedure, k->tag_set, k->tag_set, k->id_field, k->empty_memory_set});
  }
  for (const DocumentKindRow& k : kKindRows)
    if (!k.dispatcher.empty())
      rules.push_back({k.dispatcher, k.tag_set, k.dispatch_disk_set, k.id_field, k.empty_memory_set});
  return rules;
}

const tagset::TaggedCopySource kKindsCopyRules(&MakeTaggedCopies);

}  // namespace

std::span<const DocumentKindRow> DocumentKindRows() { return kKindRows; }
std::span<const DocumentTwinRow> DocumentTwinRows() { return kTwinRows; }

const DocumentKindRow* FindDocumentKindRow(std::string_view kind) {
  for (const auto& k : kKindRows)
    if (EqualsNoCase(k.kind, kind)) return &k;
  return nullptr;
}

const DocumentTwinRow* FindDocumentTwinRow(std::string_view procedure) {
  for (const auto& t : kTwinRows)
    if (EqualsNoCase(t.procedure, procedure)) return &t;
  return nullptr;
}

OwnFiles TwinOwnFiles(std::string_view procedure) {
  const DocumentTwinRow* t = FindDocumentTwinRow(procedure);
  if (!t) return OwnFiles::None;
  if (t->twin == DocumentTwin::Pdf) return OwnFiles::OrHardcopy;
  return t->always_previews ? OwnFiles::None : OwnFiles::OrPrinted;
}

std::string DocumentRowsFault(std::string_view procedure, DocumentTwin twin) {
  const std::string named = "The document procedure " + std::string(procedure);
  const DocumentTwinRow* t = FindDocumentTwinRow(procedure);
  if (!t) return named + " has no twin row in the document kinds' rows.";
  if (t->twin != twin)
    return named + " is registered as the " + (twin == DocumentTwin::Pdf ? "PDF" : "printed") +
           " twin, but its twin row says it is the " + (t->twin == DocumentTwin::Pdf ? "PDF" : "printed") +
           " one.";
  const DocumentKindRow* k = FindDocumentKindRow(t->kind);
  if (!k)
    return named + " has a twin row naming the kind \"" + std::string(t->kind) + "\", which has no kind row.";
  const std::string_view mail = t->mail_row.empty() ? k->kind : t->mail_row;
  if (!FindDocumentMailRow(mail))
    return named + " has a twin row naming the mail row \"" + std::string(mail) + "\", which is not there.";
  if (t->type_name.empty()) return named + " has a twin row naming no report type.";
  if (t->twin == DocumentTwin::Pdf && t->target.title.empty() && k->output_title.empty())
    return named + " has a twin row stating no PDF texts, and its kind row \"" + std::string(k->kind) +
           "\" no output title.";
  // A print read that names no field would leave a field the kind reads blank.
  const std::vector<std::string> reads(k->print_reads.begin(), k->print_reads.end());
  return UnknownReadFault(procedure, reads);
}

namespace {

void KindRowNames(RowNames& names, const DocumentKindRow& k) {
  names.File("its kind's document file", k.document_file)
      .Field("its kind's id field", k.id_field)
      .Key("its kind's id key", k.document_file, k.id_key)
      .Field("its kind's gate switch", k.gate_switch)
      .Field("its kind's gate flag", k.gate_flag)
      .Field("its kind's domain field", k.domain_field)
      .Field("its kind's parent field", k.parent_field)
      .Field("its kind's date field", k.date_field)
      .Field("its kind's stamp flag", k.stamp.flag)
      .Field("its kind's stamp date", k.stamp.date)
      .Field("its kind's stamp time", k.stamp.time)
      .Field("its kind's stamp user", k.stamp.by)
      .Field("its kind's stamp path", k.stamp.path)
      .Field("its kind's PDF title field", k.pdf_title_field)
      .Field("its kind's own method", k.own_method)
      .Fields("a field its kind's Qualifies reads", k.qualify_reads)
      .Fields("a field its kind reads while printing", k.print_reads)
      .Files("a file its kind writes after output", k.after_output_files)
      .Files("a file whose buffer its kind hands back", k.printed_buffers);
}

void MailRowNames(RowNames& names, const DocumentMailRow& m) {
  names.Field("its mail row's number", m.number)
      .Field("its mail row's revision", m.revision)
      .Field("its mail row's supplier suffix", m.supplier_suffix)
      .Key("its mail row's attachment key", "ATTACHMENTS", m.attachment_key)
      .Field("its mail row's attachment field",
             m.attachment_field.empty() ? std::string() : "ATT:" + std::string(m.attachment_field))
      .Field("its mail row's document id", m.document_id)
      .Field("its mail row's fall-back e-mail", m.fallback_email)
      .Field("its mail row's fall-back fax", m.fallback_fax)
      .Field("its mail row's rep", m.rep)
      .Field("its mail row's fall-back rep", m.rep_fallback)
      .Field("its mail row's manager", m.manager)
      .Field("its mail row's owner", m.owner)
      .Field("its mail row's estimator", m.estimator)
      .Field("its mail row's domain", m.domain)
      .Field("its mail row's sending user", m.from_user)
      .Field("its mail row's country code", m.country_code)
      .Field("its mail row's client subtype", m.client_subtype);
  // The templates are fields of the layout set.
  for (std::string_view tpl : {m.email_template, m.alternative_template, m.request_template,
                               m.service_template, m.client_template, m.notice_template, m.sms_template})
    if (!tpl.empty()) names.Field("a template of its mail row", "LYT:" + std::string(tpl));
}

}  // namespace

std::string DocumentNamesFault(std::string_view procedure, const DocumentTwinRow& twin,
                               const DocumentKindRow& kind, const DocumentMailRow& mail) {
  RowNames names("The document procedure " + std::string(procedure));
  names.Files("a file its twin row reads", twin.files);
  KindRowNames(names, kind);
  MailRowNames(names, mail);
  WindowReadNames(names, kind.window_reads);
  if (!names.Fault().empty()) return names.Fault();
  const std::string rows = WindowReadsFault(kind.window_reads, kind.document_file);
  return rows.empty() ? std::string()
                      : "The document procedure " + std::string(procedure) + "'s kind row: " + rows + ".";
}

std::string DocumentNamesFault(std::string_view procedure) {
  // A twin whose rows are not whole is refused by DocumentRowsFault.
  const DocumentTwinRow* t = FindDocumentTwinRow(procedure);
  const DocumentKindRow* k = t ? FindDocumentKindRow(t->kind) : nullptr;
  const DocumentMailRow* m = k ? FindDocumentMailRow(t->mail_row.empty() ? k->kind : t->mail_row) : nullptr;
  return m ? DocumentNamesFault(procedure, *t, *k, *m) : std::string();
}

namespace document_kind_detail {

bool Admit(std::string_view procedure, DocumentTwin twin) {
  std::string fault = DocumentRowsFault(procedure, twin);
  if (fault.empty()) {
    // The names are looked up once the whole library is loaded.
    CheckAtLoad([procedure] { return DocumentNamesFault(procedure); });
    return true;
  }
  RefuseAtLoad(std::move(fault));
  return false;
}

}  // namespace document_kind_detail

bool DocumentDefaults(DocumentSpec& d, std::string_view procedure) {
  const DocumentTwinRow* row = FindDocumentTwinRow(procedure);
  if (!row || !DocumentRowsFault(procedure, row->twin).empty()) return false;
  const DocumentTwinRow& t = *row;
  const DocumentKindRow& k = *FindDocumentKindRow(t.kind);
  const bool pdf = t.twin == DocumentTwin::Pdf;
  // The DocumentSpec holds both rows, whose flags the steps read from them; what
  // follows fills the DocumentSpec's own fields from the rows.
  d.kind_row = k;
  d.twin_row = t;
  d.SetTwin(t.twin, k.tag_set);
  d.mail_row = t.mail_row.empty() ? k.kind : t.mail_row;
  d.id_field = k.id_field;
  d.id_key = k.id_key;
  d.gate_switch = k.gate_switch;
  d.gate_flag = k.gate_flag;
  d.domain_field = k.domain_field;
  d.parent_field = k.parent_field;
  d.date_field = k.date_field;
  d.stamp = k.stamp;
  d.web = k.web;
  d.pdf_title_field = t.pdf_title.empty() ? k.pdf_title_field : std::string_view();
  d.pdf_title = t.pdf_title.empty() ? k.pdf_title : t.pdf_title;
  d.pdf_subject = k.pdf_subject;
  d.blank_method = t.blank_method;
  d.files.assign(t.files.begin(), t.files.end());
  d.qualify_reads.assign(k.qualify_reads.begin(), k.qualify_reads.end());
  d.print_reads.assign(k.print_reads.begin(), k.print_reads.end());
  d.own_method = k.own_method;
  d.own_method_elsewhere = t.own_method_elsewhere;
  d.own_method_here = t.own_method_here;
  d.crm_links = k.crm_links;
  d.after_output_files.assign(k.after_output_files.begin(), k.after_output_files.end());
  d.printed_buffers.assign(k.printed_buffers.begin(), k.printed_buffers.end());

  FrameSpec& s = d.frame;
  s.procedure = std::string(t.procedure);
  s.type_name = std::string(t.type_name);
  s.way = t.way;
  // The printed twin's report structures, which both twins read unless the
  // PDF twin has its own.
  if (!t.resource.empty()) {
    s.resource = std::string(t.resource);
  } else {
    std::string_view stem = t.procedure;
    stem.remove_prefix(pdf ? std::string_view("PDF").size() : std::string_view("Print").size());
    s.resource = "report$Print" + std::string(stem) + "_report";
  }
  s.previewer = t.previewer_corrections ? CorrectedPreviewer(s.procedure) : PreviewerTexts{};
  s.previewer.procedure = s.procedure;
  s.previewer.report_title = t.report_title.empty() ? s.procedure : std::string(t.report_title);
  s.previewer.options = t.previewer_options;
  if (t.numbered_previewer) {
    s.previewer.page_text = "PageNumber##";
    s.previewer.connector_text = "";
    s.previewer.new_palette = 256;
    s.previewer.restore_help = "TOLVAN.HLP";
  }
  // Only the printed twin remembers its printer; it asks where to print,
  // and so does a PDF twin whose row says so.
  s.printer_memory = !pdf;
  s.print_destination = !pdf || t.pdf_print_destination;
  s.progress_caption = std::string(t.progress_caption);
  s.pause_button = t.pause_button;
  s.spreadsheet_target = t.spreadsheet_target;
  // The previewer's PDF target: the row's texts, else the PDF twin's titled
  // by its kind, the printed twin's those of a plain report under its
  // procedure's name.
  DocumentPdfTarget target = t.target;
  if (target.title.empty())
    target =
        pdf ? Titled(k.output_title)
            : DocumentPdfTarget{
                  .title = "KQ Report", .author = "report", .subject = t.procedure, .keywords = t.procedure};
  s.output.pdf_title = std::string(target.title);
  s.output.pdf_author = std::string(target.author);
  s.output.pdf_subject = std::string(target.subject);
  s.output.pdf_keywords = std::string(target.keywords);
  s.output.pdf_creator = std::string(target.creator);
  s.output.pdf_producer = std::string(target.producer);
  if (!t.spreadsheet_stem.empty()) s.output.spreadsheet_stem = std::string(t.spreadsheet_stem);
  return true;
}

DocumentSpec TwinSpec(std::string_view procedure, DocumentShell shell) {
  DocumentSpec d;
  DocumentDefaults(d, procedure);
  d.frame.bands = std::move(shell.bands);
  d.frame.detail_band = shell.detail_band;
  d.frame.catalogue = std::move(shell.catalogue);
  d.tab_columns = shell.tab_columns;
  return d;
}

bool PaymentDue(std::string_view status) { return Upper(Trim(status)) != "PAID"; }

std::span<const DocumentMailRow> DocumentMailRows() { return kKinds; }

const DocumentMailRow* FindDocumentMailRow(std::string_view name) {
  for (const auto& k : kKinds)
    if (EqualsNoCase(k.name, name)) return &k;
  return nullptr;
}

}  // namespace tv::lib
