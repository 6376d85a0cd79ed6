// What the analytics clients of both platforms share: the in-memory client,
// the body of a hit and the endpoint check.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/services/HttpAnalyticsClient.h"

namespace engine {
namespace {

// Only spaces change: "Level Done" is sent as the name "Level_Done", while the hit's "category"
// keeps the original text.
std::string eventName(const std::string& category) {
  std::string name = category;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

}  // namespace

// The arguments make no difference to a client that sends nothing; the call just opens send(),
// which drops events before it.
void LocalAnalyticsClient::init(bool, const std::string&, const std::string&) { initialised_ = true; }

void LocalAnalyticsClient::send(const AnalyticsEvent& event) {
  if (!initialised_) return;
  sent_.push_back(event);
  log("Analytics: " + event.category + " " + event.action.value_or("") + " " + event.label.value_or(""));
}

// An absent field is left out of "params" altogether, not sent as null.
std::string analyticsHitBody(const std::string& clientId, const AnalyticsEvent& event) {
  nlohmann::json params = {{"category", event.category}};
  if (event.action) params["action"] = *event.action;
  if (event.label) params["label"] = *event.label;
  if (event.value) params["value"] = *event.value;
  nlohmann::json hit = {{"client_id", clientId},
                        {"events", nlohmann::json::array({{{"name", eventName(event.category)}, {"params", params}}})}};
  // Compact output escapes line breaks inside strings, so a hit is one line, as the queue file
  // needs. Invalid UTF-8 is replaced; the default handler would throw.
  return hit.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Walks the text from left to right: scheme, then the part up to the first '/', '?' or '#', split
// into host and port. What follows is checked only for its characters.
bool isHttpUrl(const std::string& text) {
  for (unsigned char c : text)
    if (c <= ' ' || c >= 0x7f) return false;
  // With no colon the whole text becomes the scheme, and the "://" comparison then fails.
  std::string scheme = text.substr(0, text.find(':'));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if ((scheme != "http" && scheme != "https") || text.compare(scheme.size(), 3, "://") != 0) return false;
  const std::size_t start = scheme.size() + 3;
  const std::size_t end = std::min(text.find_first_of("/?#", start), text.size());
  std::string_view authority(text.data() + start, end - start);
  // User information is cut off first, or the colon in "user:word@host" would be taken for the
  // port's.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  if (host.starts_with('[')) {
    // An IPv6 address: hexadecimal digits, colons and dots in brackets.
    const auto close = host.find(']');
    // `close` is an index, so 3 is the least for two characters between the brackets: "[::]"
    // passes and "[:]" does not.
    if (close == std::string_view::npos || close < 3) return false;
    for (char c : host.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && !port.starts_with(':')) return false;
  } else {
    // The first colon splits, so in "a:1:2" the port is ":1:2" and fails the digit test.
    if (const auto colon = host.find(':'); colon != std::string_view::npos) {
      port = host.substr(colon);
      host = host.substr(0, colon);
    }
    if (host.empty()) return false;
    for (char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' && c != '~' && c != '%')
        return false;
  }
  if (!port.empty()) {
    port.remove_prefix(1);  // the colon; an empty port means the scheme's own
    // Five digits at most keep std::stoi within int; 65536 still has five, hence the range check.
    if (port.size() > 5) return false;
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (!port.empty() && std::stoi(std::string(port)) > 65535) return false;
  }
  return true;
}

}  // namespace engine
