/*
 * Runs a throwaway PostgreSQL server for the tests, or attaches to one that another process
 * started. The outcome sits in file-level variables that Start fills and the other calls read, so
 * Start comes before Url and FreshDatabase. A shared cluster passes between processes through a
 * state file of one line, holding either the cluster's folder or the reason there is none.
 * StartShared writes that line, Start reads it in each test program, and StopShared rebuilds the
 * variables from it before stopping the server.
 */
#include "tests/support/pg_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/data/pg/connection.h"

namespace tv::testing {
namespace {

// Meaningful while g_running is false. This first text is what a caller sees before Start has run;
// each early return in Start replaces it.
std::string g_unavailable = "the test cluster was not started";
bool g_running = false;
std::filesystem::path g_root;  // temporary folder: data/, the socket, the log
std::filesystem::path g_bin;   // the server's programs
uid_t g_uid = 0;
gid_t g_gid = 0;
bool g_switch_user = false;

// TOLVAN_PG_BIN is taken as it stands, without a look inside. Otherwise the greatest folder name
// whose bin holds initdb wins: with 15 and 16 installed, 16. A missing parent folder sets `ec` and
// yields an empty path, which Start reports.
std::filesystem::path FindBin() {
  if (const char* env = std::getenv("TOLVAN_PG_BIN")) return env;
  std::filesystem::path best;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    auto bin = e.path() / "bin";
    if (std::filesystem::exists(bin / "initdb") &&
        (best.empty() || e.path().filename() > best.parent_path().filename()))
      best = bin;
  }
  return best;
}

// Runs a server program with an argument vector, as the cluster's user;
// output goes to the log. Answers the exit status.
int Run(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Opened before the user changes, so the log is created with the caller's rights. Appending
    // keeps the output of successive programs together.
    int log = ::open((g_root / "setup.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (g_switch_user) {
      // The order matters: changing groups needs root's rights, which setuid gives up. A failed
      // step ends the child, so a server program never goes on as root.
      if (setgroups(0, nullptr) != 0 || setgid(g_gid) != 0 || setuid(g_uid) != 0) _exit(126);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::chdir(g_root.c_str());
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit leaves the parent's buffered output and exit handlers,
    // copied by fork, alone.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed by a signal gives -1, as a failed fork does; callers test for anything but 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tail(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

}  // namespace

const std::string* PgCluster::Unavailable() { return g_running ? nullptr : &g_unavailable; }
std::filesystem::path PgCluster::Root() { return g_root; }

std::string PgCluster::Url(const std::string& database, const std::string& user) {
  return "postgresql://" + user + "@/" + database + "?host=" + g_root.string();
}

std::string PgCluster::FreshDatabase(const std::string& name, std::string& error) {
  data::Status st;
  // Connects to "postgres" because a session cannot drop the database it is in.
  auto c = data::pg::Connection::Open(Url("postgres"), st);
  if (!c) {
    error = st.message;
    return {};
  }
  // The two statements go separately, as neither may run inside a transaction block. The drop
  // fails while another session is still in the database; `st` then keeps that error and the
  // create is skipped.
  if (st = c->Exec("DROP DATABASE IF EXISTS \"" + name + "\""); st.ok())
    st = c->Exec("CREATE DATABASE \"" + name + "\" STRATEGY = FILE_COPY");
  if (!st.ok()) {
    error = st.message;
    return {};
  }
  return Url(name);
}

namespace {
bool g_shared = false;  // the cluster belongs to the test run's fixture

void UsePassFile(const std::filesystem::path& passfile) {
  setenv("PGPASSFILE", passfile.c_str(), 1);
  // libpq prefers PGPASSWORD to the password file, so an inherited value would hide the cluster's
  // own password.
  unsetenv("PGPASSWORD");
}
}  // namespace

void PgCluster::Start() {
  // An empty variable counts as unset. Once it names a file, no private cluster is started as a
  // fallback: a missing or empty file makes the cluster unavailable.
  if (const char* state = std::getenv("TOLVAN_PG_CLUSTER_STATE"); state && *state) {
    g_shared = true;
    std::ifstream in(state);
    std::string line;
    if (!in || !std::getline(in, line)) {
      g_unavailable = "the test run's cluster was not started (no " + std::string(state) + ")";
      return;
    }
    if (line.starts_with("unavailable: ")) {
      // The prefix StartShared writes is 13 characters long, so the rest is the reason.
      g_unavailable = line.substr(13);
      return;
    }
    g_root = line;
    g_bin = FindBin();
    g_running = true;
    UsePassFile(g_root / "client.pgpass");
    return;
  }
  g_bin = FindBin();
  if (g_bin.empty()) {
    g_unavailable = "no PostgreSQL server programs under /usr/lib/postgresql (install postgresql)";
    return;
  }
  // mkdtemp writes the final name over the X's, hence an array and not a literal. The short path
  // also keeps the socket's path within the system's limit of about a hundred bytes.
  char tmpl[] = "/tmp/tv_pg_XXXXXX";
  if (!mkdtemp(tmpl)) {
    g_unavailable = "cannot make a temporary folder for the test cluster";
    return;
  }
  g_root = tmpl;
  if (geteuid() == 0) {
    // The server refuses to run as root: the cluster belongs to "nobody".
    struct passwd* pw = getpwnam("nobody");
    if (!pw) {
      g_unavailable = "running as root and there is no user \"nobody\" to own the test cluster";
      return;
    }
    g_uid = pw->pw_uid;
    g_gid = pw->pw_gid;
    g_switch_user = true;
    // The folder changes hands before initdb runs, because initdb creates data/ in it as that
    // user.
    if (chown(g_root.c_str(), g_uid, g_gid) != 0) {
      g_unavailable = "cannot hand the test cluster's folder to \"nobody\"";
      return;
    }
  }
  ::chmod(g_root.c_str(), 0755);
  {
    std::ofstream pw(g_root / "pwfile");
    pw << kPassword << "\n";
  }
  ::chmod((g_root / "pwfile").c_str(), 0644);
  if (g_switch_user) ::chown((g_root / "pwfile").c_str(), g_uid, g_gid);
  auto data = g_root / "data";
  // The superuser's name must match Url's default user and the user in client.pgpass.
  int rc = Run({(g_bin / "initdb").string(), "-D", data.string(), "-U", "tolvan", "-E", "UTF8", "--locale=C",
                "--auth=scram-sha-256", "--pwfile=" + (g_root / "pwfile").string(), "--no-sync",
                "--no-instructions"});
  // Removed before the status is tested, so the password file goes after a failed initdb too.
  std::filesystem::remove(g_root / "pwfile");
  if (rc != 0) {
    g_unavailable = "initdb failed (" + std::to_string(rc) + "): " + Tail(g_root / "setup.log");
    return;
  }
  {
    // Appended because the last setting of a name wins in postgresql.conf. The block closes the
    // file before pg_ctl reads it.
    std::ofstream conf(data / "postgresql.conf", std::ios::app);
    conf << "\nlisten_addresses = ''\n"
         << "unix_socket_directories = '" << g_root.string() << "'\n"
         << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
         << "max_connections = 40\nshared_buffers = 32MB\n"
         // Building or replacing the demo locks every table and index in one
         // transaction.
         << "max_locks_per_transaction = 512\n";
  }
  // With -w, pg_ctl waits up to 60 seconds for the server to be ready, so a connection can follow
  // at once.
  rc = Run({(g_bin / "pg_ctl").string(), "-D", data.string(), "-l", (g_root / "server.log").string(), "-w",
            "-t", "60", "start"});
  if (rc != 0) {
    g_unavailable = "the test cluster did not start: " + Tail(g_root / "server.log");
    return;
  }
  g_running = true;
  // The client (this process) finds the password where libpq looks for it.
  auto passfile = g_root / "client.pgpass";
  {
    std::ofstream pf(passfile);
    pf << "*:*:*:tolvan:" << kPassword << "\n";
  }
  ::chmod(passfile.c_str(), 0600);
  // libpq ignores a password file open to group or others, so the mode is narrowed before the file
  // is put to use.
  UsePassFile(passfile);
}

// Also clears the folder of a start that failed halfway, when g_root is set but g_running is not.
// An immediate shutdown skips the final checkpoint, which is no loss as the data is deleted next;
// the wait keeps the removal from racing the server.
void PgCluster::Stop() {
  if (g_shared) return;
  if (g_running)
    Run({(g_bin / "pg_ctl").string(), "-D", (g_root / "data").string(), "-m", "immediate", "-w", "stop"});
  g_running = false;
  if (!g_root.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  }
}

int PgCluster::StartShared(const std::filesystem::path& state) {
  // With the variable set, Start would try to read the very file this call has to write.
  unsetenv("TOLVAN_PG_CLUSTER_STATE");
  Start();
  std::ofstream out(state);
  if (g_running)
    out << g_root.string() << "\n";
  else
    out << "unavailable: " << g_unavailable << "\n";
  // No server programs is a skip, not a failure: the tests say why.
  return out ? 0 : 1;
}

int PgCluster::StopShared(const std::filesystem::path& state) {
  std::ifstream in(state);
  std::string line;
  if (in && std::getline(in, line) && !line.starts_with("unavailable: ") && !line.empty()) {
    g_root = line;
    g_bin = FindBin();
    struct stat st {};
    // This is a new process, so the user to switch to is recovered from the folder's owner. pg_ctl
    // refuses to run as root.
    if (::stat(g_root.c_str(), &st) == 0 && geteuid() == 0 && st.st_uid != 0) {
      g_uid = st.st_uid;
      g_gid = st.st_gid;
      g_switch_user = true;
    }
    g_running = true;
    g_shared = false;
    Stop();
  }
  std::error_code ec;
  std::filesystem::remove(state, ec);
  return 0;
}

}  // namespace tv::testing
