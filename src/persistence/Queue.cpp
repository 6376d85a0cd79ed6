#include "persistence/Queue.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "base/Log.h"

namespace tintara {

struct Queue::State {
  bool debug = false;
  std::deque<EntryPtr> tasks;
  // Entries started and not yet reported; held here so a removed entry lives until it reports.
  std::vector<EntryPtr> started;
  bool pumping = false;
  bool pumpAgain = false;
};

namespace {

using StatePtr = std::shared_ptr<Queue::State>;

void pump(const StatePtr& state);

void finish(const std::weak_ptr<Queue::State>& weakState, const std::weak_ptr<Queue::Entry>& weakEntry) {
  auto state = weakState.lock();
  auto entry = weakEntry.lock();
  if (!state || !entry) return;
  auto& started = state->started;
  auto it = std::find(started.begin(), started.end(), entry);
  if (it == started.end()) return;  // a second report
  started.erase(it);
  // The reporting task is almost always the head: drop it without a scan, so a long
  // run of tasks stays linear.
  auto& tasks = state->tasks;
  if (!tasks.empty() && tasks.front() == entry)
    tasks.pop_front();
  else
    tasks.erase(std::remove(tasks.begin(), tasks.end(), entry), tasks.end());
  pump(state);
}

// The report of one entry; a report before the entry has started does nothing.
void bindCallback(const StatePtr& state, const Queue::EntryPtr& entry) {
  std::weak_ptr<Queue::State> weakState = state;
  std::weak_ptr<Queue::Entry> weakEntry = entry;
  entry->args->taskCallback = [weakState, weakEntry] { finish(weakState, weakEntry); };
}

// `entry` is held by value: the task may report at once, which drops it from the queue,
// and still go on using its own function and argument record until it returns.
void start(const StatePtr& state, Queue::EntryPtr entry) {
  state->started.push_back(entry);
  // Bound again: a record queued twice reports for the entry that runs now.
  bindCallback(state, entry);
  std::weak_ptr<Queue::State> weakState = state;
  std::weak_ptr<Queue::Entry> weakEntry = entry;
  if (state->debug) engine::log("Queue: start " + entry->name);
  try {
    entry->task(entry->args);
  } catch (...) {
    // A task that throws has ended: it must not hold the queue.
    finish(weakState, weakEntry);
    throw;
  }
}

// Starts the head when it is waiting. Runs as a loop so that a long run of tasks that
// report at once does not nest one call per task.
void pump(const StatePtr& state) {
  if (state->pumping) {
    state->pumpAgain = true;
    return;
  }
  state->pumping = true;
  struct Reset {
    Queue::State& s;
    ~Reset() { s.pumping = false; }
  } reset{*state};
  // A task that throws has ended; the tasks behind it still run, and the first failure
  // goes on to the caller afterwards.
  std::exception_ptr failure;
  do {
    state->pumpAgain = false;
    if (state->tasks.empty()) break;
    // One task at a time: a started task runs until it reports, even when it was removed.
    if (!state->started.empty()) break;
    try {
      start(state, state->tasks.front());
    } catch (...) {
      if (!failure) failure = std::current_exception();
      state->pumpAgain = true;
    }
  } while (state->pumpAgain);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Queue::Queue(QueueOptions options) : state_(std::make_shared<State>()) { state_->debug = options.debug; }

Queue::~Queue() {
  state_->tasks.clear();
  state_->started.clear();
}

Queue::EntryPtr Queue::addTask(Task task, std::shared_ptr<TaskArgs> args, std::string name) {
  if (!task) return nullptr;
  if (!args) args = std::make_shared<TaskArgs>();
  auto entry = std::make_shared<Entry>(Entry{std::move(task), std::move(args), std::move(name)});
  bindCallback(state_, entry);
  if (state_->debug) engine::log("Queue: add " + entry->name);
  state_->tasks.push_back(entry);
  if (state_->tasks.size() == 1) {
    auto state = state_;  // the task may destroy this queue
    pump(state);
  }
  return entry;
}

void Queue::removeTask(const EntryPtr& entry) {
  auto& tasks = state_->tasks;
  tasks.erase(std::remove(tasks.begin(), tasks.end(), entry), tasks.end());
}

const std::deque<Queue::EntryPtr>& Queue::queuedTasks() const { return state_->tasks; }

bool Queue::debug() const { return state_->debug; }
void Queue::setDebug(bool on) { state_->debug = on; }

}  // namespace tintara
