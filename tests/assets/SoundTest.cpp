// Checks of the generated sounds: each decodes, lasts as long as its kind allows, leaves
// headroom, is neither too soft nor too bright, and each music piece loops without a click.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/LayoutTestSupport.h"
#include "assets/NamesTable.h"
#include "engine/audio/OggInfo.h"

namespace fs = std::filesystem;

namespace {

using tintara::assettest::readBytes;
using tintara::assettest::resDir;
using tintara::assettest::sourceDir;

fs::path sfxgenBinary() { return resDir().parent_path() / "tools" / "assetgen" / "sound" / "tintara_sfxgen"; }

struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // the first channel
  double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

std::optional<Decoded> decode(const fs::path& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return std::nullopt;
  Decoded d;
  const vorbis_info* info = ov_info(&file, -1);
  d.rate = static_cast<int>(info->rate);
  d.channels = info->channels;
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    const long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&file);
      return std::nullopt;
    }
    if (n == 0) break;
    d.samples.insert(d.samples.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&file);
  return d;
}

double peakOf(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}
double rmsOf(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}
double db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

// The frequency of the sine whose sample-to-sample change is as large as the sound's: a
// cheap measure of brightness (a hiss or a buzz of harsh partials pushes it up).
double brightnessHz(const Decoded& d) {
  std::vector<float> diff;
  diff.reserve(d.samples.size());
  for (size_t i = 1; i < d.samples.size(); ++i) diff.push_back(d.samples[i] - d.samples[i - 1]);
  const double ratio = rmsOf(diff) / std::max(rmsOf(d.samples), 1e-9);
  return d.rate / M_PI * std::asin(std::min(ratio / 2, 1.0));
}

// A second-order Butterworth high-pass (bilinear transform), run over the sound twice for a
// fourth-order slope when `steep`.
std::vector<float> highPass(const std::vector<float>& in, int rate, double cutoffHz, bool steep = false) {
  const double w = 2 * M_PI * cutoffHz / rate, cosw = std::cos(w), alpha = std::sin(w) / (2 * M_SQRT1_2);
  const double a0 = 1 + alpha;
  const double b0 = (1 + cosw) / 2 / a0, b1 = -(1 + cosw) / a0, b2 = b0, a1 = -2 * cosw / a0, a2 = (1 - alpha) / a0;
  std::vector<float> out(in.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const double x = in[i], y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    out[i] = static_cast<float>(y);
  }
  return steep ? highPass(out, rate, cutoffHz, false) : out;
}

// What a phone's small speaker takes away: the level lost through a 400 Hz high-pass, in dB.
double smallSpeakerLossDb(const Decoded& d) { return db(rmsOf(d.samples)) - db(rmsOf(highPass(d.samples, d.rate, 400))); }

// The share of the energy above 2 kHz, in dB below the whole.
double highBandDb(const Decoded& d) { return db(rmsOf(highPass(d.samples, d.rate, 2000, true))) - db(rmsOf(d.samples)); }

using tintara::assettest::SoundKind;
using tintara::assettest::SoundName;

struct Limits {
  double minSeconds, maxSeconds;
  double minRmsDb, maxRmsDb;
  double maxBrightnessHz;
};

Limits limitsOf(SoundKind k) {
  switch (k) {
    // "prisea" ticks every 20 ms during the count-up, so it must be over well before 60 ms.
    case SoundKind::Tick: return {0.005, 0.060, -34, -12, 3000};
    case SoundKind::Effect: return {0.03, 1.0, -34, -9, 4000};
    // The logo jingle plays under the 2 to 3 s logo animation.
    case SoundKind::Jingle: return {1.0, 3.0, -30, -10, 2500};
    case SoundKind::Music: return {30.0, 60.0, -30, -12, 1500};
  }
  return {};
}

std::string nameOf(const testing::TestParamInfo<SoundName>& info) { return info.param.name; }

class SoundFile : public testing::TestWithParam<SoundName> {};

TEST_P(SoundFile, DecodesWithALengthInItsClass) {
  const fs::path path = resDir() / "sfx" / (std::string(GetParam().name) + ".ogg");
  const auto d = decode(path);
  ASSERT_TRUE(d) << path << " does not decode";
  // The engine reads the same header: the game's loader and this check agree.
  const auto info = engine::readOggInfo(path);
  ASSERT_TRUE(info) << path;
  EXPECT_EQ(info->samples, d->samples.size());
  const Limits l = limitsOf(GetParam().kind);
  EXPECT_EQ(d->channels, 1);
  EXPECT_EQ(d->rate, 44100);
  EXPECT_GE(d->seconds(), l.minSeconds);
  EXPECT_LT(d->seconds(), l.maxSeconds);
}

TEST_P(SoundFile, LeavesHeadroomAndIsBalancedAndNotHarsh) {
  const auto d = decode(resDir() / "sfx" / (std::string(GetParam().name) + ".ogg"));
  ASSERT_TRUE(d);
  const Limits l = limitsOf(GetParam().kind);
  // The encoder overshoots the rendered peak a little; full scale would clip.
  EXPECT_LT(peakOf(d->samples), 0.9);
  EXPECT_GE(db(rmsOf(d->samples)), l.minRmsDb) << "too soft next to the others";
  EXPECT_LE(db(rmsOf(d->samples)), l.maxRmsDb) << "too loud next to the others";
  EXPECT_LT(brightnessHz(*d), l.maxBrightnessHz) << "harsh: too much energy in the high partials";
}

TEST_P(SoundFile, EffectsStartAndEndQuietlyAndMusicLoopsWithoutAClick) {
  const auto d = decode(resDir() / "sfx" / (std::string(GetParam().name) + ".ogg"));
  ASSERT_TRUE(d && d->samples.size() > 100);
  const std::vector<float>& s = d->samples;
  if (GetParam().kind == SoundKind::Music) {
    // The step from the last sample back to the first is no larger than 99 in 100 of the
    // steps inside the piece: the seam sounds like any other moment of it.
    std::vector<double> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(double(s[i]) - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const double typicalStep = steps[steps.size() * 99 / 100];
    const double seam = std::fabs(double(s.front()) - s.back());
    EXPECT_LE(seam, typicalStep) << "the loop seam jumps";
    // No gap either: the piece still sounds in its last and first 50 ms.
    const size_t w = static_cast<size_t>(d->rate / 20);
    const double overall = rmsOf(s);
    EXPECT_GT(rmsOf(s, 0, w), overall * 0.1) << "silent start: the loop would stutter";
    EXPECT_GT(rmsOf(s, s.size() - w), overall * 0.1) << "silent end: the loop would stutter";
  } else {
    // An effect that starts or stops on a loud sample clicks.
    const double peak = peakOf(s);
    EXPECT_LT(std::fabs(s.front()), peak * 0.05);
    EXPECT_LT(std::fabs(s.back()), peak * 0.05);
  }
}

// Phones play the game through a small speaker that gives back little under 400 Hz: every sound
// must keep most of its level there, and the music must have a bright part over its bass.
TEST_P(SoundFile, CarriesThroughASmallSpeaker) {
  const auto d = decode(resDir() / "sfx" / (std::string(GetParam().name) + ".ogg"));
  ASSERT_TRUE(d);
  const double loss = smallSpeakerLossDb(*d), high = highBandDb(*d);
  RecordProperty("loss_400Hz_dB", std::to_string(loss));
  RecordProperty("above_2kHz_dB", std::to_string(high));
  // One line of the measured table kept in res/sfx/README.md.
  std::printf("| %s | %.2f s | %.1f dB | %.1f dB | %.0f Hz | %.1f dB | %.1f dB |\n", GetParam().name, d->seconds(),
              db(peakOf(d->samples)), db(rmsOf(d->samples)), brightnessHz(*d), loss, high);
  EXPECT_LT(loss, 4.0) << "lost through a 400 Hz high-pass";
  if (GetParam().kind == SoundKind::Music) {
    EXPECT_GT(high, -20.0) << "no bright part: nothing above 2 kHz carries the tune";
  }
}

// How loud a short sound is heard: the level of its loudest 50 ms.
double loudnessDb(const Decoded& d) {
  const size_t w = static_cast<size_t>(d.rate / 20);
  double best = 0;
  for (size_t from = 0; from + w <= d.samples.size(); from += w / 4) best = std::max(best, rmsOf(d.samples, from, from + w));
  return db(best);
}

// Sounds that play together stand level with each other, so that none is lost under the others.
TEST(SoundLevels, SoundsThatPlayTogetherAreLevel) {
  struct Pair {
    const char* a;
    const char* b;
  };
  for (const Pair& p : {Pair{"clink", "match_1"}, Pair{"clink", "match_2"}, Pair{"match_1", "match_2"}}) {
    const auto a = decode(resDir() / "sfx" / (std::string(p.a) + ".ogg"));
    const auto b = decode(resDir() / "sfx" / (std::string(p.b) + ".ogg"));
    ASSERT_TRUE(a && b) << p.a << " " << p.b;
    const double la = loudnessDb(*a), lb = loudnessDb(*b);
    std::printf("%-8s %6.1f dB   %-8s %6.1f dB\n", p.a, la, p.b, lb);
    EXPECT_NEAR(la, lb, 2.0) << p.a << " against " << p.b;
  }
}

INSTANTIATE_TEST_SUITE_P(Sfx, SoundFile, testing::ValuesIn(tintara::assettest::soundNames()), nameOf);

TEST(SoundGenerator, WritesTheSameBytesTwiceAndStopsOnABadRecipe) {
  ASSERT_TRUE(fs::exists(sfxgenBinary())) << sfxgenBinary();
  const fs::path tmp = fs::temp_directory_path() / ("tintara-sfx-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  auto gen = [&](const fs::path& recipe, const fs::path& out) {
    return std::system(("'" + sfxgenBinary().string() + "' '" + recipe.string() + "' '" + out.string() + "' 2>/dev/null")
                           .c_str());
  };
  for (const char* name : {"click", "bgmgameover"}) {
    SCOPED_TRACE(name);
    const fs::path recipe = sourceDir() / "res" / "sfx" / (std::string(name) + ".json");
    ASSERT_EQ(gen(recipe, tmp / "a.ogg"), 0);
    ASSERT_EQ(gen(recipe, tmp / "b.ogg"), 0);
    EXPECT_FALSE(readBytes(tmp / "a.ogg").empty());
    EXPECT_EQ(readBytes(tmp / "a.ogg"), readBytes(tmp / "b.ogg"));
    EXPECT_EQ(readBytes(tmp / "a.ogg"), readBytes(resDir() / "sfx" / (std::string(name) + ".ogg")));
  }
  // A track that does not divide the piece is refused, and no file is left behind.
  {
    std::ofstream bad(tmp / "bad.json");
    bad << R"({"kind": "music", "tempo": 120, "bars": 2,
               "instruments": {"p": {"wave": "sine"}},
               "tracks": [{"instrument": "p", "notes": "C4:3"}]})";
  }
  EXPECT_NE(gen(tmp / "bad.json", tmp / "bad.ogg"), 0);
  EXPECT_FALSE(fs::exists(tmp / "bad.ogg"));
  fs::remove_all(tmp);
}

}  // namespace
