// Share links carry the player's text in their query: every byte but the
// unreserved ones must be escaped, or a "&" or "#" in it would cut the link.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/PercentEncode.h"
#include "engine/services/SocialClient.h"

namespace {

TEST(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
  const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    const bool kept = unreserved.find(static_cast<char>(c)) != std::string::npos;
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    EXPECT_EQ(engine::percentEncode(one), kept ? one : std::string(escaped)) << "byte " << c;
  }
}

TEST(PercentEncode, EncodesTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"I scored 1,250 in Classic!", "I%20scored%201%2C250%20in%20Classic%21"},
      {"https://example.org/a?b=c&d=e#f", "https%3A%2F%2Fexample.org%2Fa%3Fb%3Dc%26d%3De%23f"},
      {"Zoë ✓", "Zo%C3%AB%20%E2%9C%93"},
      {"-._~ +%", "-._~%20%2B%25"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(engine::percentEncode(text), encoded) << text;
    EXPECT_EQ(engine::urlEncode(text), encoded) << "share links use the same encoding";
  }
}

}  // namespace
