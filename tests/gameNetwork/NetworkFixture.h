#pragma once
// A headless engine bound as app(), an empty documents folder, and the online
// modules reset around each test; plus a reader for the texts of the alert on top.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Text.h"
#include "gameNetwork/Analytics.h"
#include "gameNetwork/FacebookManager.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "gameNetwork/FakeServices.h"
#include "persistence/PersistenceFixture.h"
#include "persistence/ScoreManager.h"
#include "ui/HeadlessUiFixture.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara::test {

// The game's built resources, for popups drawn on the shipped art.
inline std::filesystem::path shippedResources() {
  const char* res = std::getenv("TINTARA_TEST_RES");
  return res ? res : "res";
}

// The layouts, button classes and the two atlases the popups of this layer take.
inline void loadShippedPopupArt() {
  ZephraUI::reset();
  TextureManager::reset();
  ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
  ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
  for (const char* atlas : {"imageTexture", "mainmenuTexture"}) TextureManager::loadAtlas(atlas, true);
}

class NetworkTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    ui = std::make_unique<uitest::HeadlessUi>();
    ScoreManager::instance().reset();
    GameNetworkFunction::reset();
    FacebookManager::reset();
  }
  void TearDown() override {
    GameNetworkFunction::reset();
    FacebookManager::reset();
    ScoreManager::instance().reset();
    Analytics::reset();
    ui.reset();
    DocumentsTest::TearDown();
  }

  engine::Engine& e() { return ui->h.engine(); }

  // The fake as the service of an Android run.
  std::shared_ptr<FakeGamesService> android() {
    auto fake = std::make_shared<FakeGamesService>();
    GameNetworkFunction::install(fake, true);
    return fake;
  }

  // Title and message of the alert on top; empty when none is up.
  std::vector<std::string> alertTexts() {
    std::vector<std::string> texts;
    const auto& layer = e().stage().topLayer().children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      if ((*it)->name() != "alert" || (*it)->isDestroyed()) continue;
      auto* group = dynamic_cast<engine::Group*>(it->get());
      for (const auto& child : group->children())
        if (auto* text = dynamic_cast<engine::Text*>(child.get())) texts.push_back(text->text());
      break;
    }
    return texts;
  }

  std::unique_ptr<uitest::HeadlessUi> ui;
};

}  // namespace tintara::test
