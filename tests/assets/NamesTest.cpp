// Every sound and layout name the game asks for exists where it must: sounds load into
// the sound manager under their names and play for as long as their kind allows; each
// layout holds exactly the elements its screen takes, built as the screen expects them.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "assets/LayoutTestSupport.h"
#include "assets/NamesTable.h"
#include "engine/display/Display.h"
#include "engine/display/Text.h"
#include "ui/ActionButton.h"
#include "ui/Button.h"
#include "ui/LayoutGroup.h"
#include "ui/SoundCues.h"
#include "ui/SoundManager.h"
#include "ui/ToggleButton.h"

namespace fs = std::filesystem;

namespace tintara::assettest {
namespace {

// The names the recipes make: a recipe's own, or those of its variants.
std::set<std::string> recipeNames() {
  std::set<std::string> names;
  for (const auto& f : fs::directory_iterator(sourceDir() / "res" / "sfx")) {
    if (f.path().extension() != ".json") continue;
    std::ifstream in(f.path());
    const auto recipe = nlohmann::json::parse(in);
    if (!recipe.contains("variants")) names.insert(f.path().stem().string());
    else
      for (const auto& [variant, semitones] : recipe.at("variants").items()) names.insert(variant);
  }
  return names;
}

TEST(SoundNames, EverySoundOfTheCatalogueLoadsAndNoOtherIsShipped) {
  ResEngine e(640, 960);
  SoundManager::addCatalogue();
  SoundManager::addSound("logo_quillon");
  std::set<std::string> catalogue, table, shippedNames;
  for (const auto& n : SoundManager::catalogueStreams()) catalogue.insert(n);
  for (const auto& n : SoundManager::catalogueSounds()) catalogue.insert(n);
  catalogue.insert("logo_quillon");
  for (const SoundName& s : soundNames()) {
    SCOPED_TRACE(s.name);
    table.insert(s.name);
    const bool music = s.kind == SoundKind::Music;
    EXPECT_TRUE(music ? SoundManager::hasStream(s.name) : SoundManager::hasSound(s.name)) << "not loaded";
  }
  EXPECT_EQ(catalogue, table) << "the game's catalogue and this table differ";
  EXPECT_EQ(recipeNames(), table) << "a sound without a recipe, or a recipe for no sound";
  for (const auto& f : fs::directory_iterator(resDir() / "sfx"))
    if (f.path().extension() == ".ogg") shippedNames.insert(f.path().stem().string());
  EXPECT_EQ(shippedNames, table);
}

// The board asks for its sounds by occasion: each answer is a sound of the catalogue, and the
// match sound climbs with the chain step, holding its top step after it.
TEST(SoundNames, EveryBoardCueIsASoundOfTheCatalogue) {
  const auto& sounds = SoundManager::catalogueSounds();
  for (const std::string& name : SoundCues::allNames())
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), name), sounds.end()) << name;
  std::set<std::string> steps;
  for (int step = 1; step <= SoundCues::kChainSteps; ++step) steps.insert(SoundCues::nameOf(SoundCue::Match, step));
  EXPECT_EQ(steps.size(), static_cast<size_t>(SoundCues::kChainSteps)) << "two chain steps share a sound";
  EXPECT_GE(SoundCues::kChainSteps, 5);
  EXPECT_EQ(SoundCues::nameOf(SoundCue::Match, 40), SoundCues::nameOf(SoundCue::Match, SoundCues::kChainSteps));
  EXPECT_EQ(SoundCues::nameOf(SoundCue::Match, 0), SoundCues::nameOf(SoundCue::Match, 1));
}

TEST(SoundNames, TheTickEndsBeforeTheNextAndMusicLoopsOnItsChannel) {
  ResEngine e(640, 960);
  SoundManager::addSound("prisea");
  SoundManager::addStream("bgmingame");
  SoundManager::playBackgroundMusic("bgmingame");
  ASSERT_EQ(SoundManager::getCurrentBgm(), SoundManager::kMusicChannel);
  SoundManager::playSound("prisea");
  ASSERT_FALSE(e.audio().recording().empty());
  const int tickChannel = e.audio().recording().back().channel;
  EXPECT_GT(tickChannel, SoundManager::kMusicChannel);
  EXPECT_TRUE(e.audio().isChannelActive(tickChannel));
  // The count-up sounds its tick at most every 60 ms: each tick is over before the next.
  e.advance(60);
  EXPECT_FALSE(e.audio().isChannelActive(tickChannel));
  // A minute on, the music still sounds: it loops.
  e.advance(60000);
  EXPECT_TRUE(e.audio().isChannelActive(SoundManager::kMusicChannel));
}

// The loading text's font, found by the engine under the name the loading scene gives.
TEST(FontNames, TheDisplayFontIsABoldFaceFoundUnderItsName) {
  const fs::path file = resDir() / "fonts" / "King Of The Hill 2_0.ttf";
  ASSERT_TRUE(fs::exists(file));
  ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
  TTF_Font* font = TTF_OpenFont(file.c_str(), 40);
  ASSERT_TRUE(font) << TTF_GetError();
  const std::string style = TTF_FontFaceStyleName(font) ? TTF_FontFaceStyleName(font) : "";
  EXPECT_NE(style.find("Bold"), std::string::npos) << style;
  TTF_CloseFont(font);
  TTF_Quit();

  ResEngine e(640, 960);
  auto named = e.engine().display().newText(nullptr, {.text = "Loading...", .font = "King Of The Hill 2_0", .fontSize = 40});
  auto fallback = e.engine().display().newText(nullptr, {.text = "Loading...", .fontSize = 40});
  EXPECT_GT(named->width(), 0);
  EXPECT_NE(named->width(), fallback->width()) << "the engine fell back to its default font";
}

bool isKind(const LayoutGroup& group, const ElementName& e) {
  switch (e.kind) {
    case Element::Sprite:
      return group.find(e.name) && !group.find<Widget>(e.name);
    case Element::Button:
      return group.find<Button>(e.name) && !group.find<ToggleButton>(e.name);
    case Element::ActionButton:
      return static_cast<bool>(group.find<ActionButton>(e.name));
    case Element::Toggle:
      return static_cast<bool>(group.find<ToggleButton>(e.name));
    case Element::Point:
      return group.point(e.name).has_value();
    case Element::Rect:
      return group.rect(e.name).has_value();
  }
  return false;
}

TEST(LayoutNames, EachLayoutHoldsExactlyItsElementsOfTheirKindsInBothSets) {
  struct Size {
    int w, h;
    const char* suffix;
  };
  for (const Size& size : {Size{640, 960, "_hd"}, Size{320, 480, "_sd"}}) {
    SCOPED_TRACE(size.suffix);
    ResEngine e(size.w, size.h);
    e.loadLibrary();
    for (const LayoutName& layout : layoutNames()) {
      SCOPED_TRACE(layout.name);
      // The screens pass both files, "_hd" first; the profile picks one.
      const nlohmann::json file = readJson(resDir() / "ZephraGUI" / (std::string(layout.name) + size.suffix + ".gui"));
      std::shared_ptr<LayoutGroup> group;
      try {
        group = ZephraUI::loadGUI({layout.name, {std::string(layout.name) + "_hd", std::string(layout.name) + "_sd"}});
      } catch (const std::exception& ex) {
        ADD_FAILURE() << ex.what();
        continue;
      }
      std::set<std::string> expected, built;
      for (const auto* list : {&layout.elements, &layout.decoration}) {
        for (const ElementName& element : *list) {
          expected.insert(element.name);
          EXPECT_TRUE(isKind(*group, element)) << element.name << " is missing or of another kind";
        }
      }
      for (const ElementName& d : layout.decoration) EXPECT_EQ(d.kind, Element::Sprite) << d.name;
      for (const auto& [name, member] : group->members()) built.insert(name);
      EXPECT_EQ(built, expected);
      EXPECT_EQ(file["objects"].size(), expected.size());
    }
  }
}

}  // namespace
}  // namespace tintara::assettest
