#include "base/Services.h"

#include <stdexcept>

namespace tintara {
namespace {
Services* current = nullptr;
}  // namespace

Services::Services() : previous_(current) { current = this; }

Services::~Services() {
  // Still current while its entries go, so a destructor may reach the entries
  // made before its own. One made anew during the teardown goes as well.
  Services* const before = current;
  current = this;
  while (!order_.empty()) {
    const Entry entry = order_.back();
    order_.pop_back();
    slots_[entry.slot] = nullptr;
    entry.destroy(entry.object);
  }
  // Gone out of turn (not the newest): the newer ones keep their place.
  if (before == this) {
    current = previous_;
  } else {
    current = before;
    for (Services* s = before; s; s = s->previous_) {
      if (s->previous_ == this) {
        s->previous_ = previous_;
        break;
      }
    }
  }
}

void Services::adopt(std::size_t slot, void* object, void (*destroy)(void*)) {
  if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
  slots_[slot] = object;
  order_.push_back({slot, object, destroy});
}

Services& services() {
  if (!current) throw std::logic_error("tintara::services(): no services object (start-up or the test makes one)");
  return *current;
}

bool hasServices() { return current != nullptr; }

}  // namespace tintara
