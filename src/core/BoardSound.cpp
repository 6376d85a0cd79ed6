/*
 * Hands board sounds to the sound manager after telling an optional observer, which is kept in the
 * current Services object and goes with it.
 */
#include "core/BoardSound.h"

#include "base/Services.h"
#include "ui/SoundManager.h"

namespace tintara {

namespace {
struct BoardSoundState {
  std::function<void(const std::string&)> observer;
};
std::function<void(const std::string&)>& observer() { return services().get<BoardSoundState>().observer; }
}  // namespace

void playBoardSound(const std::string& name) { playBoardSound(name, name); }

void playBoardSound(const std::string& name, const std::string& voice) {
  // The observer gets the rules' name, the manager the voice actually played.
  if (observer()) observer()(name);
  SoundManager::playSound(voice);
}

void setBoardSoundObserver(std::function<void(const std::string&)> fn) { observer() = std::move(fn); }

}  // namespace tintara
