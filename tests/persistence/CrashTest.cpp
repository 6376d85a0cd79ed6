// A writer saving through saveData and GameDataManager is killed at random moments; after
// each kill every file must read back whole, be no older than the last write that was
// reported done, and the next start must leave no temporary file behind.
//
// TINTARA_CRASH_KILLS sets the number of kills (50 by default; `make crash-test` runs
// 1,000), TINTARA_CRASH_SEED the seed of the kill moments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/FileReader.h"
#include "persistence/GameDataManager.h"
#include "persistence/PersistenceFixture.h"

namespace tintara {
namespace {

using nlohmann::json;

// Two saved games through their store, a protected and a plain file through saveData.
struct Target {
  const char* file;
  bool protect;
  bool viaStore;
};
constexpr std::array<Target, 4> kTargets{{
    {"classic.save", true, true},
    {"super.save", true, true},
    {"user.rem", true, false},
    {"setting", false, false},
}};

// Room left in a data file for the payload's other members and the envelope.
constexpr std::size_t kMaxBlob = engine::kDataFileLimit - 1024;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The payload of write `seq` to target `t`: its size and letters follow from both, so a
// reader can tell a whole payload from any other text.
std::size_t blobSize(std::uint32_t seq, std::size_t t) {
  const std::uint64_t r = mix(seq * 8 + t);
  // Half small, half up to the limit.
  return r % 2 ? static_cast<std::size_t>((r >> 8) % 4096) : static_cast<std::size_t>((r >> 8) % kMaxBlob);
}
std::string blobOf(std::uint32_t seq, std::size_t t) {
  std::string blob(blobSize(seq, t), ' ');
  std::uint64_t state = mix(seq * 8 + t + 1);
  for (std::size_t i = 0; i < blob.size(); ++i) {
    if (i % 8 == 0) state = mix(state);
    blob[i] = "abcdefghijklmnopqrstuvwxyz012345"[(state >> (i % 8 * 5)) & 31];
  }
  return blob;
}
json payloadOf(std::uint32_t seq, std::size_t t) {
  json p = {{"seq", seq}, {"blob", blobOf(seq, t)}};
  if (kTargets[t].viaStore) {
    p["mode"] = std::string(kTargets[t].file).substr(0, std::string(kTargets[t].file).find('.'));
    p["boardData"] = json::object();
  }
  return p;
}

struct Ack {
  std::uint32_t seq;
  std::uint32_t target;
};

// The writer: saves forever from `seq` on, telling the parent of each finished write.
[[noreturn]] void writer(int ackFd, std::uint32_t seq) {
  GameDataManager store;
  for (;; ++seq) {
    const std::size_t t = seq % kTargets.size();
    bool done = false;
    auto onComplete = [&](const utils::SaveResult& r) { done = r.success; };
    if (kTargets[t].viaStore) {
      store.saveData(payloadOf(seq, t), onComplete);
    } else {
      utils::saveData(payloadOf(seq, t), kTargets[t].file, kTargets[t].protect, false, onComplete);
    }
    if (!done) ::_exit(4);
    const Ack ack{seq, static_cast<std::uint32_t>(t)};
    if (::write(ackFd, &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) ::_exit(5);
  }
}

std::uint32_t envNumber(const char* name, std::uint32_t fallback) {
  const char* s = std::getenv(name);
  return s && *s ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : fallback;
}

using CrashTest = test::DocumentsTest;

TEST_F(CrashTest, KilledWritersLeaveWholeFilesAndNoLeftovers) {
  const std::uint32_t kills = envNumber("TINTARA_CRASH_KILLS", 50);
  const std::uint32_t seed = envNumber("TINTARA_CRASH_SEED", 1);
  std::mt19937 rng(seed);
  const auto start = std::chrono::steady_clock::now();

  std::array<std::optional<std::uint32_t>, kTargets.size()> lastAck{};
  // What each file was when last checked: a file not touched since needs no new check.
  std::array<std::optional<std::array<long, 6>>, kTargets.size()> checked{};
  std::uint32_t nextSeq = 1;
  long torn = 0, lost = 0, rolledBack = 0, swept = 0, acked = 0, maxBytes = 0;
  std::vector<std::string> faults;
  auto fault = [&](std::uint32_t kill, const std::string& what) {
    if (faults.size() < 20) faults.push_back("kill " + std::to_string(kill) + ": " + what);
  };

  long windowUs = envNumber("TINTARA_CRASH_WINDOW_US", 100000);
  for (std::uint32_t kill = 1; kill <= kills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writer(fds[1], nextSeq);
    }
    ::close(fds[1]);
    // Anywhere from before the first write to a few writes in; the window follows how
    // fast the writer gets on, so a loaded machine still sees writes finish.
    const long delayUs = std::uniform_int_distribution<long>(0, windowUs)(rng);
    const struct timespec pause = {delayUs / 1000000, (delayUs % 1000000) * 1000};
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) fault(kill, "the writer failed, status " + std::to_string(status));

    Ack ack{};
    int finished = 0;
    while (::read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) {
      lastAck[ack.target] = ack.seq;
      ++finished;
      nextSeq = std::max(nextSeq, ack.seq + 1);
    }
    ::close(fds[0]);
    acked += finished;
    if (finished == 0) windowUs = std::min(windowUs * 3 / 2, 5'000'000L);
    if (finished > 4) windowUs = std::max(windowUs * 2 / 3, 20'000L);
    // The next round starts on another write, whatever this one reached.
    ++nextSeq;

    for (std::size_t t = 0; t < kTargets.size(); ++t) {
      const std::string name = kTargets[t].file;
      std::error_code ec;
      if (!std::filesystem::exists(path(name), ec)) {
        if (lastAck[t]) {
          ++lost;
          fault(kill, name + " is gone after write " + std::to_string(*lastAck[t]));
        }
        continue;
      }
      struct stat info {};
      ASSERT_EQ(::stat(path(name).c_str(), &info), 0);
      const std::array<long, 6> stamp{static_cast<long>(info.st_ino), static_cast<long>(info.st_size),
                                      info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec,
                                      info.st_ctim.tv_nsec};
      if (checked[t] == stamp) continue;
      checked[t] = stamp;
      maxBytes = std::max<long>(maxBytes, static_cast<long>(info.st_size));
      const auto loaded = utils::loadData(name, kTargets[t].protect);
      const json* value = loaded.value ? &*loaded.value : nullptr;
      const bool shaped = value && value->is_object() && value->contains("seq") && (*value)["seq"].is_number_unsigned();
      if (loaded.modified.value_or(false) || !shaped) {
        ++torn;
        fault(kill, name + " does not read back whole");
        continue;
      }
      const auto seq = (*value)["seq"].get<std::uint32_t>();
      if (*value != payloadOf(seq, t)) {
        ++torn;
        fault(kill, name + " holds write " + std::to_string(seq) + " but not its payload");
      }
      if (lastAck[t] && seq < *lastAck[t]) {
        ++rolledBack;
        fault(kill, name + " holds write " + std::to_string(seq) + ", older than the finished write " +
                        std::to_string(*lastAck[t]));
      }
      // A write that landed but was not yet reported counts as the last one.
      lastAck[t] = std::max(seq, lastAck[t].value_or(0));
      nextSeq = std::max(nextSeq, seq + 1);
    }
    // The next start: no other copy runs here, so every leftover is old enough.
    swept += utils::sweepTemporaryFiles(std::chrono::seconds{0});
  }

  long leftovers = 0;
  for (const auto& name : files()) leftovers += utils::isTemporaryName(name) ? 1 : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "crash test: " << kills << " kills, " << torn << " torn, " << lost << " lost, " << rolledBack
            << " rolled back, " << leftovers << " leftovers (" << swept << " temporary files swept at the next start), "
            << acked << " writes finished, largest file " << maxBytes << " bytes, seed " << seed << ", "
            << static_cast<long>(seconds * 10) / 10.0 << " s\n";
  std::string all;
  for (const auto& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << all;
  EXPECT_EQ(torn + lost + rolledBack + leftovers, 0);
  EXPECT_GT(acked, 0) << "the writer must finish some writes between kills";
}

}  // namespace
}  // namespace tintara
