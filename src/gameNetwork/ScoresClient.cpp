/*
 * Talks to a scores server over HTTP as one player, whose id and key are loaded from and saved to
 * a data file keyed by the server's URL. A call builds its request, mostly with authorised(), and
 * hands it to send(), whose frame listener delivers answers until none are pending; the answer is
 * then parsed leniently and turned into the caller's callback. signIn() has to come first: it
 * fills id_ and key_ through registerPlayer() when none were stored, and the later calls put both
 * into paths and headers without checking them.
 */
#include "gameNetwork/ScoresClient.h"

#include <cctype>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/services/HttpAnalyticsClient.h"
#include "engine/services/SocialClient.h"
#include "persistence/utils.h"
#include "ui/Globals.h"

namespace tintara {
namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds kTimeout{10000};
// A replay is verified by the server before it answers.
constexpr std::chrono::milliseconds kSubmitTimeout{20000};

// Shared by all clients of the process, since setAwaitAnswers() is static; send() passes it to
// deliver() on each frame.
bool awaitAnswers = false;

// The length must match exactly, so an empty text fails for an id or a key. The characters are
// read as unsigned because isxdigit is undefined for negative values.
bool isHex(const std::string& text, std::size_t length) {
  if (text.size() != length) return false;
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

// An id is 128 bits, a key 256 bits, both in hex digits.
bool validPlayer(const std::string& id, const std::string& key) { return isHex(id, 32) && isHex(key, 64); }

// A body that does not decode becomes JSON null, so callers need one is_object() test for a broken
// answer and for an answer of the wrong shape.
json parse(const std::string& body) {
  auto value = utils::decodeJson(body);
  return value ? std::move(*value) : json();
}

// The server's own "reason" text wins; then, for status 0, the transport's error; then the bare
// number. A 503 with an HTML body therefore gives "status 503".
std::string reasonOf(const engine::HttpResponse& r) {
  const json body = parse(r.body);
  if (body.is_object() && body.contains("reason") && body["reason"].is_string()) return body["reason"];
  if (r.status == 0) return r.error.empty() ? "no answer" : r.error;
  return "status " + std::to_string(r.status);
}

}  // namespace

std::string ScoresClient::replayFileOf(const std::string& mode) { return "scoresReplay." + mode; }

// Request paths are appended to the result as plain text and begin with a slash, so a query, a
// fragment or a trailing slash would spoil them. The result is also the key in the player file:
// with the slashes dropped, "host/api" and "host/api//" find the same player.
std::optional<std::string> ScoresClient::baseUrlOf(const std::string& text) {
  if (!engine::isHttpUrl(text) || text.find_first_of("?#") != std::string::npos) return std::nullopt;
  std::string base = text;
  while (base.ends_with('/')) base.pop_back();
  return base;
}

// Trims spaces at both ends and keeps the inner ones: "  Ann B " becomes "Ann B", 5 characters. A
// tab is not trimmed and fails the character test. The length is measured after trimming.
std::optional<std::string> ScoresClient::validName(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string name = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (name.size() > 16) return std::nullopt;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.')) return std::nullopt;
  return name;
}

// Each check that fails returns with id_ and key_ empty, and an empty id_ is what makes signIn()
// register a new player. A file marked as modified counts as holding none.
ScoresClient::ScoresClient(std::string baseUrl, std::shared_ptr<engine::HttpService> http)
    : base_(std::move(baseUrl)), http_(std::move(http)) {
  if (!http_) http_ = std::make_shared<engine::HttpService>();
  auto stored = utils::loadData(kPlayerFile, true);
  if (stored.modified.value_or(false) || !stored.value || !stored.value->is_object()) return;
  const json& players = stored.value->value("players", json::object());
  if (!players.is_object() || !players.contains(base_) || !players[base_].is_object()) return;
  const json& p = players[base_];
  const std::string id = p.value("id", ""), key = p.value("key", "");
  if (!validPlayer(id, key)) return;
  id_ = id;
  key_ = key;
  // A stored name that breaks the rule is dropped on its own; the id and key stay in use.
  if (auto name = validName(p.value("name", ""))) name_ = *name;
}

void ScoresClient::setAwaitAnswers(bool on) { awaitAnswers = on; }

std::size_t ScoresClient::pending() const { return http_->pending(); }

// The answer is wrapped with a weak reference to alive_, which dies with the client. The handlers
// below capture this, so an answer arriving after the client is gone must be dropped before it
// reaches them.
void ScoresClient::send(engine::HttpRequest request, std::function<void(const engine::HttpResponse&)> answer) {
  std::weak_ptr<int> alive = alive_;
  http_->request(std::move(request), [alive, answer = std::move(answer)](const engine::HttpResponse& r) {
    if (!alive.expired()) answer(r);
  });
  // One listener serves all requests under way, so a second send() adds none. Without an app there
  // are no frames, and nothing here delivers the answers.
  if (frames_.active() || !hasApp()) return;
  // Answers run on the event thread, one frame after they arrive; the listener
  // dies with this client.
  frames_ = app().runtime().addEnterFrame([this](const engine::FrameEvent&) {
    http_->deliver(awaitAnswers);
    // With nothing left to wait for, the listener goes; the next send() adds it again.
    if (http_->pending() == 0) frames_.reset();
  });
}

engine::HttpRequest ScoresClient::authorised(std::string method, const std::string& path) const {
  engine::HttpRequest r;
  r.method = std::move(method);
  r.url = base_ + path;
  r.headers.push_back({"Authorization", "Bearer " + key_});
  r.timeout = kTimeout;
  return r;
}

// Reads the file again and replaces just this server's entry, so the players of other servers
// survive. A file that is modified, missing or not an object is started afresh.
void ScoresClient::savePlayer() const {
  auto stored = utils::loadData(kPlayerFile, true);
  json data = stored.modified.value_or(false) || !stored.value || !stored.value->is_object() ? json::object()
                                                                                              : *stored.value;
  if (!data["players"].is_object()) data["players"] = json::object();
  json player = {{"id", id_}, {"key", key_}};
  if (!name_.empty()) player["name"] = name_;
  data["players"][base_] = std::move(player);
  utils::saveData(data, kPlayerFile, true);
}

// signedIn_ is set before the callback runs, so the callback can already rely on isSignedIn(). A
// stored player may be registered anew once if the server rejects the key; a player registered
// just now may not.
void ScoresClient::signIn(std::function<void(bool)> done) {
  auto finish = [this, done = std::move(done)](bool ok) {
    signedIn_ = ok;
    if (done) done(ok);
  };
  if (id_.empty()) {
    registerPlayer([this, finish](bool ok) {
      if (!ok) return finish(false);
      checkKey(false, finish);
    });
    return;
  }
  checkKey(true, finish);
}

// Members change only after the whole answer has passed, so a failed registration leaves the
// former id and key in place. The name is cleared because it belonged to the former player.
void ScoresClient::registerPlayer(std::function<void(bool)> done) {
  engine::HttpRequest r;
  r.method = "POST";
  r.url = base_ + "/v1/players";
  r.timeout = kTimeout;
  send(std::move(r), [this, done = std::move(done)](const engine::HttpResponse& answer) {
    const json body = parse(answer.body);
    // value() with a null default turns a missing field into a failed type test; the later
    // body["id"] is reached only when the field is there.
    if (answer.status != 201 || !body.is_object() || !body.value("id", json()).is_string() ||
        !body.value("key", json()).is_string() || !validPlayer(body["id"], body["key"])) {
      engine::log("ScoresClient: registering failed: " + reasonOf(answer));
      return done(false);
    }
    id_ = body["id"];
    key_ = body["key"];
    name_.clear();
    savePlayer();
    done(true);
  });
}

// Fetches the player's best merely to see whether the key is accepted; the body of a good answer
// is ignored.
void ScoresClient::checkKey(bool mayRegister, std::function<void(bool)> done) {
  send(authorised("GET", "/v1/players/" + id_ + "/best"), [this, mayRegister, done](const engine::HttpResponse& r) {
    if (r.ok()) return done(true);
    // A server whose store was renewed knows this player no more: start afresh there.
    if ((r.status == 401 || r.status == 403) && mayRegister) {
      engine::log("ScoresClient: the server does not know this player; registering anew");
      registerPlayer([this, done](bool ok) {
        if (!ok) return done(false);
        // Passing false here ends the chain: if the fresh key is rejected too, sign-in fails
        // instead of registering again and again.
        checkKey(false, done);
      });
      return;
    }
    engine::log("ScoresClient: sign-in failed: " + reasonOf(r));
    done(false);
  });
}

void ScoresClient::submit(const std::string& replayFile,
                          std::function<void(Submitted, const std::string&)> done) {
  auto r = authorised("POST", "/v1/scores");
  r.body = replayFile;
  r.timeout = kSubmitTimeout;
  send(std::move(r), [done = std::move(done)](const engine::HttpResponse& answer) {
    const json body = parse(answer.body);
    // Success needs both the status and "accepted": a 200 without that flag falls through and is
    // reported as Failed, with "status 200" when the body gives no reason.
    if ((answer.status == 201 || answer.status == 200) && body.is_object() && body.value("accepted", false))
      return done(Submitted::Accepted, "");
    const std::string reason = reasonOf(answer);
    // The server will never take this file: its replay, its size or its copy is at fault.
    const bool refused = answer.status == 400 || answer.status == 409 || answer.status == 413 || answer.status == 422;
    engine::log("ScoresClient: record " + std::string(refused ? "refused: " : "not sent: ") + reason);
    done(refused ? Submitted::Refused : Submitted::Failed, reason);
  });
}

// Null means failure, while an empty object is a good answer with no records in it; callers must
// tell the two apart.
void ScoresClient::best(std::function<void(const json&)> done) {
  send(authorised("GET", "/v1/players/" + id_ + "/best"), [done = std::move(done)](const engine::HttpResponse& r) {
    const json body = parse(r.body);
    if (!r.ok() || !body.is_object() || !body.value("best", json()).is_object()) return done(json());
    done(body["best"]);
  });
}

// For mode "super" and limit 10 the path ends in "super?limit=10", with "&around=" and the
// player's id added for the page around them.
void ScoresClient::board(const std::string& mode, bool aroundMe, int limit, std::function<void(const Board&)> done) {
  std::string path = "/v1/leaderboards/" + engine::urlEncode(mode) + "?limit=" + std::to_string(limit);
  if (aroundMe) path += "&around=" + id_;
  send(authorised("GET", path), [done = std::move(done)](const engine::HttpResponse& r) {
    Board board;
    const json body = parse(r.body);
    if (!r.ok() || !body.is_object() || !body.value("entries", json()).is_array()) return done(board);
    board.ok = true;
    // An entry without whole-number rank and score is skipped and the rest are kept, so ok can be
    // true with an empty list. A missing id or name becomes empty text.
    for (const auto& e : body["entries"]) {
      if (!e.is_object() || !e.value("rank", json()).is_number_integer() ||
          !e.value("score", json()).is_number_integer())
        continue;
      Entry entry;
      entry.rank = e["rank"].get<int>();
      entry.score = e["score"].get<long long>();
      entry.id = e.value("id", json()).is_string() ? e["id"].get<std::string>() : "";
      entry.name = e.value("name", json()).is_string() ? e["name"].get<std::string>() : "";
      board.entries.push_back(std::move(entry));
    }
    done(board);
  });
}

// A name that fails validName() is answered at once, inside this call and without a request;
// otherwise the callback runs later from send().
void ScoresClient::setName(const std::string& text, std::function<void(bool, const std::string&)> done) {
  const auto name = validName(text);
  if (!name) {
    if (done) done(false, "1-16 letters, digits, spaces and -_.");
    return;
  }
  auto r = authorised("PUT", "/v1/players/" + id_ + "/name");
  r.body = json{{"name", *name}}.dump();
  send(std::move(r), [this, done = std::move(done)](const engine::HttpResponse& answer) {
    const json body = parse(answer.body);
    if (!answer.ok() || !body.is_object() || !body.value("name", json()).is_string()) {
      if (done) done(false, answer.status == 0 ? "The scores server cannot be reached." : reasonOf(answer));
      return;
    }
    // Keeps the name as the server returned it, not as it was typed, and saves it for the next
    // start.
    name_ = body["name"];
    savePlayer();
    if (done) done(true, "");
  });
}

}  // namespace tintara
