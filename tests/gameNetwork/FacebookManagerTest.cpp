/*
 * Drives FacebookManager against a scripted social client and checks the chain a score share goes
 * through: initialise, log in, then open the feed dialog. The manager keeps its initialised and
 * logged-in states between calls, so a later share skips the steps already done, and a logout
 * brings back the login step alone. The completion hears of failures, while a successful share
 * stays silent. The last tests swap in the web client, which answers the first two steps itself
 * and turns the dialog into a browser address.
 */
#include "gameNetwork/FacebookManager.h"

#include <gtest/gtest.h>

#include "engine/services/SocialClient.h"
#include "gameNetwork/NetworkFixture.h"

namespace tintara {
namespace {

class FacebookManagerTest : public test::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    // Installed after the base SetUp, because that one resets the manager first. The fake answers
    // both initialisation and login at once by default, so a share runs to its end inside the
    // call.
    client = std::make_shared<test::FakeSocialClient>();
    FacebookManager::install(client);
  }
  // Shares and records what reaches the completion.
  std::vector<LoginResult> share(double score, const std::string& mode) {
    // The completion holds a reference to this local vector, so it may be called only before share
    // returns. The test with a late "fbinit" keeps to this, since its share succeeds and a success
    // reports nothing.
    std::vector<LoginResult> results;
    FacebookManager::shareScore(score, mode, [&results](const LoginResult& r) { results.push_back(r); });
    return results;
  }
  std::shared_ptr<test::FakeSocialClient> client;
};

TEST_F(FacebookManagerTest, FirstShareChainsInitLoginAndTheFeedDialog) {
  EXPECT_TRUE(share(1234, "frozen").empty()) << "a successful share reports nothing";
  EXPECT_EQ(client->inits.size(), 1u);
  ASSERT_EQ(client->logins.size(), 1u);
  EXPECT_TRUE(client->logins[0].first.empty()) << "no extra permissions";
  ASSERT_EQ(client->dialogs.size(), 1u);
  EXPECT_EQ(client->dialogs[0].first, "feed");
  // The whole map is compared, so an extra or missing field fails as well as a wrong one. The mode
  // "frozen" appears capitalised in the description.
  const std::map<std::string, std::string> expected{
      {"title", "Can you beat my high score?"},
      {"action", "link"},
      {"link", gameConfig().storeLink},
      {"description", "Yeah! I have just got 1234 points in Tintara Frozen Mode"},
      {"picture", gameConfig().storeIcon}};
  EXPECT_EQ(client->dialogs[0].second, expected);
  EXPECT_TRUE(FacebookManager::initialized());
  EXPECT_TRUE(FacebookManager::loggedIn());

  // Later shares of the run open the dialog at once.
  share(10, "classic");
  EXPECT_EQ(client->inits.size(), 1u);
  EXPECT_EQ(client->logins.size(), 1u);
  ASSERT_EQ(client->dialogs.size(), 2u);
  EXPECT_EQ(client->dialogs[1].second["description"], "Yeah! I have just got 10 points in Tintara Classic Mode");
}

TEST_F(FacebookManagerTest, LoginPhasesGiveTheirResults) {
  struct Case {
    std::string phase;
    bool answered;
    bool success;
    std::optional<std::string> message;
  };
  // A null message stands for an answer without text, as a successful login gives. The last two
  // phases must not call the completion at all, so their success and message columns only feed the
  // loggedIn check.
  const Case cases[] = {
      {"login", true, true, std::nullopt},
      {"loginFailed", true, false, "Facebook login failed. Please try again!"},
      {"loginCancelled", true, false, "Please login your facebook account with our game to continue!"},
      {"logout", false, false, std::nullopt},
      {"somethingElse", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    // The first row leaves the manager logged in. A new client is installed for each row, and the
    // loggedIn check at the end of the loop also proves that this state does not leak into the
    // rows that follow.
    client = std::make_shared<test::FakeSocialClient>();
    client->loginPhase = c.phase;
    FacebookManager::install(client);
    std::vector<LoginResult> results;
    FacebookManager::login([&](const LoginResult& r) { results.push_back(r); });
    // Asserted rather than expected, since results[0] is read below.
    ASSERT_EQ(results.size(), c.answered ? 1u : 0u);
    if (c.answered) {
      EXPECT_EQ(results[0].success, c.success);
      EXPECT_EQ(results[0].message, c.message);
    }
    EXPECT_EQ(FacebookManager::loggedIn(), c.success);
  }
}

TEST_F(FacebookManagerTest, FailedLoginReportsAndOpensNoDialog) {
  client->loginPhase = "loginCancelled";
  // The fake answers the login inside the call, so the failure is already in the returned vector.
  // The chain must stop there, before the dialog.
  auto results = share(50, "super");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].success);
  EXPECT_EQ(results[0].message, "Please login your facebook account with our game to continue!");
  EXPECT_TRUE(client->dialogs.empty());
}

TEST_F(FacebookManagerTest, LogoutAndOtherEventTypes) {
  share(1, "classic");
  ASSERT_TRUE(FacebookManager::loggedIn());
  // Events of another type than "session" are ignored.
  client->logins[0].second({"", "permission", "logout"});
  EXPECT_TRUE(FacebookManager::loggedIn());
  // The fake keeps the login listener after answering it, so the test can send further events
  // through it. Phase and listener are the same as in the event before; just the type differs,
  // which shows that the type decides.
  client->logins[0].second({"", "session", "logout"});
  EXPECT_FALSE(FacebookManager::loggedIn());
  EXPECT_TRUE(FacebookManager::initialized());
  // Logging out clears one of the two states. This share therefore goes from one login to two and
  // from one dialog to two, while the initialisation count stays at one.
  share(2, "classic");
  EXPECT_EQ(client->inits.size(), 1u) << "still initialised";
  EXPECT_EQ(client->logins.size(), 2u) << "logs in again";
  EXPECT_EQ(client->dialogs.size(), 2u);
}

TEST_F(FacebookManagerTest, AClientThatNeverInitialisesLeavesTheShareWaitingAndTheNextTapStartsAgain) {
  // The fake now records the listener without calling it, so both shares stop at the first step
  // until the test answers.
  client->answerInit = false;
  EXPECT_TRUE(share(5, "classic").empty());
  EXPECT_TRUE(share(6, "classic").empty());
  ASSERT_EQ(client->inits.size(), 2u) << "each tap starts another initialisation";
  EXPECT_TRUE(client->logins.empty());
  // Other events are only logged.
  client->inits[0]({"somethingElse", "", ""});
  EXPECT_FALSE(FacebookManager::initialized());
  // A late "fbinit" finishes the share it belongs to.
  client->inits[1]({"fbinit", "", ""});
  ASSERT_EQ(client->dialogs.size(), 1u);
  EXPECT_EQ(client->dialogs[0].second["description"], "Yeah! I have just got 6 points in Tintara Classic Mode");
}

TEST_F(FacebookManagerTest, ScoresAreWrittenInPlainDigits) {
  // Default stream formatting would turn 1e15 into "1e+15" and shorten 123456789 to six
  // significant digits. The last pair shows that a fraction is cut off, not rounded: 12.9 gives
  // "12", not "13".
  const std::pair<double, std::string> cases[] = {
      {0, "0"}, {7, "7"}, {123456789, "123456789"}, {1e15, "1000000000000000"}, {12.9, "12"}};
  for (const auto& [score, digits] : cases)
    EXPECT_EQ(FacebookManager::description(score, "super"), "Yeah! I have just got " + digits + " points in Tintara Super Mode");
}

TEST(WebShareSocialClientTest, SharePageCarriesTheFieldsUrlEncoded) {
  std::vector<std::string> opened;
  engine::WebShareSocialClient web("https://social.example.com/share", [&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  std::vector<engine::SocialEvent> events;
  // The web client answers init and login inside the calls, so both events can be checked without
  // waiting. Their order in the vector is the order of the calls.
  web.init([&](const engine::SocialEvent& e) { events.push_back(e); });
  web.login({}, [&](const engine::SocialEvent& e) { events.push_back(e); });
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "fbinit");
  EXPECT_EQ(events[1].type, "session");
  EXPECT_EQ(events[1].phase, "login");

  web.showDialog("feed", {{"link", "https://store.example.com/a?id=1&x=2"},
                          {"description", "Yeah! I have just got 5 points in Tintara Super Mode"}});
  ASSERT_EQ(opened.size(), 1u);
  // The fields travel in a std::map, so the address lists them by key: description comes before
  // link although link was given first. A space becomes %20, and the link's own "?", "=" and "&"
  // are encoded so that they cannot split the query.
  EXPECT_EQ(opened[0],
            "https://social.example.com/share?description=Yeah%21%20I%20have%20just%20got%205%20points%20in%20Tintara%20"
            "Super%20Mode&link=https%3A%2F%2Fstore.example.com%2Fa%3Fid%3D1%26x%3D2");
  // Text that tries to add fields or a fragment stays inside its own value.
  EXPECT_EQ(web.shareAddress({{"description", "a&link=evil#x\n"}}),
            "https://social.example.com/share?description=a%26link%3Devil%23x%0A");
  web.showDialog("apprequests", {});
  EXPECT_EQ(opened.size(), 1u) << "only the feed has a web page";
}

TEST_F(FacebookManagerTest, DesktopShareOpensTheBrowser) {
  // Replaces the fake from SetUp. The opener goes through app(), so the address ends up in the
  // engine's list of opened URLs, where the test reads it.
  FacebookManager::install(std::make_shared<engine::WebShareSocialClient>(
      "https://social.example.com/share", [](const std::string& url) { return app().openURL(url); }));
  share(77, "classic");
  ASSERT_EQ(e().system().openedURLs().size(), 1u);
  EXPECT_NE(e().system().openedURLs()[0].find("77%20points%20in%20Tintara%20Classic%20Mode"), std::string::npos);
}

}  // namespace
}  // namespace tintara
