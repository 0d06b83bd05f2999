#pragma once
// Interrupts a connection from a thread of its own once the time is up, so
// that a statement nothing else stops (no event reaches the program while it
// runs) ends its test as a failure, not a hang.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QueryWatchdog {
 public:
  QueryWatchdog(sqlite3* db, std::chrono::seconds limit)
      : thread_([this, db, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) sqlite3_interrupt(db);
        }) {}
  ~QueryWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  QueryWatchdog(const QueryWatchdog&) = delete;
  QueryWatchdog& operator=(const QueryWatchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};
