#pragma once
// A thread of its own that does jobs one at a time in the order they were
// handed in: page files saved while the next page is laid out, PDF pages
// compressed while the next is drawn. The thread is woken for a few jobs at a
// time, since waking it costs about as much as a small job, and at most twice
// that many wait, so memory stays flat however long the run.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/processor.h"

namespace tv {

template <class Job>
class OrderedWorker {
 public:
  // `work` runs on the worker's thread. `finished` runs after each job under
  // the worker's lock, told whether the job was done, so that the owner can
  // collect results and keep buffers for reuse; state it fills is read
  // through Locked. After the first failure the jobs behind it are passed
  // over, and the failure is rethrown to the caller.
  using Work = std::function<void(Job&)>;
  using Finished = std::function<void(Job&, bool done)>;

  OrderedWorker(Work work, Finished finished, std::size_t batch = 4)
      : work_(std::move(work)), finished_(std::move(finished)), batch_(batch) {}
  // Jobs still waiting are done before the thread ends.
  ~OrderedWorker() { Stop(false); }
  OrderedWorker(const OrderedWorker&) = delete;
  OrderedWorker& operator=(const OrderedWorker&) = delete;

  // Hands a job in; waits while the queue is full. Rethrows an earlier failure.
  void Push(Job job) {
    std::unique_lock lock(mutex_);
    wake_caller_.wait(lock, [&] { return jobs_.size() < 2 * batch_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = ThreadApart([this] { Loop(); });
    if (jobs_.size() >= batch_) wake_worker_.notify_one();
  }

  // Waits until every job handed in is done (or passed over).
  void Drain() {
    std::unique_lock lock(mutex_);
    wake_worker_.notify_one();  // for the jobs short of a batch
    wake_caller_.wait(lock, [&] { return jobs_.empty() && !busy_; });
  }

  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }
  // The failure, which is then forgotten.
  std::exception_ptr TakeFailure() {
    std::lock_guard lock(mutex_);
    return std::exchange(failure_, nullptr);
  }

  // Runs `f` under the lock `finished` runs under.
  template <class F>
  decltype(auto) Locked(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)();
  }

  // Ends the thread; with `drop_pending` the jobs not yet started are dropped.
  void Stop(bool drop_pending) noexcept {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      if (drop_pending) jobs_.clear();
    }
    wake_worker_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_worker_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      const bool skip = failure_ != nullptr;
      busy_ = true;
      lock.unlock();
      std::exception_ptr failed;
      if (!skip) {
        try {
          work_(job);
        } catch (...) {
          failed = std::current_exception();
        }
      }
      lock.lock();
      busy_ = false;
      if (failed && !failure_) failure_ = failed;
      finished_(job, !skip && !failed);
      wake_caller_.notify_all();
    }
  }

  Work work_;
  Finished finished_;
  std::size_t batch_;
  std::mutex mutex_;
  std::condition_variable wake_worker_, wake_caller_;
  std::deque<Job> jobs_;
  bool busy_ = false, stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace tv
