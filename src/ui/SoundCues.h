#pragma once
// What the board sounds like, by what happens on it: the board names the occasion
// (a match at some chain step, ice breaking, a clock tapped, the danger warning) and
// this table gives the sound of the catalogue that goes with it.
#include <string>
#include <vector>

namespace tintara {

enum class SoundCue { Match, IceCrack, ClockTap, Danger };

namespace SoundCues {

// Match sounds rise one step of a major scale per chain step up to this one, and stay there.
inline constexpr int kChainSteps = 6;

// The sound of a cue; `chainStep` (1 for the first group of a shot) picks the match's pitch.
std::string nameOf(SoundCue cue, int chainStep = 1);

// Plays the cue's sound through the sound manager.
void play(SoundCue cue, int chainStep = 1);

// Every name a cue can give, each once.
std::vector<std::string> allNames();

}  // namespace SoundCues

}  // namespace tintara
