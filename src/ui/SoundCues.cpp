/*
 * Maps each board cue to a catalogue sound name and plays it through SoundManager.
 */
#include "ui/SoundCues.h"

#include <algorithm>

#include "ui/SoundManager.h"

namespace tintara::SoundCues {

std::string nameOf(SoundCue cue, int chainStep) {
  switch (cue) {
    // Steps outside the range are clamped: step 9 gives "chain_6" and step 0 gives "chain_1".
    case SoundCue::Match: return "chain_" + std::to_string(std::clamp(chainStep, 1, kChainSteps));
    case SoundCue::IceCrack: return "ice_crack";
    case SoundCue::ClockTap: return "clock_tap";
    case SoundCue::Danger: return "danger";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

void play(SoundCue cue, int chainStep) { SoundManager::playSound(nameOf(cue, chainStep)); }

std::vector<std::string> allNames() {
  std::vector<std::string> names;
  for (int step = 1; step <= kChainSteps; ++step) names.push_back(nameOf(SoundCue::Match, step));
  // The chain step does not affect these names, so one entry each suffices.
  for (SoundCue cue : {SoundCue::IceCrack, SoundCue::ClockTap, SoundCue::Danger}) names.push_back(nameOf(cue));
  return names;
}

}  // namespace tintara::SoundCues
