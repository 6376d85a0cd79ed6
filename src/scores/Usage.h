#pragma once
// The options of tintara-scores as its operator reads them: --help prints this
// table and the manual page (tintara-scores.1) is made from it at build time,
// so the two cannot disagree. Header only: the page's generator builds from
// it alone.
#include "base/UsageTable.h"

namespace scores::usage {

using Option = tintara::UsageOption;

inline constexpr Option kOptions[] = {
    {"--listen", nullptr, "HOST:PORT", "where to listen (default 127.0.0.1:8090; port 0 takes any free port)"},
    {"--data", nullptr, "DIR", "keep the players and scores in DIR/scores.db (SQLite), made when missing"},
    {"--database", nullptr, "URL",
     "keep them in PostgreSQL instead (postgresql://USER@HOST/DB); several servers may share one"},
    {"--web", nullptr, "DIR",
     "serve the browser build in DIR at /, beside the API: the page then sends its records here"},
    {"--tls-cert", nullptr, "FILE", "speak HTTPS with this certificate chain (PEM); goes with --tls-key"},
    {"--tls-key", nullptr, "FILE", "the private key of --tls-cert (PEM)"},
    {"--verify-threads", nullptr, "N", "replays verified at once (default: one per core)"},
    {"--address-rate", nullptr, "N", "requests a second from one address, in bursts of 4N (default 50; 0: no limit)"},
    {"--player-rate", nullptr, "N", "requests a second from one player, in bursts of 15N (default 2; 0: no limit)"},
    {"--help", "-h", nullptr, "this text"},
};

// What must be given, after the options.
inline constexpr const char* kNotes =
    "One of --data and --database is needed. A bad option gets a one-line error and exit status 2.";

}  // namespace scores::usage
