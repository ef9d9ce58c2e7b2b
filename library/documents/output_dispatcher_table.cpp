// The kinds of documents output in batches: one row each, read by the one
// dispatcher. The document's file, id, approval gate, tag set and the
// procedures a row goes to are its kind's row (document_kind_rows.h), found
// by the dispatcher's name; here only what the dispatcher shows and joins.
#include "library/documents/output_dispatcher_table.h"

#include <array>

#include "library/documents/batch_dispatch.h"
#include "library/documents/document_kind_rows.h"
#include "library/framework/exports.h"
#include "library/framework/row_names.h"
#include "library/framework/tag_sets.h"
#include "platform/core/strfun.h"

namespace tv::lib::dispatch {
namespace output_dispatcher_table {

// The document's related records, joined by their keys and read again by their ids.
const Join kContact{"CONTACT", "ContactIDKey", "", 1, "ContactIDKey"};
const Join kClient{"CLIENT", "ClientIDKey", "", 1, "ClientIDKey"};
const Join kCurrency{"CURRENCY", "CurrencyKey", "", 1, "CurrencyIDKey"};
// Joined by one key and read again by another, as the currency is; the contact and the client use
// the same key for both.
const Join kJobOfHeader{"ORDERS", "NumberKey", "Order", 1, "OrderIDKey"};

const Prompt kReference{"Reference:", "HDR:Reference"};
const Prompt kClientName{"Client:", "HDR:Name"};
const Prompt kJobNo{"Job-no:", "HDR:Order"};
const Prompt kNet{"Net:", "HDR:Net"};
const Prompt kDetails{"Details:", "HDR:Description"};

// A dispatcher's window and joins; `opened` is kept open beside the tag
// file for the whole batch.
DispatchKind Kind(std::string_view procedure, std::string_view title, std::array<Prompt, 5> prompts,
                  std::vector<Join> joins, std::string_view opened) {
  // Sets only what every kind has. The argument list, sort key, order text and the other switches
  // keep DispatchKind's defaults until MakeKinds changes them on the returned row.
  DispatchKind k;
  k.procedure = procedure;
  k.title = title;
  for (int i = 0; i < 5; ++i) k.prompts[i] = prompts[static_cast<std::size_t>(i)];
  k.joins = std::move(joins);
  // Slot 0 is the kind's own file and slot 1 the tag file, so a kind that wants another file
  // opened overwrites slot 0 alone.
  k.opened[0] = opened;
  k.opened[1] = "TAGFILE_";
  return k;
}

DispatchKind Header(std::string_view procedure, std::string_view title, std::array<Prompt, 5> prompts,
                    std::vector<Join> joins) {
  return Kind(procedure, title, prompts, std::move(joins), "HEADER");
}

// What the dispatcher takes from its kind's row.
void TakeKindRow(DispatchKind& k) {
  // The names are compared without regard to case and the search does not stop at a hit, so the
  // last matching row would win. The pointer is used after the loop, so the rows must outlive it.
  // With no match the kind keeps its defaults.
  const DocumentKindRow* row = nullptr;
  for (const DocumentKindRow& r : DocumentKindRows())
    if (Upper(r.dispatcher) == Upper(k.procedure)) row = &r;
  if (row == nullptr) return;
  k.document_file = row->document_file;
  k.id_field = row->id_field;
  k.id_key = row->id_key;
  k.gate_switch = row->gate_switch;
  k.gate_flag = row->gate_flag;
  k.pdf_procedure = row->dispatch_pdf;
  k.print_procedure = row->dispatch_print;
  k.print_set = row->tag_set;
}

// Builds each kind by hand, then fills in the fields held by its document kind row. The procedure
// name is the link between the two, so it must be set before TakeKindRow runs and must agree with
// that row's dispatcher name.
std::vector<DispatchKind> MakeKinds() {
  std::vector<DispatchKind> kinds;

  DispatchKind ack = Kind(
      "OutputAcknowledgements", "Output acknowledgements",
      {Prompt{"Job-no:", "ORD:Number"}, Prompt{"Client:", "ORD:Name"}, Prompt{"Order-no:", "ORD:OrderNo"},
       Prompt{"Quantity:", "ORD:Quantity"}, Prompt{"Title:", "ORD:Title"}},
      {kContact,
       kClient,
       kCurrency,
       {"QUOTES", "QuoteIDKey", "", 1, "QuoteIDKey"},
       {"SPECTEXT", "OrderIDKey", "", 1, "SpecTextIDKey"}},
      "ACTIVITY");
  ack.acknowledgement = true;
  kinds.push_back(std::move(ack));

  kinds.push_back(Header("OutputChangeOrders", "Output change-orders",
                         {kReference, kClientName, kJobNo, kNet, kDetails},
                         {kJobOfHeader, kCurrency, kContact, kClient}));
  kinds.push_back(Header("OutputDeliveryNotes", "Output delivery-notes",
                         {kReference, kClientName, kJobNo, Prompt{"Weight:", "HDR:Weight"}, kDetails},
                         {kJobOfHeader, kContact, kClient}));

  DispatchKind invoices =
      Header("OutputInvoices", "Output sales-invoices", {kReference, kClientName, kJobNo, kNet, kDetails},
             {kJobOfHeader, kCurrency, kContact, kClient});
  // These are the types of the arguments after the group, in order: the one byte here is the
  // email_body that OutputInvoices hands over as its second text.
  invoices.args = {Arg::Byte};
  invoices.method_fields = {"HDR:RespondBy", "CLI:RespondBy"};
  kinds.push_back(std::move(invoices));

  DispatchKind orders =
      Header("OutputPOrders", "Output purchase-orders", {kReference, kClientName, kJobNo, kNet, kDetails},
             {{"SUPPLIER", "SupplierIDKey", "", 1, "SupplierIDKey"}, kJobOfHeader, kCurrency, kContact});
  // The client is not among this kind's joins; CLIENT is opened instead, in the slot where Header
  // put HEADER.
  orders.opened[0] = "CLIENT";
  orders.sort_key = "";
  orders.step_long = false;
  orders.estimate = 0;
  kinds.push_back(std::move(orders));

  DispatchKind proofs =
      Header("OutputProofNotes", "Output proof-notes",
             {kReference, kClientName, kJobNo, Prompt{"Order-no:", "ORD:OrderNo"}, kDetails},
             {kContact, kClient, kJobOfHeader});
  proofs.args = {Arg::Byte};
  kinds.push_back(std::move(proofs));

  DispatchKind proposals = Header("OutputProposals", "Output proposals",
                                  {kReference, kClientName, Prompt{"Subref:", "HDR:Subref"}, kNet, kDetails},
                                  {kCurrency, kContact, kClient});
  proposals.opened[0] = "LAYOUTSET";
  // The four entries follow OutputProposals' parameters after the group: first_quantity_only,
  // orig_caption, separate_origination and unused. Changing one side means changing the other.
  proposals.args = {Arg::Byte, Arg::String, Arg::Byte, Arg::String};
  // The sort key is emptied and an explicit order text given in its place; the quotes set an order
  // text but leave their sort key at its default.
  proposals.sort_key = "";
  proposals.order_text = "+HDR:Reference";
  proposals.step_long = false;
  kinds.push_back(std::move(proposals));

  DispatchKind quotes = Kind(
      "OutputQuotes", "Output quote letters",
      {Prompt{"Quote-no:", "QTE:Number", "QTE:Revision"}, Prompt{"Client:", "QTE:Name"},
       Prompt{"Subref:", "QTE:Subref"}, Prompt{"Quantity:", "QTE:Quantity1"}, Prompt{"Title:", "QTE:Title"}},
      {kCurrency,
       kContact,
       kClient,
       {"SPECTEXT", "QuoteIDKey", "", 1, "SpecTextIDKey"},
       {"JOBTYPE", "JobTypeIDKey", "", 1, "JobTypeIDKey"}},
      "QUOTES");
  quotes.args = {Arg::Byte, Arg::String, Arg::Byte, Arg::Byte, Arg::String};
  // The only kind that sets this switch, just as it is the only one with a word control and an
  // additional method.
  quotes.print_takes_args = true;
  quotes.method_fields = {"QTE:RespondBy"};
  // Revision follows Number, so the revisions of one quote come together: 100 revision 1, 100
  // revision 2, then 101 revision 1. The first prompt shows the same pair.
  quotes.order_text = "+QTE:Number,+QTE:Revision";
  quotes.word_control = "?SMWORD";
  quotes.more_methods = {"WORD"};
  kinds.push_back(std::move(quotes));
  // Done here, while the rows can still be changed: Kinds() hands them out as const.
  for (DispatchKind& k : kinds) TakeKindRow(k);
  return kinds;
}

// Every row's names held to the dictionary as the library loads.
const bool kNamesChecked = [] {
  // Stands below the joins and prompts because objects at namespace scope in one source file are
  // initialised in the order they are defined, and building the table copies them. Moved above
  // them, it could copy joins and prompts not yet constructed.
  CheckAtLoad([] {
    for (const DispatchKind& k : Kinds())
      if (std::string fault = DispatchNamesFault(k); !fault.empty()) return fault;
    // An empty text means no fault was found. It is spelled std::string() so that both returns
    // give the lambda the same type.
    return std::string();
  });
  return true;
}();

}  // namespace output_dispatcher_table

// Names the first dispatcher-side mismatch as text, or returns an empty text. It needs the kind
// row's fields already taken, since the document's file and key go into the view it checks.
std::string DispatchNamesFault(const DispatchKind& k) {
  RowNames names("The dispatcher " + std::string(k.procedure));
  // Its view: the tag rows, the document, then the document's related records.
  ViewSpec view{"TAGFILE_", {ViewJoin{std::string(k.document_file), std::string(k.id_key)}}, {}};
  view.joins.insert(view.joins.end(), k.joins.begin(), k.joins.end());
  names.View("its view", view).Field("its id field", k.id_field);
  // The key for reading a record again is checked apart from the join's own, against the same
  // file: for kJobOfHeader that is OrderIDKey in ORDERS, beside NumberKey.
  for (const Join& j : k.joins) names.Key("a join's id key", j.file, j.id_key);
  // Only the quotes' first prompt names a second field; the others pass on the default second
  // label.
  for (const Prompt& p : k.prompts)
    names.Field("a prompt's field", p.label).Field("a prompt's field", p.second_label);
  names.Files("a file it opens", k.opened)
      .Field("its gate switch", k.gate_switch)
      .Field("its gate flag", k.gate_flag)
      .Fields("a field of its method", k.method_fields);
  return names.Fault();
}

std::span<const DispatchKind> Kinds() {
  // Built once, at the first call, and never changed after, so the span and the pointers FindKind
  // returns stay valid while the program runs.
  static const std::vector<DispatchKind> kinds = output_dispatcher_table::MakeKinds();
  return kinds;
}

// Ignores case, as TakeKindRow does, and returns null for a name that no kind carries.
const DispatchKind* FindKind(std::string_view procedure) {
  for (const DispatchKind& k : Kinds())
    if (Upper(k.procedure) == Upper(procedure)) return &k;
  return nullptr;
}

}  // namespace tv::lib::dispatch

namespace tv::lib {

// Like the wrappers after it, passes its kind's name and its arguments as texts, the group first.
// The name must be one that MakeKinds gives a kind.
void OutputAcknowledgements(std::string_view group) {
  dispatch::Output("OutputAcknowledgements", {std::string(group)});
}
void OutputChangeOrders(std::string_view group) {
  dispatch::Output("OutputChangeOrders", {std::string(group)});
}
void OutputDeliveryNotes(std::string_view group) {
  dispatch::Output("OutputDeliveryNotes", {std::string(group)});
}
void OutputInvoices(std::string_view group, std::uint8_t email_body) {
  // The byte is promoted to int by to_string, so 1 becomes the text "1" and not a character with
  // that code. A group "A" with email_body 1 goes over as {"A", "1"}.
  dispatch::Output("OutputInvoices", {std::string(group), std::to_string(email_body)});
}
void OutputPOrders(std::string_view group) { dispatch::Output("OutputPOrders", {std::string(group)}); }
void OutputProofNotes(std::string_view group, std::uint8_t email_body) {
  dispatch::Output("OutputProofNotes", {std::string(group), std::to_string(email_body)});
}
void OutputProposals(std::string_view group, std::uint8_t first_quantity_only, std::string_view orig_caption,
                     std::uint8_t separate_origination, std::string_view unused) {
  // The unused text is still passed, which keeps the list in step with the four argument types of
  // the proposals' kind.
  dispatch::Output("OutputProposals",
                   {std::string(group), std::to_string(first_quantity_only), std::string(orig_caption),
                    std::to_string(separate_origination), std::string(unused)});
}

namespace output_dispatcher_table {
// Each exported name repeats the procedure name in the table and in its wrapper, so a rename has
// to reach all three, and the dispatcher name in the document kind row as well.
const Registration kAcknowledgements =
    Exported<&OutputAcknowledgements>("OutputAcknowledgements", OwnFiles::Only);
const Registration kChangeOrders = Exported<&OutputChangeOrders>("OutputChangeOrders", OwnFiles::Only);
const Registration kDeliveryNotes = Exported<&OutputDeliveryNotes>("OutputDeliveryNotes", OwnFiles::Only);
const Registration kInvoices = Exported<&OutputInvoices>("OutputInvoices", OwnFiles::Only);
const Registration kPOrders = Exported<&OutputPOrders>("OutputPOrders", OwnFiles::Only);
const Registration kProofNotes = Exported<&OutputProofNotes>("OutputProofNotes", OwnFiles::Only);
const Registration kProposals = Exported<&OutputProposals>("OutputProposals", OwnFiles::Only);
}  // namespace output_dispatcher_table

}  // namespace tv::lib
