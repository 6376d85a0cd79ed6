// Checks of the generated sounds: each decodes, lasts as long as its kind allows, keeps its
// true peak at -1 dBTP or under, and sits at its loudness (EBU R128): music at -16 LUFS in
// stereo with a bright part, every effect clearly over the music it plays on, each loop
// restarting as loud as it ended and without a click.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "Loudness.h"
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
  sfxgen::Channels all;        // every channel
  double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

std::optional<Decoded> decode(const fs::path& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return std::nullopt;
  Decoded d;
  const vorbis_info* info = ov_info(&file, -1);
  d.rate = static_cast<int>(info->rate);
  d.channels = info->channels;
  d.all.resize(static_cast<size_t>(d.channels));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    const long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&file);
      return std::nullopt;
    }
    if (n == 0) break;
    for (int c = 0; c < d.channels; ++c) d.all[static_cast<size_t>(c)].insert(d.all[static_cast<size_t>(c)].end(), pcm[c], pcm[c] + n);
  }
  ov_clear(&file);
  d.samples = d.all.at(0);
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

// What a phone's small speaker takes away: the level lost through a 400 Hz high-pass, in dB.
double smallSpeakerLossDb(const Decoded& d) {
  return db(rmsOf(d.samples)) - db(rmsOf(sfxgen::highPass(d.samples, d.rate, 400)));
}

using tintara::assettest::SoundKind;
using tintara::assettest::SoundName;

struct Limits {
  double minSeconds, maxSeconds;
  double maxBrightnessHz;
};

Limits limitsOf(SoundKind k) {
  switch (k) {
    // "prisea" ticks at most every 60 ms during the count-up, so it must be over before.
    case SoundKind::Tick: return {0.005, 0.060, 3000};
    case SoundKind::Effect: return {0.03, 1.0, 4000};
    // The logo jingle plays under the 2 to 3 s logo animation.
    case SoundKind::Jingle: return {1.0, 3.0, 2500};
    case SoundKind::Music: return {30.0, 60.0, 2500};
  }
  return {};
}

std::string nameOf(const testing::TestParamInfo<SoundName>& info) { return info.param.name; }

fs::path oggOf(const std::string& name) { return resDir() / "sfx" / (name + ".ogg"); }

// Decoded once: the loudness checks compare every effect with whole pieces of music.
const Decoded& decoded(const std::string& name) {
  static std::map<std::string, Decoded> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto d = decode(oggOf(name));
    if (!d) throw std::runtime_error(oggOf(name).string() + " does not decode");
    it = cache.emplace(name, std::move(*d)).first;
  }
  return it->second;
}

// Music (the stereo files) is measured as it plays, looping.
sfxgen::Loudness loudnessOf(const Decoded& d, double windowMs = 0) {
  return sfxgen::measureLoudness(d.all, d.rate, windowMs, d.channels == 2);
}

class SoundFile : public testing::TestWithParam<SoundName> {};

TEST_P(SoundFile, DecodesWithALengthInItsClass) {
  const fs::path path = oggOf(GetParam().name);
  const auto d = decode(path);
  ASSERT_TRUE(d) << path << " does not decode";
  // The engine reads the same header: the game's loader and this check agree.
  const auto info = engine::readOggInfo(path);
  ASSERT_TRUE(info) << path;
  EXPECT_EQ(info->samples, d->samples.size());
  const Limits l = limitsOf(GetParam().kind);
  // Music is stereo; an effect is one voice the mixer sets in the middle.
  EXPECT_EQ(d->channels, GetParam().kind == SoundKind::Music ? 2 : 1);
  EXPECT_EQ(d->rate, 44100);
  if (d->channels == 2) {
    // Stereo in earnest: the parts stand apart, so the two sides differ by more than noise.
    double mid = 0, side = 0;
    for (size_t i = 0; i < d->all[0].size(); ++i) {
      const double l = d->all[0][i], r = d->all[1][i];
      mid += (l + r) * (l + r);
      side += (l - r) * (l - r);
    }
    std::printf("%s: side %.1f dB under mid\n", GetParam().name, db(std::sqrt(mid / std::max(side, 1e-12))));
    EXPECT_GT(side, mid * 0.02) << "the two channels are all but the same";
  }
  EXPECT_GE(d->seconds(), l.minSeconds);
  EXPECT_LT(d->seconds(), l.maxSeconds);
}

TEST_P(SoundFile, KeepsItsTruePeakUnderMinusOneAndIsNotHarsh) {
  const Decoded& d = decoded(GetParam().name);
  const sfxgen::Loudness l = loudnessOf(d);
  // One line of the measured table kept in res/sfx/README.md.
  std::printf("| %s | %.2f s | %d | %.1f LUFS | %.1f LUFS (%.0f ms) | %.1f dBTP | %.1f %% | %.1f dB |\n",
              GetParam().name, d.seconds(), d.channels, l.integratedLufs, l.loudestLufs, l.loudestWindowMs,
              l.truePeakDb, 100 * sfxgen::energyShareAbove(d.all, d.rate, 2000), smallSpeakerLossDb(d));
  // Measured between the samples too, as a player's converter rebuilds the wave.
  EXPECT_LE(l.truePeakDb, -1.0) << "the peaks leave no headroom";
  EXPECT_LT(brightnessHz(d), limitsOf(GetParam().kind).maxBrightnessHz) << "harsh: too much energy in the high partials";
}

TEST_P(SoundFile, EffectsStartAndEndQuietlyAndMusicLoopsWithoutAClickOrAStep) {
  const Decoded& d = decoded(GetParam().name);
  ASSERT_GT(d.samples.size(), 100u);
  if (GetParam().kind != SoundKind::Music) {
    // An effect that starts or stops on a loud sample clicks.
    const double peak = peakOf(d.samples);
    EXPECT_LT(std::fabs(d.samples.front()), peak * 0.05);
    EXPECT_LT(std::fabs(d.samples.back()), peak * 0.05);
    return;
  }
  for (const auto& s : d.all) {
    // The step from the last sample back to the first is no larger than 99 in 100 of the
    // steps inside the piece: the seam sounds like any other moment of it.
    std::vector<double> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(double(s[i]) - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const double typicalStep = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(double(s.front()) - s.back()), typicalStep) << "the loop seam jumps";
  }
  // The restart is as loud as the tail it follows: the momentary loudness (400 ms) of the
  // piece's end and of its start are level.
  const long window = d.rate * 2 / 5, n = static_cast<long>(d.samples.size());
  const double tail = sfxgen::spanLufs(d.all, d.rate, n - window, n);
  const double head = sfxgen::spanLufs(d.all, d.rate, 0, window);
  std::printf("%s: last 400 ms %.1f LUFS, first 400 ms %.1f LUFS\n", GetParam().name, tail, head);
  EXPECT_NEAR(head, tail, 3.0) << "the loop restarts at another level than its tail";
}

// Phones play the game through a small speaker that gives back little under 400 Hz: every sound
// must keep most of its level there, and the music must have a bright part over its bass.
TEST_P(SoundFile, CarriesThroughASmallSpeaker) {
  const Decoded& d = decoded(GetParam().name);
  EXPECT_LT(smallSpeakerLossDb(d), 4.0) << "lost through a 400 Hz high-pass";
  if (GetParam().kind == SoundKind::Music) {
    EXPECT_GE(sfxgen::energyShareAbove(d.all, d.rate, 2000), 0.08) << "no bright part: too little above 2 kHz";
  }
}

// The music sits at one loudness on every screen; the effects are held against it below.
TEST(SoundLevels, MusicSitsAtMinusSixteenLufs) {
  for (const SoundName& s : tintara::assettest::soundNames()) {
    if (s.kind != SoundKind::Music) continue;
    EXPECT_NEAR(loudnessOf(decoded(s.name)).integratedLufs, -16.0, 1.0) << s.name;
  }
}

// The music that can sound while each effect plays.
const std::map<std::string, std::vector<std::string>>& musicUnder() {
  static const std::map<std::string, std::vector<std::string>> under = [] {
    std::map<std::string, std::vector<std::string>> m;
    const std::vector<std::string> all = {"bgmmainmenu", "bgmingame", "bgmgameover"};
    for (const SoundName& s : tintara::assettest::soundNames()) {
      if (s.kind == SoundKind::Music || s.kind == SoundKind::Jingle) continue;
      m[s.name] = {"bgmingame"};
    }
    // Buttons sound on every screen; the result popup's sounds over the game-over music.
    m["click"] = all;
    for (const char* result : {"gameover", "prisea", "clink", "stampdown", "uiclick"}) m[result].push_back("bgmgameover");
    return m;
  }();
  return under;
}

// Every effect, at its loudest moment (over its own length, from 100 to 400 ms), stands 4 LU
// over the music under it wherever the effect falls in it: over the music's loudest stretch of
// 3 s (its short-term loudness), so that no effect is lost in the mix.
TEST(SoundLevels, EveryEffectStandsOverTheMusicUnderIt) {
  constexpr double kShortTermMs = 3000;
  for (const auto& [effect, music] : musicUnder()) {
    const sfxgen::Loudness le = loudnessOf(decoded(effect));
    for (const std::string& m : music) {
      static std::map<std::string, double> shortTerm;
      if (!shortTerm.count(m)) shortTerm[m] = loudnessOf(decoded(m), kShortTermMs).loudestLufs;
      const double lm = shortTerm[m];
      std::printf("%-12s %6.1f LUFS (%3.0f ms) over %-12s %6.1f LUFS: %+.1f LU\n", effect.c_str(), le.loudestLufs,
                  le.loudestWindowMs, m.c_str(), lm, le.loudestLufs - lm);
      EXPECT_GE(le.loudestLufs, lm + 4.0) << effect << " over " << m;
    }
  }
}

// Sounds that play together stand level with each other, so that none is lost under the others,
// and the steps of a chain differ in pitch, not in level.
TEST(SoundLevels, SoundsThatPlayTogetherAreLevel) {
  std::vector<std::string> group = {"clink", "match_1", "match_2"};
  for (const SoundName& s : tintara::assettest::soundNames())
    if (std::string(s.name).rfind("chain_", 0) == 0) group.push_back(s.name);
  const double first = loudnessOf(decoded(group[0])).loudestLufs;
  for (const std::string& name : group) {
    const double l = loudnessOf(decoded(name)).loudestLufs;
    EXPECT_NEAR(l, first, 2.0) << name << " against " << group[0];
  }
}

// Each step of a chain sounds higher than the one before: its partials move up by at least
// a semitone (brightness scales with the pitch).
TEST(SoundLevels, TheChainStepsRiseInPitch) {
  double last = 0;
  for (int step = 1; step <= 6; ++step) {
    const std::string name = "chain_" + std::to_string(step);
    const double b = brightnessHz(decoded(name));
    std::printf("%s %.0f Hz\n", name.c_str(), b);
    if (step > 1) {
      EXPECT_GT(b, last * 1.04) << name;
    }
    last = b;
  }
}

INSTANTIATE_TEST_SUITE_P(Sfx, SoundFile, testing::ValuesIn(tintara::assettest::soundNames()), nameOf);

TEST(SoundGenerator, WritesTheSameBytesTwiceAndStopsOnABadRecipe) {
  ASSERT_TRUE(fs::exists(sfxgenBinary())) << sfxgenBinary();
  const fs::path tmp = fs::temp_directory_path() / ("tintara-sfx-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  auto gen = [&](const fs::path& recipe, const fs::path& out, const std::string& variant = "") {
    return std::system(("'" + sfxgenBinary().string() + "' '" + recipe.string() + "' '" + out.string() + "'" +
                        (variant.empty() ? "" : " '" + variant + "'") + " 2>/dev/null")
                           .c_str());
  };
  struct Made {
    const char* recipe;
    const char* variant;  // "" for the recipe's own sound
    const char* shipped;
  };
  for (const Made& m : {Made{"click", "", "click"}, Made{"bgmgameover", "", "bgmgameover"}, Made{"chain", "chain_3", "chain_3"}}) {
    SCOPED_TRACE(m.shipped);
    const fs::path recipe = sourceDir() / "res" / "sfx" / (std::string(m.recipe) + ".json");
    ASSERT_EQ(gen(recipe, tmp / "a.ogg", m.variant), 0);
    ASSERT_EQ(gen(recipe, tmp / "b.ogg", m.variant), 0);
    EXPECT_FALSE(readBytes(tmp / "a.ogg").empty());
    EXPECT_EQ(readBytes(tmp / "a.ogg"), readBytes(tmp / "b.ogg"));
    EXPECT_EQ(readBytes(tmp / "a.ogg"), readBytes(oggOf(m.shipped)));
  }
  struct Bad {
    const char* why;
    const char* recipe;
    const char* variant;
  };
  const std::vector<Bad> bad = {
      {"a track that does not divide the piece",
       R"({"kind": "music", "tempo": 120, "bars": 2, "instruments": {"p": {"wave": "sine"}},
           "tracks": [{"instrument": "p", "notes": "C4:3"}]})",
       ""},
      {"a variant the recipe does not make", R"({"kind": "effect", "variants": {"up": 2}, "layers": [{"freq": 440}]})",
       "down"},
      // A sine cannot be 4 dB louder than its own peak: the level is out of reach.
      {"a loudness out of reach under the peak",
       R"({"kind": "effect", "peakDb": -6, "loudness": -1, "layers": [{"freq": 440, "length": 0.5}]})", ""},
      {"a place outside the stereo field",
       R"({"kind": "music", "tempo": 120, "bars": 1, "instruments": {"p": {"wave": "sine"}},
           "tracks": [{"instrument": "p", "pan": 2, "notes": "C4:4"}]})",
       ""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.why);
    std::ofstream(tmp / "bad.json") << b.recipe;
    EXPECT_NE(gen(tmp / "bad.json", tmp / "bad.ogg", b.variant), 0);
    EXPECT_FALSE(fs::exists(tmp / "bad.ogg")) << "no file is left behind";
  }
  fs::remove_all(tmp);
}

}  // namespace
