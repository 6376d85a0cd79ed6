#pragma once
// A reachability probe: a TCP connection to host:port within a total time,
// name lookup included. The work runs on a thread of its own, so a lookup or
// a connect that hangs never holds the caller; the caller polls for the answer
// (the game does so once a frame, on its event thread).
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class TcpProbe {
 public:
  // The addresses to try for host:port; the default asks the system resolver.
  using Resolver = std::function<std::vector<sockaddr_storage>(const std::string& host, int port)>;

  TcpProbe(std::string host, int port, std::chrono::milliseconds timeout, Resolver resolver = {});
  ~TcpProbe();
  TcpProbe(const TcpProbe&) = delete;
  TcpProbe& operator=(const TcpProbe&) = delete;

  // True once connected, false once it failed or the time is up; absent while
  // neither. Never blocks.
  std::optional<bool> poll() const;
  // Blocks until the answer, at most until the time is up. For callers with no
  // real time between their frames (a headless script run).
  bool wait() const;

  static std::vector<sockaddr_storage> systemResolver(const std::string& host, int port);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace engine
