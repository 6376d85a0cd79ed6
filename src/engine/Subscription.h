#pragma once
// Subscriptions: what was started is what is stopped. A Subscription
// unsubscribes when it is destroyed or reset; keep it as a member of the owner.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(Subscription&& o) noexcept : unsubscribe_(std::exchange(o.unsubscribe_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      unsubscribe_ = std::exchange(o.unsubscribe_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (auto fn = std::exchange(unsubscribe_, nullptr)) fn();
  }
  bool active() const { return static_cast<bool>(unsubscribe_); }
  // Keeps the listener for the life of its source.
  void detach() { unsubscribe_ = nullptr; }

 private:
  std::function<void()> unsubscribe_;
};

using ListenerId = std::uint64_t;

// A list of listeners that is safe to change while it is being walked: a
// listener added during a dispatch is called from the next dispatch on; one
// removed during a dispatch is not called again, even later in the same walk.
template <typename Fn>
class ListenerList {
 public:
  ListenerId add(Fn fn) {
    const ListenerId id = ++state_->lastId;
    state_->entries.push_back({id, std::make_shared<Fn>(std::move(fn))});
    return id;
  }
  bool remove(ListenerId id) { return removeFrom(*state_, id); }
  void clear() {
    for (auto& e : state_->entries) e.fn.reset();
    if (state_->depth == 0) state_->entries.clear();
  }
  bool empty() const {
    for (auto& e : state_->entries)
      if (e.fn) return false;
    return true;
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (auto& e : state_->entries)
      if (e.fn) ++n;
    return n;
  }
  // Calls each listener in the order added; stops when `call` returns true
  // and reports whether it did.
  template <typename Call>
  bool dispatch(Call&& call) {
    auto state = state_;  // the list may be destroyed by a listener
    ++state->depth;
    bool stopped = false;
    const std::size_t n = state->entries.size();  // later additions wait for the next dispatch
    for (std::size_t i = 0; i < n && !stopped; ++i) {
      std::shared_ptr<Fn> fn = state->entries[i].fn;  // survives its removal during the call
      if (!fn) continue;
      stopped = call(*fn);
    }
    if (--state->depth == 0) compact(*state);
    return stopped;
  }
  // A subscription that removes `id` from this list unless the list has gone.
  Subscription subscription(ListenerId id) {
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) removeFrom(*s, id);
    });
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Fn> fn;
  };
  struct State {
    std::vector<Entry> entries;
    ListenerId lastId = 0;
    int depth = 0;
  };
  // Entries removed during a walk stay as empty slots until it ends.
  static bool removeFrom(State& s, ListenerId id) {
    for (auto& e : s.entries) {
      if (e.id == id && e.fn) {
        e.fn.reset();
        if (s.depth == 0) compact(s);
        return true;
      }
    }
    return false;
  }
  static void compact(State& s) {
    std::erase_if(s.entries, [](const Entry& e) { return !e.fn; });
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
