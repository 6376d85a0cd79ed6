/*
 * Drives the static SoundManager calls against a headless engine and checks the outcome in two
 * places: the list of plays the audio recorded, and the live state of its channels. Music belongs
 * on channel 1 and effects on 2 to 32. Time moves only when a test advances the engine, so
 * requests made without an advance between them fall at the same moment. The catalogue and
 * switches are reached without an object, so the last test builds several engines in turn to show
 * that nothing carries over.
 */
#include "ui/SoundManager.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/UiFixture.h"

namespace tintara {
namespace {

using uitest::UiEngine;

// Sounds and music of the fixture tree on the headless engine's recording audio.
class SoundManagerTest : public ::testing::Test {
 protected:
  // The member ui is built before this body runs, so the engine already exists when the names are
  // loaded.
  SoundManagerTest() {
    SoundManager::addSound("click");
    SoundManager::addSound("uiclick");
    SoundManager::addStream("bgmmainmenu");
    SoundManager::addStream("bgmingame");
  }
  // A dropped or refused request adds no entry, so the size tells whether a call was played. Don't
  // keep a reference to an element across a later play, as a growing vector may move it.
  const std::vector<engine::AudioPlay>& plays() { return ui.audio().recording(); }
  UiEngine ui;
};

TEST_F(SoundManagerTest, EffectsPlayOnAnyChannelButTheMusicOneWhileTheSwitchIsOn) {
  SoundManager::setEnableSound(false);
  SoundManager::playSound("click");
  EXPECT_TRUE(plays().empty());
  SoundManager::setEnableSound(true);
  SoundManager::playSound("click");
  // Fatal on failure, because the next lines index the first entry.
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_EQ(plays()[0].name, "click");
  EXPECT_GE(plays()[0].channel, 2);

  // Fill every effect channel: none of them is channel 1, and the next request finds no room.
  for (int i = 0; i < 40; ++i) SoundManager::playSound("uiclick");
  // With the click still sounding, 41 requests compete for 31 channels (2 to 32). The set is
  // ordered, so its first and last elements are the lowest and highest channel used.
  std::set<int> channels;
  for (const auto& p : plays()) channels.insert(p.channel);
  EXPECT_EQ(channels.size(), 31u);
  EXPECT_EQ(*channels.begin(), 2);
  EXPECT_EQ(*channels.rbegin(), 32);
  EXPECT_FALSE(ui.audio().isChannelActive(1));
  // Music still has its channel.
  SoundManager::playBackgroundMusic("bgmmainmenu");
  EXPECT_TRUE(ui.audio().isChannelActive(1));
}

TEST_F(SoundManagerTest, AGivenChannelIsUsedOnlyWhenIdleAndUnknownNamesStaySilent) {
  SoundManager::playSound("click", 5);
  SoundManager::playSound("uiclick", 5);  // busy: dropped
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_EQ(plays()[0].channel, 5);
  EXPECT_FALSE(plays()[0].stopMs);
  ui.h.advance(400);  // the 300 ms click has ended
  SoundManager::playSound("uiclick", 5);
  EXPECT_EQ(plays().size(), 2u);

  SoundManager::addSound("never-shipped");  // cannot load: not catalogued, no error
  EXPECT_FALSE(SoundManager::hasSound("never-shipped"));
  SoundManager::playSound("never-shipped");
  SoundManager::playSound("nothing");
  SoundManager::playBackgroundMusic("nothing");
  EXPECT_EQ(plays().size(), 2u);
  // No music has started, so the optional value is empty.
  EXPECT_FALSE(SoundManager::getCurrentBgm());
}

TEST_F(SoundManagerTest, MusicLoopsOnChannelOneAndEveryStartRestartsIt) {
  SoundManager::playBackgroundMusic("bgmmainmenu");
  ui.h.advance(500);
  SoundManager::playBackgroundMusic("bgmingame");
  ui.h.advance(500);
  SoundManager::playBackgroundMusic("bgmingame");  // the piece already playing
  ASSERT_EQ(plays().size(), 3u);
  for (const auto& p : plays()) {
    EXPECT_EQ(p.channel, 1);
    EXPECT_EQ(p.loops, -1);
  }
  EXPECT_EQ(plays()[0].name, "bgmmainmenu");
  EXPECT_EQ(plays()[1].name, "bgmingame");
  EXPECT_EQ(plays()[2].name, "bgmingame");
  EXPECT_TRUE(plays()[0].stopMs);
  EXPECT_TRUE(plays()[1].stopMs);
  // Cut off by the next start, not run out: a stop time is set while ended stays false.
  EXPECT_FALSE(plays()[1].ended);
  // The new start falls at the very moment the old one stopped, with no gap or overlap.
  EXPECT_DOUBLE_EQ(plays()[2].startMs, *plays()[1].stopMs);
  EXPECT_FALSE(plays()[2].stopMs);
  // The value is the channel number, not the piece.
  EXPECT_EQ(SoundManager::getCurrentBgm(), 1);
  ui.h.advance(5000);  // longer than the piece: it loops on
  EXPECT_TRUE(ui.audio().isChannelActive(1));

  SoundManager::stopBackgroundMusic();
  EXPECT_FALSE(ui.audio().isChannelActive(1));
  EXPECT_FALSE(SoundManager::getCurrentBgm());
}

TEST_F(SoundManagerTest, MusicSwitchOffStartsNothingAndKeepsTheCurrentValue) {
  SoundManager::playBackgroundMusic("bgmmainmenu");
  SoundManager::setEnableBkg(false);
  SoundManager::playBackgroundMusic("bgmingame");
  EXPECT_EQ(plays().size(), 1u);
  EXPECT_TRUE(ui.audio().isChannelActive(1));  // what plays goes on
  EXPECT_EQ(SoundManager::getCurrentBgm(), 1);
  SoundManager::stopBackgroundMusic();
  SoundManager::playBackgroundMusic("bgmmainmenu");
  // The stop cleared the value, and a start refused by the switch doesn't set it again.
  EXPECT_FALSE(SoundManager::getCurrentBgm());
  SoundManager::setEnableBkg(true);
  SoundManager::playBackgroundMusic("bgmmainmenu");
  EXPECT_EQ(SoundManager::getCurrentBgm(), 1);
}

TEST_F(SoundManagerTest, VolumesMuteMusicAndEffectsSeparately) {
  SoundManager::playBackgroundMusic("bgmmainmenu");
  SoundManager::changeEffectVolume(0);
  // Streams the channel number so that a failure names the channel.
  for (int ch = 2; ch <= 32; ++ch) EXPECT_DOUBLE_EQ(ui.audio().getVolume(ch), 0) << ch;
  EXPECT_DOUBLE_EQ(ui.audio().getVolume(1), 1);
  SoundManager::changeBackgroundVolume(0);
  EXPECT_DOUBLE_EQ(ui.audio().getVolume(1), 0);
  EXPECT_TRUE(ui.audio().isChannelActive(1));  // muted, still playing
  SoundManager::changeEffectVolume(1);
  SoundManager::changeBackgroundVolume(1);
  EXPECT_DOUBLE_EQ(ui.audio().getVolume(32), 1);
  EXPECT_DOUBLE_EQ(ui.audio().getVolume(1), 1);
}

TEST_F(SoundManagerTest, UnloadStreamStopsTheMusicButRemembersItsChannel) {
  SoundManager::playBackgroundMusic("bgmmainmenu");
  SoundManager::unloadStream();
  EXPECT_FALSE(ui.audio().isChannelActive(1));
  // A set value therefore doesn't prove that music is sounding; ask the channel for that.
  EXPECT_EQ(SoundManager::getCurrentBgm(), 1);
  EXPECT_FALSE(SoundManager::hasStream("bgmmainmenu"));
  SoundManager::playBackgroundMusic("bgmmainmenu");
  // The name is no longer catalogued, so the count stays at the first play.
  EXPECT_EQ(plays().size(), 1u);
  // Loaded again on request; loading twice keeps one entry.
  SoundManager::addStream("bgmmainmenu");
  SoundManager::addStream("bgmmainmenu");
  SoundManager::playBackgroundMusic("bgmmainmenu");
  EXPECT_EQ(plays().size(), 2u);
}

TEST(SoundManagerEngineTest, EachNewEngineStartsAfreshWithChannelOneKeptForMusic) {
  // Each engine a run of its own, built where the old one was.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Destroyed at the end of each round, before the next engine is built.
    auto ui = std::make_unique<uitest::HeadlessUi>();
    EXPECT_FALSE(SoundManager::hasSound("click"));
    EXPECT_TRUE(SoundManager::isSoundEnabled());
    EXPECT_TRUE(SoundManager::isBkgEnabled());
    EXPECT_EQ(ui->h->audio().reservedChannels(), 1);
    SoundManager::addSound("click");
    SoundManager::playSound("click");
    ASSERT_EQ(ui->h->audio().recording().size(), 1u);
    // Channel 1 is reserved, so the first free pick is 2.
    EXPECT_EQ(ui->h->audio().recording()[0].channel, 2);
    // Leaves the switch off on purpose: the next round expects it on again, along with an empty
    // catalogue.
    SoundManager::setEnableSound(false);
  }
}

}  // namespace
}  // namespace tintara
