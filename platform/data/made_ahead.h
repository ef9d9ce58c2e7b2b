#pragma once
// One thing made ahead on a thread of its own (a server's connection, a
// database file opened and its schema read) while the program goes on, until
// the first ask for the same key takes it: as it would have been made then,
// its failure included. One at a time; what no ask takes is dropped as the
// program ends, its making finished first.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/core/processor.h"
#include "platform/data/status.h"

namespace tv::data {

template <class T, class Key>
class MadeAhead {
 public:
  using Make = std::function<std::unique_ptr<T>(Status&)>;

  MadeAhead() = default;
  MadeAhead(const MadeAhead&) = delete;
  MadeAhead& operator=(const MadeAhead&) = delete;
  ~MadeAhead() {
    if (maker_.joinable()) maker_.join();
  }

  // Starts making `key`'s thing, unless one is being made or waits to be
  // taken. What `make` throws is its failure.
  void Start(Key key, Make make) {
    std::lock_guard lock(mutex_);
    if (maker_.joinable() || taking_) return;
    key_ = std::move(key);
    made_.reset();
    status_ = {};
    // What the thread makes is read only after it is joined.
    maker_ = ThreadApart([this, make = std::move(make)] {
      Status st;
      std::unique_ptr<T> made;
      try {
        made = make(st);
      } catch (const std::exception& e) {
        st = Status::Of(Err::Driver, e.what());
      }
      made_ = std::move(made);
      status_ = std::move(st);
    });
  }

  // What was made for `key`, once made, and its status; nothing when none is
  // made (or being made) for that key.
  std::optional<std::unique_ptr<T>> Take(const Key& key, Status& status) {
    std::unique_lock lock(mutex_);
    if (!maker_.joinable() || taking_ || !(key_ == key)) return std::nullopt;
    taking_ = true;
    std::thread maker = std::move(maker_);
    lock.unlock();
    maker.join();
    lock.lock();
    taking_ = false;
    status = std::exchange(status_, {});
    return std::move(made_);
  }

 private:
  std::mutex mutex_;
  Key key_{};
  std::thread maker_;  // joinable: being made, or made and not taken
  bool taking_ = false;
  std::unique_ptr<T> made_;
  Status status_;
};

}  // namespace tv::data
