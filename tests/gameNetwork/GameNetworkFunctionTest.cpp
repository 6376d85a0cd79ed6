/*
 * Checks the gateway between the game and the platform's games service, with a fake that holds
 * back each answer until the test gives it. Setup initialises the service, signs in and then runs
 * one stored continuation, and guarded calls such as showing a leaderboard use the same path when
 * nobody is signed in. Three things can stop a call: a run that is not on Android, a missing
 * sign-in, and an initialisation error, which ends sign-in for the run. Installing a service
 * starts a new run, and answers that belong to the one before are ignored.
 */
#include "gameNetwork/GameNetworkFunction.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "gameNetwork/NetworkFixture.h"

namespace tintara {
namespace {

using GameNetworkFunctionTest = test::NetworkTest;

TEST_F(GameNetworkFunctionTest, OffAndroidNothingReachesTheServiceAndNothingAnswers) {
  auto fake = std::make_shared<test::FakeGamesService>();
  // With both answers scripted, a call that got through would be answered at once. The zero counts
  // below therefore mean that nothing was sent, not that an answer is still due.
  fake->autoInit = engine::GamesInitEvent{};
  fake->autoLogin = engine::GamesLoginEvent{false, 0, "", "logged in"};
  // The second argument says whether this is an Android run; the fixture's android() passes true.
  GameNetworkFunction::install(fake, false);
  int calls = 0;
  GameNetworkFunction::setup([&] { ++calls; });
  GameNetworkFunction::submitHighScore("board", 10, [&](const engine::SubmitScoreEvent&) { ++calls; });
  GameNetworkFunction::getCurrentUserHighScore("classic", [&](const engine::LoadScoresEvent&) { ++calls; });
  GameNetworkFunction::showLeaderboard("board", nullptr);
  GameNetworkFunction::showListAchievements();
  GameNetworkFunction::getAllAchievements(nullptr);
  GameNetworkFunction::unlockAchievement("a", nullptr);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(fake->inits.empty());
  EXPECT_TRUE(fake->submits.empty());
  EXPECT_TRUE(fake->loads.empty());
  EXPECT_TRUE(fake->shownLeaderboards.empty());
  // Neither counter can go below zero, so a sum of zero proves both are zero.
  EXPECT_EQ(fake->achievementLoads + fake->shownAchievements, 0);
  EXPECT_TRUE(fake->unlocked.empty());
  EXPECT_FALSE(GameNetworkFunction::isConnect());
  EXPECT_FALSE(GameNetworkFunction::isAvailable());
  EXPECT_FALSE(e().alerts().isShowing());
}

TEST_F(GameNetworkFunctionTest, SetupSignsInUserInitiatedAndRunsTheContinuationOnce) {
  auto fake = android();
  int runs = 0;
  GameNetworkFunction::setup([&] { ++runs; });
  ASSERT_EQ(fake->inits.size(), 1u);
  EXPECT_TRUE(fake->logins.empty()) << "sign-in waits for the initialisation";
  // No error and no text: a successful initialisation. Sign-in starts inside this answer, which is
  // why the login can be checked on the next line.
  fake->inits[0]({false, std::nullopt});
  ASSERT_EQ(fake->logins.size(), 1u);
  EXPECT_TRUE(fake->logins[0].first) << "user-initiated";
  fake->logins[0].second({false, 0, "", "logged in"});
  EXPECT_TRUE(GameNetworkFunction::isConnect());
  EXPECT_EQ(runs, 1);
  // The service may report the same sign-in again, so the test repeats the event. A continuation
  // left in its slot would run twice and, in the menu's case, upload the scores again.
  fake->logins[0].second({false, 0, "", "logged in"});
  EXPECT_EQ(runs, 1) << "the slot is emptied before the continuation runs";

  // Signed in: setup starts nothing and does not run its continuation.
  int later = 0;
  GameNetworkFunction::setup([&] { ++later; });
  EXPECT_EQ(fake->inits.size(), 1u);
  EXPECT_EQ(later, 0);
}

TEST_F(GameNetworkFunctionTest, OnlyTheLastContinuationRuns) {
  auto fake = android();
  std::vector<std::string> ran;
  GameNetworkFunction::setup([&] { ran.push_back("first"); });
  // There is one slot for the continuation, so this call overwrites "first" although its
  // initialisation is still open.
  GameNetworkFunction::setup([&] { ran.push_back("second"); });
  EXPECT_EQ(fake->inits.size(), 2u) << "each call starts the initialisation again";
  // signIn answers the most recent initialisation and the login it started. The first
  // initialisation stays unanswered.
  fake->signIn();
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
}

TEST_F(GameNetworkFunctionTest, SignInErrorIsSilentAndTheNextSetupTriesAgain) {
  auto fake = android();
  int runs = 0;
  GameNetworkFunction::setup([&] { ++runs; });
  fake->inits[0]({false, std::nullopt});
  // An error at this stage differs from an initialisation error: no alert is shown and the service
  // stays usable, so a later setup can try again.
  fake->logins[0].second({true, 8, "internal error", ""});
  EXPECT_FALSE(GameNetworkFunction::isConnect());
  EXPECT_FALSE(e().alerts().isShowing());
  EXPECT_EQ(runs, 0);
  // A phase other than "logged in" is no sign-in either.
  fake->logins[0].second({false, 0, "", "logged out"});
  EXPECT_FALSE(GameNetworkFunction::isConnect());

  // Adding 10 tells the two continuations apart. A result of 10 means that just this one ran; 11
  // would mean that the one from the failed attempt ran as well.
  GameNetworkFunction::setup([&] { runs += 10; });
  ASSERT_EQ(fake->inits.size(), 2u);
  fake->signIn();
  EXPECT_EQ(runs, 10);
}

TEST_F(GameNetworkFunctionTest, InitialisationErrorAlertsOnceAndEndsSignInForTheRun) {
  struct Case {
    std::optional<std::string> text;
    std::string message;
  };
  // A missing text and an empty one give the same general message. "service disabled" is matched
  // as a whole and without regard to case, so the row with a final full stop no longer matches and
  // its text is shown unchanged, like any other text.
  const Case cases[] = {
      {std::nullopt, "Can not init Google Game Service"},
      {"", "Can not init Google Game Service"},
      {"service disabled", "Please enable Google Play Service for using leader board"},
      {"SERVICE DISABLED", "Please enable Google Play Service for using leader board"},
      {"Service Disabled", "Please enable Google Play Service for using leader board"},
      {"service disabled.", "service disabled."},
      {"The account is locked", "The account is locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    // A new install for each row makes the service available again after the failure in the row
    // before.
    auto fake = android();
    GameNetworkFunction::setup();
    // Both calls are made before any answer, so two initialisations are open and two failures
    // arrive. After the first failure, a further setup would start nothing.
    GameNetworkFunction::setup();
    ASSERT_EQ(fake->inits.size(), 2u);
    fake->inits[0]({true, c.text});
    fake->inits[1]({true, c.text});
    // The texts come in the order in which the alert holds them: title, message, button.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Google Game Service Error", c.message, "Close"}));
    EXPECT_TRUE(fake->logins.empty());
    EXPECT_FALSE(GameNetworkFunction::isAvailable());

    // Closing the alert puts the screen back to full screen; nothing more appears.
    EXPECT_TRUE(e().alerts().handleBack());
    EXPECT_FALSE(e().alerts().isShowing()) << "one alert for both failures";
    EXPECT_TRUE(e().system().statusBarHidden());
    // Once initialisation has failed, both a plain setup and a guarded screen do nothing: no new
    // attempt, no second alert.
    GameNetworkFunction::setup();
    GameNetworkFunction::showLeaderboard(std::nullopt, nullptr);
    EXPECT_EQ(fake->inits.size(), 2u);
    EXPECT_FALSE(e().alerts().isShowing());
  }
}

TEST_F(GameNetworkFunctionTest, GuardedScreensSignInFirstThenOpen) {
  auto fake = android();
  GameNetworkFunction::showLeaderboard("board-7", nullptr);
  GameNetworkFunction::showListAchievements();  // replaces the continuation above
  EXPECT_TRUE(fake->shownLeaderboards.empty());
  fake->signIn();
  EXPECT_EQ(fake->shownAchievements, 1);
  EXPECT_TRUE(fake->shownLeaderboards.empty());
  // Already signed in, so the screen opens inside the call without another setup.
  GameNetworkFunction::showLeaderboard("board-7", nullptr);
  EXPECT_EQ(fake->shownLeaderboards, (std::vector<std::optional<std::string>>{"board-7"}));
}

TEST_F(GameNetworkFunctionTest, ScoreCallsNeedSignInAndReadTheModesLeaderboard) {
  auto fake = android();
  int answers = 0;
  // Score calls made while signed out are dropped, not kept for later. The exact counts of loads
  // and submits further down would be too high if these two had been queued.
  GameNetworkFunction::submitHighScore("board", 10, [&](const engine::SubmitScoreEvent&) { ++answers; });
  GameNetworkFunction::getCurrentUserHighScore("classic", [&](const engine::LoadScoresEvent&) { ++answers; });
  EXPECT_TRUE(fake->submits.empty());
  EXPECT_TRUE(fake->loads.empty());

  GameNetworkFunction::setup();
  fake->signIn();
  // Mode names are matched exactly. "classic" and "super" have their own boards and every other
  // name in the table, including "Classic" and the empty one, falls to the frozen board.
  const std::pair<std::string, std::string> modes[] = {{"classic", gameConfig().classicLeaderboard},
                                                       {"super", gameConfig().superLeaderboard},
                                                       {"frozen", gameConfig().frozenLeaderboard},
                                                       {"Classic", gameConfig().frozenLeaderboard},
                                                       {"", gameConfig().frozenLeaderboard}};
  for (const auto& [mode, board] : modes)
    GameNetworkFunction::getCurrentUserHighScore(mode, [&](const engine::LoadScoresEvent&) { ++answers; });
  // Guards the indexed access in the loop and ties each request to the mode at the same position.
  ASSERT_EQ(fake->loads.size(), std::size(modes));
  for (std::size_t i = 0; i < std::size(modes); ++i) {
    SCOPED_TRACE(modes[i].first);
    const auto& request = fake->loads[i].request;
    EXPECT_EQ(request.leaderboardId, modes[i].second);
    EXPECT_TRUE(request.playerCenteredSingleEntry);
    EXPECT_EQ(request.timeSpan, "all time");
    EXPECT_TRUE(request.reload);
  }
  fake->loads[0].listener({false, 5});
  // The load answer above has made the count 1. An error adds 100 and a success 10, so the final
  // 101 shows that the error flag reached the caller.
  GameNetworkFunction::submitHighScore("board", 42, [&](const engine::SubmitScoreEvent& e) { answers += e.isError ? 100 : 10; });
  ASSERT_EQ(fake->submits.size(), 1u);
  EXPECT_EQ(fake->submits[0].leaderboardId, "board");
  EXPECT_EQ(fake->submits[0].score, 42);
  fake->submits[0].listener({true});
  EXPECT_EQ(answers, 101);
}

TEST_F(GameNetworkFunctionTest, AchievementsPassStraightThrough) {
  // No setup is made here. Both achievement calls reach the service without a sign-in and do not
  // start one, unlike the leaderboard and achievement screens.
  auto fake = android();
  GameNetworkFunction::getAllAchievements(nullptr);
  GameNetworkFunction::unlockAchievement("first-combo", nullptr);
  EXPECT_EQ(fake->achievementLoads, 1);
  EXPECT_EQ(fake->unlocked, (std::vector<std::string>{"first-combo"}));
  EXPECT_TRUE(fake->inits.empty());
}

TEST_F(GameNetworkFunctionTest, AnswersOfAnEarlierRunAreDropped) {
  auto old = android();
  int runs = 0;
  GameNetworkFunction::setup([&] { ++runs; });
  // The second install starts a new run while the first service still holds an open initialisation
  // listener.
  auto fresh = android();
  // In its own run this answer would start a sign-in. The failure sent next would raise an alert
  // and make the service unavailable, so both paths are shown to be cut off.
  old->inits[0]({false, std::nullopt});
  EXPECT_TRUE(old->logins.empty());
  old->inits[0]({true, std::string("late failure")});
  EXPECT_FALSE(e().alerts().isShowing());
  EXPECT_TRUE(GameNetworkFunction::isAvailable());
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace tintara
