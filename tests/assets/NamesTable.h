#pragma once
// The names the game asks for: every sound of the catalogue and every layout with the
// elements its screen takes from it. The asset checks prove each exists where it must.
#include <ostream>
#include <string>
#include <vector>

namespace tintara::assettest {

// Music is loaded as a stream and loops; the rest are sounds loaded whole.
enum class SoundKind { Effect, Tick, Jingle, Music };

struct SoundName {
  const char* name;
  SoundKind kind;
  const char* usedBy;
};

inline void PrintTo(const SoundName& s, std::ostream* os) { *os << s.name; }

inline const std::vector<SoundName>& soundNames() {
  static const std::vector<SoundName> names = {
      {"bgmgameover", SoundKind::Music, "the in-game scene at game over"},
      {"bgmingame", SoundKind::Music, "the in-game scene"},
      {"bgmmainmenu", SoundKind::Music, "the main menu"},
      {"bonus_appear", SoundKind::Effect, "a bonus cell forms"},
      {"bonus_tap", SoundKind::Effect, "a bonus cell is tapped"},
      {"click", SoundKind::Effect, "every button"},
      {"clink", SoundKind::Effect, "a star of the result popup"},
      {"gameover", SoundKind::Effect, "the board at game over"},
      {"level_up", SoundKind::Effect, "a level is gained"},
      {"match_1", SoundKind::Effect, "a group is removed"},
      {"match_2", SoundKind::Effect, "a chain goes on"},
      // A group removed at each step of a chain, one step higher each (recipe "chain").
      {"chain_1", SoundKind::Effect, "the board at chain step 1"},
      {"chain_2", SoundKind::Effect, "the board at chain step 2"},
      {"chain_3", SoundKind::Effect, "the board at chain step 3"},
      {"chain_4", SoundKind::Effect, "the board at chain step 4"},
      {"chain_5", SoundKind::Effect, "the board at chain step 5"},
      {"chain_6", SoundKind::Effect, "the board at chain step 6 and on"},
      {"ice_crack", SoundKind::Effect, "a layer of ice breaks"},
      {"clock_tap", SoundKind::Effect, "a clock cell is tapped"},
      {"danger", SoundKind::Effect, "the board comes within three rows of full"},
      {"newrow", SoundKind::Effect, "a row is pushed in"},
      // Ticks at most every 60 ms while the result popup counts the score up.
      {"prisea", SoundKind::Tick, "the result popup's count-up"},
      {"shot", SoundKind::Effect, "a shot"},
      {"uiclick", SoundKind::Effect, "the result popup after the stamp"},
      {"stampdown", SoundKind::Effect, "the new-record stamp"},
      // Plays under the logo animation of the loading scene.
      {"logo_quillon", SoundKind::Jingle, "the loading scene"},
  };
  return names;
}

// How a screen uses an element, and so what the layout must make of it.
enum class Element {
  Sprite,       // a picture of the layout
  Button,       // a widget that sends "performAction" (ActionButton or ActionZoomButton)
  ActionButton, // an ActionButton
  Toggle,       // a ToggleButton
  Point,        // a point placeholder: the centre of its rectangle
  Rect,         // a rectangle placeholder: its x, y are the top-left corner
};

struct ElementName {
  const char* name;
  Element kind;
};

struct LayoutName {
  const char* name;
  std::vector<ElementName> elements;     // what the screen takes from the layout
  std::vector<ElementName> decoration;   // pictures only the layout knows
};

inline const std::vector<LayoutName>& layoutNames() {
  using E = Element;
  static const std::vector<LayoutName> names = {
      {"mainMenu",
       {{"game_title", E::Sprite}, {"studio_name", E::Sprite}, {"btnPlay", E::ActionButton},
        {"btnHelp", E::ActionButton}, {"btnHighscores", E::ActionButton}, {"btnMoregame", E::ActionButton},
        {"btnSfx", E::Toggle}, {"btnBgm", E::Toggle}, {"btnSettings", E::ActionButton}},
       {}},
      {"PopupGameMode",
       {{"bg", E::Sprite}, {"label", E::Sprite}, {"btnClassic", E::ActionButton}, {"btnSuper", E::ActionButton},
        // The frozen button is put with its top-left corner here.
        {"frozenHolder", E::Rect},
        // The line on each mode is centred here; the close button chooses nothing.
        {"pClassicLine", E::Point}, {"pSuperLine", E::Point}, {"pFrozenLine", E::Point},
        {"btnClose", E::ActionButton}},
       {}},
      // The question and its panel, so that the popup says what OK does.
      {"PopupQuitgame", {{"btnOK", E::ActionButton}, {"btnCancel", E::ActionButton}}, {{"bg", E::Sprite}, {"label", E::Sprite}}},
      {"IngameScene",
       {{"bg_top", E::Sprite}, {"bg_bottom", E::Sprite}, {"bg_left", E::Sprite}, {"bg_right", E::Sprite},
        // Its x, y is the board's top-left corner.
        {"pBoard", E::Rect}, {"btnPause", E::Button}, {"pNext", E::Point}, {"next_bg", E::Sprite},
        {"pBar", E::Point}, {"pLevel", E::Point}, {"pScore", E::Point}},
       {}},
      {"PopupResult",
       {{"rect_bg", E::Sprite}, {"tittle", E::Sprite}, {"labelScore", E::Sprite}, {"labelBest", E::Sprite},
        {"labelRank", E::Sprite}, {"labelShare", E::Sprite}, {"record_bg", E::Sprite}, {"record_label", E::Sprite},
        {"pRight", E::Point}, {"pRecord", E::Point}, {"btnRetry", E::Button}, {"btnQuit", E::Button},
        {"btnShare", E::Button}},
       {}},
      {"PopupBonus",
       {{"bg", E::Sprite}, {"pLabel", E::Point}, {"pContent", E::Point}, {"pIcon", E::Point},
        {"btnClose", E::Button}, {"btnHide", E::Toggle}},
       {}},
      {"PopupSettings",
       {{"bg", E::Sprite}, {"pMusicValue", E::Point}, {"pMusicSlider", E::Point}, {"btnMusicDown", E::ActionButton},
        {"btnMusicUp", E::ActionButton}, {"pSoundValue", E::Point}, {"pSoundSlider", E::Point},
        {"btnSoundDown", E::ActionButton}, {"btnSoundUp", E::ActionButton}, {"btnMotion", E::Toggle},
        {"btnAnalytics", E::Toggle}, {"btnOK", E::ActionButton}},
       {{"title", E::Sprite}, {"labelMusic", E::Sprite}, {"labelEffects", E::Sprite}, {"labelMotion", E::Sprite},
        {"labelAnalytics", E::Sprite}}},
      // The bests, the statistics' tabs and table, and the way to the kept replays.
      {"PopupRecords",
       {{"pClassic", E::Rect}, {"pSuper", E::Rect}, {"pFrozen", E::Rect}, {"pTabs", E::Rect}, {"pStats", E::Rect},
        {"btnReplays", E::ActionButton}, {"btnClose", E::ActionButton}},
       {{"bg", E::Sprite}, {"label", E::Sprite}, {"modeClassic", E::Sprite}, {"modeSuper", E::Sprite},
        {"modeFrozen", E::Sprite}}},
      // The rows of one page in the list's rectangle, the page between its two buttons.
      {"PopupReplays",
       {{"pList", E::Rect}, {"pPage", E::Point}, {"btnPrev", E::ActionButton}, {"btnNext", E::ActionButton},
        {"btnClose", E::ActionButton}},
       {{"bg", E::Sprite}, {"label", E::Sprite}}},
      {"PopupNotification",
       {{"bg_popup", E::Sprite}, {"bg_content", E::Sprite}, {"pTittle", E::Point}, {"btnOK", E::Button},
        {"btnCancel", E::Button}},
       {}},
  };
  return names;
}

}  // namespace tintara::assettest
