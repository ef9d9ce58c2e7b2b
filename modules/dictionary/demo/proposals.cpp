// Demo rows for proposals (headers 501 to 503): a letter of several
// estimates for Acme (one of its lines names an estimate that is gone), one
// for the café with a job on its first line and its menus priced each on
// its second, and one of the second company. Acme's
// layout set names a proposal design of its own; the café's names none. The
// standing attachments every proposal takes.
#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

bool FillProposals(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  const int acme =
      w.DesignVariant("Proposals", "Standard", "Proposal Acme", {{"Proposal", "Proposal for Acme Widgets"}});
  ok = acme != 0 &&
       w.Change("LAYOUTSET", "LayoutSetIDKey", "LayoutSetID", Value(21), {{"ProposalLayout", Value(acme)}});

  struct Header {
    int id;
    const char* reference;
    int client;
    const char* code;
    const char* name;
    int company;
    const char* user;
    const char* description;
  };
  const Header headers[] = {
      {501, "7001", 1, "ACME", "Acme Widgets Ltd", 1, "JSR", "Leaflets and brochure"},
      {502, "7002", 3, "CAFE", "Caf\xE9 Lumi\xE8re", 1, "", "Menu cards"},
      {503, "7003", 2, "BLUE", "Bluebell Florists", 2, "RPR", "Business cards"},
  };
  for (const auto& h : headers)
    row("HEADER", {{"HeaderID", h.id},
                   {"Reference", h.reference},
                   {"Type", "PR"},
                   {"ClientID", h.client},
                   {"Code", h.code},
                   {"Name", h.name},
                   {"CompanyNo", h.company},
                   {"Date", Day(2025, 4, 2)},
                   {"Description", h.description},
                   {"ContactID", h.client},
                   {"User", h.user},
                   {"Currency", "GBP"},
                   {"Status", "Pending"}});

  struct Line {
    int id, header, no, job, quote;
  };
  // 7001: estimates 1001A and 1002 around a line whose estimate is gone;
  // 7002: 1004, priced by the job, and 2101A, priced each.
  const Line lines[] = {{50111, 501, 1, 0, 1},     {50112, 501, 2, 0, 9999},  {50113, 501, 3, 0, 2},
                        {50211, 502, 1, 13003, 4}, {50212, 502, 2, 0, 20001}, {50311, 503, 1, 0, 3}};
  for (const auto& l : lines)
    row("ITEMS", {{"ItemID", l.id},
                  {"HeaderID", l.header},
                  {"ItemNo", l.no},
                  {"Type", "PR"},
                  {"OrderID", l.job},
                  {"QuoteID", l.quote}});

  // The standing attachments of every proposal.
  const auto standing = folder / "attachments" / "proposals";
  const auto terms = standing / "proposal-terms.pdf", portfolio = standing / "portfolio.pdf";
  ok = ok && DemoFile(terms, "Proposal terms") && DemoFile(portfolio, "Our portfolio");
  const std::string ini = (folder / "local.ini").string();
  ok = ok && PutIni("SelectProposals", "Attachment1", Value(terms.string()), ini) &&
       PutIni("SelectProposals", "Attachment2", Value(portfolio.string()), ini);
  return ok;
}

}  // namespace tv::dictionary::demo
