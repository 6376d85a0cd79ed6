/*
 * Exercises the path from an atlas name to a ready sprite: the chosen profile picks the art set,
 * loading builds a sheet and its named entries, and lookups by name turn an entry into a new
 * sprite with scale and sequences set. Atlases and cached lookups are static state, which UiEngine
 * resets when it is built. A profile has to be chosen before an atlas is loaded by its base name,
 * so the fixture does that first. Failures are checked by their exact message.
 */
#include "ui/TextureManager.h"

#include <gtest/gtest.h>

#include "ui/UiFixture.h"

namespace tintara {
namespace {

using uitest::errorOf;
using uitest::UiEngine;

// The names of the sheet frames a sequence runs through, in order.
std::vector<std::string> frameNames(const TextureAtlas& atlas, const engine::SpriteSequence& seq) {
  std::vector<std::string> names;
  // Both the position in the sequence and the sheet frame number count from 1, hence the - 1 to
  // index sheetData; at() throws if a sequence points outside the sheet.
  for (int i = 1; i <= seq.frameCount(); ++i) names.push_back(atlas.sheetData.at(seq.sheetFrame(i) - 1).name);
  return names;
}

class TextureManagerTest : public ::testing::Test {
 protected:
  // The size is a parameter so that a derived fixture can land on another profile; the defaults
  // let the test framework build this one without arguments.
  explicit TextureManagerTest(int width = 720, int height = 1280) : ui(width, height) { ui.chooseProfile(); }
  UiEngine ui;
};

TEST_F(TextureManagerTest, LoadsTheAtlasOfTheProfilesArtSetOnce) {
  // The true flag has the profile's suffix added to the name, so this loads the same atlas as the
  // full name without the flag below.
  auto atlas = TextureManager::loadAtlas("testTexture", true);
  EXPECT_EQ(atlas->name, "testTexture_hd");
  EXPECT_EQ(TextureManager::loadAtlas("testTexture", true, 3.0), atlas);  // later arguments ignored
  EXPECT_EQ(TextureManager::loadAtlas("testTexture_hd"), atlas);
  // Still 1, although the second call asked for 3: the scale is fixed by the first load.
  EXPECT_DOUBLE_EQ(atlas->scale, 1);
  EXPECT_EQ(atlas->sheetData.size(), 20u);
  EXPECT_EQ(atlas->spriteSheet->frameCount(), 20);
  // Frame numbers are 1-based positions in the frame list.
  EXPECT_EQ(atlas->getFrameNumber("0_next.png"), 1);
  EXPECT_EQ(atlas->getFrameNumber("best.png"), 7);
  // 0 can mean "not found" because real frame numbers start at 1.
  EXPECT_EQ(atlas->getFrameNumber("nothing.png"), 0);
  // A plain frame is stored as its bare number, in a variant.
  EXPECT_EQ(std::get<int>(atlas->spriteDatas.at("best.png")), 7);
  // No animation module for this sheet: frames only.
  auto other = TextureManager::loadAtlas("otherTexture", true);
  EXPECT_EQ(other->spriteDatas.size(), 1u);
}

TEST_F(TextureManagerTest, SpritesAreScaledByResourceScaleTimesAtlasScaleUnlessAskedNot) {
  TextureManager::loadAtlas("testTexture", true);
  TextureManager::loadAtlas("otherTexture", true, 2.0);
  struct Case {
    const char* name;
    bool noScale;
    double scale;
  };
  // The resource scale is 720 / 640 = 1.125, and an atlas scale of 2 makes it 2.25. The flag
  // leaves out both factors, so other.png comes back at 1 and not at 2.
  const Case cases[] = {
      {"best.png", false, 1.125}, {"best.png", true, 1}, {"other.png", false, 2.25}, {"other.png", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.noScale ? " unscaled" : ""));
    auto sprite = TextureManager::getSprite(c.name, c.noScale);
    EXPECT_DOUBLE_EQ(sprite->xScale(), c.scale);
    EXPECT_DOUBLE_EQ(sprite->yScale(), c.scale);
  }
  auto best = TextureManager::getSprite("best.png");
  // width() stays in unscaled units while the content bounds include the scale: 70 * 1.125 =
  // 78.75.
  EXPECT_DOUBLE_EQ(best->width(), 70);
  EXPECT_DOUBLE_EQ(best->height(), 18);
  EXPECT_NEAR(best->contentBounds().width(), 78.75, 1e-9);
  EXPECT_EQ(best->sequences().size(), 1u);
  EXPECT_EQ(best->sequence(), "sprite");
  EXPECT_EQ(best->numFrames(), 1);
}

TEST_F(TextureManagerTest, AnimationDefinitionsBecomeSequencesInSheetOrder) {
  auto atlas = TextureManager::loadAtlas("testTexture", true);

  auto ice = TextureManager::getSprite("ice1_anim");
  ASSERT_EQ(ice->sequences().size(), 1u);
  const auto& anim = ice->sequences()[0];
  EXPECT_EQ(anim.name, "anim");
  EXPECT_EQ(frameNames(*atlas, anim),
            (std::vector<std::string>{"ice1_1.png", "ice1_2.png", "ice1_3.png", "ice1_4.png", "ice1_5.png"}));
  EXPECT_DOUBLE_EQ(anim.time, 750);
  EXPECT_EQ(anim.loopCount, 1);
  EXPECT_DOUBLE_EQ(ice->xScale(), 1.125);

  auto back = TextureManager::getSprite("ice_back");
  // A sequence may run backwards through the sheet and skip frames.
  EXPECT_EQ(frameNames(*atlas, back->sequences().at(0)),
            (std::vector<std::string>{"ice1_5.png", "ice1_3.png", "ice1_1.png"}));
  EXPECT_EQ(back->sequences()[0].loopCount, 0);

  auto both = TextureManager::getSprite("ice_both");
  ASSERT_EQ(both->sequences().size(), 2u);
  // The two sequences are told apart by name, so the test does not depend on their order.
  for (const auto& seq : both->sequences()) {
    SCOPED_TRACE(seq.name);
    if (seq.name == "grow") {
      EXPECT_EQ(frameNames(*atlas, seq), (std::vector<std::string>{"ice1_2.png", "ice1_3.png", "ice1_4.png"}));
      EXPECT_EQ(seq.loopCount, 1);
    } else {
      EXPECT_EQ(seq.name, "shrink");
      EXPECT_EQ(frameNames(*atlas, seq), (std::vector<std::string>{"ice1_4.png", "ice1_2.png"}));
      EXPECT_DOUBLE_EQ(seq.time, 200);
      EXPECT_EQ(seq.loopCount, 2);
    }
  }
}

TEST_F(TextureManagerTest, AnimatedSpriteWaitsAtItsFirstFrameAndRunsOnTheManualClock) {
  auto atlas = TextureManager::loadAtlas("testTexture", true);
  auto ice = TextureManager::getSprite("ice1_anim");
  ui.root().insert(ice);
  std::vector<std::string> phases;
  ice->addEventListener("sprite", [&](const engine::Event& e) { phases.push_back(e.fields.value("phase", "")); });
  // Time passes without play() to show that a new sprite does not start by itself.
  ui.h.advance(200);
  EXPECT_FALSE(ice->isPlaying());
  EXPECT_EQ(ice->frame(), 1);
  ice->play();
  ui.h.advance(400);  // 150 ms a frame
  EXPECT_TRUE(ice->isPlaying());
  // After 400 ms two frames of 150 ms are over and the third is showing.
  EXPECT_EQ(atlas->sheetData.at(ice->currentSequence().sheetFrame(ice->frame()) - 1).name, "ice1_3.png");
  // That makes 900 ms, past the 750 ms of the single loop, so the sprite has stopped on its last
  // frame.
  ui.h.advance(500);
  EXPECT_FALSE(ice->isPlaying());
  EXPECT_EQ(ice->frame(), 5);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(TextureManagerTest, LookupsAreCachedAndEachMakesANewSprite) {
  TextureManager::loadAtlas("testTexture", true);
  TextureManager::loadAtlas("otherTexture", true);
  // Loading does not fill the cache; the first lookup of a name does.
  EXPECT_FALSE(TextureManager::isCached("other.png"));
  auto a = TextureManager::getSprite("other.png");
  EXPECT_TRUE(TextureManager::isCached("other.png"));
  auto b = TextureManager::getSprite("other.png", true);
  EXPECT_NE(a, b);
  // The sprites are separate objects but share one sheet.
  EXPECT_EQ(a->sheet(), b->sheet());
  EXPECT_DOUBLE_EQ(b->xScale(), 1);  // the flag still counts on a cached name
  // The unscaled request before this did not alter what the cache holds for the name.
  EXPECT_DOUBLE_EQ(TextureManager::getSprite("other.png")->xScale(), 1.125);
}

TEST_F(TextureManagerTest, OverrideRecordMergesIntoTheAtlasSequenceWithoutCaching) {
  auto atlas = TextureManager::loadAtlas("testTexture", true);
  SequenceOverride faster;
  faster.time = 100;
  faster.loopCount = 3;
  auto ice = TextureManager::getSprite("ice1_anim", faster);
  ASSERT_EQ(ice->sequences().size(), 1u);
  const auto& seq = ice->sequences()[0];
  // With an override that gives no name, the sequence takes the looked-up name instead of the
  // "anim" of a plain lookup. Fields left unset, such as the frames, come from the atlas.
  EXPECT_EQ(seq.name, "ice1_anim");
  EXPECT_DOUBLE_EQ(seq.time, 100);
  EXPECT_EQ(seq.loopCount, 3);
  EXPECT_EQ(frameNames(*atlas, seq).front(), "ice1_1.png");
  EXPECT_EQ(seq.frameCount(), 5);
  EXPECT_DOUBLE_EQ(ice->xScale(), 1.125);
  EXPECT_DOUBLE_EQ(TextureManager::getSprite("ice1_anim", faster, true)->xScale(), 1);
  // If the overridden version were cached, later plain lookups could get the faster timing.
  EXPECT_FALSE(TextureManager::isCached("ice1_anim"));

  SequenceOverride named;
  named.name = "run";
  EXPECT_EQ(TextureManager::getSprite("ice_back", named)->sequence(), "run");
  // Only atlases holding a sequence of that name are considered.
  EXPECT_EQ(errorOf([&] { TextureManager::getSprite("best.png", faster); }), "TextureManager: Unknown sprite best.png");
}

TEST_F(TextureManagerTest, UnloadingForgetsTheAtlasAndItsCachedNames) {
  TextureManager::loadAtlas("testTexture", true);
  TextureManager::loadAtlas("otherTexture", true);
  // These lookups fill the cache for both atlases. The returned sprites are dropped at once, so
  // the test holds none that uses the sheet when memory is compared.
  TextureManager::getSprite("best.png");
  TextureManager::getSprite("other.png");
  const std::size_t loaded = ui.e().display().textureMemoryBytes();
  TextureManager::unloadAtlas("testTexture");
  EXPECT_EQ(TextureManager::atlasNames(), std::vector<std::string>{"otherTexture_hd"});
  EXPECT_FALSE(TextureManager::isCached("best.png"));
  EXPECT_TRUE(TextureManager::isCached("other.png"));
  EXPECT_LT(ui.e().display().textureMemoryBytes(), loaded);
  // errorOf returns an empty string when nothing is thrown, so a stale cached answer would fail
  // here too.
  EXPECT_EQ(errorOf([] { TextureManager::getSprite("best.png"); }), "TextureManager: Unknown sprite best.png");
  TextureManager::unloadAtlas("testTexture");  // not loaded: only logged
  // Loaded again, it answers again.
  TextureManager::loadAtlas("testTexture", true);
  EXPECT_DOUBLE_EQ(TextureManager::getSprite("best.png")->width(), 70);
}

TEST_F(TextureManagerTest, ErrorsInShippedDataNameTheirCulprit) {
  EXPECT_EQ(errorOf([] { TextureManager::getSprite("nothing.png"); }), "TextureManager: Unknown sprite nothing.png");
  struct Case {
    const char* animSuffix;
    const char* message;
  };
  const Case cases[] = {{"_badanim", "Cannot find frame other_1.png"},
                        {"_badlist", "Cannot find frame missing.png"},
                        {"_badnamed", "Cannot find frame other7.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animSuffix);
    // The same atlas name is loaded each time, which works only because a failed load is not kept:
    // a loaded atlas would be returned with the new suffix ignored.
    EXPECT_EQ(errorOf([&] { TextureManager::loadAtlas("otherTexture", true, std::nullopt, std::string(c.animSuffix)); }),
              c.message);
    EXPECT_TRUE(TextureManager::atlasNames().empty());  // a failed load leaves nothing behind
  }
  // The message carries the name after the profile's suffix was added.
  EXPECT_EQ(errorOf([] { TextureManager::loadAtlas("noTexture", true); }),
            "TextureManager: Cannot load sheet data gfx.noTexture_hd");
}

class TextureManagerSdTest : public TextureManagerTest {
 protected:
  // 240x320 is 80 + 160 = 240 from the 320x480 profile and 1040 from the 640x960 one, so the SD
  // set is chosen.
  TextureManagerSdTest() : TextureManagerTest(240, 320) {}
};

TEST_F(TextureManagerSdTest, SdProfileLoadsTheHalfSizeSetAndScalesByItsResourceScale) {
  auto atlas = TextureManager::loadAtlas("testTexture", true);
  EXPECT_EQ(atlas->name, "testTexture_sd");
  auto best = TextureManager::getSprite("best.png");
  EXPECT_DOUBLE_EQ(best->width(), 35);  // 70 x 18 at half size, rounded up
  EXPECT_DOUBLE_EQ(best->height(), 9);
  // The resource scale here is 240 / 320 = 0.75.
  EXPECT_DOUBLE_EQ(best->xScale(), 0.75);
}

TEST(TextureManagerSuffixTest, ProfileTypesMapToAtlasSuffixes) {
  EXPECT_EQ(TextureManager::resolutionSuffix("SD"), "_sd");
  EXPECT_EQ(TextureManager::resolutionSuffix("HD"), "_hd");
  EXPECT_EQ(TextureManager::resolutionSuffix("SemiHD"), "_semihd");
  EXPECT_EQ(TextureManager::resolutionSuffix("HDL"), "_hdl");
  // A type without a suffix of its own gives an empty string, not an error.
  EXPECT_EQ(TextureManager::resolutionSuffix("XL"), "");
}

}  // namespace
}  // namespace tintara
