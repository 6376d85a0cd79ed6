#pragma once
// RFC 3986 percent-encoding: every byte but the unreserved ones (letters,
// digits and "-._~") as %XX in upper-case hexadecimal.
#include <string>
#include <string_view>

namespace engine {

std::string percentEncode(std::string_view text);

}  // namespace engine
