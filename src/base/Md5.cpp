#include "base/Md5.h"

#ifdef __EMSCRIPTEN__
#include "base/Md5Rfc1321.h"
#else
#include <openssl/evp.h>

#include <stdexcept>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
std::string md5Hex(std::string_view text) { return md5HexRfc1321(text); }
#else
std::string md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("md5Hex: digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

#endif

}  // namespace engine
