/*
 * Resolves a host and tries its addresses in turn on a detached thread until one connects or the
 * deadline passes. Probe and thread each hold a reference to one State, so the probe can be
 * destroyed while the thread still works. The outcome goes through an atomic that leaves -1 once:
 * the thread's result or poll()'s timeout, whichever comes first, stands. The other State fields
 * are filled in before the thread starts.
 */
#include "engine/services/TcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace engine {

using Clock = std::chrono::steady_clock;

struct TcpProbe::State {
  std::string host;
  int port = 0;
  Clock::time_point deadline;
  Resolver resolver;
  std::atomic<int> answer{-1};  // -1 pending, 0 failed, 1 connected
};

namespace {

// Rounds down, so under 1 ms left counts as time up. Never negative, because ::poll would take a
// negative timeout as no limit.
int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool connectOne(const sockaddr_storage& address, Clock::time_point deadline) {
  // Non-blocking, so connect returns at once and the wait happens in ::poll, where the deadline
  // can bound it.
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  bool connected = false;
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  if (rc == 0) {
    connected = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int left;
    // The time left is worked out again after each interrupting signal, so signals cannot stretch
    // the wait past the deadline.
    while ((left = msLeft(deadline)) > 0) {
      rc = ::poll(&p, 1, left);
      if (rc < 0 && errno == EINTR) continue;
      if (rc > 0) {
        int error = 0;
        socklen_t len = sizeof(error);
        // A refused connection also wakes ::poll, so only a zero SO_ERROR means connected.
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
      }
      break;
    }
  }
  ::close(fd);
  return connected;
}

void run(const std::shared_ptr<TcpProbe::State>& state) {
  bool connected = false;
  const auto addresses = state->resolver(state->host, state->port);
  for (const auto& address : addresses) {
    // The lookup has no time limit of its own and may have used up the whole allowance.
    if (msLeft(state->deadline) == 0) break;
    if ((connected = connectOne(address, state->deadline))) break;
  }
  int pending = -1;
  state->answer.compare_exchange_strong(pending, connected ? 1 : 0);
}

}  // namespace

std::vector<sockaddr_storage> TcpProbe::systemResolver(const std::string& host, int port) {
  std::vector<sockaddr_storage> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage s{};
    std::memcpy(&s, a->ai_addr, a->ai_addrlen);
    out.push_back(s);
  }
  ::freeaddrinfo(found);
  return out;
}

TcpProbe::TcpProbe(std::string host, int port, std::chrono::milliseconds timeout, Resolver resolver)
    : state_(std::make_shared<State>()) {
  state_->host = std::move(host);
  state_->port = port;
  state_->deadline = Clock::now() + timeout;
  state_->resolver = resolver ? std::move(resolver) : Resolver(&TcpProbe::systemResolver);
  // A bad host or port is answered here without starting a thread, so the first poll() already
  // returns false.
  if (state_->host.empty() || port <= 0 || port > 65535) {
    state_->answer = 0;
    return;
  }
  // Detached: a lookup that hangs keeps only its own thread and the shared state.
  try {
    // The lambda copies the shared pointer and not `this`, which may be gone before the thread
    // ends.
    std::thread([state = state_] { run(state); }).detach();
  } catch (const std::system_error&) {
    state_->answer = 0;  // no thread to be had: unreachable
  }
}

TcpProbe::~TcpProbe() = default;

std::optional<bool> TcpProbe::poll() const {
  const int answer = state_->answer.load();
  if (answer >= 0) return answer == 1;
  if (Clock::now() < state_->deadline) return std::nullopt;
  int pending = -1;
  // The thread may answer between the load above and this exchange. The exchange then changes
  // nothing, and the second load returns the thread's answer.
  state_->answer.compare_exchange_strong(pending, 0);
  return state_->answer.load() == 1;
}

// Ends even if the thread hangs, because poll() settles the answer itself once the deadline has
// passed.
bool TcpProbe::wait() const {
  std::optional<bool> answer;
  while (!(answer = poll())) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return *answer;
}

}  // namespace engine
