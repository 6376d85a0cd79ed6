#pragma once
// What the server asks of a replay: does it reach the score it records?
// The server runs the verifier on its worker pool, several calls at once, so an
// implementation is safe to call from many threads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scores {

struct Verdict {
  enum class Status {
    Reached,     // the replay reaches its recorded score
    NotReached,  // it plays, but ends below the score it claims
    Refused,     // malformed, unknown version or mode, too large, too long: `reason` says which
  };
  Status status = Status::Refused;
  std::string reason;  // a short lowercase word when refused ("malformed", "version", "mode", "size", "limit")
  std::string mode;
  std::uint32_t seed = 0;
  std::int64_t recordedScore = 0;
  std::int64_t reachedScore = 0;
  std::int64_t shots = 0;
};

class Verifier {
 public:
  virtual ~Verifier() = default;
  // The payload of a replay file (the envelope's `data` text).
  virtual Verdict verify(std::string_view payloadText) = 0;
};

// The verifier of the game's own rules; null when this build has none, and then the
// server refuses every submission as "unavailable".
std::unique_ptr<Verifier> makeModelVerifier();

}  // namespace scores
