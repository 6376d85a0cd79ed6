// The browser build encodes share links with its own percent-encoding; it must
// give what curl gives on the desktop, byte for byte.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/PercentEncode.h"
#include "engine/services/SocialClient.h"

namespace {

TEST(PercentEncode, EqualsCurlOnEveryByteAndOnTexts) {
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(engine::percentEncode(one), engine::urlEncode(one)) << "byte " << c;
  }
  for (const std::string& text : std::initializer_list<std::string>{"", "I scored 1,250 in Classic!", "https://example.org/a?b=c&d=e#f", "Zoë ✓ 日本",
                                 "-._~ +%", std::string("a\0b", 3)}) {
    EXPECT_EQ(engine::percentEncode(text), engine::urlEncode(text)) << text;
  }
}

}  // namespace
