// The model's long soak on the optimised build: GAMES games per mode (default
// 100,000), the modes side by side; prints one line per mode and exits 1 on a fault.
// Usage: tintara_model_soak [GAMES] [FIRST_SEED]
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>

#include "model/Soak.h"

int main(int argc, char** argv) {
  using namespace tintara::model;
  const int games = argc > 1 ? std::max(0, std::atoi(argv[1])) : 100000;
  const auto first = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  std::vector<std::future<std::string>> runs;
  bool faults = false;
  std::vector<bool> failed(3);
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    runs.push_back(std::async(std::launch::async, [mode, games, first] {
      const auto start = std::chrono::steady_clock::now();
      SoakTotals t;
      soak(mode, first, games, t);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return (t.faults.empty() && t.ended == games ? "" : "FAULT ") + t.summary(mode, s);
    }));
  }
  for (auto& run : runs) {
    const std::string line = run.get();
    faults = faults || line.rfind("FAULT ", 0) == 0;
    std::cout << "  " << line << "\n";
  }
  return faults ? 1 : 0;
}
