/*
 * Serves the HTTP interface for players, scores and leaderboards. Each request starts a
 * thread-local note before routing, the handlers add to it, and the logger turns it into a log
 * line and metrics once the answer is made. A score passes from authentication through parsing and
 * a lookup of the same game to a replay on the worker pool, and is stored only if the replay
 * agrees. Exceptions that leave a handler become a 503. Call bind() before run(), as it also
 * brings the database schema up to date.
 */
#include "scores/Server.h"

#include <httplib.h>

#include <ctime>
#include <ostream>
#include <sstream>
#include <thread>

#include "scores/Crypto.h"
#include "scores/Metrics.h"
#include "scores/Migrations.h"
#include "scores/Names.h"
#include "scores/ReplayFile.h"
#include "scores/Store.h"
#include "scores/WorkerPool.h"

namespace scores {
namespace {

constexpr int kDefaultLimit = 10;
constexpr int kMaxLimit = 100;
// Fits the ids made by randomHex(16); a path with any other shape matches no route.
const char* const kIdPattern = "([0-9a-f]{32})";
// Takes any text, so that handleBoard can answer an unknown mode with its own reason.
const char* const kModePattern = "([^/]+)";

// Wall-clock time, for values that are stored. Durations use the steady clock, which does not jump
// when the system time is set.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// What one request did, for its log line; one request at a time per thread.
struct RequestNote {
  // Stays zero when a request fails before the pre-routing handler runs; writeLog then reports 0
  // ms.
  std::chrono::steady_clock::time_point start{};
  std::string route;
  std::string reason;
  std::string player;
  std::string error;
};
// This works because the handlers, exception handler and logger of a request share a thread. Jobs
// on the worker pool run on other threads and would write to a different note.
thread_local RequestNote note;

// Text from outside, fit for one log line: no control characters, at most 120 bytes.
std::string loggable(std::string_view text) {
  std::string out;
  // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative, pass the
  // test below 0x20 and index digits out of range. A newline comes out as \x0a, and quotes are
  // escaped because the error field is quoted.
  for (unsigned char ch : text.substr(0, 120)) {
    if (ch < 0x20 || ch == 0x7f || ch == '"' || ch == '\\') {
      static const char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[ch >> 4];
      out += digits[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  if (text.size() > 120) out += "...";
  return out;
}

// The browser page carries an empty mark; served from here it says that its own
// origin keeps its scores. Only the word is written, never an address: the page
// takes its own.
constexpr std::string_view kPageMark = "<meta name=\"tintara-scores\" content=\"\">";
constexpr std::string_view kPageMarkHere = "<meta name=\"tintara-scores\" content=\"same-origin\">";

// Replaces the first mark only; a page without one goes out unchanged.
void markPage(std::string& html) {
  if (const auto at = html.find(kPageMark); at != std::string::npos) html.replace(at, kPageMark.size(), kPageMarkHere);
}

// Invalid UTF-8 is replaced rather than thrown on, so the exception handler can use this too.
void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& reason) {
  note.reason = reason;
  sendJson(res, status, {{"error", reason}});
}

// Score refusals have their own body, with `accepted` and `reason` where fail() sends `error`.
// Both leave the reason in the note for the log and metrics.
void refuseScore(httplib::Response& res, int status, const std::string& reason) {
  note.reason = reason;
  sendJson(res, status, {{"accepted", false}, {"reason", reason}});
}

// Names the failures that the HTTP library answers by itself, where no handler has set a reason.
// An empty result leaves the reason out of the log and the refusal counts.
std::string reasonOfStatus(int status) {
  switch (status) {
    case 400: return "request";
    case 404: return "route";
    case 405: return "method";
    case 408: return "timeout";
    case 413: return "size";
    case 414: return "uri";
    default: return "";
  }
}

}  // namespace

// Holds the server's state. config is declared first because the limiters and the pool are built
// from it after the constructor argument has been moved away. The database and log are references
// and must outlive the server.
struct ScoresServer::Impl {
  ServerConfig config;
  Database& db;
  Store store;
  std::shared_ptr<Verifier> verifier;
  std::ostream& log;
  std::mutex logMutex;
  Metrics metrics;
  RateLimiter byAddress;
  RateLimiter byPlayer;
  WorkerPool pool;
  std::unique_ptr<httplib::Server> http;
  std::string startError;

  Impl(ServerConfig c, Database& d, std::shared_ptr<Verifier> v, std::ostream& l)
      : config(std::move(c)),
        db(d),
        store(d),
        verifier(std::move(v)),
        log(l),
        byAddress(config.addressRate, config.addressBurst, config.clock),
        byPlayer(config.playerRate, config.playerBurst, config.clock),
        pool(config.verifyThreads ? config.verifyThreads : std::max(1u, std::thread::hardware_concurrency()),
             config.verifyQueue) {
    // Either setting selects TLS, so half a configuration is not served as plain HTTP. The failure
    // is only recorded here; bind() and run() check startError.
    if (!config.tlsCert.empty() || !config.tlsKey.empty()) {
      auto tls = std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
      if (!tls->is_valid()) startError = "the TLS certificate or key could not be read";
      http = std::move(tls);
    } else {
      http = std::make_unique<httplib::Server>();
    }
    configure();
  }

  void writeLog(const httplib::Request& req, const httplib::Response& res) {
    const auto end = std::chrono::steady_clock::now();
    const double ms = note.start == std::chrono::steady_clock::time_point{}
                          ? 0.0
                          : std::chrono::duration<double, std::milli>(end - note.start).count();
    std::string reason = note.reason.empty() ? reasonOfStatus(res.status) : note.reason;
    // Routes are fixed names, never request paths, so the metrics map does not grow with whatever
    // paths clients ask for.
    std::string route = note.route.empty() ? "other" : note.route;
    metrics.request(route, res.status, ms);
    // "accepted" and "again" are reasons too, but they come with a status below 400 and so are
    // logged without counting as refusals.
    if (res.status >= 400 && !reason.empty()) metrics.refusal(reason);
    std::ostringstream line;
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The time is cut to three decimals: 1.23456 ms becomes 1234, then 1.234.
    line << stamp << ' ' << loggable(req.remote_addr) << ' ' << loggable(req.method) << ' ' << loggable(req.path)
         << ' ' << res.status << ' ' << static_cast<std::int64_t>(ms * 1000) / 1000.0 << "ms";
    if (!reason.empty()) line << " reason=" << reason;
    if (!note.player.empty()) line << " player=" << note.player;
    if (!note.error.empty()) line << " error=\"" << note.error << '"';
    line << '\n';
    {
      // The line is complete before the lock is taken, so lines from different threads cannot mix
      // and the lock is held only for the write.
      std::lock_guard lock(logMutex);
      log << line.str() << std::flush;
    }
    // The thread goes on to other requests; one that fails before pre-routing would otherwise be
    // logged with this one's player and reason.
    note = RequestNote{};
  }

  // The player the request's key belongs to, or the failure already answered.
  std::optional<std::string> authenticate(const httplib::Request& req, httplib::Response& res) {
    const std::string header = req.get_header_value("Authorization");
    const std::string_view prefix = "Bearer ";
    std::string_view key;
    if (header.size() > prefix.size() && std::string_view(header).substr(0, prefix.size()) == prefix)
      key = std::string_view(header).substr(prefix.size());
    // Keys are 64 lowercase hex digits, so anything else is refused without hashing or a database
    // query. A missing header leaves the key empty and ends here too.
    bool wellFormed = key.size() == 64;
    for (char ch : key) wellFormed = wellFormed && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
    if (!wellFormed) {
      fail(res, 401, "key");
      res.set_header("WWW-Authenticate", "Bearer");
      return std::nullopt;
    }
    // The database holds only hashes, so the key is hashed to find its player. An unknown key gets
    // the same answer as a malformed one.
    auto player = store.playerByKeyHash(sha256Hex(key));
    if (!player) {
      fail(res, 401, "key");
      res.set_header("WWW-Authenticate", "Bearer");
      return std::nullopt;
    }
    note.player = *player;
    // Charged only once the key has proved the player, so wrong keys cannot use up someone's
    // tokens. They still count against the address.
    if (auto wait = byPlayer.take(*player)) {
      fail(res, 429, "rate");
      res.set_header("Retry-After", std::to_string(wait));
      return std::nullopt;
    }
    return player;
  }

  // A small JSON object body, or the failure already answered.
  std::optional<nlohmann::json> jsonBody(const httplib::Request& req, httplib::Response& res) {
    // The server-wide limit is sized for replay files; this one applies to the small JSON bodies.
    if (req.body.size() > config.jsonBodyLimit) {
      fail(res, 413, "size");
      return std::nullopt;
    }
    auto body = parseJson(req.body);
    if (!body || !body->is_object()) {
      fail(res, 400, "malformed");
      return std::nullopt;
    }
    return body;
  }

  // Needs no key and reads nothing from the body but its size. The new key appears only in this
  // answer, since just its hash is stored. The first name has 7 + 6 = 13 characters, within the
  // limit of 16.
  void handleRegister(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > config.jsonBodyLimit) return fail(res, 413, "size");
    const std::string id = randomHex(16);
    const std::string key = randomHex(32);
    store.addPlayer(id, sha256Hex(key), "player-" + id.substr(0, 6), nowMs());
    note.player = id;
    sendJson(res, 201, {{"id", id}, {"key", key}});
  }

  void handleName(const httplib::Request& req, httplib::Response& res) {
    auto player = authenticate(req, res);
    if (!player) return;
    // The key decides who the player is; the id in the path must agree, so one player cannot
    // rename another.
    if (req.matches[1] != *player) return fail(res, 403, "player");
    auto body = jsonBody(req, res);
    if (!body) return;
    auto it = body->find("name");
    if (it == body->end() || !it->is_string()) return fail(res, 400, "malformed");
    auto name = displayName(it->get<std::string>());
    if (!name) return fail(res, 400, "name");
    store.setName(*player, *name);
    sendJson(res, 200, {{"id", *player}, {"name", *name}});
  }

  void handleScore(const httplib::Request& req, httplib::Response& res) {
    auto player = authenticate(req, res);
    if (!player) return;
    auto parsed = parseReplayFile(req.body);
    // An unknown mode gives 422, an oversized file 413 and a malformed one 400.
    if (!parsed.file) return refuseScore(res, parsed.reason == "mode" ? 422 : (parsed.reason == "size" ? 413 : 400),
                                         parsed.reason);
    const ReplayFile& file = *parsed.file;
    // The same game again: accepted once, so a client that lost the first answer can
    // send it again; another player's copy of it is refused.
    if (auto holder = store.gameHolder(file.game)) return answerHeld(res, *player, *holder, file.mode);
    // Tested after the lookup above, so a game already held is still answered when there is no
    // verifier.
    if (!verifier) {
      res.set_header("Retry-After", "3600");
      return refuseScore(res, 503, "unavailable");
    }
    // The job owns copies of the verifier pointer and the text, because it may still be running
    // after the wait below has timed out and this handler has returned.
    auto job = pool.submit<Verdict>([v = verifier, text = file.payloadText] { return v->verify(text); });
    // A job the pool did not take and one that is not finished in time get the same answer, and
    // the client may send the game again.
    if (!job || job->wait_for(config.verifyWait) != std::future_status::ready) {
      res.set_header("Retry-After", "5");
      return refuseScore(res, 503, "busy");
    }
    // An exception kept in the future is rethrown here and reaches the exception handler.
    const Verdict verdict = job->get();
    switch (verdict.status) {
      case Verdict::Status::Refused:
        metrics.verification("refused");
        return refuseScore(res, 422, verdict.reason.empty() ? "malformed" : verdict.reason);
      case Verdict::Status::NotReached: metrics.verification("not-reached"); return refuseScore(res, 422, "score");
      case Verdict::Status::Reached: metrics.verification("reached"); break;
    }
    // The board shows what the replay reached, which the payload must also say.
    if (verdict.mode != file.mode || verdict.recordedScore != file.score) return refuseScore(res, 422, "malformed");
    // Another request may have stored the same game while this one was replayed, so addScore can
    // still report a holder, handled like the early lookup.
    if (auto holder = store.addScore(*player, file, nowMs())) return answerHeld(res, *player, *holder, file.mode);
    note.reason = "accepted";
    // The rank belongs to this game's score, even if the player has a better one on the board.
    sendJson(res, 201, {{"accepted", true}, {"score", file.score}, {"rank", store.rankOf(file.mode, file.score)}});
  }

  // The holder's own resend succeeds with the stored score and a current rank; anyone else gets
  // 409. The mode can come from the new file because it is part of the game's hash.
  void answerHeld(httplib::Response& res, const std::string& player, const Store::Holder& holder,
                  const std::string& mode) {
    if (holder.player != player) return refuseScore(res, 409, "duplicate");
    note.reason = "again";
    sendJson(res, 200, {{"accepted", true},
                        {"score", holder.score},
                        {"rank", store.rankOf(mode, holder.score)},
                        {"duplicate", true}});
  }

  static nlohmann::json entriesJson(const std::vector<BoardEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries)
      list.push_back({{"rank", e.rank}, {"id", e.id}, {"name", e.name}, {"score", e.score}});
    return list;
  }

  void handleBoard(const httplib::Request& req, httplib::Response& res) {
    if (!authenticate(req, res)) return;
    const std::string mode = req.matches[1];
    if (!isMode(mode)) return fail(res, 404, "mode");
    int limit = kDefaultLimit;
    if (req.has_param("limit")) {
      const std::string text = req.get_param_value("limit");
      // Three digits at most keep stoi from throwing. "007" is read as 7, while "999" passes here
      // and is refused by the range check.
      if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return fail(res, 400, "limit");
      limit = std::stoi(text);
      if (limit < 1 || limit > kMaxLimit) return fail(res, 400, "limit");
    }
    if (req.has_param("around")) {
      const std::string around = req.get_param_value("around");
      // The same shape as a player id. It may name any player, not just the caller.
      bool wellFormed = around.size() == 32 && around.find_first_not_of("0123456789abcdef") == std::string::npos;
      if (!wellFormed) return fail(res, 400, "around");
      return sendJson(res, 200, {{"mode", mode}, {"entries", entriesJson(store.around(mode, around, limit))}});
    }
    sendJson(res, 200, {{"mode", mode}, {"entries", entriesJson(store.top(mode, limit))}});
  }

  void handleBest(const httplib::Request& req, httplib::Response& res) {
    auto player = authenticate(req, res);
    if (!player) return;
    if (req.matches[1] != *player) return fail(res, 403, "player");
    // Starts as an object so that a player with no scores gets {} and not null.
    nlohmann::json best = nlohmann::json::object();
    for (const auto& [mode, b] : store.bests(*player)) best[mode] = {{"score", b.score}, {"rank", b.rank}};
    sendJson(res, 200, {{"id", *player}, {"best", best}});
  }

  void configure() {
    auto& s = *http;
    // The library refuses larger bodies itself with 413, which reasonOfStatus then names "size".
    s.set_payload_max_length(kReplayFileLimit);
    // Answers are small: without this a kept-alive connection waits on delayed acknowledgements.
    s.set_tcp_nodelay(true);
    s.set_read_timeout(config.readTimeout);
    s.set_write_timeout(config.writeTimeout);
    s.set_keep_alive_timeout(config.keepAlive.count());
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      note = RequestNote{};
      note.start = std::chrono::steady_clock::now();
      // Health checks skip the address limit, so frequent probes are not refused.
      if (req.path == "/v1/health") return httplib::Server::HandlerResponse::Unhandled;
      if (auto wait = byAddress.take(req.remote_addr)) {
        // The request is refused before routing, so its real route is not known yet.
        note.route = "any";
        fail(res, 429, "rate");
        res.set_header("Retry-After", std::to_string(wait));
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) { writeLog(req, res); });
    // Every exception is answered as "storage", and its text goes only to the log, so clients do
    // not see database messages.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
      std::string what = "unknown";
      try {
        if (e) std::rethrow_exception(e);
      } catch (const DatabaseError& error) {
        what = error.what();
      } catch (const std::exception& error) {
        what = error.what();
      } catch (...) {
      }
      note.reason = "storage";
      note.error = loggable(what);
      res.set_header("Retry-After", "5");
      sendJson(res, 503, {{"error", "storage"}});
    });
    // The route name is noted before the handler runs, so a request that throws is still logged
    // under it. The closure keeps the bare pointer, so pass a string literal.
    auto route = [this](const char* name, auto handler) {
      return [this, name, handler](const httplib::Request& req, httplib::Response& res) {
        note.route = name;
        (this->*handler)(req, res);
      };
    };
    s.Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
      note.route = "health";
      if (store.reachable()) sendJson(res, 200, {{"status", "ok"}});
      else fail(res, 503, "storage");
    });
    s.Get("/v1/metrics", route("metrics", &Impl::handleMetrics));
    s.Post("/v1/players", route("register", &Impl::handleRegister));
    s.Put(std::string("/v1/players/") + kIdPattern + "/name", route("name", &Impl::handleName));
    s.Get(std::string("/v1/players/") + kIdPattern + "/best", route("best", &Impl::handleBest));
    s.Post("/v1/scores", route("submit", &Impl::handleScore));
    s.Get(std::string("/v1/leaderboards/") + kModePattern, route("board", &Impl::handleBoard));
    if (!config.webDir.empty() && !s.set_mount_point("/", config.webDir))
      startError = "no folder " + config.webDir + " to serve";
    s.set_file_request_handler([](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/" || req.path == "/index.html") markPage(res.body);
    });
  }

  // Any registered player's key opens the metrics, and the request counts against that player's
  // rate.
  void handleMetrics(const httplib::Request& req, httplib::Response& res) {
    if (!authenticate(req, res)) return;
    sendJson(res, 200, metrics.snapshot());
  }
};

ScoresServer::ScoresServer(ServerConfig config, Database& db, std::shared_ptr<Verifier> verifier, std::ostream& log)
    : impl_(std::make_unique<Impl>(std::move(config), db, std::move(verifier), log)) {}

// stop() does not wait for run() to return, so a thread inside run() must be finished before the
// object is destroyed.
ScoresServer::~ScoresServer() { stop(); }

// Returns the bound port, or -1 on a start error or a failed bind; a migration failure throws
// instead. Migrating first means no request meets an old schema. Port 0 lets the system choose a
// free one.
int ScoresServer::bind() {
  if (!impl_->startError.empty()) return -1;
  migrate(impl_->db);
  if (impl_->config.port == 0) return impl_->http->bind_to_any_port(impl_->config.host);
  return impl_->http->bind_to_port(impl_->config.host, impl_->config.port) ? impl_->config.port : -1;
}

// Blocks until stop() is called, and returns false at once if there was a start error.
bool ScoresServer::run() { return impl_->startError.empty() && impl_->http->listen_after_bind(); }

void ScoresServer::stop() {
  if (impl_ && impl_->http) impl_->http->stop();
}

const std::string& ScoresServer::startError() const { return impl_->startError; }

}  // namespace scores
