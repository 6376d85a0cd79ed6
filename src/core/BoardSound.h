#pragma once
// The sounds of the board and its cells go through here to the sound manager,
// so a test can hear what the board asked for without loading audio.
#include <functional>
#include <string>

namespace tintara {

void playBoardSound(const std::string& name);

// Called with every name played; an empty function removes it.
void setBoardSoundObserver(std::function<void(const std::string&)> observer);

}  // namespace tintara
