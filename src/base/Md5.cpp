/*
 * Hashes text with MD5 and returns the digest in hex, with the implementation chosen at compile
 * time: the bundled one under Emscripten, libmd elsewhere.
 */
#include "base/Md5.h"

#ifdef __EMSCRIPTEN__
#include "base/Md5Rfc1321.h"
#else
#include <md5.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
std::string md5Hex(std::string_view text) { return md5HexRfc1321(text); }
#else
std::string md5Hex(std::string_view text) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::uint8_t digest[MD5_DIGEST_LENGTH];
  MD5Final(digest, &context);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * MD5_DIGEST_LENGTH);
  for (std::uint8_t byte : digest) {
    // High half first, so 0x0a becomes "0a" and keeps its leading zero.
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0f];
  }
  return hex;
}
#endif

}  // namespace engine
