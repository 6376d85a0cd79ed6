#pragma once
// Small helpers for the engine tests: pictures made on the fly in a private folder.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"

namespace enginetest {

// The committed test data: TINTARA_TEST_DATA when set, else the folder the
// build was configured with, so no run depends on its working directory.
inline std::filesystem::path dataDir() {
  if (const char* env = std::getenv("TINTARA_TEST_DATA"); env && *env) return env;
#ifdef TINTARA_TEST_DATA_DIR
  return TINTARA_TEST_DATA_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
#endif
}

inline std::filesystem::path scratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tintara-engine-tests" /
                              (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes a PNG whose pixel (x, y) is colour(x, y) as 0xAARRGGBB.
inline std::filesystem::path writePng(const std::filesystem::path& path, int w, int h,
                                      const std::function<std::uint32_t(int, int)>& colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = colour(x, y);
  }
  std::filesystem::create_directories(path.parent_path());
  IMG_SavePNG(s, path.string().c_str());
  SDL_FreeSurface(s);
  return path;
}

inline std::filesystem::path solidPng(const std::filesystem::path& path, int w, int h, std::uint32_t argb) {
  return writePng(path, w, h, [argb](int, int) { return argb; });
}

// 0xAARRGGBB of one pixel of a fresh drawing.
inline std::uint32_t drawnPixel(engine::Engine& e, int x, int y) {
  e.render();
  SDL_Surface* s = e.renderer()->readPixels();
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
  SDL_FreeSurface(s);
  return p;
}

}  // namespace enginetest
