#pragma once
// The few cryptographic pieces the server needs: random secrets and SHA-256.
#include <cstddef>
#include <string>
#include <string_view>

namespace scores {

// `count` bytes from the system's random source, as lowercase hexadecimal.
std::string randomHex(std::size_t count);

// SHA-256 of the text as 64 lowercase hexadecimal characters.
std::string sha256Hex(std::string_view text);

// Equal texts, compared in time that depends only on their lengths.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace scores
