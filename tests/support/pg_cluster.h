#pragma once
// A PostgreSQL cluster of the test run's own: initdb into a temporary folder
// (as an unprivileged user: when run as root, as "nobody"), a Unix socket in
// that folder and no TCP port, password logins with the password in a
// password file that this process's libpq reads (PGPASSFILE). One per
// process; Stop removes the folder.
#include <filesystem>
#include <string>

namespace tv::testing {

class PgCluster {
 public:
  static constexpr const char* kPassword = "tv-secret-Pw9";
  // Starts the process's own cluster, or, when the test run started one for
  // all its programs (TOLVAN_PG_CLUSTER_STATE names the file that says
  // where, see pg_cluster_main.cpp), uses that one.
  static void Start();
  // Stops and removes the cluster this process started (not a shared one).
  static void Stop();
  // For the test run's fixture: starts a cluster and records it (or why
  // there is none) in `state`; stops and removes the one `state` records.
  static int StartShared(const std::filesystem::path& state);
  static int StopShared(const std::filesystem::path& state);
  // Null when the cluster is running; else why not.
  static const std::string* Unavailable();
  // A URL to a new, empty database of that name (dropped first if present);
  // empty with `error` set when the server refused.
  static std::string FreshDatabase(const std::string& name, std::string& error);
  // A URL to a database on the cluster (existing or not).
  static std::string Url(const std::string& database, const std::string& user = "tolvan");
  static std::filesystem::path Root();  // the socket's folder
};

}  // namespace tv::testing
