#pragma once
#include <string>
#include <vector>

#include "Loudness.h"

namespace sfxgen {

// Encodes samples (one vector per channel) as an Ogg Vorbis file. The stream serial number is fixed
// and no time is recorded, so the same samples always give the same bytes.
void writeOggVorbis(const std::string& path, const Channels& samples, int sampleRate, double quality,
                    const std::string& title);

}  // namespace sfxgen
