// The test run's PostgreSQL cluster, as a CTest fixture: `start STATE`
// before the first test that needs it, `stop STATE` after the last, whether
// the tests passed or not. STATE records where the cluster is.
#include <cstdio>
#include <string_view>

#include "tests/support/pg_cluster.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pg_cluster start|stop STATE\n");
    return 2;
  }
  std::string_view verb = argv[1];
  if (verb == "start") {
    int rc = tv::testing::PgCluster::StartShared(argv[2]);
    if (auto* why = tv::testing::PgCluster::Unavailable())
      std::printf("PostgreSQL tests will skip: %s\n", why->c_str());
    return rc;
  }
  if (verb == "stop") return tv::testing::PgCluster::StopShared(argv[2]);
  std::fprintf(stderr, "pg_cluster: unknown command %s\n", argv[1]);
  return 2;
}
