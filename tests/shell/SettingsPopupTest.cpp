// The settings popup and what its choices do: volumes reaching the mixer
// (with the two sound switches meaning 0 or the slider's value), the file
// written when the popup closes and read again on the next run, bad stored
// values read as defaults or clamped, reduced motion on the pops, banners,
// the level and the wallpaper, analytics switched at once, and fullscreen.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "gameNetwork/Analytics.h"
#include "ingame/ScoreEffects.h"
#include "ingame/ScoreView.h"
#include "shell/ControlsFixture.h"
#include "shell/MainmenuScene.h"
#include "ui/PlayerSettings.h"
#include "ui/ToggleButton.h"

namespace tintara {
namespace {

using controlstest::ControlsGame;

// Each test gets a game of its own that already stands in the menu, since the constructor enters
// it. The helpers look the scene and its popup up afresh at each call, and they work the popup
// through taps and keys, so a test goes the way a player does. An ASSERT failing inside a helper
// returns from that helper only; the test body carries on after it.
class SettingsTest : public ::testing::Test {
 protected:
  explicit SettingsTest(const std::string& text = "") : game(text) { game.enterMenu(); }
  MainmenuScene& menu() { return static_cast<MainmenuScene&>(*game.h()->composer().getScene("MainmenuScene")); }
  PopupSettings& popup() { return *menu().popupSettings(); }
  // Time has to pass after the tap so that the popup has finished opening before a test presses
  // anything in it. The dump must list this popup and no other.
  void open() {
    game.tapOn(*menu().gui()->get("btnSettings"));
    game.h().advance(600);
    ASSERT_EQ(game.dump()["popups"], engine::Json::array({"PopupSettings"}));
  }
  void closeWithOk() {
    game.tapOn(*popup().gui()->get("btnOK"));
    game.h().advance(700);
  }
  // Moves the focus onto the named button of the popup with the arrows.
  void focusOn(const std::string& name) {
    // Gives up after 12 presses, so a button the arrows never reach fails the assertion below
    // instead of looping forever. If the button already has the focus, nothing is pressed.
    for (int i = 0; i < 12 && game.focus() != name; ++i) game.h().press("right");
    ASSERT_EQ(game.focus(), name);
  }
  double musicOnMixer() { return game.h()->audio().getVolume(SoundManager::kMusicChannel); }
  // Reads the first channel after the music's to speak for all effects; the volume test checks the
  // remaining channels one by one.
  double effectsOnMixer() { return game.h()->audio().getVolume(SoundManager::kMusicChannel + 1); }
  engine::Json savedSettings() { return engine::Json::parse(game.g.readFile(SettingManager::kSettingFile)); }

  ControlsGame game;
};

// Follows one value through three places: the slider in the popup, the mixer's channels and the
// menu's switches. The mixer works from 0 to 1 and the slider from 0 to 100, hence the divisions
// by 100.
TEST_F(SettingsTest, VolumesReachTheMixerAndTheSwitchesMeanZeroOrTheSlidersValue) {
  EXPECT_DOUBLE_EQ(musicOnMixer(), 1.0);
  open();
  EXPECT_EQ(popup().musicSlider()->value(), 100);
  // Keys: the step buttons beside each slider, pressed as a finger would.
  focusOn("btnMusicDown");
  // Each press takes off ten: two presses bring 100 down to 80, which the mixer must show as 0.8.
  game.h().press("enter");
  game.h().press("enter");
  EXPECT_EQ(popup().musicSlider()->value(), 80);
  EXPECT_DOUBLE_EQ(musicOnMixer(), 0.8);
  EXPECT_EQ(popup().valueText(PlayerSettings::kMusicVolume), "80%");
  // A finger on the track: the left quarter of the effects slider.
  const engine::Bounds track = popup().soundSlider()->contentBounds();
  const double y = (track.yMin + track.yMax) / 2;
  // The drag starts just inside the right end, where the knob stands at full volume, and ends 30%
  // along the track. The result is only bounded between 10 and 40, because the exact value depends
  // on how the slider maps pixels; the checks after it use whatever value came out.
  game.h().drag(track.xMax - 5, y, track.xMin + track.width() * 0.3, y, 100);
  const int dragged = popup().soundSlider()->value();
  EXPECT_GT(dragged, 10);
  EXPECT_LT(dragged, 40);
  EXPECT_NEAR(effectsOnMixer(), dragged / 100.0, 1e-9);
  // The effects volume has to reach every channel above the music's, up to and including the last,
  // or some sounds would play at the old volume.
  for (int ch = SoundManager::kMusicChannel + 1; ch <= engine::Audio::kChannels; ++ch)
    ASSERT_NEAR(game.h()->audio().getVolume(ch), dragged / 100.0, 1e-9) << "channel " << ch;
  // A step from a dragged value lands on a whole ten.
  focusOn("btnSoundUp");
  game.h().press("space");
  // The integer division drops the units: a dragged 27 gives 2, then 3, so 30. A value already on
  // a ten, such as 30, moves on to 40.
  EXPECT_EQ(popup().soundSlider()->value(), (dragged / 10 + 1) * 10);
  // The popup has to be closed first, because the switches tapped next belong to the menu behind
  // it.
  closeWithOk();

  // The switches of the menu: off is 0, on again is the slider's value, not full volume.
  game.tapOn(*menu().gui()->get("btnSfx"));
  EXPECT_DOUBLE_EQ(effectsOnMixer(), 0.0);
  game.tapOn(*menu().gui()->get("btnSfx"));
  EXPECT_NEAR(effectsOnMixer(), popup().soundSlider()->value() / 100.0, 1e-9);
  game.tapOn(*menu().gui()->get("btnBgm"));
  EXPECT_DOUBLE_EQ(musicOnMixer(), 0.0);
  game.tapOn(*menu().gui()->get("btnBgm"));
  EXPECT_DOUBLE_EQ(musicOnMixer(), 0.8);
}

// The settings stand on one grid: the four labels start at one left edge and
// have one size; each value, on its label's line, and every switch end at the
// right edge of the step buttons.
TEST_F(SettingsTest, TheSettingsStandOnOneGrid) {
  open();
  auto gui = popup().gui();
  const engine::Bounds music = gui->get("labelMusic")->contentBounds();
  for (const char* label : {"labelEffects", "labelMotion", "labelAnalytics"}) {
    SCOPED_TRACE(label);
    const engine::Bounds b = gui->get(label)->contentBounds();
    EXPECT_NEAR(b.xMin, music.xMin, 0.5);
    EXPECT_NEAR(b.width(), music.width(), 0.5);
    EXPECT_NEAR(b.height(), music.height(), 0.5);
  }
  const double right = gui->get("btnMusicUp")->contentBounds().xMax;
  for (const char* edge : {"btnSoundUp", "btnMotion", "btnAnalytics"})
    EXPECT_NEAR(gui->get(edge)->contentBounds().xMax, right, 0.5) << edge;
  for (const auto& [key, label] : {std::pair{PlayerSettings::kMusicVolume, "labelMusic"},
                                   std::pair{PlayerSettings::kSoundVolume, "labelEffects"}}) {
    SCOPED_TRACE(key);
    const engine::Bounds value = popup().valueView(key)->contentBounds();
    const engine::Bounds line = gui->get(label)->contentBounds();
    EXPECT_NEAR(value.xMax, right, 0.5) << "right-aligned on the buttons' edge";
    EXPECT_NEAR((value.yMin + value.yMax) / 2, (line.yMin + line.yMax) / 2, 1.5) << "on its label's line";
    // The label's box is wider than its text, so the two boxes may overlap. The value only has to
    // start to the right of the middle of the label's box.
    EXPECT_GT(value.xMin, line.xMax - 0.5 * line.width()) << "clear of the label's text";
  }
}

TEST_F(SettingsTest, ChoicesAreWrittenWhenThePopupClosesAndSurviveARestart) {
  open();
  focusOn("btnMusicDown");
  // Three steps of ten from 100 leave 70, the value expected in the file and again in the next
  // run.
  for (int i = 0; i < 3; ++i) game.h().press("enter");
  focusOn("btnMotion");
  game.h().press("enter");
  focusOn("btnAnalytics");
  game.h().press("enter");
  game.h().advance(100);
  // The choices take effect while the popup is open, but the file must not hold them until it
  // closes.
  EXPECT_FALSE(savedSettings().contains(PlayerSettings::kMusicVolume)) << "nothing written while it is open";
  game.h().pressBack();  // the back key closes it as OK does
  game.h().advance(700);
  const engine::Json saved = savedSettings();
  EXPECT_EQ(saved[PlayerSettings::kMusicVolume], 70);
  // The effects volume was not touched, yet it is written too, at its default of 100.
  EXPECT_EQ(saved[PlayerSettings::kSoundVolume], 100);
  EXPECT_EQ(saved[PlayerSettings::kReducedMotion], true);
  EXPECT_EQ(saved[PlayerSettings::kAnalyticsOff], true);

  // The next run reads them: the mixer, the popup and the wallpaper.
  ControlsGame next(saved.dump());
  // A second game seeded with the saved text stands for a restart. It gets nothing but that text,
  // so whatever it shows must have come from the file.
  next.enterMenu();
  auto& again = static_cast<MainmenuScene&>(*next.h()->composer().getScene("MainmenuScene"));
  EXPECT_DOUBLE_EQ(next.h()->audio().getVolume(SoundManager::kMusicChannel), 0.7);
  EXPECT_EQ(again.bg()->streakCount(), 0u) << "reduced motion: the streaks stand still";
  again.popupSettings()->show();
  next.h().advance(600);
  EXPECT_EQ(again.popupSettings()->musicSlider()->value(), 70);
  EXPECT_TRUE(again.popupSettings()->gui()->get<ToggleButton>("btnMotion")->isActive());
  // The file stores analytics as "off" while the button shows "on", so a stored true has to appear
  // as an inactive button. Reduced motion is stored and shown the same way round.
  EXPECT_FALSE(again.popupSettings()->gui()->get<ToggleButton>("btnAnalytics")->isActive());
}

TEST(SettingsFile, BadValuesReadAsDefaultsOrClampedNeverACrash) {
  struct Case {
    const char* text;
    int music, sound;
    bool reduced, fullscreen;
  };
  // Numbers out of range are clamped (-5 to 0, 300 to 100) and fractions rounded (47.6 to 48),
  // while values of another type fall back to the default of 100 or false; a 1 does not count as
  // true. 1e300 does not fit an int, so it must be clamped before it is converted. The last row is
  // valid JSON but not an object, so every setting takes its default.
  const Case cases[] = {
      {R"({"musicVolume": -5, "soundVolume": 300})", 0, 100, false, false},
      {R"({"musicVolume": "loud", "soundVolume": 47.6})", 100, 48, false, false},
      {R"({"musicVolume": null, "soundVolume": [50], "reducedMotion": "yes", "fullscreen": 1})", 100, 100, false, false},
      {R"({"musicVolume": 1e300, "soundVolume": -1e300, "reducedMotion": true, "fullscreen": true})", 100, 0, true, true},
      {R"([1, 2, 3])", 100, 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ControlsGame game(c.text);
    game.enterMenu();
    game.h().advance(100);
    // Each value is checked where it is read, in the mixer and in the popup, so that no place
    // works from the raw number in the file.
    EXPECT_EQ(PlayerSettings::musicVolume(), c.music);
    EXPECT_EQ(PlayerSettings::soundVolume(), c.sound);
    EXPECT_EQ(PlayerSettings::reducedMotion(), c.reduced);
    EXPECT_EQ(game.h()->isFullscreen(), c.fullscreen);
    EXPECT_DOUBLE_EQ(game.h()->audio().getVolume(SoundManager::kMusicChannel), c.music / 100.0);
    EXPECT_DOUBLE_EQ(game.h()->audio().getVolume(SoundManager::kMusicChannel + 1), c.sound / 100.0);
    auto& menu = static_cast<MainmenuScene&>(*game.h()->composer().getScene("MainmenuScene"));
    menu.popupSettings()->show();
    game.h().advance(600);
    EXPECT_EQ(menu.popupSettings()->musicSlider()->value(), c.music);
    EXPECT_EQ(menu.popupSettings()->valueText(PlayerSettings::kSoundVolume), std::to_string(c.sound) + "%");
  }
}

TEST(SettingsFile, AGameStartedStraightAwayPlaysAtTheStoredVolumes) {
  // Play starts without entering the menu, so the volumes must not depend on the menu or the popup
  // having been opened. The switch wins over the slider: effects are off, so the stored 60 gives
  // 0, while music plays at 0.3.
  ControlsGame game(R"({"music": true, "sound": false, "musicVolume": 30, "soundVolume": 60})");
  auto s = game.play("classic");
  ASSERT_TRUE(s && s->playing);
  EXPECT_DOUBLE_EQ(game.h()->audio().getVolume(SoundManager::kMusicChannel), 0.3);
  EXPECT_DOUBLE_EQ(game.h()->audio().getVolume(SoundManager::kMusicChannel + 1), 0.0) << "effects are off";
}

TEST_F(SettingsTest, ReducedMotionStopsTheWallpaperAtOnceAndStartsItAgain) {
  ASSERT_GT(menu().bg()->streakCount(), 0u);
  open();
  game.tapOn(*popup().gui()->get("btnMotion"));
  EXPECT_EQ(menu().bg()->streakCount(), 0u);
  // A long stretch of time passes so that a wave already scheduled before the switch would have
  // shown itself by now.
  game.h().advance(5000);
  EXPECT_EQ(menu().bg()->streakCount(), 0u) << "no wave starts later either";
  game.tapOn(*popup().gui()->get("btnMotion"));
  EXPECT_GT(menu().bg()->streakCount(), 0u);
}

// Starts a classic game with reduced motion already stored, so it is in force from the first
// frame. The constructor cannot use ASSERT, so each test checks first that the game exists and is
// being played.
class ReducedMotionInPlay : public ::testing::Test {
 protected:
  ReducedMotionInPlay() : game(R"({"music": true, "sound": true, "reducedMotion": true})") {
    s = game.play("classic");
  }
  ControlsGame game;
  std::shared_ptr<IngameScene> s;
};

TEST_F(ReducedMotionInPlay, PopsLandAtOnceAndBannersFadeInPlaceLeavingNoTweenRunning) {
  ASSERT_TRUE(s && s->playing);
  const engine::Point at = s->gameBoard->localToContent(300, 300);
  s->effects->onScore(150, 60, 20, at.x, at.y, popAreaOf(*s->gameBoard));
  // No frame has run since the call, so the three parts, 150 + 60 + 20 = 230, must have been added
  // within it and not by pieces flying in later.
  EXPECT_EQ(s->score(), 230) << "every part landed at once";
  EXPECT_EQ(s->effects->flying(), 0u);
  // Handles of finished timers may stay in the list; what matters is that none is still active.
  EXPECT_TRUE(s->effects->timers().empty() ||
              std::none_of(s->effects->timers().begin(), s->effects->timers().end(),
                           [](const engine::TimerHandle& t) { return t.active(); }));

  auto banner = s->effects->showComboEffect("p", "bonus", 400);
  // The resting place is noted before any frame runs, so each later frame can be compared with it
  // exactly.
  const double x = banner->x(), y = banner->y(), scale = banner->xScale();
  // A chain of 3 counts without a pop, and the board takes no bump.
  s->effects->showComboEffect("3", "combo", 400, s->gameBoard);
  auto chain = s->effects->chainDisplay()->text();
  const double boardY = s->gameBoard->y();
  for (int i = 0; i < 20; ++i) {
    game.h().frames(1);
    ASSERT_DOUBLE_EQ(chain->xScale(), 1) << "the count stands still";
    ASSERT_DOUBLE_EQ(s->gameBoard->y(), boardY);
    // Once the banner is destroyed its position means nothing, so the loop stops there. The chain
    // and the board are checked before this, on that last frame too.
    if (banner->isDestroyed()) break;
    ASSERT_DOUBLE_EQ(banner->x(), x) << "the banner stands still";
    ASSERT_DOUBLE_EQ(banner->y(), y);
    ASSERT_DOUBLE_EQ(banner->xScale(), scale);
  }
  EXPECT_EQ(chain->text(), "COMBO x3");
  game.h().advance(800);
  EXPECT_TRUE(banner->isDestroyed()) << "gone after its short fade, its tweens with it";
  EXPECT_EQ(s->effects->flying(), 0u);
}

TEST_F(ReducedMotionInPlay, TheLevelChangesBehindAFadeNotAFlip) {
  ASSERT_TRUE(s && s->playing);
  const double scale = s->levelView->xScale();
  s->level = 2;
  s->showLevel(2);
  // A flip would squeeze the horizontal scale on its way, so the scale is checked on every frame
  // and not only at the end. After 90 frames the fade must be over, with the view opaque again and
  // showing the new number.
  for (int i = 0; i < 90; ++i) {
    game.h().frames(1);
    ASSERT_DOUBLE_EQ(s->levelView->xScale(), scale) << "frame " << i;
  }
  EXPECT_DOUBLE_EQ(s->levelView->alpha(), 1.0);
  EXPECT_EQ(s->levelNumber->getText(), std::to_string(s->level));
}

TEST_F(SettingsTest, AnalyticsOffRecordsNothingAtOnceAndOnAgainRecords) {
  ASSERT_TRUE(Analytics::isInitialised());
  open();
  focusOn("btnAnalytics");
  game.h().press("enter");
  EXPECT_FALSE(PlayerSettings::analyticsOn());
  EXPECT_FALSE(Analytics::isInitialised()) << "events are dropped from now on";
  // Logged while analytics is off; it must neither be recorded now nor be kept and sent once
  // analytics is back on.
  Analytics::logEvent("Probe", "off");
  auto* local = dynamic_cast<LocalAnalyticsClient*>(&Analytics::client());
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->sent().empty());

  game.h().press("enter");
  game.h().advance(200);  // the file says "on" before the client starts
  EXPECT_TRUE(Analytics::isInitialised());
  Analytics::logEvent("Probe", "on");
  // The client is fetched again instead of reusing the earlier pointer, so the check does not rely
  // on the same object living through the restart.
  local = dynamic_cast<LocalAnalyticsClient*>(&Analytics::client());
  ASSERT_TRUE(local) << "no endpoint is set: nothing leaves the machine";
  // Exactly one event: the "on" probe alone, without the "off" one logged before it.
  ASSERT_EQ(local->sent().size(), 1u);
  EXPECT_EQ(local->sent().front().category, "Probe");
}

TEST_F(SettingsTest, F11AndAltEnterSwitchFullscreenAndTheNextRunKeepsIt) {
  auto& h = game.h();
  EXPECT_FALSE(h->isFullscreen());
  h.press("f11");
  EXPECT_TRUE(h->isFullscreen());
  h.advance(100);
  EXPECT_EQ(savedSettings()[PlayerSettings::kFullscreen], true) << "written at once";
  // The last field marks Alt as held. The event goes straight to the engine because the helper's
  // press takes only a key name.
  h->injectKey(engine::KeyEvent{"enter", engine::KeyPhase::Down, true});
  h->injectKey(engine::KeyEvent{"enter", engine::KeyPhase::Up, true});
  EXPECT_FALSE(h->isFullscreen());
  EXPECT_TRUE(game.dump()["popups"].empty()) << "Alt+Enter pressed no button";
  // F11 switched it on and Alt+Enter off, so this press switches it on again; the file read below
  // must hold this last state for the next run to start in fullscreen.
  h.press("f11");
  h.advance(100);

  ControlsGame next(game.g.readFile(SettingManager::kSettingFile));
  next.enterMenu();
  EXPECT_TRUE(next.h()->isFullscreen());
}

}  // namespace
}  // namespace tintara
