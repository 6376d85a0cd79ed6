#pragma once
// MD5 as RFC 1321 defines it, without a library: the browser build uses it, where
// a digest library would have to be built for the web. Native builds use libmd and
// prove this one gives the same digests.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

std::array<std::uint8_t, 16> md5Rfc1321(std::string_view text);
// 32 lowercase hexadecimal characters, as md5Hex.
std::string md5HexRfc1321(std::string_view text);

}  // namespace engine
