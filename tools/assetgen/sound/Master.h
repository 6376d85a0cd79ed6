#pragma once
// The last step of every sound: its level set by loudness, its peaks held under a ceiling.
#include "Loudness.h"
#include "Recipe.h"

namespace sfxgen {

// Holds every sample of every channel (the channels move together) at or under
// `ceiling` (linear): the gain falls smoothly over the few milliseconds before a peak
// and recovers over about 60 ms after it. With `loop`, the sound is treated as a
// circle, so the gain at its end runs on into its start.
void limit(Channels& channels, int rate, double ceiling, bool loop);

// Sets the level the recipe asks for: with `loudness`, a gain that reaches it (integrated
// for music, over the loudest moment for an effect) and a limiter that holds the true peak
// at peakDb; without, the sample peak scaled to peakDb.
void master(Channels& channels, const Recipe& recipe);

}  // namespace sfxgen
