#pragma once
// Where a thread begun for the run's sake runs first.
#include <sched.h>

namespace tv {

// A thread just begun runs on its maker's processor until the system moves
// it, which may leave it waiting there for milliseconds while another
// processor the process may use is idle. A thread its maker will wait on (a
// database opened ahead, a run's pages saved or compressed beside it) leaves
// `maker_cpu` (sched_getcpu() on the maker's thread) at once, when the
// process may use another, and may then go anywhere again.
inline void LeaveMakersProcessor(int maker_cpu) {
  cpu_set_t allowed;
  if (maker_cpu < 0 || maker_cpu >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
      !CPU_ISSET(maker_cpu, &allowed) || CPU_COUNT(&allowed) < 2)
    return;
  cpu_set_t others = allowed;
  CPU_CLR(maker_cpu, &others);
  if (::sched_setaffinity(0, sizeof others, &others) == 0)
    (void)::sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace tv
