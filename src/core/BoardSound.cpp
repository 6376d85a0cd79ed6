/*
 * Plays a board sound by name, first passing the name to an optional observer held in one shared
 * static.
 */
#include "core/BoardSound.h"

#include "ui/SoundManager.h"

namespace tintara {

namespace {
std::function<void(const std::string&)>& observer() {
  static std::function<void(const std::string&)> fn;
  return fn;
}
}  // namespace

void playBoardSound(const std::string& name) {
  // Calling an empty std::function throws, hence the test.
  if (observer()) observer()(name);
  SoundManager::playSound(name);
}

void setBoardSoundObserver(std::function<void(const std::string&)> fn) { observer() = std::move(fn); }

}  // namespace tintara
