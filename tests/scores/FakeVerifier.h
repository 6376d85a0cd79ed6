#pragma once
// A stand-in for the rules' replay check, scripted by a toy rule: every "shoot" input
// is worth 10 points and nothing else scores, so a bot game of N shots reaches 10 N.
// It refuses what the real check refuses by the same reasons, and can be held shut to
// keep verifications waiting.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Md5.h"
#include "scores/ReplayFile.h"
#include "scores/Verifier.h"

namespace scores::test {

class FakeVerifier : public Verifier {
 public:
  static constexpr std::size_t kInputLimit = 20000;

  Verdict verify(std::string_view payloadText) override {
    ++calls;
    {
      std::unique_lock lock(mutex_);
      open_.wait(lock, [this] { return !held_; });
    }
    Verdict v;
    auto payload = parseJson(payloadText);
    if (!payload || !payload->is_object()) return refused(v, "malformed");
    const auto& p = *payload;
    if (!p.contains("version") || p["version"] != "1.0") return refused(v, "version");
    if (!p.contains("mode") || !p["mode"].is_string() || !isMode(p["mode"].get<std::string>()))
      return refused(v, "mode");
    if (!p.contains("inputs") || !p["inputs"].is_array() || !p.contains("score") || !p["score"].is_number_integer())
      return refused(v, "malformed");
    if (p["inputs"].size() > kInputLimit) return refused(v, "limit");
    v.mode = p["mode"].get<std::string>();
    v.recordedScore = p["score"].get<std::int64_t>();
    std::int64_t last = 0;
    for (const auto& input : p["inputs"]) {
      if (!input.is_array() || input.size() < 2 || !input[0].is_number_integer() || !input[1].is_string())
        return refused(v, "malformed");
      if (input[0].get<std::int64_t>() < last) return refused(v, "malformed");
      last = input[0].get<std::int64_t>();
      if (input[1] == "shoot") {
        v.reachedScore += 10;
        ++v.shots;
      }
    }
    v.status = v.reachedScore == v.recordedScore ? Verdict::Status::Reached : Verdict::Status::NotReached;
    return v;
  }

  // Shut: verifications wait until opened again.
  void hold(bool shut) {
    {
      std::lock_guard lock(mutex_);
      held_ = shut;
    }
    open_.notify_all();
  }

  std::atomic<int> calls{0};

 private:
  static Verdict refused(Verdict& v, const char* reason) {
    v.status = Verdict::Status::Refused;
    v.reason = reason;
    return v;
  }
  std::mutex mutex_;
  std::condition_variable open_;
  bool held_ = false;
};

// The payload of a bot game: `shots` shots, one every 700 ms, over the columns in turn.
inline nlohmann::json botPayload(const std::string& mode, std::uint32_t seed, int shots) {
  nlohmann::json inputs = nlohmann::json::array();
  for (int i = 0; i < shots; ++i) inputs.push_back({700 * (i + 1), "shoot", 1 + (seed + i) % 8});
  return {{"replay", 1},
          {"version", "1.0"},
          {"mode", mode},
          {"seed", seed},
          {"resumed", nullptr},
          {"inputs", inputs},
          {"end", 700 * shots + 500},
          {"score", 10 * shots},
          {"shots", shots},
          {"played", "2027-01-02T10:00:00Z"}};
}

// A payload in the game's envelope, with the check value recomputed as the game would.
inline std::string replayFile(const nlohmann::json& payload) {
  const std::string data = payload.dump();
  return nlohmann::json{{"warning", "Do not try to modify this data, otherwise it will be discarded by the game!"},
                        {"data", data},
                        {"check", engine::md5Hex(data)}}
      .dump();
}

inline std::string botReplay(const std::string& mode, std::uint32_t seed, int shots) {
  return replayFile(botPayload(mode, seed, shots));
}

}  // namespace scores::test
