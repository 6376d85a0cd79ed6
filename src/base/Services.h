#pragma once
// The module-wide services of one run (the texture and sound managers, the
// stores, the toast and notice queues, the focus, ...) are entries of one
// Services object. The program makes it before the engine and lets it go
// after; every test gets a fresh one. Each service keeps the functions the
// game calls and finds its own state with services().get<State>(): an entry is
// made on first use, so the entries are built in the order the services start,
// and they are destroyed in reverse. The registry knows no service's type, so
// it sits below every layer and each layer keeps its state private.
#include <atomic>
#include <cstddef>
#include <vector>

namespace tintara {

class Services {
 public:
  // The new object is the current one until it goes; then the one that was
  // current before it is again.
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The entry of type T, value-initialised on first use. A type private to one
  // file is that file's own entry.
  template <typename T>
  T& get() {
    const std::size_t slot = slotOf<T>();
    if (slot < slots_.size() && slots_[slot]) return *static_cast<T*>(slots_[slot]);
    // Made before it is filed: what its constructor uses is made first and so outlives it.
    T* made = new T();
    adopt(slot, made, [](void* p) { delete static_cast<T*>(p); });
    return *made;
  }
  template <typename T>
  bool has() const {
    const std::size_t slot = slotOf<T>();
    return slot < slots_.size() && slots_[slot];
  }
  std::size_t size() const { return order_.size(); }

 private:
  struct Entry {
    std::size_t slot;
    void* object;
    void (*destroy)(void*);
  };
  // Each type gets its slot once per process: a numbering, not a service.
  template <typename T>
  static std::size_t slotOf() {
    static const std::size_t slot = nextSlot_.fetch_add(1);
    return slot;
  }
  void adopt(std::size_t slot, void* object, void (*destroy)(void*));

  static inline std::atomic<std::size_t> nextSlot_{0};
  std::vector<void*> slots_;
  std::vector<Entry> order_;  // in the order made
  Services* previous_ = nullptr;
};

// The current services object; throws std::logic_error when there is none.
Services& services();
bool hasServices();

}  // namespace tintara
