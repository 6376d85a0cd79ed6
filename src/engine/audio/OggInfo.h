#pragma once
// Reads the length of an Ogg Vorbis file from its pages without decoding:
// the sample rate from the identification header, the sample count from the
// granule position of the last complete page.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

struct OggInfo {
  int channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint64_t samples = 0;
  double durationMs() const { return sampleRate ? static_cast<double>(samples) * 1000.0 / sampleRate : 0.0; }
};

// Absent when the bytes hold no Vorbis stream (not Ogg, damaged first page,
// no identification header). A cut-off file reads up to its last whole page.
std::optional<OggInfo> readOggInfo(std::string_view bytes);
std::optional<OggInfo> readOggInfo(const std::filesystem::path& path);

}  // namespace engine
