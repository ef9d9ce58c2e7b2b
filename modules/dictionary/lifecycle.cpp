#include <algorithm>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/SSEC__USER.h"
#include "modules/dictionary/gen/TOLVAN.h"
#include "platform/core/strfun.h"

namespace tv::dictionary {
namespace {
ModuleState g_state;
}

void Init(classlib::ErrorClass* errors, INIClass* settings) {
  g_state.running = true;
  g_state.errors = errors;
  g_state.settings = settings;
}

void Kill() {
  g_state.running = false;
  CloseThreadDatabase();
}

const ModuleState& State() { return g_state; }

void SetErrorsOnAllFiles(classlib::ErrorClass* errors) {
  for (const auto& f : Files()) f.access().SetErrors(errors);
}

std::vector<const data::Schema*> ConfigurationSchemas() {
  std::vector<const data::Schema*> schemas;
  for (const char* name : {"TOLVAN", "SYCONF", "DEFAULTS", "COMPANY", "SSEC::USER"})
    if (int i = FindFile(name); i >= 0 && SchemaOf(static_cast<std::size_t>(i)))
      schemas.push_back(SchemaOf(static_cast<std::size_t>(i)).get());
  return schemas;
}

namespace {

// The company file's buffer cleared, with the current company's number in
// it where one is named: the key to fetch it by, else -1.
int CompanyKeyInBuffer(classlib::FileManager& fm) {
  fm.Clear();
  auto no = fm.File().Field("CompanyNo");
  const int key = fm.Schema().FindKey("CompanyNoKey");
  if (!no.valid() || key < 0 || GLO::NONTHREADED.CompanyNo == 0) return -1;
  no.Set(Value(GLO::NONTHREADED.CompanyNo));
  return key;
}

}  // namespace

int LoadConfiguration() {
  // The files read here, and the users' file a login reads next, are
  // checked in one question on a server (none, where the connection made
  // ahead asked it already).
  data::Status st;
  const std::shared_ptr<data::Database> db = ThreadDatabase(st);
  // A question that fails costs nothing but time: each file is checked
  // again as it opens, and says why.
  if (db) (void)db->CheckAhead(ConfigurationSchemas());
  // On a server the reads below go to it together, each taken in as its own
  // read comes (the company's record too, where one is named): otherwise
  // each would wait on the server in turn.
  for (const char* name : {"TOLVAN", "SYCONF", "DEFAULTS"})
    if (auto* fm = FindFileManager(name)) {
      fm->Clear();
      fm->AskSetKeyAhead({fm->Schema().file, fm->Schema().PrimaryKeyIndex()});
    }
  if (auto* fm = FindFileManager("COMPANY"))
    if (const int key = CompanyKeyInBuffer(*fm); key >= 0) fm->AskFetchAhead({fm->Schema().file, key});
  // The user the login reads next, named in the users' buffer.
  if (!Trim(SUser_.User.view()).empty()) Access::SSEC::USER.AskFetchAhead(SUser__UserKey);
  // Behind them, what the records' orders are on the server: the login
  // reads by none, and a run's first sorted read takes the answer.
  if (db) db->AskOrdersAhead();
  // The first row of each file in its primary key's order is the one in use.
  for (const char* name : {"TOLVAN", "SYCONF", "DEFAULTS"}) {
    auto* fm = FindFileManager(name);
    if (!fm) continue;
    fm->Clear();
    int r = fm->Connect(true);
    if (r == classlib::level::Benign) {
      // Through the file manager, so that a fault is reported and remembered
      // as the thread's last file error; an empty file is no fault.
      const classlib::KeyRef primary{fm->Schema().file, fm->Schema().PrimaryKeyIndex()};
      r = fm->SetKey(primary);
      if (r == classlib::level::Benign) r = fm->Next();
      // The walk lets go of its statement: one left open would hold the
      // connection's read, so that every later read saw the database as it
      // was at this moment, and others' changes never.
      fm->File().Park();
      if (r != classlib::level::Benign) {
        if (fm->LastError() == static_cast<int>(data::Err::NotAvailable)) r = classlib::level::Benign;
        fm->Clear();
      }
    }
    // The first fault ends the loading, so that it stays the thread's last
    // file error for the caller to show.
    if (r != classlib::level::Benign) return r;
  }
  // The mail folders lie in the data folder unless the host named others:
  // e-mail and SMS templates, and the files documents attach.
  const std::filesystem::path data = Clip(INI.DataFolder.view());
  if (!data.empty()) {
    if (GLO::EMAIL.view().empty()) GLO::EMAIL = (data / "templates" / "email").string();
    if (GLO::SMS.view().empty()) GLO::SMS = (data / "templates" / "sms").string();
    if (GLO::NONTHREADED.AttachmentsFolder.view().empty())
      GLO::NONTHREADED.AttachmentsFolder = (data / "attachments").string();
    if (GLO::NONTHREADED.ImagesFolder.view().empty())
      GLO::NONTHREADED.ImagesFolder = (data / "images").string();
  }
  if (auto* fm = FindFileManager("COMPANY"))
    if (const int key = CompanyKeyInBuffer(*fm);
        key >= 0 && fm->TryFetch({fm->Schema().file, key}) != classlib::level::Benign)
      fm->Clear();
  return classlib::level::Benign;
}

}  // namespace tv::dictionary
