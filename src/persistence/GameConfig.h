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
  // The maker's other games: the store's search by the publisher, per platform and
  // store, and the web page a desktop opens. Only http(s) links are opened.
  std::string moreGamesGooglePlay = "https://play.example.com/store/search?q=pub:Quillon";
  std::string moreGamesAmazon = "https://appstore.example.com/s?search=Quillon";
  std::string moreGamesAppStore = "https://apps.example.com/search?term=Quillon";
  std::string moreGamesDesktop = "https://store.example.com/publisher/Quillon";
  // The browser page's: none, so the menu shows no button until one is set.
  std::string moreGamesWeb = "";
  // The analytics property; the test id is this followed by "-test".
  std::string analyticsTrackingId = "UA-00000000-1";

  // Online services. The defaults name no real account: leaderboards stay
  // empty, nothing is sent, and links go to placeholder pages.
  std::string classicLeaderboard = "leaderboard-classic";
  std::string superLeaderboard = "leaderboard-super";
  std::string frozenLeaderboard = "leaderboard-frozen";
  // The reachability test opens a TCP connection here.
  std::string reachabilityHost = "example.com";
  int reachabilityPort = 80;
  // Social share: the web page that takes the share, the game's store page and icon.
  std::string socialAppId = "";
  std::string socialShareUrl = "https://social.example.com/share";
  std::string storeLink = "https://store.example.com/apps/quillon.tintara";
  std::string storeIcon = "https://store.example.com/apps/quillon.tintara/icon-128.png";
  // Analytics hits go here; empty: nothing leaves the machine. A "setting" file
  // key "analyticsEndpoint" overrides it and "analyticsOff" true stops sending.
  std::string analyticsEndpoint = "";
  // Sent with each hit when set; never logged.
  std::string analyticsApiSecret = "";
  // The scores server (tintara-scores) that takes the records and shows the
  // boards, an http(s) URL; empty: nothing is sent. A "setting" file key
  // "scoresServer" overrides it.
  std::string scoresServer = "";
};

// The settings of this run; start-up (or a test) may change them before first use.
GameConfig& gameConfig();

}  // namespace tintara
