// The model's soak in `make test`: 1,000 whole games per mode by default;
// TINTARA_MODEL_SOAK_GAMES sets the number, TINTARA_MODEL_SOAK_SEED the first
// seed (one game alone replays as it went in the run).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "model/Soak.h"

namespace tintara::model {
namespace {

// Plays seeded games in each of the three modes through soak(), which fills one SoakTotals, and
// judges the run by those totals: no faults, and as many ended games as were asked for. envCount()
// takes the fallback when a variable is unset or empty; text that does not start with a number
// counts as 0, and a negative number is raised to 0. The summary is printed on success too.
int envCount(const char* name, int fallback) {
  const char* s = std::getenv(name);
  return s && *s ? std::max(0, std::atoi(s)) : fallback;
}

class ModelSoak : public ::testing::TestWithParam<Mode> {};

TEST_P(ModelSoak, TheSeededPlayerKeepsEveryGameConsistent) {
  const Mode mode = GetParam();
  const int games = envCount("TINTARA_MODEL_SOAK_GAMES", 1000);
  const auto start = std::chrono::steady_clock::now();
  SoakTotals t;
  soak(mode, static_cast<std::uint32_t>(envCount("TINTARA_MODEL_SOAK_SEED", 1)), games, t);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string summary = t.summary(mode, seconds);
  EXPECT_TRUE(t.faults.empty()) << summary;
  EXPECT_EQ(t.ended, games) << "every game ends by game over";
  // Chance decides these totals, so a short run skips them. The last three compare two booleans
  // and so fail both when a cell is missing from its mode and when it turns up in another.
  if (games >= 100) {
    EXPECT_GT(t.scores, games) << "the player must actually score";
    EXPECT_GT(t.cancelled, 0) << "rows must sometimes cut a removal short";
    EXPECT_EQ(t.clockTaps > 0, mode != Mode::Classic) << "clock cells come up and are tapped where the mode has them";
    EXPECT_EQ(t.bonusTaps > 0, mode == Mode::Super) << "bonus cells come up in super only";
    EXPECT_EQ(t.iced > 0, mode == Mode::Frozen) << "ice comes on new rows in frozen only";
  }
  std::cout << summary << "\n";
}

INSTANTIATE_TEST_SUITE_P(Modes, ModelSoak, ::testing::Values(Mode::Classic, Mode::Super, Mode::Frozen),
                         [](const auto& info) { return std::string(modeName(info.param)); });

}  // namespace
}  // namespace tintara::model
