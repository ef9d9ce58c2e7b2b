#pragma once
// The dictionary module: its lifecycle entries, the configuration records and
// the demo database. Include "modules/dictionary/gen/records.h" for the record
// buffers and the Access:: / Relate:: managers of every file.
#include <filesystem>
#include <string>
#include <vector>

#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"

namespace tv {
class INIClass;
}

namespace tv::dictionary {

// Lifecycle entries, called by the report library's REPORT:INIT and
// REPORT:KILL with the objects the host handed over (either may be null).
void Init(classlib::ErrorClass* errors, INIClass* settings);
void Kill();
// Attaches the error manager to every file manager of the calling thread.
void SetErrorsOnAllFiles(classlib::ErrorClass* errors);

struct ModuleState {
  bool running = false;
  classlib::ErrorClass* errors = nullptr;
  INIClass* settings = nullptr;
};
const ModuleState& State();

// Reads the configuration records into their buffers: the settings record
// (TOLVAN), SYCONF, DEFAULTS and the current company's COMPANY row. A missing
// row leaves its buffer blank. Answers the error level of the first failure.
int LoadConfiguration();
// The files LoadConfiguration reads and the users' file a login reads next,
// as their schemas: what a connection made ahead may ask about and have the
// server plan while the program loads.
std::vector<const data::Schema*> ConfigurationSchemas();

struct DemoResult {
  bool ok = false;
  std::string message;  // why it failed
};
// Builds the demo database at `path`, replacing what is there. The file is
// written beside the target and moved into place only when complete, so a
// failure leaves the previous database as it was. Its documents, templates
// and attachments go to `files` (the data folder the database names as its
// own), by default the folder of `path`.
DemoResult CreateDemoDatabase(const std::filesystem::path& path, const std::filesystem::path& files = {});
// Whether the file is a demo database (marked so when it was built). Opens it
// read-only; a file that is not there or not a database is not the demo.
bool IsDemoDatabase(const std::filesystem::path& path);
inline constexpr int kDemoApplicationId = 0x544C5644;
inline constexpr const char* kDemoGroupName = "Tolvan Demo Print Group";

}  // namespace tv::dictionary
