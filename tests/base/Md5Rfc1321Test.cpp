// The browser build's MD5 must give the desktop's (libmd) digests: saved games are
// checked with it, so one differing byte would mark every save as modified.
#include <gtest/gtest.h>

#include <string>

#include "base/Md5.h"
#include "base/Md5Rfc1321.h"

namespace {

// Bytes of every value, NUL and high bytes included.
std::string pattern(std::size_t length) {
  std::string s(length, '\0');
  for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return s;
}

TEST(Md5Rfc1321, RfcSuiteDigests) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::md5HexRfc1321(c.text), c.digest) << '"' << c.text << '"';
    EXPECT_EQ(engine::md5Hex(c.text), c.digest) << '"' << c.text << '"';
  }
}

// Every length from 0 to 130 crosses the padding cases: the tail fits the last
// block (under 56 bytes), needs one more (56-63), and whole blocks, twice over.
TEST(Md5Rfc1321, EqualsOpenSslForEveryLengthTo130) {
  for (std::size_t length = 0; length <= 130; ++length) {
    const std::string text = pattern(length);
    EXPECT_EQ(engine::md5HexRfc1321(text), engine::md5Hex(text)) << "length " << length;
  }
}

TEST(Md5Rfc1321, EqualsOpenSslOnLargeInputs) {
  for (std::size_t length : {std::size_t{1} << 20, (std::size_t{1} << 20) + 55, std::size_t{65536 * 3 + 1}}) {
    const std::string text = pattern(length);
    EXPECT_EQ(engine::md5HexRfc1321(text), engine::md5Hex(text)) << "length " << length;
  }
  const std::string save = R"({"warning":"x","data":"{\"score\":12}","check":"00"})";
  EXPECT_EQ(engine::md5HexRfc1321(save), engine::md5Hex(save));
}

}  // namespace
