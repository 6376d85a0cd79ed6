// The leaderboards popup on the shipped art against a scores server process:
// tabs, the top of a board and the player's own page, the name typed in, a
// server that cannot be reached; screenshots at both art sets' sizes.
#include "gameNetwork/PopupLeaderboards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gameNetwork/ScoresServerFixture.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

using nlohmann::json;

struct Size {
  int width, height;
};

class PopupLeaderboardsTest : public test::ScoresServerTest, public testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    ScoresServerTest::SetUp();
    test::loadShippedPopupArt();
  }
  void TearDown() override {
    if (auto popup = PopupLeaderboards::current()) popup->removeSelf();
    ScoresServerTest::TearDown();
  }
  std::unique_ptr<uitest::HeadlessUi> makeUi() override {
    return std::make_unique<uitest::HeadlessUi>(GetParam().width, GetParam().height, test::shippedResources());
  }

  // Other players' games on the server, through clients of their own.
  void otherPlayers(const std::string& mode, const std::vector<std::pair<std::string, int>>& players) {
    std::uint32_t s = 100;
    for (const auto& [name, score] : players) {
      // Each other player registers afresh: the file entry of the last one is dropped.
      utils::removeCache(ScoresClient::kPlayerFile);
      ScoresClient other(server->url(), nullptr);
      other.signIn([](bool) {});
      settle(&other);
      other.setName(name, [](bool, const std::string&) {});
      other.submit(test::replayText(mode, s++, score / 10, score), [](ScoresClient::Submitted, const std::string&) {});
      settle(&other);
    }
    utils::removeCache(ScoresClient::kPlayerFile);
  }

  void tapButton(const std::string& name) {
    auto popup = PopupLeaderboards::current();
    ASSERT_TRUE(popup);
    engine::DisplayObject* found = nullptr;
    std::function<void(engine::DisplayObject&)> walk = [&](engine::DisplayObject& o) {
      if (o.name() == name) found = &o;
      if (auto* g = dynamic_cast<engine::Group*>(&o))
        for (const auto& c : g->children()) walk(*c);
    };
    walk(*popup);
    ASSERT_NE(found, nullptr) << name;
    const auto b = found->contentBounds();
    ui->h.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    settle();
  }

  // The popup opened, signed in and at rest, with a record of the player's on the classic board.
  std::shared_ptr<PopupLeaderboards> openWithRecord(int score) {
    ScoreManager::instance().checkNewHighScore("classic", score);
    GameNetworkFunction::showAllLeaderboard();
    settle();
    ui->h.advance(400);
    settle();
    return PopupLeaderboards::current();
  }

  // Where the popup's name line ends on the screen.
  double nameLineRight() {
    double right = 0;
    std::function<void(engine::DisplayObject&)> walk = [&](engine::DisplayObject& o) {
      if (auto* t = dynamic_cast<engine::Text*>(&o); t && t->text().rfind("Name: ", 0) == 0)
        right = t->contentBounds().xMax;
      if (auto* g = dynamic_cast<engine::Group*>(&o))
        for (const auto& c : g->children()) walk(*c);
    };
    walk(*PopupLeaderboards::current());
    return right;
  }

  std::string shotPath(const std::string& name) {
    const auto folder = test::shippedResources().parent_path() / "screens";
    std::filesystem::create_directories(folder);
    return (folder / (name + "_" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png"))
        .string();
  }
};

TEST_P(PopupLeaderboardsTest, ShowsTheTopAndThePlayersOwnPagePerMode) {
  otherPlayers("classic", {{"Ada", 120}, {"Bo", 90}, {"Cy", 60}});
  otherPlayers("super", {{"Dee", 200}});
  // Opened before sign-in: the popup signs in, which also sends the pending record.
  ScoreManager::instance().checkNewHighScore("classic", 70);
  GameNetworkFunction::showAllLeaderboard();
  settle();
  ui->h.advance(400);
  auto popup = PopupLeaderboards::current();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(GameNetworkFunction::isConnect());
  EXPECT_FALSE(ScoreManager::instance().isPending("classic"));
  settle();
  json state = popup->dumpState();
  EXPECT_EQ(state["mode"], "classic");
  EXPECT_EQ(state["status"], "");
  ASSERT_EQ(state["top"].size(), 4u) << state.dump();
  EXPECT_EQ(state["top"][0], json::parse(R"(["1.", "Ada", "120", false])"));
  EXPECT_EQ(state["top"][2][2], "70");
  EXPECT_EQ(state["top"][2][3], true) << "the player's own row is marked";
  EXPECT_EQ(state["name"], "Name: " + state["top"][2][1].get<std::string>()) << "the name the server gave";
  ASSERT_FALSE(state["around"].empty());
  bool mineAround = false;
  for (const auto& row : state["around"]) mineAround = mineAround || (row[3] == true && row[0] == "3.");
  EXPECT_TRUE(mineAround) << state["around"].dump();
  EXPECT_TRUE(ui->h.screenshot(shotPath("leaderboards_classic")));

  tapButton("btnSuper");
  state = popup->dumpState();
  EXPECT_EQ(state["mode"], "super");
  EXPECT_EQ(state["top"], json::parse(R"([["1.", "Dee", "200", false]])"));
  EXPECT_TRUE(state["around"].empty()) << "no game of this player in super";

  // Back and the close button close it; it comes back on its last tab.
  EXPECT_TRUE(ui->h.pressBack());
  ui->h.advance(700);
  EXPECT_FALSE(popup->isOpen());
  GameNetworkFunction::showAllLeaderboard();
  settle();
  ui->h.advance(400);
  EXPECT_EQ(PopupLeaderboards::current(), popup);
  EXPECT_EQ(popup->dumpState()["mode"], "super");
  tapButton("btnClose");
  ui->h.advance(700);
  EXPECT_FALSE(popup->isOpen());
}

TEST_P(PopupLeaderboardsTest, TheNameIsTypedInAndSentOnEnter) {
  auto popup = openWithRecord(40);
  ASSERT_TRUE(popup);
  tapButton("btnName");
  ASSERT_TRUE(popup->isEditingName());
  for (const char* key : {"z", "o", "e", "y", "space", "q", "!", "f2"}) ui->h.press(key);
  EXPECT_EQ(popup->dumpState()["name"], "Name: Zoey Q_") << "keys outside the rule are ignored";
  EXPECT_TRUE(ui->h.pressBack());
  EXPECT_EQ(popup->dumpState()["name"], "Name: Zoey _") << "back rubs out while typing";
  EXPECT_TRUE(popup->isOpen());
  ui->h.press("enter");
  settle();
  EXPECT_FALSE(popup->isEditingName());
  const json state = popup->dumpState();
  EXPECT_EQ(state["name"], "Name: Zoey");
  EXPECT_EQ(state["top"][0][1], "Zoey") << "trimmed by the server's rule, on the board at once";
  EXPECT_EQ(GameNetworkFunction::scoresClient()->name(), "Zoey");
  EXPECT_TRUE(ui->h.screenshot(shotPath("leaderboards_named")));
}

// A phone's keyboard: the name's button is offered as the platform's text field
// while the name can be changed; the page sends the input's whole text and Enter.
TEST_P(PopupLeaderboardsTest, ThePhonesKeyboardTypesTheNameIntoTheOfferedField) {
  auto& input = ui->h.engine().textInput();
  auto popup = openWithRecord(40);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(input.field()) << "offered once signed in and at rest";
  const engine::TextField offered = *input.field();
  EXPECT_FALSE(offered.editing);
  EXPECT_EQ(offered.maxLength, 16u);
  // The offered area is where the button that starts the editing is drawn.
  ui->h.tap(offered.x + offered.width / 2, offered.y + offered.height / 2);
  settle();
  ASSERT_TRUE(popup->isEditingName());
  ASSERT_TRUE(input.field());
  EXPECT_TRUE(input.field()->editing);
  EXPECT_EQ(input.field()->text, "") << "the editing starts from the name given here, none yet";

  // What the name rule does not allow is left out, and the field says so to the keyboard.
  input.typed("Zo\xc3\xab  O'Neil-Smith_Jr.");
  EXPECT_EQ(popup->dumpState()["name"], "Name: Zo  ONeil-Smith__");
  EXPECT_EQ(input.field()->text, "Zo  ONeil-Smith_");
  // The longest name stays clear of the button beside it.
  input.typed("WWWWWWWWWWWWWWWW");
  ASSERT_EQ(input.field()->text.size(), 16u);
  EXPECT_LT(nameLineRight(), offered.x) << "the name line runs under the name's button";
  // A rubbed-out name comes as the shorter text.
  input.typed("Ad");
  input.typed("Ada");
  EXPECT_EQ(popup->dumpState()["name"], "Name: Ada_");
  input.entered();
  settle();
  EXPECT_FALSE(popup->isEditingName());
  ASSERT_TRUE(input.field());
  EXPECT_FALSE(input.field()->editing) << "the keyboard goes away";
  EXPECT_EQ(input.field()->text, "Ada");
  const json state = popup->dumpState();
  EXPECT_EQ(state["name"], "Name: Ada");
  EXPECT_EQ(state["top"][0][1], "Ada") << "stored by the server, on the board";
  // Text that arrives once the editing has ended changes nothing.
  input.typed("Late");
  input.entered();
  settle();
  EXPECT_EQ(popup->dumpState()["name"], "Name: Ada");
  EXPECT_EQ(GameNetworkFunction::scoresClient()->name(), "Ada");

  popup->hide();
  ui->h.advance(700);
  EXPECT_FALSE(input.field()) << "a closed popup offers nothing";
}

TEST_P(PopupLeaderboardsTest, AServerThatCannotBeReachedIsSaid) {
  server->stop();
  GameNetworkFunction::showAllLeaderboard();
  settle();
  ui->h.advance(400);
  auto popup = PopupLeaderboards::current();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(GameNetworkFunction::isConnect());
  EXPECT_EQ(popup->dumpState()["status"], "The scores server cannot be reached.");
  EXPECT_TRUE(popup->dumpState()["top"].empty());
  tapButton("btnName");
  EXPECT_FALSE(popup->isEditingName()) << "no name without a player";
  EXPECT_FALSE(ui->h.engine().textInput().field()) << "nor a keyboard for it";
  EXPECT_TRUE(ui->h.screenshot(shotPath("leaderboards_offline")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopupLeaderboardsTest, testing::Values(Size{720, 1280}, Size{320, 480}),
                         [](const testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace tintara
