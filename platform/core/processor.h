#pragma once
// Where a thread begun for the run's sake runs first.
#include <pthread.h>
#include <sched.h>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace tv {

// Begins `body` on a thread of its own that the caller will wait on (a
// database opened ahead, a run's pages saved or compressed beside it). A
// thread just begun is put on its maker's processor, and may wait there for
// milliseconds behind its maker while another processor the process may use
// is idle: it is begun on the others, when the process may use another, and
// may go anywhere again once it runs.
template <class Body>
std::thread ThreadApart(Body body) {
  cpu_set_t allowed, others;
  const int here = ::sched_getcpu();
  const bool apart = here >= 0 && here < CPU_SETSIZE &&
                     ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_ISSET(here, &allowed) &&
                     CPU_COUNT(&allowed) > 1;
  if (!apart) return std::thread(std::move(body));
  others = allowed;
  CPU_CLR(here, &others);
  // Held until the new thread is set apart: only then may it undo that.
  auto placing = std::make_shared<std::mutex>();
  std::unique_lock placed(*placing);
  std::thread thread([placing, allowed, body = std::move(body)]() mutable {
    { std::lock_guard wait(*placing); }
    (void)::sched_setaffinity(0, sizeof allowed, &allowed);
    body();
  });
  (void)::pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
  return thread;
}

}  // namespace tv
