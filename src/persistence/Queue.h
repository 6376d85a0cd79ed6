#pragma once
// A first-in, first-out queue of tasks run one at a time. A task is "running" from the
// moment it starts until it calls the `taskCallback` of its argument record; that call
// may come at once (a file write) or much later (a popup that reports when closed).
// Nothing times out. Everything runs on the one event thread.
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tintara {

// The argument record of a task. Derive from it to carry the task's own fields;
// the queue sets `taskCallback` when the task is added (a report before it starts does nothing).
struct TaskArgs {
  virtual ~TaskArgs() = default;
  // Reports the end of the task: the queue drops its entry and starts the next one.
  // Only the first call counts; calling it after the queue is gone does nothing.
  std::function<void()> taskCallback;
};

struct QueueOptions {
  bool debug = false;  // log a trace line on each add and start
};

class Queue {
 public:
  using Task = std::function<void(const std::shared_ptr<TaskArgs>& args)>;

  struct Entry {
    Task task;
    std::shared_ptr<TaskArgs> args;
    std::string name;  // informational only
  };
  using EntryPtr = std::shared_ptr<Entry>;

  explicit Queue(QueueOptions options = {});
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // Appends a task; an empty task is ignored silently (returns null). A null `args`
  // gets a plain TaskArgs. When the queue was empty the task runs at once, inside this call.
  EntryPtr addTask(Task task, std::shared_ptr<TaskArgs> args, std::string name);

  // Convenience for a task with its own argument type.
  template <typename Args>
  EntryPtr addTask(std::function<void(Args&)> task, std::shared_ptr<Args> args, std::string name) {
    if (!task) return nullptr;
    if (!args) args = std::make_shared<Args>();
    return addTask(
        [task = std::move(task)](const std::shared_ptr<TaskArgs>& a) { task(static_cast<Args&>(*a)); },
        std::static_pointer_cast<TaskArgs>(args), std::move(name));
  }

  // Removes that entry (by identity). Removing the running head starts nothing: the next
  // task still waits for the removed task's report.
  void removeTask(const EntryPtr& entry);

  // The entries in arrival order; the head is running (or was removed while running).
  const std::deque<EntryPtr>& queuedTasks() const;
  bool empty() const { return queuedTasks().empty(); }

  bool debug() const;
  void setDebug(bool on);

  struct State;  // internal; shared with the callbacks, which hold it weakly

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tintara
