// The services object: entries made on first use and gone in reverse, one
// object's entries apart from another's, and the current object handed back
// when a newer one goes.
#include "base/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tintara {
namespace {

std::vector<std::string> gone;

struct Store {
  int value = 0;
  ~Store() { gone.push_back("store"); }
};
// Uses the store while it is made and while it goes.
struct User {
  User() { ++services().get<Store>().value; }
  ~User() {
    gone.push_back("user saw " + std::to_string(services().get<Store>().value));
  }
};
struct Late {
  ~Late() { gone.push_back("late"); }
};
// Reaches an entry made after it only while it goes.
struct Reacher {
  ~Reacher() {
    services().get<Late>();
    gone.push_back("reacher");
  }
};

TEST(Services, EntriesAreMadeOnFirstUseAndGoInReverse) {
  gone.clear();
  {
    Services run;
    EXPECT_FALSE(run.has<Store>());
    services().get<User>();
    EXPECT_TRUE(run.has<Store>()) << "made by the user's constructor";
    EXPECT_EQ(services().get<Store>().value, 1) << "the same entry every time";
    EXPECT_EQ(run.size(), 2u);
  }
  // The store was made first (inside the user's constructor), so it outlives the user.
  EXPECT_EQ(gone, (std::vector<std::string>{"user saw 1", "store"}));
}

TEST(Services, AnEntryMadeDuringTheTeardownGoesToo) {
  gone.clear();
  {
    Services run;
    run.get<Reacher>();
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"reacher", "late"}));
}

TEST(Services, EachObjectHasItsOwnEntriesAndTheOlderIsCurrentAgain) {
  Services outer;
  services().get<Store>().value = 7;
  {
    Services inner;
    EXPECT_EQ(&services(), &inner);
    EXPECT_EQ(services().get<Store>().value, 0) << "a fresh run starts afresh";
    services().get<Store>().value = 9;
  }
  EXPECT_EQ(&services(), &outer);
  EXPECT_EQ(services().get<Store>().value, 7);
}

TEST(Services, OneGoingOutOfTurnLeavesTheChainWhole) {
  Services* const before = &services();  // the test's own
  auto first = std::make_unique<Services>();
  auto second = std::make_unique<Services>();
  first.reset();
  EXPECT_EQ(&services(), second.get()) << "the newest stays current";
  second.reset();
  EXPECT_EQ(&services(), before) << "not the one that went out of turn";
}

}  // namespace
}  // namespace tintara
