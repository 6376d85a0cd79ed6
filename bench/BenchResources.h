#pragma once
// Where the benchmarks find the build's generated resources.
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace bench {

// <build>/res beside <build>/bench/tintara_bench, or TINTARA_BENCH_RES;
// `fallback` when the binary's own path cannot be read.
inline std::filesystem::path generatedRes(std::filesystem::path fallback = {}) {
  if (const char* env = std::getenv("TINTARA_BENCH_RES")) return env;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? fallback : exe.parent_path().parent_path() / "res";
}

}  // namespace bench
