#pragma once
// Loudness as EBU R128 measures it (through libebur128), shared by the synthesiser,
// which sets each sound's level by it, and the asset checks, which hold the files to it.
// A mono sound is counted as played on both speakers, as the mixer plays it.
#include <vector>

namespace sfxgen {

// One vector of samples per channel, all of one length.
using Channels = std::vector<std::vector<float>>;

struct Loudness {
  double integratedLufs = 0;  // gated, over the whole sound
  double truePeakDb = 0;      // dBTP, over every channel
  double loudestLufs = 0;     // the loudest window of loudestWindowMs
  double loudestWindowMs = 0;
};

// The window a sound's loudest moment is taken over: its own length, between 100 ms
// (the ear sums a shorter sound with the quiet after it) and the 400 ms of momentary loudness.
double loudnessWindowMs(const Channels& c, int rate);

// The loudness of the sound; `windowMs` 0 takes loudnessWindowMs. With `loop`, the sound is
// measured as it plays looping: the windows that cross its end run on into its start.
Loudness measureLoudness(const Channels& c, int rate, double windowMs = 0, bool loop = false);

// The loudness of samples [from, to) of the sound, ungated (-inf for silence).
double spanLufs(const Channels& c, int rate, long from, long to);

// A second-order Butterworth high-pass (bilinear transform), run `passes` times (two: a
// fourth-order slope).
std::vector<float> highPass(const std::vector<float>& in, int rate, double hz, int passes = 1);

// The share of the sound's energy above `hz` (a fourth-order Butterworth high-pass), 0 to 1.
double energyShareAbove(const Channels& c, int rate, double hz);

}  // namespace sfxgen
