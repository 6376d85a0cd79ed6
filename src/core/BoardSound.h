#pragma once
// The sounds of the board and its cells go through here to the sound manager,
// so a test can hear what the board asked for without loading audio.
#include <functional>
#include <string>

namespace tintara {

void playBoardSound(const std::string& name);
// The rules' sound `name` as the observer hears it, voiced by `voice` (the
// chain's pitched step in place of the rules' match sound).
void playBoardSound(const std::string& name, const std::string& voice);

// Called with every name played; an empty function removes it.
void setBoardSoundObserver(std::function<void(const std::string&)> observer);

}  // namespace tintara
