#pragma once
// A headless engine bound as app() with an empty documents folder, the online
// modules as a fresh run has them; plus a reader for the texts of the alert on top.
#include <functional>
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
  ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
  ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
  for (const char* atlas : {"imageTexture", "mainmenuTexture"}) TextureManager::loadAtlas(atlas, true);
}

class NetworkTest : public DocumentsTest {
 protected:
  // The documents folder goes to the run of the engine, so the engine comes first.
  void SetUp() override {
    ui = std::make_unique<uitest::HeadlessUi>();
    DocumentsTest::SetUp();
  }
  void TearDown() override {
    DocumentsTest::TearDown();
    ui.reset();
  }

  engine::Engine& e() { return ui->h.engine(); }

  // The fake as the service of an Android run.
  std::shared_ptr<FakeGamesService> android() {
    auto fake = std::make_shared<FakeGamesService>();
    GameNetworkFunction::install(fake, true);
    return fake;
  }

  // Title, message and button labels of the alert on top, in drawing order
  // (a title's rim drawn behind it is left out); empty when none is up.
  std::vector<std::string> alertTexts() {
    std::vector<std::string> texts;
    std::function<void(const engine::Group&)> walk = [&](const engine::Group& group) {
      for (const auto& child : group.children()) {
        if (auto* text = dynamic_cast<engine::Text*>(child.get()); text && text->outline() == 0)
          texts.push_back(text->text());
        if (auto* inner = dynamic_cast<engine::Group*>(child.get())) walk(*inner);
      }
    };
    if (auto view = e().alerts().view()) walk(*view);
    return texts;
  }

  std::unique_ptr<uitest::HeadlessUi> ui;
};

}  // namespace tintara::test
