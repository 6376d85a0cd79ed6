/*
 * Tests how Ogg files are measured and how Audio hands out channels, times sounds and reports
 * their ends. A test sets the variable now, which Audio reads through a lambda, so a sound can be
 * stepped to its exact end without waiting. Channel queries follow that clock directly, while
 * completions are queued and delivered by update(). Most tests use the recording device, which
 * logs plays; the later ones repeat key rules on the SDL mixer, on failed devices and on a device
 * that reports sounds as still playing past their length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OggInfo.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

fs::path fixture(const std::string& name) { return enginetest::dataDir() / "engine" / "audio" / name; }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Audio on the recording device, driven by a clock the test sets.
struct AudioFixture : ::testing::Test {
  double now = 0;
  // Member order matters: tone is loaded through audio, so audio must be built first, and tone is
  // released before audio is destroyed.
  Audio audio{makeRecordingAudioDevice(), [this] { return now; }};
  AudioHandlePtr tone = audio.loadSound(fixture("tone300.ogg"));
  std::vector<AudioCompletion> completions;

  // The callback appends to completions in the order of delivery, so tests can check the sequence
  // as well as the content. It captures the fixture and must not outlive it.
  std::function<void(const AudioCompletion&)> collect() {
    return [this](const AudioCompletion& c) { completions.push_back(c); };
  }
  int busyChannels() const {
    int n = 0;
    for (int ch = 1; ch <= Audio::kChannels; ++ch) n += audio.isChannelActive(ch) ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(OggInfoTest, ReadsRateChannelsAndLengthOfRealFiles) {
  struct Case {
    const char* file;
    std::uint32_t rate;
    int channels;
    std::uint64_t samples;
    double ms;
  };
  for (const Case& c : {Case{"tone300.ogg", 22050, 1, 6615, 300.0}, Case{"tone1500.ogg", 44100, 2, 66150, 1500.0}}) {
    SCOPED_TRACE(c.file);
    const auto info = readOggInfo(fixture(c.file));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, c.rate);
    EXPECT_EQ(info->channels, c.channels);
    EXPECT_EQ(info->samples, c.samples);
    // The length is samples over rate: 6615 / 22050 gives 0.3 s and 66150 / 44100 gives 1.5 s,
    // both exact in milliseconds.
    EXPECT_DOUBLE_EQ(info->durationMs(), c.ms);
  }
}

TEST(OggInfoTest, RefusesWhatHoldsNoVorbisStream) {
  const std::string good = readAll(fixture("tone300.ogg"));
  ASSERT_GT(good.size(), 100u);
  std::string badCrc = good;
  badCrc[40] = static_cast<char>(badCrc[40] ^ 0x55);  // inside the first page
  std::string notVorbis = good;
  // The first Ogg page has a 27-byte header and one segment entry, so its packet starts at byte 28
  // with the packet type, and the codec name begins at byte 29.
  notVorbis[29] = 'X';  // "vorbis" of the identification header
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first page is 28 bytes of header and a 30-byte packet, 58 in all, so the cut at 40 leaves
  // it incomplete.
  for (const Case& c : {Case{"empty", ""}, Case{"text", "{\"not\": \"audio\"}"}, Case{"first page cut", good.substr(0, 40)},
                        Case{"damaged first page", badCrc}, Case{"other codec", notVorbis}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(readOggInfo(std::string_view(c.bytes)));
  }
  EXPECT_FALSE(readOggInfo(fixture("no-such-file.ogg")));
}

TEST(OggInfoTest, CutFileReadsUpToItsLastWholePage) {
  const std::string good = readAll(fixture("tone1500.ogg"));
  // A page carries the sample position reached at its end, so the last page left whole gives a
  // shorter but valid length. Two thirds of the file keeps the headers and several audio pages.
  const auto info = readOggInfo(std::string_view(good).substr(0, good.size() * 2 / 3));
  ASSERT_TRUE(info);
  EXPECT_GT(info->samples, 0u);
  EXPECT_LT(info->samples, 66150u);
}

TEST_F(AudioFixture, SoundIsBusyForItsLengthOnTheManualClock) {
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->name(), "tone300");
  EXPECT_DOUBLE_EQ(tone->durationMs(), 300.0);
  now = 1000;
  const int ch = audio.play(tone);
  ASSERT_EQ(ch, 1);
  now = 1299;
  // The end is exclusive: started at 1000 with a length of 300, the sound is busy at 1299 and over
  // at 1300.
  EXPECT_TRUE(audio.isChannelActive(ch));
  now = 1300;
  EXPECT_FALSE(audio.isChannelActive(ch));
  // The channel already counts as free although update() has not yet run to record the end.
  EXPECT_EQ(audio.freeChannels(), 32);

  now = 1316;  // the next frame notices the end and records its exact time
  audio.update();
  ASSERT_EQ(audio.recording().size(), 1u);
  const AudioPlay& play = audio.recording()[0];
  EXPECT_EQ(play.channel, 1);
  EXPECT_EQ(play.name, "tone300");
  EXPECT_DOUBLE_EQ(play.startMs, 1000);
  ASSERT_TRUE(play.stopMs);
  EXPECT_DOUBLE_EQ(*play.stopMs, 1300);
  EXPECT_TRUE(play.ended);
}

TEST_F(AudioFixture, LoopsRepeatTheSoundOrGoOnForever) {
  // loops counts the repeats after the first pass, so the busy time is 300 x (loops + 1): 2 loops
  // end at 900. With -1 the sound goes on until it is stopped.
  struct Case {
    int loops;
    double busyAt;
    double freeAt;  // < 0: never free
  };
  for (const Case& c : {Case{0, 299, 300}, Case{1, 599, 600}, Case{2, 899, 900}, Case{-1, 1e7, -1}}) {
    SCOPED_TRACE(c.loops);
    // The endless case would keep channel 5 busy, and each round sets the clock back to 0, so
    // whatever still plays is stopped first.
    audio.stop();
    now = 0;
    const int ch = audio.play(tone, 5, c.loops);
    ASSERT_EQ(ch, 5);
    now = c.busyAt;
    EXPECT_TRUE(audio.isChannelActive(ch));
    if (c.freeAt >= 0) {
      now = c.freeAt;
      EXPECT_FALSE(audio.isChannelActive(ch));
    }
    EXPECT_EQ(audio.recording().back().loops, c.loops);
  }
}

TEST_F(AudioFixture, AnyFreeChannelSkipsTheReservedOnes) {
  // Reserving 1 takes channel 1 out of the automatic choice, which then starts at 2.
  audio.reserveChannels(1);
  EXPECT_EQ(audio.play(tone), 2);
  EXPECT_EQ(audio.play(tone), 3);
  // A reserved channel can still be named.
  EXPECT_EQ(audio.play(tone, 1), 1);
  audio.stop(1);
  // Channels 2 and 3 are still busy, so these 29 plays fill 4 to 32. With channel 1 stopped, that
  // makes 31 busy.
  for (int i = 0; i < 29; ++i) EXPECT_GT(audio.play(tone), 3);
  EXPECT_EQ(busyChannels(), 31);
  // Channel 1 is free but reserved: nothing is left for "any free".
  EXPECT_EQ(audio.play(tone), 0);
  EXPECT_FALSE(audio.isChannelActive(1));
  // Once a channel ends it is picked again.
  now = 300;
  // All the sounds started at 0 and have ended by 300, so the choice falls on the lowest
  // unreserved channel again, with no update() needed in between.
  EXPECT_EQ(audio.play(tone), 2);
}

TEST_F(AudioFixture, StopEndsChannelsAndReportsOnTheNextUpdate) {
  // Channel 0 asks for any free channel. The first sound plays once and the other two loop
  // endlessly, so by 350 only the first can have ended by itself.
  const int a = audio.play(tone, 0, 0, collect());
  const int b = audio.play(tone, 0, -1, collect());
  const int c = audio.play(tone, 0, -1, collect());
  now = 100;
  audio.stop(b);
  EXPECT_FALSE(audio.isChannelActive(b));
  EXPECT_TRUE(audio.isChannelActive(a));
  EXPECT_TRUE(completions.empty()) << "completions run from update(), not inside stop()";
  audio.update();
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].channel, b);
  EXPECT_FALSE(completions[0].completed);
  // Recording entries are in the order of the plays, so index 1 is the sound on b, whatever the
  // order in which they end.
  EXPECT_EQ(*audio.recording()[1].stopMs, 100);
  EXPECT_FALSE(audio.recording()[1].ended);

  now = 350;  // a has ended by itself; stop(0) takes the rest
  audio.stop();
  audio.update();
  EXPECT_EQ(busyChannels(), 0);
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_EQ(completions[1].channel, a);
  // The sound on a ended at 300, before the stop at 350, so it still counts as completed and keeps
  // 300 as its stop time. A late stop() must not turn a natural end into a cut one.
  EXPECT_TRUE(completions[1].completed);
  EXPECT_DOUBLE_EQ(*audio.recording()[0].stopMs, 300);
  EXPECT_EQ(completions[2].channel, c);
  EXPECT_FALSE(completions[2].completed);
  // Nothing is reported twice.
  audio.update();
  EXPECT_EQ(completions.size(), 3u);
}

TEST_F(AudioFixture, PlayingOnABusyChannelReplacesWhatPlaysThere) {
  audio.play(tone, 4, -1, collect());
  now = 50;
  EXPECT_EQ(audio.play(tone, 4), 4);
  // Replacing a sound queues its completion just as stop() does, so the old callback runs here
  // with completed false.
  audio.update();
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_FALSE(completions[0].completed);
  EXPECT_DOUBLE_EQ(*audio.recording()[0].stopMs, 50);
  now = 349;
  // The new sound starts at 50 and runs to 350. Were it timed from the old start, the channel
  // would already be free.
  EXPECT_TRUE(audio.isChannelActive(4));
}

TEST_F(AudioFixture, CompletionMayStartTheNextSoundOnItsChannel) {
  int replays = 0;
  // The lambda passes itself on as the next callback, so it needs a named std::function, captured
  // by reference, that outlives the plays.
  std::function<void(const AudioCompletion&)> again = [&](const AudioCompletion& done) {
    // Only a natural end starts another play. The first two completions do so and the third does
    // not, which gives three plays and three completions.
    if (done.completed && ++replays < 3) audio.play(tone, done.channel, 0, again);
  };
  audio.play(tone, 7, 0, again);
  // Each end is noticed at the next frame, so a replay may start up to about 17 ms late. Three
  // sounds need at most some 950 ms, and 1200 leaves room.
  for (now = 0; now <= 1200; now += 1000.0 / 60) audio.update();
  EXPECT_EQ(replays, 3);
  EXPECT_EQ(audio.recording().size(), 3u);
  EXPECT_FALSE(audio.isChannelActive(7));
}

TEST_F(AudioFixture, VolumeIsKeptPerChannelAndClamped) {
  audio.setVolume(0.5, 3);
  audio.setVolume(2.0, 4);
  audio.setVolume(-1.0, 5);
  EXPECT_DOUBLE_EQ(audio.getVolume(3), 0.5);
  // Volumes are limited to 0 to 1, so 2.0 becomes 1 and -1.0 becomes 0. Channels not yet set, and
  // the master, start at 1.
  EXPECT_DOUBLE_EQ(audio.getVolume(4), 1.0);
  EXPECT_DOUBLE_EQ(audio.getVolume(5), 0.0);
  EXPECT_DOUBLE_EQ(audio.getVolume(2), 1.0);
  EXPECT_DOUBLE_EQ(audio.getVolume(0), 1.0);
  audio.setVolume(0.25);  // channel 0: the master volume
  EXPECT_DOUBLE_EQ(audio.getVolume(0), 0.25);
  // The master volume is kept apart from the channel volumes, so changing it leaves what channel 3
  // reports as it was.
  EXPECT_DOUBLE_EQ(audio.getVolume(3), 0.5);
  // A silent channel still plays (and is busy): volume is the mute.
  EXPECT_EQ(audio.play(tone, 5), 5);
  EXPECT_TRUE(audio.isChannelActive(5));
}

TEST_F(AudioFixture, SoundThatFailedToLoadStaysSilent) {
  const fs::path text = enginetest::scratchDir() / "notes.ogg";
  writeFile(text, "these are not sounds");
  // Three ways to fail: no such file, a file that is not Ogg, and the empty name, which yields the
  // fixture directory itself.
  for (const fs::path& path : {fixture("missing.ogg"), text, fs::path(fixture(""))}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(audio.loadSound(path), nullptr);
    EXPECT_EQ(audio.loadStream(path), nullptr);
  }
  // A failed load gives a null handle, and playing it returns 0 without recording anything.
  // Callers can therefore play what they loaded without checking it.
  EXPECT_EQ(audio.play(nullptr), 0);
  EXPECT_EQ(audio.play(nullptr, 3), 0);
  EXPECT_EQ(busyChannels(), 0);
  EXPECT_TRUE(audio.recording().empty());
}

TEST_F(AudioFixture, BadChannelNumbersPlayNothing) {
  // Valid channels are 1 to 32, and 0 means any or all depending on the call. Here 33 is the first
  // number past the end, and -1 must not be taken for 0.
  for (int ch : {-1, 33, 100}) {
    EXPECT_EQ(audio.play(tone, ch), 0);
    EXPECT_FALSE(audio.isChannelActive(ch));
    audio.stop(ch);
    audio.setVolume(0.3, ch);
  }
  EXPECT_EQ(busyChannels(), 0);
  EXPECT_TRUE(audio.recording().empty());
}

TEST_F(AudioFixture, DisposeStopsTheHandleAndSilencesIt) {
  auto stream = audio.loadStream(fixture("tone1500.ogg"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->kind(), AudioKind::Stream);
  EXPECT_EQ(audio.play(stream, 1, -1, collect()), 1);
  const int other = audio.play(tone);
  now = 10;
  // Disposing stops the channels that play this handle and leaves others alone. The completion is
  // still delivered by the next update(), as stopped.
  audio.dispose(stream);
  EXPECT_TRUE(stream->disposed());
  EXPECT_FALSE(audio.isChannelActive(1));
  EXPECT_TRUE(audio.isChannelActive(other));
  // A disposed handle is refused with 0, even on a free, named channel.
  EXPECT_EQ(audio.play(stream, 1), 0);
  audio.update();
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_FALSE(completions[0].completed);
  audio.dispose(stream);  // twice is harmless
}

TEST_F(AudioFixture, PendingCompletionsDieWithTheAudio) {
  bool called = false;
  {
    Audio local(makeRecordingAudioDevice(), [this] { return now; });
    auto h = local.loadSound(fixture("tone300.ogg"));
    local.play(h, 0, 0, [&](const AudioCompletion&) { called = true; });
    // stop() queues the completion, but the Audio is destroyed before an update() could deliver
    // it. Its destructor must drop the queue, since callbacks may refer to objects that are
    // already gone.
    local.stop();
  }
  EXPECT_FALSE(called);
}

// The SDL_mixer form, on SDL's dummy driver (ctest sets SDL_AUDIODRIVER).
TEST(MixerAudioTest, PlaysAndStopsOnTheDummyDriver) {
  double now = 0;
  Audio audio(makeMixerAudioDevice(), [&] { return now; });
  // Without a working audio driver there is nothing to test here, so the test is skipped with the
  // device's own description as the reason.
  if (!audio.device().audible()) GTEST_SKIP() << audio.device().describe();
  EXPECT_FALSE(audio.recordsPlays());
  auto tone = audio.loadSound(fixture("tone300.ogg"));
  ASSERT_TRUE(tone);
  EXPECT_NEAR(tone->durationMs(), 300.0, 1.0);
  auto stream = audio.loadStream(fixture("tone1500.ogg"));
  ASSERT_TRUE(stream);
  EXPECT_NEAR(stream->durationMs(), 1500.0, 1.0);

  std::vector<AudioCompletion> done;
  audio.reserveChannels(1);
  ASSERT_EQ(audio.play(stream, 1, -1, [&](const AudioCompletion& c) { done.push_back(c); }), 1);
  const int fx = audio.play(tone, 0, -1, [&](const AudioCompletion& c) { done.push_back(c); });
  EXPECT_EQ(fx, 2);
  EXPECT_TRUE(audio.isChannelActive(1));
  EXPECT_TRUE(audio.isChannelActive(fx));
  audio.setVolume(0.5, 1);
  audio.setVolume(0.0, fx);
  audio.stop(fx);
  EXPECT_FALSE(audio.isChannelActive(fx));
  EXPECT_TRUE(audio.isChannelActive(1));
  // A second stream takes the one music of the mixer.
  EXPECT_EQ(audio.play(stream, 3, -1), 3);
  EXPECT_FALSE(audio.isChannelActive(1));
  audio.update();
  // The third play has no callback, so two completions are due: first channel 2, stopped by hand,
  // then channel 1, which lost the music to channel 3.
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].channel, 2);
  EXPECT_EQ(done[1].channel, 1);
  audio.dispose(stream);
  EXPECT_FALSE(audio.isChannelActive(3));
}

// The mixer has one music: a stream that another one pushes out was stopped,
// it did not play to its end.
TEST(MixerAudioTest, AStreamPushedOutByAnotherIsReportedStopped) {
  double now = 0;
  Audio audio(makeMixerAudioDevice(), [&] { return now; });
  if (!audio.device().audible()) GTEST_SKIP() << audio.device().describe();
  auto first = audio.loadStream(fixture("tone1500.ogg"));
  auto second = audio.loadStream(fixture("tone1500.ogg"));
  ASSERT_TRUE(first && second);
  std::vector<AudioCompletion> done;
  auto collect = [&](const AudioCompletion& c) { done.push_back(c); };
  // Both an endless stream and one that plays once must be reported as stopped. For the second, a
  // halted music could easily be mistaken for one that reached its end.
  for (const int loops : {-1, 0}) {
    SCOPED_TRACE(loops);
    done.clear();
    ASSERT_EQ(audio.play(first, 1, loops, collect), 1);
    ASSERT_EQ(audio.play(second, 2, -1, collect), 2);
    EXPECT_FALSE(audio.isChannelActive(1));
    EXPECT_TRUE(audio.isChannelActive(2));
    audio.update();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].channel, 1);
    EXPECT_FALSE(done[0].completed);
    // The second stream is stopped and its completion delivered now, so that it cannot turn up in
    // the next round's list after the clear.
    audio.stop();
    audio.update();
  }
}

// No device, no mixer library, or a library without the mixer's functions:
// the game runs silent, keeping time, and the log says why.
TEST(MixerAudioTest, NoDeviceOrLibraryLeavesTheGameSilentButKeepingTime) {
  struct Case {
    const char* driver;
    const char* library;
    const char* logged;
  };
  // Each case fails at a different step: opening the driver, loading the library, and finding the
  // mixer's functions in a library that loads but lacks them.
  const Case cases[] = {
      {"no-such-driver", "libSDL2_mixer-2.0.so.0", "no audio"},
      {"dummy", "libno-such-mixer.so.0", "libno-such-mixer.so.0"},
      {"dummy", "libc.so.6", "no symbol Mix_Init"},
  };
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setLogEnabled(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    // The capture starts before the device is made, because the reason for the silence is logged
    // during its construction.
    testing::internal::CaptureStderr();
    double now = 0;
    Audio audio(makeMixerAudioDevice(c.library), [&] { return now; });
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audio.device().audible());
    EXPECT_NE(logged.find("without sound"), std::string::npos) << logged;
    EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem is closed again";
    auto tone = audio.loadSound(fixture("tone300.ogg"));
    ASSERT_TRUE(tone);
    // Even without sound a play takes its channel for the full 300 ms, so game code that waits for
    // a sound to end behaves the same.
    EXPECT_EQ(audio.play(tone, 2), 2);
    now = 299;
    EXPECT_TRUE(audio.isChannelActive(2));
    now = 300;
    EXPECT_FALSE(audio.isChannelActive(2));
  }
  setLogEnabled(false);
  if (old) {
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  // A later device with the library there still sounds.
  double now = 0;
  Audio audio(makeMixerAudioDevice(), [&] { return now; });
  EXPECT_TRUE(audio.device().audible());
}

namespace {

// The recording device, but every channel sounds on past its length, as a
// device that plays nothing yet (a browser before the first gesture) reports.
struct HeldDevice : AudioDevice {
  // Loading, starting and halting are passed on to a real recording device, so only the answer to
  // whether a channel still plays differs.
  std::unique_ptr<AudioDevice> inner = makeRecordingAudioDevice();
  bool held = true;
  bool audible() const override { return true; }
  std::string describe() const override { return "held"; }
  std::shared_ptr<AudioClip> load(const fs::path& path, AudioKind kind) override { return inner->load(path, kind); }
  bool start(int ch, const std::shared_ptr<AudioClip>& clip, int loops, double t) override {
    return inner->start(ch, clip, loops, t);
  }
  void halt(int ch) override { inner->halt(ch); }
  // While held is set, every channel reports as playing. Once it is cleared, the inner device
  // decides by the time it is given.
  bool playing(int ch, double t) const override { return held || inner->playing(ch, t); }
  void setVolume(int, double) override {}
  void setMasterVolume(double) override {}
  void release(AudioClip& clip) override { inner->release(clip); }
};

}  // namespace

TEST(HeldAudioTest, ASoundPastItsLengthIsCheckedAFewTimesASecondNotEveryFrame) {
  double now = 0;
  auto device = std::make_unique<HeldDevice>();
  // Audio takes ownership of the device, so this plain pointer is kept to switch held later. It is
  // valid as long as audio lives.
  HeldDevice* held = device.get();
  Audio audio{std::move(device), [&] { return now; }};
  auto tone = audio.loadSound(fixture("tone300.ogg"));
  ASSERT_TRUE(tone);
  const int ch = audio.play(tone);
  EXPECT_DOUBLE_EQ(audio.nextCheckMs(), 300) << "its natural end";
  now = 400;
  audio.update();
  EXPECT_TRUE(audio.isChannelActive(ch)) << "the device still plays it";
  // The natural end at 300 has passed but the device still reports sound, so the next check is set
  // a fixed delay after this update instead of at the following frame.
  EXPECT_DOUBLE_EQ(audio.nextCheckMs(), 400 + Audio::kLateCheckMs);
  // Once the device lets it end, the next check notices.
  held->held = false;
  now = 650;
  audio.update();
  EXPECT_FALSE(audio.isChannelActive(ch));
  // With no channel left to watch there is no next check, which is expressed as infinity.
  EXPECT_EQ(audio.nextCheckMs(), std::numeric_limits<double>::infinity());
}
