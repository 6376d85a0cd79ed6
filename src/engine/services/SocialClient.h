#pragma once
// The social network's client as the game sees it: initialise (named events,
// "fbinit" once ready), log in (events with a type and a phase) and show a
// dialog. Listeners run on the event thread, later, at once or never.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct SocialEvent {
  std::string name;   // initialisation: "fbinit" once ready
  std::string type;   // login: "session" for the events that count
  std::string phase;  // login: "login", "loginFailed", "loginCancelled", "logout"
};

using SocialListener = std::function<void(const SocialEvent&)>;

class SocialClient {
 public:
  virtual ~SocialClient() = default;
  virtual void init(SocialListener listener) = 0;
  virtual void login(const std::vector<std::string>& permissions, SocialListener listener) = 0;
  virtual void showDialog(const std::string& type, const std::map<std::string, std::string>& content) = 0;
};

// The desktop form: there is no client to sign in to, so initialisation and
// login answer at once, and the share dialog is the network's web share page
// opened in the player's browser, with the link and the texts in its query.
class WebShareSocialClient final : public SocialClient {
 public:
  // shareUrl: the share page (http or https); openURL: how a link is opened.
  WebShareSocialClient(std::string shareUrl, std::function<bool(const std::string&)> openURL);

  void init(SocialListener listener) override;
  void login(const std::vector<std::string>& permissions, SocialListener listener) override;
  void showDialog(const std::string& type, const std::map<std::string, std::string>& content) override;

  // The page address for a dialog's content: every field in the query, URL-encoded.
  std::string shareAddress(const std::map<std::string, std::string>& content) const;

 private:
  std::string shareUrl_;
  std::function<bool(const std::string&)> openURL_;
};

// RFC 3986 percent-encoding: every byte but the unreserved ones.
std::string urlEncode(const std::string& text);

}  // namespace engine
