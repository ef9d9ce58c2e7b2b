#pragma once
// The host against a database server: `--database postgresql://...`.
#include <string>

#include "host/options.h"

namespace tv::host {

// Whether --database names a server rather than a database file.
bool UsesServer(const Options& o);
// Runs the command against the server; answers the exit code. demo-data
// builds the demo there in one server transaction.
int RunOnServer(const Options& o);

}  // namespace tv::host
