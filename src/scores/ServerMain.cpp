/*
 * Turns the command line into a ServerConfig, opens the scores in SQLite or PostgreSQL, and serves
 * until SIGINT or SIGTERM arrives. The options are checked first, then the signals are blocked,
 * the database is opened and the port is bound; only then does a separate thread start to wait for
 * a signal and call stop(). The exit status is 2 for a bad command line, 1 when opening, binding
 * or serving fails, and 0 after --help or a normal stop.
 */
#include "scores/ServerMain.h"

#include <signal.h>

#include <charconv>
#include <iostream>
#include <string>
#include <thread>

#include "base/UsageText.h"
#include "scores/Server.h"
#include "scores/Usage.h"

namespace scores {
namespace {

// --help, from the table the manual page is made from.
std::string usageText() {
  constexpr std::size_t kIndent = 24, kWidth = 79;
  return "usage: tintara-scores [options] (--data DIR | --database URL)\n" +
         tintara::optionLines(usage::kOptions, kIndent, kWidth) + tintara::wrappedText(usage::kNotes, 0, kWidth);
}

// Accepts only a whole text that is a number of at least 0: "2.5" passes, "2x" fails because stod
// stops after one character, and "-1" fails the sign test. stod throws on text without a number or
// out of range, which becomes false as well. `out` may already have changed when the answer is
// false.
bool number(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && out >= 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

int serverMain(int argc, char** argv, std::shared_ptr<Verifier> verifier) {
  ServerConfig config;
  std::string data, database;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it. When the option is the
    // last argument this is false, so its branch is passed over and the final else reports it.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    double n = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << usageText();
      return 0;
    } else if (arg == "--listen" && value(text)) {
      // Splitting at the last colon leaves the host's own colons alone: "[::1]:8090" gives host
      // "[::1]" and port 8090.
      const auto colon = text.rfind(':');
      int port = -1;
      if (colon == std::string::npos ||
          std::from_chars(text.data() + colon + 1, text.data() + text.size(), port).ec != std::errc{} || port < 0 ||
          port > 65535) {
        std::cerr << "tintara-scores: --listen wants HOST:PORT\n";
        return 2;
      }
      config.host = text.substr(0, colon);
      config.port = port;
    } else if (arg == "--data" && value(data)) {
    } else if (arg == "--database" && value(database)) {
    } else if (arg == "--web" && value(config.webDir)) {
    } else if (arg == "--tls-cert" && value(config.tlsCert)) {
    } else if (arg == "--tls-key" && value(config.tlsKey)) {
    } else if (arg == "--verify-threads" && value(text) && number(text, n)) {
      config.verifyThreads = static_cast<unsigned>(n);
    } else if (arg == "--address-rate" && value(text) && number(text, n)) {
      config.addressRate = n;
      // The burst scales with the rate, so --address-rate 10 allows bursts of 40.
      config.addressBurst = 4 * n;
    } else if (arg == "--player-rate" && value(text) && number(text, n)) {
      config.playerRate = n;
      config.playerBurst = 15 * n;
    } else {
      std::cerr << "tintara-scores: unknown or incomplete option " << arg << "\n" << usageText();
      return 2;
    }
  }
  // Equal emptiness means that both were given or neither was.
  if (data.empty() == database.empty()) {
    std::cerr << "tintara-scores: give one of --data DIR or --database URL\n" << usageText();
    return 2;
  }
  if (!database.empty() && database.rfind("postgresql://", 0) != 0 && database.rfind("postgres://", 0) != 0) {
    std::cerr << "tintara-scores: --database wants a postgresql:// URL\n";
    return 2;
  }
  if (config.tlsCert.empty() != config.tlsKey.empty()) {
    std::cerr << "tintara-scores: --tls-cert and --tls-key go together\n";
    return 2;
  }
  // The signals are taken by one thread, which stops the server.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask, so it must be set before any are started; otherwise a signal
  // could reach another thread and end the process by its default action.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A client that goes away mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);
  if (!verifier) std::cerr << "tintara-scores: this build has no replay verifier; every submission is refused\n";
  try {
    // Declared before the server that refers to it, so it is destroyed after it.
    Database db(database.empty() ? sqliteOpener(data) : postgresOpener(database));
    ScoresServer server(config, db, verifier, std::cerr);
    const int port = server.bind();
    if (port < 0) {
      std::cerr << "tintara-scores: "
                << (server.startError().empty() ? "cannot listen on " + config.host + ":" + std::to_string(config.port)
                                                : server.startError())
                << "\n";
      return 1;
    }
    // Started only once bind has succeeded, so the early return above has no thread to join.
    std::thread waiter([&server, signals] {
      int caught = 0;
      sigwait(&signals, &caught);
      server.stop();
    });
    std::cerr << "tintara-scores: listening on " << config.host << ":" << port << (config.tlsCert.empty() ? "" : " (TLS)")
              << " over " << (database.empty() ? "SQLite in " + data : std::string("PostgreSQL")) << "\n";
    const bool served = server.run();
    // The waiter may still be waiting when the server ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses `server` by reference and must be finished before that goes out of scope.
    waiter.join();
    return served ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "tintara-scores: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace scores
