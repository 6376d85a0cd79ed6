/*
 * Turns raw bytes, from the system's random source or OpenSSL's digest, into lowercase hexadecimal
 * through one shared helper, and throws rather than return a partial result.
 */
#include "scores/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace scores {
namespace {

std::string hexOf(const unsigned char* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text(count * 2, '0');
  for (std::size_t i = 0; i < count; ++i) {
    // The high four bits go first, so 0x3f becomes "3f".
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

std::string randomHex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    // getrandom may deliver fewer bytes than asked, so each pass continues at `filled` until the
    // buffer is full.
    ssize_t n = ::getrandom(bytes.data() + filled, count - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A secret made from anything weaker would be guessable: better no secret.
      throw std::runtime_error("no random source");
    }
    filled += static_cast<std::size_t>(n);
  }
  return hexOf(bytes.data(), count);
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return hexOf(digest, length);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // The sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both texts.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace scores
