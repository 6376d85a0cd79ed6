#pragma once
// A headless engine bound as app(), an empty documents folder, and the online
// modules reset around each test; plus a reader for the texts of the alert on top.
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

namespace tintara::test {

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
