/*
 * Answers init and login on the calling thread, before the call returns, and turns a dialog's
 * fields into an address that it hands to openURL_. No call depends on an earlier one.
 */
#include "engine/services/SocialClient.h"

#include "base/PercentEncode.h"
#include "engine/Log.h"

namespace engine {

std::string urlEncode(const std::string& text) { return percentEncode(text); }

WebShareSocialClient::WebShareSocialClient(std::string shareUrl, std::function<bool(const std::string&)> openURL)
    : shareUrl_(std::move(shareUrl)), openURL_(std::move(openURL)) {}

void WebShareSocialClient::init(SocialListener listener) {
  if (listener) listener({"fbinit", "", ""});
}

void WebShareSocialClient::login(const std::vector<std::string>&, SocialListener listener) {
  if (listener) listener({"", "session", "login"});
}

std::string WebShareSocialClient::shareAddress(const std::map<std::string, std::string>& content) const {
  std::string address = shareUrl_;
  // A share address that already has a query is extended: "p?a=1" with u=x gives "p?a=1&u=x",
  // while "p" gives "p?u=x".
  char separator = address.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : content) {
    address += separator + urlEncode(key) + "=" + urlEncode(value);
    separator = '&';
  }
  return address;
}

void WebShareSocialClient::showDialog(const std::string& type, const std::map<std::string, std::string>& content) {
  if (type != "feed") {
    log("SocialClient: no web page for the dialog " + type);
    return;
  }
  // An unset opener is caught first, since calling an empty std::function throws.
  if (!openURL_ || !openURL_(shareAddress(content))) log("SocialClient: the share page could not be opened");
}

}  // namespace engine
