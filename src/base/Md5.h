#pragma once
// MD5 digest as 32 lowercase hexadecimal characters (OpenSSL EVP). In the
// engine's namespace, like the log.
#include <string>
#include <string_view>

namespace engine {

std::string md5Hex(std::string_view text);

}  // namespace engine
