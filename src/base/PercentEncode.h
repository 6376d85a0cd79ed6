#pragma once
// RFC 3986 percent-encoding (every byte but the unreserved ones) without
// libcurl: the browser build has no curl. Native builds keep curl's and prove
// this one encodes the same.
#include <string>
#include <string_view>

namespace engine {

std::string percentEncode(std::string_view text);

}  // namespace engine
