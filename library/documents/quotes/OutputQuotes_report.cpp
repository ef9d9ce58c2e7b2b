// The quotation dispatcher: the batch of the other kinds, with the quote's
// own record step. Each tagged quote is checked (approval, status, client),
// goes out as a detailed or a summary letter in the design its client's and
// job type's style choose, by its method; "WORD" quotes also become rows of
// the letter merge that runs when the batch window closes.
#include "library/documents/quotes/OutputQuotes_report.h"

#include <array>
#include <memory>

#include "library/documents/OrderPDFCRMLink_report.h"
#include "library/documents/batch_dispatch.h"
#include "library/framework/exports.h"
#include "library/output/quote_dispatch.h"
#include "library/output/quote_merge.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"
#include "platform/ini/ini.h"
#include "platform/office/merge.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib::dispatch {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

namespace output_quotes {

// The arguments after the group.
constexpr std::size_t kSupplierRequest = 4;

std::string UpperTrim(std::string_view s) { return tv::Upper(Trim(s)); }

}  // namespace output_quotes

const std::array<QuoteStyleRow, 4> kQuoteStyles{{
    {"JOBTYPE", "DETAILED", kDetailedType, DesignFrom::JobType, DesignFrom::OtherLayout, QuoteKind::Detailed},
    {"JOBTYPE", "*", kSummaryType, DesignFrom::JobType, DesignFrom::DefaultLayout, QuoteKind::Summary},
    {"SUMMARY", "", kSummaryType, DesignFrom::LayoutSummary, DesignFrom::DefaultLayout, QuoteKind::Summary},
    {"*", "", kDetailedType, DesignFrom::LayoutDetailed, DesignFrom::OtherLayout, QuoteKind::Detailed},
}};

const QuoteStyleRow& QuoteStyle(std::string_view client_style, std::string_view job_type_style) {
  const std::string client = output_quotes::UpperTrim(client_style),
                    job = output_quotes::UpperTrim(job_type_style);
  for (const QuoteStyleRow& r : kQuoteStyles) {
    if (r.client_style != "*" && r.client_style != client) continue;
    if (!r.job_type_style.empty() && r.job_type_style != "*" && r.job_type_style != job) continue;
    return r;
  }
  return kQuoteStyles.back();
}

std::int32_t DesignOf(DesignFrom from, const OutputRequest& group) {
  switch (from) {
    case DesignFrom::JobType:
      return dict::TYP.QuoteLayout;
    case DesignFrom::LayoutSummary:
      return dict::LYT.SummaryQuoteLayout2;
    case DesignFrom::LayoutDetailed:
      return dict::LYT.DetailedQuoteLayout2;
    case DesignFrom::OtherLayout:
      return group.OTHERLAYOUT;
    case DesignFrom::DefaultLayout:
      return group.DEFAULTLAYOUT;
    case DesignFrom::LayoutRfq:
      return dict::LYT.QuoteLayout;
    case DesignFrom::LayoutSupplier:
      return dict::LYT.RFQLayout;
    case DesignFrom::SavedLayout:
      return group.SAVEDLAYOUT;
    case DesignFrom::LayoutProposal:
      return dict::LYT.ProposalLayout;
  }
  return 0;
}

std::string_view ProcedureFor(QuoteKind kind, bool printed) {
  if (kind == QuoteKind::Detailed) return printed ? "PrintDetailedQuotes" : "PDFDetailedQuotes";
  return printed ? "PrintSummaryQuotes" : "PDFSummaryQuotes";
}

namespace output_quotes {

bool ReadType(std::string_view name) {
  dict::Access::R_TYPES.Clear();
  dict::R_T.TypeName = name;
  return dict::Access::R_TYPES.TryFetch(dict::R_T_TypeNameKey) == lvl::Benign;
}

bool ReadDesign(std::int32_t number) {
  dict::R_D.DesignNumber = number;
  return number != 0 && dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey) == lvl::Benign;
}

class QuoteDispatcher : public Dispatcher {
 public:
  using Dispatcher::Dispatcher;

 protected:
  std::string DocumentName() const override {
    return "quote " + std::to_string(dict::QTE.Number) + std::string(Trim(dict::QTE.Revision.view()));
  }

  int TakeDocument() override {
    if (dict::DEF.QuoteApproval == 1 && dict::QTE.CheckedFlag == 0) return lvl::Benign;
    const bool supplier_request = Trim(Argument(kSupplierRequest)) == "1";
    if (!supplier_request) {
      if (Trim(dict::QTE.QuoteType.view()) == "Quote" && Trim(dict::QTE.Status.view()) == "Incomplete") {
        ui::Session& session = ui::Session::Current();
        session.Beep("exclamation");
        session.Message("WARNING: The status for quotation number " + std::to_string(dict::QTE.Number) +
                            std::string(Trim(dict::QTE.Revision.view())) +
                            " is currently set to \"Incomplete\"," + " this record has been ignored.",
                        "Quote status warning", ui::icon::Exclamation);
        return lvl::Benign;
      }
      if (dict::QTE.ClientID == 0) return lvl::Benign;
    }
    const std::string method = QuoteMethod(Group());
    dict::GlobalRequest = classlib::request::Process;
    ReadParties();

    const std::string document = DocumentName();
    const std::string style = UpperTrim(dict::CLI.QuoteStyle.view());
    const QuoteStyleRow& row = QuoteStyle(style, dict::TYP.QuoteStyle.view());
    if (!ReadType(row.report_type)) {
      Failed(document + ": no report type \"" + std::string(row.report_type) + "\"");
      return lvl::Benign;
    }
    QuoteKind kind = row.kind;
    if (!ReadDesign(DesignOf(row.first, Group()))) ReadDesign(DesignOf(row.second, Group()));
    if (dict::R_D.DesignNumber == 0) {
      // No design of the client's or the job type's: the standard design of
      // the style's own kind.
      const bool detailed = style == "DETAILED";
      if (ReadType(detailed ? kDetailedType : kSummaryType)) {
        ReadDesign(dict::R_T.StandardDesign);
        kind = detailed ? QuoteKind::Detailed : QuoteKind::Summary;
      }
    }

    const std::int32_t id = dict::QTE.QuoteID;
    if (method == "PRINT") {
      GatherPrint(ProcedureFor(kind, true), 3, id);
      return lvl::Benign;
    }
    std::string path;
    if (!CallDocument(ProcedureFor(kind, false), true, document, &path) || !Written(path)) return lvl::Benign;
    if (dict::SY.CRM == 1 && dict::QTE.ActivityID != 0) QuotePDFCRMLink();
    if (OutputMethod(Group()) == "WORD") {
      AddMergeRow();
      GoesOut();
    }
    return lvl::Benign;
  }

  // A quote a letter is merged for runs as a PDF of its own, quietly and
  // stamped printed.
  OutputRequest DocumentRequest(const OutputRequest& group) const override {
    OutputRequest request = group;
    if (QuoteMethod(group) == "WORD") {
      request.OUTPUTTO = "PDF";
      request.HARDCOPY = 0;
      request.EMAILNOTICE = 0;
      request.DISPLAYPROGRESS = 0;
      request.SETPRINTED = 1;
      // The letter the rows merge into is never the PDF's name.
      request.FILENAME = "";
    }
    return request;
  }

  // An unattended run of letters shows no window.
  bool Hidden() const override { return Group().DISPLAYPROGRESS == 0; }

  void Closing() override {
    if (!merge_) return;
    std::string filename(Trim(Group().FILENAME.view()));
    // The letters were the run's output: without them it did not complete.
    if (!merge_->Merge(filename)) Cancel();
    merge_.reset();
  }

 private:
  // How the quote in the buffer goes out: the group's method, or the
  // quote's own where the group defers to it ("ASPARENT"); e-mail when
  // neither says.
  static std::string QuoteMethod(const OutputRequest& group) {
    std::string method =
        OutputMethod(group) == "ASPARENT" ? UpperTrim(dict::QTE.RespondBy.view()) : OutputMethod(group);
    return method.empty() ? "EMAIL" : method;
  }

  // The quote's client, job type and layout set, each the quote's own or
  // none: nothing of the previous quote's stays for this one.
  void ReadParties() {
    if (dict::CLI.ClientID != dict::QTE.ClientID || dict::QTE.ClientID == 0) {
      dict::Access::CLIENT.Clear();
      dict::CLI.ClientID = dict::QTE.ClientID;
      if (dict::QTE.ClientID == 0 || dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey) != lvl::Benign)
        dict::Access::CLIENT.Clear();
    }
    if (dict::TYP.JobTypeID != dict::QTE.JobTypeID || dict::QTE.JobTypeID == 0) {
      dict::Access::JOBTYPE.Clear();
      dict::TYP.JobTypeID = dict::QTE.JobTypeID;
      if (dict::QTE.JobTypeID == 0 || dict::Access::JOBTYPE.TryFetch(dict::TYP_JobTypeIDKey) != lvl::Benign)
        dict::Access::JOBTYPE.Clear();
    }
    const std::int32_t set = dict::CLI.LayoutSetID;
    dict::Access::LAYOUTSET.Clear();
    if (set != 0) {
      dict::LYT.LayoutSetID = set;
      if (dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey) != lvl::Benign)
        dict::Access::LAYOUTSET.Clear();
    }
    dict::Access::R_DESIGN.Clear();
  }

  void AddMergeRow() {
    if (!merge_) {
      // The merged letter goes to the user's documents folder.
      word_ = std::make_unique<office::MSWORDCLASS>(std::string(Trim(dict::GLO::MyDocuments.view())));
      merge_ = std::make_unique<tv::output::QuoteMerge>(*word_, static_cast<long>(ProgressHandle()),
                                                        std::string(dict::INI.DataFolder.view()),
                                                        std::string(dict::GLO::PRINTING.view()));
    }
    // The estimate as its letter printed it; its client as stored.
    const std::int32_t client = dict::QTE.ClientID;
    dict::Access::CLIENT.Clear();
    dict::CLI.ClientID = client;
    if (client == 0 || dict::Access::CLIENT.TryFetch(dict::CLI_ClientIDKey) != lvl::Benign)
      dict::Access::CLIENT.Clear();
    merge_->AddRow(tv::output::MergeRow(tv::output::MergeColumns(), [](const std::string& label) -> Value {
      FieldRef ref = dict::FindFieldRef(label);
      return ref.valid() ? ref.Get() : Value("");
    }));
  }

  std::unique_ptr<office::MSWORDCLASS> word_;
  std::unique_ptr<tv::output::QuoteMerge> merge_;
};

}  // namespace output_quotes

std::unique_ptr<Dispatcher> MakeQuoteDispatcher(const DispatchKind& kind, std::vector<std::string> args) {
  return std::make_unique<output_quotes::QuoteDispatcher>(kind, std::move(args));
}

void SettleDefaultDesigns(OutputRequest& group) {
  // The group is packed: its numbers are read and written by value.
  auto settle = [&](std::string_view type, std::int32_t layout, std::string_view key) {
    if (!output_quotes::ReadType(type)) return layout;  // the caller's design stays
    if (output_quotes::ReadDesign(layout)) return layout;
    const auto remembered =
        static_cast<std::int32_t>(GetIniLong("SelectLetters", key, 0, dict::GLO::LocalINIFile.view()));
    if (output_quotes::ReadDesign(remembered)) return remembered;
    layout = dict::R_T.StandardDesign;
    output_quotes::ReadDesign(layout);
    return layout;
  };
  group.DEFAULTLAYOUT = settle(kSummaryType, group.DEFAULTLAYOUT, "DefaultLayout");
  group.OTHERLAYOUT = settle(kDetailedType, group.OTHERLAYOUT, "DetailedLayout");
}

}  // namespace tv::lib::dispatch

namespace tv::lib {

void OutputQuotes(std::string_view group, std::uint8_t first_quantity, std::string_view origination_caption,
                  std::uint8_t separate_origination, std::uint8_t supplier_request, std::string_view unused) {
  dispatch::Output("OutputQuotes", {std::string(group), std::to_string(first_quantity),
                                    std::string(origination_caption), std::to_string(separate_origination),
                                    std::to_string(supplier_request), std::string(unused)});
}

void PDFQuotes(std::string_view group_bytes, std::uint8_t supplier_request) {
  namespace dict = tv::dictionary;
  auto group = RequestFromBytes(group_bytes);
  if (!group) {
    OutputQuotes(group_bytes, 0, "", 0, supplier_request, "");  // says why
    return;
  }
  for (auto* rm : {&dict::Relate::SUPPLIER, &dict::Relate::R_TYPES, &dict::Relate::R_STDDES,
                   &dict::Relate::R_DESIGN, &dict::Relate::COMPANY, &dict::Relate::LAYOUTSET,
                   &dict::Relate::JOBTYPE, &dict::Relate::CLIENT, &dict::Relate::QUOTES})
    rm->Open();
  dict::Access::R_DESIGN.Clear();
  dict::Access::R_TYPES.Clear();
  dispatch::SettleDefaultDesigns(*group);
  group->OUTPUTTO = "PDF";
  OutputQuotes(RequestBytes(*group), 0, "", 0, supplier_request, "");
  for (auto* rm : {&dict::Relate::QUOTES, &dict::Relate::CLIENT, &dict::Relate::JOBTYPE,
                   &dict::Relate::LAYOUTSET, &dict::Relate::COMPANY, &dict::Relate::R_DESIGN,
                   &dict::Relate::R_STDDES, &dict::Relate::R_TYPES, &dict::Relate::SUPPLIER})
    rm->Close();
}

namespace output_quotes {
const Registration kOutputQuotes = Exported<&OutputQuotes>("OutputQuotes", OwnFiles::Only);
const Registration kPDFQuotes = Exported<&PDFQuotes>("PDFQuotes", OwnFiles::Only);
}  // namespace output_quotes

}  // namespace tv::lib
