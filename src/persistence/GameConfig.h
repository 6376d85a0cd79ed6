#pragma once
// Values the implementer supplies, in one place with their built-in defaults.
// Later services add their ids and links here.
#include <string>

namespace tintara {

struct GameConfig {
  // Salts of the check of protected data files: leading 6 characters, trailing 5.
  // A file written under one pair reads as modified under any other.
  std::string checkSaltLead = "Tn7q#a";
  std::string checkSaltTrail = "r2!Kx";
  // The maker's other games: the store's search by the publisher, per platform and
  // store, and the web page a desktop opens. Only http(s) links are opened.
  std::string moreGamesGooglePlay = "https://play.example.com/store/search?q=pub:Quillon";
  std::string moreGamesAmazon = "https://appstore.example.com/s?search=Quillon";
  std::string moreGamesAppStore = "https://apps.example.com/search?term=Quillon";
  std::string moreGamesDesktop = "https://store.example.com/publisher/Quillon";
  // The analytics property; the test id is this followed by "-test".
  std::string analyticsTrackingId = "UA-00000000-1";
};

// The settings of this run; start-up (or a test) may change them before first use.
GameConfig& gameConfig();

}  // namespace tintara
