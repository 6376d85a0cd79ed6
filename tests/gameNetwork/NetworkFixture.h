#pragma once
// A headless engine bound as app() with an empty documents folder, the online
// modules as a fresh run has them; plus a reader for the texts of the alert on top.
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
