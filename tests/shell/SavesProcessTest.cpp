// The game as a process, as its player meets it: a save that cannot be written at
// exit fails the run with one line; a game killed mid-play resumes where it was saved
// two seconds before at most; each closing signal saves through the window's closing
// path; a second copy on the same data folder refuses to start and writes nothing;
// without a display a window run says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestOutput.h"
#include "base/Services.h"
#include "persistence/utils.h"

namespace tintara {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path binary() { return fs::path(TINTARA_TEST_BUILD_DIR) / "tintara"; }

// A folder of its own for each test, removed afterwards.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(TINTARA_TEST_BUILD_DIR) / "process" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  void script(const std::string& text) const { std::ofstream(dir / "play.script") << text; }

  // Starts the program; `env` values that are nullopt are removed from its environment.
  pid_t spawn(std::vector<std::string> args, const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
              const std::function<void()>& inChild = {}) const {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : env) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    ::dup2(out, 1);
    if (inChild) inChild();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }

  // The exit status (128 + N for a death by signal N), or -1 when it did not end in time.
  static int finish(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // A game of classic started at once, headless unless in a window.
  static std::vector<std::string> game(bool headless = true) {
    std::vector<std::string> args = {binary().string(), "--size", "720x1280", "--seed", "7", "--data-dir", "data",
                                      "--play", "classic", "--script", "play.script"};
    if (headless) args.push_back("--headless");
    return args;
  }

  std::string stderrText() const {
    std::ifstream in(dir / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A FIFO that a script's `dump` blocks on until the test reads it.
  void fifo(const std::string& name) const { ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0); }

  // The whole dump written into the FIFO; null when none came in time.
  json readFifo(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(120)) const {
    const int fd = ::open((dir / name).c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    std::string text;
    bool seenWriter = false;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 100);
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        seenWriter = true;
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 && seenWriter) {
        break;
      }
    }
    ::close(fd);
    return json::parse(text, nullptr, false);
  }

  utils::LoadResult saved(const std::string& file) const {
    // A run of its own, so what the read notes is gone with it.
    Services peek;
    utils::setDocumentsDirectory(dir / "data");
    return utils::loadData(file, true);
  }

  fs::path dir;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(ProcessTest, ASaveStillUnwrittenAtExitIsOneLineAndStatusOne) {
  // Files of 512 bytes at most: the small ones are written, a saved game is not (nor a
  // dump: it goes through a FIFO).
  fifo("paused.json");
  script("wait 4000\nkey back\nwait 600\ndump paused.json\nquit\n");
  const pid_t pid = spawn(game(), {{"SDL_AUDIODRIVER", "dummy"}}, [] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  const json paused = readFifo("paused.json");
  EXPECT_EQ(finish(pid), 1) << stderrText();
  const auto said = lines(stderrText());
  ASSERT_EQ(said.size(), 1u) << stderrText();
  EXPECT_EQ(said[0], "tintara: could not save classic.save in '" + (dir / "data").string() + "': the file is larger than the system allows");
  EXPECT_FALSE(fs::exists(dir / "data" / "classic.save"));
  ASSERT_TRUE(paused.is_object());
  EXPECT_NE(paused["popups"].dump().find("PopupNotification"), std::string::npos)
      << "the player is told at once: " << paused["popups"];
}

TEST_F(ProcessTest, AGameKilledMidPlayResumesWhereItWasTwoSecondsBefore) {
  fifo("where.json");
  fifo("hold.json");
  // Three shots, then a little over the autosave's two seconds; the second dump never
  // returns, so nothing happens between the first and the kill.
  script("wait 4000\ntap 69.8 900\nwait 400\ntap 456.8 900\nwait 400\ntap 650.3 900\nwait 2100\n"
         "dump where.json\ndump hold.json\nquit\n");
  const pid_t pid = spawn(game(), {{"SDL_AUDIODRIVER", "dummy"}});
  const json where = readFifo("where.json");
  ::kill(pid, SIGKILL);
  ASSERT_EQ(finish(pid), 128 + SIGKILL);
  ASSERT_TRUE(where.is_object()) << stderrText();
  ASSERT_EQ(where["scene"], "IngameScene");

  const auto file = saved("classic.save");
  ASSERT_EQ(file.modified, false);
  EXPECT_EQ(file.value->at("score"), where["score"]["board"]);
  EXPECT_GE(file.value->at("progress").get<double>(), where["timerBar"]["progress"].get<double>());

  script("wait 4000\ndump resumed.json\nquit\n");
  ASSERT_EQ(finish(spawn(game(), {{"SDL_AUDIODRIVER", "dummy"}})), 0) << stderrText();
  std::ifstream in(dir / "resumed.json");
  const json resumed = json::parse(in, nullptr, false);
  ASSERT_TRUE(resumed.is_object());
  EXPECT_EQ(resumed["board"]["grid"], where["board"]["grid"]);
  EXPECT_EQ(resumed["score"]["board"], where["score"]["board"]);
  EXPECT_GT(where["score"]["board"].get<int>(), 0) << "the shots were played";
}

TEST_F(ProcessTest, EachClosingSignalSavesInAWindowAndEndsWithItsStatus) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  for (const int sig : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(sig));
    fs::remove_all(dir / "data");
    fs::remove(dir / "where.json");
    fifo("where.json");
    script("wait 5000\ndump where.json\nwait 600000\n");
    // An auth file of our own: xvfb-run then makes and removes no temporary folder, whose
    // cleanup can fail under load and turn the game's status into its own.
    std::vector<std::string> args = {"xvfb-run", "-a", "-n", std::to_string(test::privateDisplayStart()), "-f", (dir / "Xauthority").string(), "-s",
                                     "-screen 0 1280x1024x24", "sh", "-c",
                                     "echo $$ > pid; exec \"$0\" \"$@\""};
    for (const auto& a : game(false)) args.push_back(a);
    const pid_t run = spawn(args, {{"SDL_VIDEODRIVER", std::nullopt},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"SDL_RENDER_DRIVER", "software"},
                                   {"ASAN_OPTIONS", "detect_leaks=0"}});
    const json where = readFifo("where.json");
    ASSERT_TRUE(where.is_object()) << stderrText();
    EXPECT_EQ(where["scene"], "IngameScene");
    // Play saves as it goes; what is on disk after the signal must be the closing path's.
    fs::remove(dir / "data" / "classic.save");
    pid_t game = 0;
    std::ifstream(dir / "pid") >> game;
    ASSERT_GT(game, 0);
    ::kill(game, sig);
    EXPECT_EQ(finish(run), 128 + sig) << stderrText();
    const auto file = saved("classic.save");
    EXPECT_EQ(file.modified, false) << "saved through the closing path";
    ASSERT_TRUE(file.value && file.value->contains("boardData"));
    EXPECT_EQ(file.value->at("score"), where["score"]["board"]);
  }
}

TEST_F(ProcessTest, ASecondCopyOnTheSameFolderSaysSoAndWritesNothing) {
  fs::create_directories(dir / "data");
  const int held = ::open((dir / "data" / ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  script("wait 4000\nkey back\nwait 500\nquit\n");
  EXPECT_EQ(finish(spawn(game(), {{"SDL_AUDIODRIVER", "dummy"}})), 1);
  EXPECT_EQ(lines(stderrText()), std::vector<std::string>{"tintara: Tintara is already running with the data folder '" +
                                                          (dir / "data").string() + "'"});
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "data")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{".lock"});
  ::close(held);

  // Once the first has gone, the next starts.
  EXPECT_EQ(finish(spawn(game(), {{"SDL_AUDIODRIVER", "dummy"}})), 0) << stderrText();
  EXPECT_TRUE(fs::exists(dir / "data" / "classic.save"));
}

TEST_F(ProcessTest, AWindowWithoutADisplaySaysSoAndStartsNothing) {
  script("quit\n");
  const pid_t pid =
      spawn(game(false), {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
  EXPECT_EQ(finish(pid, std::chrono::seconds(30)), 2);
  EXPECT_EQ(stderrText(), "tintara: no display: set DISPLAY or use --headless\n");
  EXPECT_FALSE(fs::exists(dir / "data")) << "nothing written";
}

}  // namespace
}  // namespace tintara
