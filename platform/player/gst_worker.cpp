/*
 * Runs posted tasks one after another, in the order they were queued, on a single thread started
 * by the first post. The queue and both flags are shared under one mutex; one condition wakes the
 * thread for work or for quitting, the other tells the destructor that the loop has ended.
 */
#include "platform/player/gst_worker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace olmervane::platform {
namespace {

class Worker {
 public:
  Worker() : thread_([this] { Run(); }) {}
  // At exit, finishes the queued tear-downs so no pipeline is left running;
  // one that hangs is left behind rather than hanging the exit.
  ~Worker() {
    bool finished;
    {
      std::unique_lock lock(mutex_);
      quit_ = true;
      wake_.notify_one();
      finished = done_.wait_for(lock, std::chrono::seconds(5), [this] { return stopped_; });
    }
    if (finished)
      thread_.join();
    else
      thread_.detach();
  }

  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
        // An empty queue here means quitting; tasks still queued are run first.
        if (tasks_.empty()) {
          stopped_ = true;
          done_.notify_one();
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Runs without the lock, so new tasks can be posted meanwhile.
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stopped_ = false;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
  // Declared last: the thread starts in the constructor and needs the members above already built.
  std::thread thread_;
};

}  // namespace

void PostToGstWorker(std::function<void()> task) {
  static Worker worker;
  worker.Post(std::move(task));
}

}  // namespace olmervane::platform
