#pragma once
// Values the implementer supplies, in one place with their built-in defaults.
// Later services add their ids and links here.
#include <string>

namespace tintara {

struct GameConfig {
  // Where the rate reminder sends the player: the game's own store page, or on
  // Apple's store (target store "apple") the maker's page there.
  std::string rateLink = "market://details?id=com.quillon.tintara";
  std::string rateLinkApple = "https://apps.apple.com/developer/quillon/id0000000000";
  // Salts of the check of protected data files: leading 6 characters, trailing 5.
  // A file written under one pair reads as modified under any other.
  std::string checkSaltLead = "Tn7q#a";
  std::string checkSaltTrail = "r2!Kx";
  // The analytics property; the test id is this followed by "-test".
  std::string analyticsTrackingId = "UA-00000000-1";
};

// The settings of this run; start-up (or a test) may change them before first use.
GameConfig& gameConfig();

}  // namespace tintara
