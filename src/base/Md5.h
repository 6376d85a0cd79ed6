#pragma once
// MD5 digest as 32 lowercase hexadecimal characters (libmd; RFC 1321
// code of our own in the browser build, see Md5Rfc1321.h). In the
// engine's namespace, like the log.
#include <string>
#include <string_view>

namespace engine {

std::string md5Hex(std::string_view text);

}  // namespace engine
