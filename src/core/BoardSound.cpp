#include "core/BoardSound.h"

#include "ui/SoundManager.h"

namespace tintara {

namespace {
std::function<void(const std::string&)>& observer() {
  static std::function<void(const std::string&)> fn;
  return fn;
}
}  // namespace

void playBoardSound(const std::string& name) { playBoardSound(name, name); }

void playBoardSound(const std::string& name, const std::string& voice) {
  if (observer()) observer()(name);
  SoundManager::playSound(voice);
}

void setBoardSoundObserver(std::function<void(const std::string&)> fn) { observer() = std::move(fn); }

}  // namespace tintara
