#pragma once
// The in-game displays and popups as the player meets them: a headless engine
// bound as app() on the generated resources, with the game's two layout
// profiles, its four atlases, the 0-255 colour convention, the back key routed
// as start-up routes it, and a fresh documents directory. It is a run of its
// own: its services are fresh, made before its engine and dropped after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/HeadlessEngine.h"
#include "engine/audio/Audio.h"
#include "persistence/utils.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/Toast.h"
#include "ui/ZephraUI.h"

namespace tintara::ingametest {

// <build>/res, made by the asset targets.
inline std::filesystem::path shippedResources() {
  const char* r = std::getenv("TINTARA_TEST_RES");
  return std::filesystem::absolute(r ? std::filesystem::path(r) : std::filesystem::path("res"));
}

inline std::filesystem::path freshDocuments() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tintara-ingame-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) ADD_FAILURE() << "no temporary folder";
  return buffer.data();
}

inline engine::EngineOptions shippedOptions(const std::filesystem::path& documents) {
  engine::EngineOptions o;
  o.system.resourceDirectory = shippedResources();
  o.system.documentsDirectory = documents;
  o.system.urlHandler = [](const std::string&) { return true; };
  return o;
}

inline const std::vector<std::string>& shippedAtlases() {
  static const std::vector<std::string> names = {"imageTexture", "ingameTexture", "mainmenuTexture",
                                                 "ingameNoelTexture"};
  return names;
}

// Whether the sprite shows the atlas picture of that name.
inline bool showsPicture(const engine::Sprite& sprite, const std::string& name) {
  auto expected = TextureManager::getSprite(name);
  const engine::SheetFrame& a = sprite.currentSheetFrame();
  const engine::SheetFrame& b = expected->currentSheetFrame();
  return sprite.sheet() == expected->sheet() && a.x == b.x && a.y == b.y && a.width == b.width &&
         a.height == b.height;
}

class ShippedUi {
 public:
  // On a fresh documents folder, or on one an earlier run left (a restart).
  explicit ShippedUi(int width = 720, int height = 1280, std::filesystem::path folder = {})
      : documents(folder.empty() ? freshDocuments() : std::move(folder)), h(width, height, shippedOptions(documents)) {
    bindApp(h.engine());
    installColorConvention(h.engine());
    installDialogStyle(h.engine());
    device().getInfo(width, height, "Linux");
    utils::setDocumentsDirectory(documents);
    for (const char* sound : {"click", "clink", "prisea", "stampdown", "uiclick", "level_up"})
      SoundManager::addSound(sound);
    ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
    for (const auto& atlas : shippedAtlases()) TextureManager::loadAtlas(atlas, true);
    // The back key as start-up routes it: the top popup first, else the scene.
    backRouter_ = h->runtime().addKeyListener([this](const engine::KeyEvent& e) {
      if (e.keyName != "back" || e.phase != engine::KeyPhase::Up) return false;
      if (auto popup = topHidablePopup()) popup->onKeyEvent();
      else ++sceneBackKeys;
      return true;
    });
  }
  ~ShippedUi() {
    backRouter_.reset();
    // What the engine takes down with it finds no engine to call.
    unbindApp();
    if (keepDocuments) return;
    std::error_code ignored;
    std::filesystem::remove_all(documents, ignored);
  }
  ShippedUi(const ShippedUi&) = delete;
  ShippedUi& operator=(const ShippedUi&) = delete;

  engine::Engine& e() { return h.engine(); }
  engine::Group& root() { return h.engine().stage().root(); }
  void advance(double ms) { h.advance(ms); }

  // A tap at the centre of the object as it stands on the screen.
  bool tapOn(const engine::DisplayObject& object) {
    const engine::Bounds b = object.contentBounds();
    return h.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  // The names of the sounds played so far, in order; forgets them.
  std::vector<std::string> takeSounds() {
    std::vector<std::string> names;
    for (const auto& play : h->audio().recording()) names.push_back(play.name);
    h->audio().clearRecording();
    return names;
  }

 private:
  Services services_;

 public:
  std::filesystem::path documents;
  engine::HeadlessEngine h;
  int sceneBackKeys = 0;  // back keys no popup answered
  bool keepDocuments = false;  // for the run that follows

 private:
  engine::Subscription backRouter_;
};

}  // namespace tintara::ingametest
