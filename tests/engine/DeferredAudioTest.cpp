// The sound device opened after the first frame: plays asked for before it
// opens keep time, and those still sounding go on once it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/audio/DeferredAudioDevice.h"

using namespace engine;

namespace {

std::filesystem::path tone(const char* name) { return enginetest::dataDir() / "engine" / "audio" / name; }

// The real device's side: what reached it.
struct FakeDevice : AudioDevice {
  struct Clip : AudioClip {
    double durationMs() const override { return 300; }
  };
  // Points to a list owned by the test, which declares it before the device so that the list
  // outlives it.
  std::vector<std::string>* log;
  explicit FakeDevice(std::vector<std::string>* l) : log(l) {}
  bool audible() const override { return true; }
  std::string describe() const override { return "fake"; }
  std::shared_ptr<AudioClip> load(const std::filesystem::path& p, AudioKind) override {
    log->push_back("load " + p.filename().string());
    return std::make_shared<Clip>();
  }
  bool start(int channel, const std::shared_ptr<AudioClip>&, int loops, double nowMs) override {
    log->push_back("start " + std::to_string(channel) + " loops " + std::to_string(loops) + " at " +
                   std::to_string(static_cast<int>(nowMs)));
    return true;
  }
  void halt(int channel) override { log->push_back("halt " + std::to_string(channel)); }
  bool playing(int, double) const override { return true; }
  void setVolume(int channel, double v) override {
    log->push_back("volume " + std::to_string(channel) + " " + std::to_string(v).substr(0, 3));
  }
  void setMasterVolume(double v) override { log->push_back("master " + std::to_string(v).substr(0, 3)); }
  void release(AudioClip&) override {}
};

TEST(DeferredAudioTest, PlaysBeforeTheDeviceOpensKeepTimeAndGoOnAfter) {
  std::vector<std::string> log;
  int opened = 0;
  // The factory counts its calls, so opened shows that nothing before open() builds the real
  // device.
  DeferredAudioDevice d([&] {
    ++opened;
    return std::make_unique<FakeDevice>(&log);
  });
  auto shortSound = d.load(tone("tone300.ogg"), AudioKind::Sound);
  auto music = d.load(tone("tone1500.ogg"), AudioKind::Stream);
  ASSERT_TRUE(shortSound && music);
  EXPECT_FALSE(d.load(tone("no-such-file.ogg"), AudioKind::Sound));
  EXPECT_DOUBLE_EQ(shortSound->durationMs(), 300);  // measured from the file
  EXPECT_TRUE(d.start(0, shortSound, 0, 0));
  EXPECT_TRUE(d.start(1, music, -1, 0));
  EXPECT_TRUE(d.start(2, shortSound, 0, 0));
  // Halted before the device opens, channel 2 must neither count as playing at 1 ms nor be started
  // later.
  d.halt(2);
  d.setVolume(1, 0.5);
  EXPECT_TRUE(d.playing(0, 299));
  EXPECT_FALSE(d.playing(0, 300));
  EXPECT_TRUE(d.playing(1, 10000));
  EXPECT_FALSE(d.playing(2, 1));
  EXPECT_EQ(opened, 0);

  // At 350 the short sound is over: only the music goes on.
  d.open(350);
  // A second open() changes nothing: the factory is not called again and the log gets no line for
  // 400.
  d.open(400);
  EXPECT_EQ(opened, 1);
  // The volumes reach the device before the start, so the music does not begin at a wrong level.
  // The start carries the opening time 350 instead of the original 0, and tone300.ogg is not
  // loaded, since nothing still playing needs it.
  const std::vector<std::string> expected = {"master 1.0", "volume 1 0.5", "load tone1500.ogg", "start 1 loops -1 at 350"};
  EXPECT_EQ(log, expected);
  log.clear();
  // Afterwards everything goes straight through.
  EXPECT_TRUE(d.start(3, shortSound, 2, 500));
  // The real load waits for the first start that needs the clip, so tone300.ogg reaches the device
  // only now.
  EXPECT_EQ(log, (std::vector<std::string>{"load tone300.ogg", "start 3 loops 2 at 500"}));
}

TEST(DeferredAudioTest, NoDeviceLeavesTheGameSilentNotStopped) {
  DeferredAudioDevice d([] { return std::unique_ptr<AudioDevice>(); });
  auto sound = d.load(tone("tone300.ogg"), AudioKind::Sound);
  d.start(0, sound, 0, 0);
  d.open(10);
  // Once open() has found no device, start() reports failure instead of keeping time. Even the
  // sound begun at 0, which would last until 300, no longer counts as playing at 30.
  EXPECT_FALSE(d.start(0, sound, 0, 20));
  EXPECT_FALSE(d.playing(0, 30));
}

}  // namespace
