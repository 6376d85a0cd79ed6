/*
 * Runs jobs on a fixed set of threads. submit passes a job to enqueue, which refuses it at once
 * when the pool is full, and the destructor lets queued jobs finish before it joins.
 */
#include "scores/WorkerPool.h"

namespace scores {

WorkerPool::WorkerPool(unsigned threads, std::size_t queueLimit) : queueLimit_(queueLimit) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

bool WorkerPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    // Running jobs count as well: with 2 threads and a limit of 3, a sixth job is refused.
    if (stopping_ || queue_.size() + running_ >= threads_.size() + queueLimit_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    job();
    std::lock_guard lock(mutex_);
    --running_;
  }
}

}  // namespace scores
