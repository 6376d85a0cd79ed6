#pragma once
// A fixed number of threads and a bounded queue: replays are verified here, so that a
// burst of submissions waits in line instead of taking every core, and a full line is
// refused at once.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace scores {

class WorkerPool {
 public:
  // `queueLimit` tasks may wait while every thread is busy.
  WorkerPool(unsigned threads, std::size_t queueLimit);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The task's future, or nothing when the queue is full.
  template <typename R>
  std::optional<std::future<R>> submit(std::function<R()> task) {
    auto packaged = std::make_shared<std::packaged_task<R()>>(std::move(task));
    auto future = packaged->get_future();
    if (!enqueue([packaged] { (*packaged)(); })) return std::nullopt;
    return future;
  }

 private:
  bool enqueue(std::function<void()> job);
  void work();

  std::size_t queueLimit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace scores
