/*
 * Checks that Queue runs one task at a time, in the order added, and moves on only when the
 * running task reports through its taskCallback. Most tests use a Recorder, whose late tasks leave
 * their callbacks in `pending`, so the test decides when each one finishes and reads the order of
 * starts from `log`. Other tests cover removal, early and repeated reports, exceptions, and tasks
 * or callbacks used after the report or after the queue itself is gone.
 */
#include "persistence/Queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tintara {
namespace {

// A task that records its start and keeps its callback, to report later.
struct Recorder {
  std::vector<std::string> log;
  // Callbacks stand in the order the late tasks started, not the order they were added. They stay
  // here after being called, so a test can report the same task twice.
  std::vector<std::function<void()>> pending;

  // The task returns without reporting, so for the queue it is still running until the test calls
  // its entry in `pending`. The lambda holds the Recorder's address, so the Recorder must not go
  // away while the task can still start.
  Queue::Task late(std::string name) {
    return [this, name](const std::shared_ptr<TaskArgs>& args) {
      log.push_back("start " + name);
      pending.push_back(args->taskCallback);
    };
  }
  Queue::Task atOnce(std::string name) {
    return [this, name](const std::shared_ptr<TaskArgs>& args) {
      log.push_back("run " + name);
      args->taskCallback();
    };
  }
};

TEST(QueueTest, LateReportHoldsTheNextTasksInOrder) {
  Queue queue;
  Recorder rec;
  queue.addTask(rec.late("a"), nullptr, "a");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a"})) << "the first task runs inside addTask";
  queue.addTask(rec.late("b"), nullptr, "b");
  queue.addTask(rec.atOnce("c"), nullptr, "c");
  EXPECT_EQ(rec.log.size(), 1u);
  // The running task counts as queued: a runs, b and c wait.
  EXPECT_EQ(queue.queuedTasks().size(), 3u);

  rec.pending.at(0)();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "start b"}));
  rec.pending.at(0)();  // a second report of "a" must not end "b"
  EXPECT_EQ(rec.log.size(), 2u);
  EXPECT_EQ(queue.queuedTasks().size(), 2u);

  // Entry 1 belongs to b. Its report starts c, which reports at once, so this single call empties
  // the queue.
  rec.pending.at(1)();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "start b", "run c"}));
  EXPECT_TRUE(queue.empty());
}

TEST(QueueTest, EmptyTaskIsIgnored) {
  Queue queue;
  Recorder rec;
  EXPECT_EQ(queue.addTask(Queue::Task{}, nullptr, "none"), nullptr);
  EXPECT_TRUE(queue.empty());
  queue.addTask(rec.late("a"), nullptr, "a");
  // The same with a task running: the empty one must not line up behind it, where it could never
  // report.
  EXPECT_EQ(queue.addTask(Queue::Task{}, nullptr, "none"), nullptr);
  EXPECT_EQ(queue.queuedTasks().size(), 1u);
}

TEST(QueueTest, ArgumentRecordCarriesTheCallbackAndOwnFields) {
  struct Message : TaskArgs {
    std::string text;
  };
  Queue queue;
  std::vector<std::string> shown;
  // This function takes its own record type by reference, not a shared pointer to TaskArgs, and
  // addTask must still hand it the Message that was passed along.
  std::function<void(Message&)> show = [&](Message& m) {
    shown.push_back(m.text);
    m.taskCallback();
  };
  auto first = std::make_shared<Message>();
  first->text = "one";
  auto second = std::make_shared<Message>();
  second->text = "two";
  queue.addTask(show, first, "showToast_1");
  queue.addTask(show, second, "showToast_2");
  EXPECT_EQ(shown, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(first->taskCallback) << "the queue stores the callback in the record";
}

TEST(QueueTest, WaitingRecordHasItsCallbackAndAnEarlyReportChangesNothing) {
  Queue queue;
  Recorder rec;
  queue.addTask(rec.late("a"), nullptr, "a");
  auto waiting = std::make_shared<TaskArgs>();
  queue.addTask(rec.late("b"), waiting, "b");
  ASSERT_TRUE(waiting->taskCallback) << "stored when the task is added";
  waiting->taskCallback();  // a report before the task has started
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a"}));
  EXPECT_EQ(queue.queuedTasks().size(), 2u);
  rec.pending.at(0)();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "start b"}));
  // The early report was not remembered: b started normally and ends only with this second one.
  rec.pending.at(1)();
  EXPECT_TRUE(queue.empty());
}

TEST(QueueTest, RemoveTaskByIdentity) {
  Queue queue;
  Recorder rec;
  queue.addTask(rec.late("a"), nullptr, "a");
  // The value addTask returns identifies the task for removeTask; the name plays no part in the
  // call.
  auto b = queue.addTask(rec.late("b"), nullptr, "b");
  queue.addTask(rec.late("c"), nullptr, "c");
  queue.removeTask(b);
  rec.pending.at(0)();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "start c"}));
}

TEST(QueueTest, RemovingTheRunningTaskKeepsTheNextWaitingForItsReport) {
  Queue queue;
  Recorder rec;
  auto a = queue.addTask(rec.late("a"), nullptr, "a");
  queue.addTask(rec.late("b"), nullptr, "b");
  // Removal takes a off the list but does not end it, so b may start only when a reports.
  queue.removeTask(a);
  EXPECT_EQ(rec.log.size(), 1u);
  rec.pending.at(0)();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "start b"}));
}

TEST(QueueTest, RemovedRunningTaskStillHoldsATaskAddedLater) {
  Queue queue;
  Recorder rec;
  auto a = queue.addTask(rec.late("a"), nullptr, "a");
  queue.removeTask(a);
  // An empty queue does not mean that nothing runs: a has been removed but has not reported yet.
  EXPECT_TRUE(queue.empty());
  queue.addTask(rec.late("b"), nullptr, "b");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a"})) << "only one task runs at a time";
  rec.pending.at(0)();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "start b"}));
}

TEST(QueueTest, ManyTasksReportingAtOnceDoNotNest) {
  Queue queue;
  Recorder rec;
  queue.addTask(rec.late("head"), nullptr, "head");
  int runs = 0;
  // All of these wait behind "head", and its one report has to run them all. If each report
  // started the next task in a nested call, the stack would grow with every one of the 100,000.
  for (int i = 0; i < 100000; ++i)
    queue.addTask([&runs](const std::shared_ptr<TaskArgs>& a) { ++runs; a->taskCallback(); }, nullptr, "t");
  rec.pending.at(0)();
  EXPECT_EQ(runs, 100000);
  EXPECT_TRUE(queue.empty());
}

TEST(QueueTest, TaskAddedByARunningTaskWaitsItsTurn) {
  Queue queue;
  std::vector<std::string> log;
  queue.addTask(
      [&](const std::shared_ptr<TaskArgs>& a) {
        log.push_back("outer begins");
        // The outer task is still on the stack here, so inner only lines up. It runs once outer
        // has reported and returned, yet before the outer addTask call returns.
        queue.addTask([&](const std::shared_ptr<TaskArgs>& b) { log.push_back("inner"); b->taskCallback(); },
                      nullptr, "inner");
        log.push_back("outer ends");
        a->taskCallback();
      },
      nullptr, "outer");
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "outer ends", "inner"}));
}

// A task may go on after reporting: its own function and argument record stay alive
// until it returns, also when it was started by the report of the task before it.
TEST(QueueTest, TaskMayUseItselfAfterReportingAtOnce) {
  struct Named : TaskArgs {
    std::string label;
  };
  Queue queue;
  Recorder rec;
  std::vector<std::string> log;
  auto task = [&log, tag = std::string("after the report")](const std::shared_ptr<TaskArgs>& a) {
    a->taskCallback();
    log.push_back(tag + ": " + static_cast<const Named&>(*a).label);
  };
  auto args = [](const char* label) {
    // The test keeps no pointer to this record, so the task can read its label after reporting
    // only if the queue side still holds it.
    auto named = std::make_shared<Named>();
    named->label = label;
    return named;
  };
  // "first" starts inside addTask and "waited" starts from head's report, so both ways of starting
  // a task are covered.
  queue.addTask(task, args("first"), "first");
  queue.addTask(rec.late("head"), nullptr, "head");
  queue.addTask(task, args("waited"), "waited");
  rec.pending.at(0)();
  EXPECT_EQ(log, (std::vector<std::string>{"after the report: first", "after the report: waited"}));
  EXPECT_TRUE(queue.empty());
}

TEST(QueueTest, ThrowingTaskDoesNotBlockTheQueue) {
  Queue queue;
  Recorder rec;
  // The first task runs inside addTask, so its exception comes out of that call. The task never
  // reported, yet it must not stay in the queue as the running one.
  EXPECT_THROW(queue.addTask([](const std::shared_ptr<TaskArgs>&) { throw std::runtime_error("boom"); },
                             nullptr, "bad"),
               std::runtime_error);
  EXPECT_TRUE(queue.empty());
  queue.addTask(rec.atOnce("next"), nullptr, "next");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"run next"}));
}

TEST(QueueTest, ThrowingTaskStartedByAReportLetsTheNextOneRun) {
  Queue queue;
  Recorder rec;
  queue.addTask(rec.late("a"), nullptr, "a");
  queue.addTask([](const std::shared_ptr<TaskArgs>&) { throw std::runtime_error("boom"); }, nullptr, "bad");
  queue.addTask(rec.atOnce("c"), nullptr, "c");
  // The report of a starts "bad", which throws. By the time the exception arrives here c has
  // already run, as the log shows.
  EXPECT_THROW(rec.pending.at(0)(), std::runtime_error) << "the failure reaches the one who reported";
  EXPECT_EQ(rec.log, (std::vector<std::string>{"start a", "run c"}));
  EXPECT_TRUE(queue.empty());
  queue.addTask(rec.atOnce("d"), nullptr, "d");
  EXPECT_EQ(rec.log.back(), "run d");
}

TEST(QueueTest, ReportAfterTheQueueIsGoneIsHarmless) {
  std::function<void()> callback;
  {
    Queue queue;
    // The callback is copied out and never called inside the block, so the queue is destroyed
    // while its task still counts as running.
    queue.addTask([&](const std::shared_ptr<TaskArgs>& a) { callback = a->taskCallback; }, nullptr, "a");
  }
  ASSERT_TRUE(callback);
  callback();
}

}  // namespace
}  // namespace tintara
