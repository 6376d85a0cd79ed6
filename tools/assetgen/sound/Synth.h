#pragma once
// Renders recipes into samples in -1..1: effects in mono, music in stereo.
#include <vector>

#include "Loudness.h"
#include "Recipe.h"

namespace sfxgen {

// Renders one voice of the given length (s) and frequency into out, adding it
// at the sample offset; with wrap, samples past the end continue at the start,
// so that a looping piece carries its tails over the loop point.
void renderVoice(const Voice& v, double freq, double length, int sampleRate, std::vector<float>& out, long offset,
                 bool wrap);

std::vector<float> renderEffect(const Effect& e, int sampleRate);

// A seamless stereo loop: its length is exactly bars x beatsPerBar beats.
Channels renderScore(const Score& s, int sampleRate);

// Scales the samples so that the largest magnitude is peakDb dBFS.
void normalise(Channels& channels, double peakDb);

}  // namespace sfxgen
