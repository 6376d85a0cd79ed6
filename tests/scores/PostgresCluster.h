#pragma once
// A throwaway PostgreSQL cluster for one test process: made with Debian's initdb in a
// temporary folder, listening only on a socket in that folder, stopped and removed at
// exit. PostgreSQL refuses to run as root, so under root the cluster belongs to the
// unprivileged "postgres" (or "nobody") account and its commands run through runuser.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "scores/Processes.h"

namespace scores::test {

class PostgresCluster {
 public:
  // The cluster of this process, started on first use.
  static PostgresCluster& shared() {
    static PostgresCluster cluster;
    return cluster;
  }

  // A URL to a new, empty database of the cluster.
  std::string freshDatabase() {
    static std::atomic<int> next{0};
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(next++);
    if (run({bin("createdb"), "-h", dir_, "-p", "5432", "-U", "tintara", name}) != 0)
      throw std::runtime_error("createdb failed; see " + dir_ + "/commands.log");
    return url(name);
  }

  std::string url(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + dir_ + "&port=5432&user=tintara";
  }

  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  ~PostgresCluster() {
    if (dir_.empty()) return;
    if (started_) run({bin("pg_ctl"), "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  PostgresCluster() {
    binDir_ = findBinDir();
    sweepLeftovers();
    std::string pattern = "/tmp/tintara-pg-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for PostgreSQL");
    dir_ = pattern;
    if (::geteuid() == 0) {
      const passwd* user = ::getpwnam("postgres");
      if (!user) user = ::getpwnam("nobody");
      if (!user) throw std::runtime_error("no unprivileged account to run PostgreSQL");
      asUser_ = user->pw_name;
      if (::chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error("cannot give " + dir_ + " to " + asUser_);
    }
    ::chmod(dir_.c_str(), 0700);
    if (run({bin("initdb"), "-D", dir_ + "/data", "-U", "tintara", "-A", "trust", "-E", "UTF8", "--no-sync",
             "--no-instructions"}) != 0)
      throw std::runtime_error("initdb failed; see " + dir_ + "/commands.log");
    // No TCP at all, and no waiting for the disk: the cluster lives as long as the test.
    const std::string options = "-c listen_addresses= -k " + dir_ + " -p 5432 -F -c max_connections=200";
    if (run({bin("pg_ctl"), "-D", dir_ + "/data", "-l", dir_ + "/server.log", "-o", options, "-w", "start"}) != 0)
      throw std::runtime_error("PostgreSQL did not start; see " + dir_ + "/server.log");
    started_ = true;
  }

  // A test process that crashed left its cluster running: stop and remove the clusters
  // of processes that are gone.
  void sweepLeftovers() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
      const std::string name = entry.path().filename().string();
      const std::string prefix = "tintara-pg-";
      if (name.rfind(prefix, 0) != 0) continue;
      const auto dash = name.find('-', prefix.size());
      if (dash == std::string::npos) continue;
      const pid_t owner = static_cast<pid_t>(std::atoi(name.substr(prefix.size(), dash - prefix.size()).c_str()));
      if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
      const std::string data = entry.path().string() + "/data";
      if (std::filesystem::exists(data + "/postmaster.pid", ec)) {
        std::vector<std::string> stop = {bin("pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"};
        struct stat owned {};
        if (::geteuid() == 0 && ::stat(data.c_str(), &owned) == 0)
          if (const passwd* user = ::getpwuid(owned.st_uid)) stop.insert(stop.begin(), {"runuser", "-u", user->pw_name, "--"});
        runProcess(stop, "/dev/null");
      }
      std::filesystem::remove_all(entry.path(), ec);
    }
  }

  static std::string findBinDir() {
    std::string best;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(entry.path() / "bin" / "initdb") && entry.path().string() > best)
        best = entry.path().string();
    if (best.empty()) throw std::runtime_error("PostgreSQL's server is not installed (scripts/install-deps)");
    return best + "/bin";
  }

  std::string bin(const std::string& name) const { return binDir_ + "/" + name; }

  int run(std::vector<std::string> argv) {
    if (!asUser_.empty()) argv.insert(argv.begin(), {"runuser", "-u", asUser_, "--"});
    std::lock_guard lock(mutex_);
    return runProcess(argv, dir_ + "/commands.log");
  }

  std::string binDir_, dir_, asUser_;
  bool started_ = false;
  std::mutex mutex_;
};

}  // namespace scores::test
