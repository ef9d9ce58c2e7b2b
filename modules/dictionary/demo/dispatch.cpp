// Demo rows for the batch dispatchers (headers 15001 on): invoices for both
// companies, one printed, one faxed by its client's method and one by the
// default; proposals whose references run C, A, B so that a batch shows
// them in reference order; the quote letter with placeholders in the
// printing folder, and the company's bank details the letter merges.
#include <zip.h>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {
namespace {

// A minimal word-processing document: a body of `paragraphs`, each one run.
bool QuoteLetter(const std::filesystem::path& path, std::initializer_list<std::string_view> paragraphs) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (z == nullptr) return false;
  std::string body;
  for (auto p : paragraphs)
    body += fmt::format("<w:p><w:r><w:t xml:space=\"preserve\">{}</w:t></w:r></w:p>", p);
  const std::pair<const char*, std::string> parts[] = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></"
       "Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>"},
  };
  for (const auto& [name, text] : parts) {
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    if (s == nullptr || zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8) < 0) {
      if (s != nullptr) zip_source_free(s);
      zip_discard(z);
      return false;
    }
  }
  return zip_close(z) == 0;
}

}  // namespace

bool FillDispatch(Writer& w, const std::filesystem::path& folder) {
  bool ok =
      QuoteLetter(folder / "Printing" / "Quote letter.docx",
                  {"&lt;Company&gt;", "&lt;Salutation&gt;,", "Our quotation &lt;Number&gt;: &lt;Title&gt;",
                   "Quantity &lt;Quantity1&gt; at &lt;Price1&gt;",
                   "Payment to sort code &lt;OurBankSort&gt;, account &lt;OurBankAcctNo&gt;"});
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  // The letter greets Acme's buyer by the salutation its estimates carry.
  for (const int quote : {1, 2})
    ok = ok && w.Change("QUOTES", "QuoteIDKey", "QuoteID", Value(quote), {{"Salutation", Value("Dear Sam")}});

  struct Header {
    int id;
    const char* type;
    const char* reference;
    int client;
    const char* code;
    const char* name;
    int company;
    const char* respond_by;
    const char* net;
    const char* description;
  };
  const Header headers[] = {
      // Invoices: printed by the header's own method, faxed by the client's
      // (client 1 has a fax number), and the default for a blank method.
      {15001, "SI", "15001", 1, "ACME", "Acme Widgets Ltd", 1, "Print", "420.00", "A5 leaflets"},
      {15002, "SI", "15002", 1, "ACME", "Acme Widgets Ltd", 1, "", "1890.00", "A4 brochure"},
      {15003, "SI", "15003", 2, "BLUE", "Bluebell Florists", 2, "", "65.00", "Business cards"},
      // Proposals, entered C, A, B.
      {15011, "PR", "C", 1, "ACME", "Acme Widgets Ltd", 1, "", "980.00", "Price list reprint"},
      {15012, "PR", "A", 3, "CAFE", "Caf\xE9 Lumi\xE8re", 1, "", "145.00", "Menu cards"},
      {15013, "PR", "B", 2, "BLUE", "Bluebell Florists", 2, "", "290.00", "Wedding stationery"},
  };
  for (const auto& h : headers)
    row("HEADER", {{"HeaderID", h.id},
                   {"Reference", h.reference},
                   {"Type", h.type},
                   {"ClientID", h.client},
                   {"Code", h.code},
                   {"Name", h.name},
                   {"CompanyNo", h.company},
                   {"Date", Day(2025, 3, 31)},
                   {"Description", h.description},
                   {"RespondBy", h.respond_by},
                   {"Net", Dec(h.net)},
                   {"ContactID", h.client},
                   {"Status", "Pending"}});
  return ok;
}

}  // namespace tv::dictionary::demo
