#pragma once
// Shared by the asset checks: where the generated resources and the sources are, file and
// JSON reading, and a headless engine that reads the generated resources with the toolkit's
// modules fresh.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/HeadlessEngine.h"
#include "engine/audio/Audio.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara::assettest {

// <build>/res, made by the asset targets.
inline std::filesystem::path resDir() {
  const char* r = std::getenv("TINTARA_TEST_RES");
  return std::filesystem::absolute(r ? std::filesystem::path(r) : std::filesystem::path("res"));
}

// The source tree: two levels above the test data.
inline std::filesystem::path sourceDir() {
  const char* d = std::getenv("TINTARA_TEST_DATA");
  return d ? std::filesystem::path(d).parent_path().parent_path() : std::filesystem::current_path();
}

// The document, or null (and a failure naming the file) when it cannot be read.
inline nlohmann::json readJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) {
    ADD_FAILURE() << "missing " << p;
    return nlohmann::json();
  }
  return nlohmann::json::parse(in);
}

// The file's bytes; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ResEngine {
 public:
  ResEngine(int w, int h) : h_(w, h, options()) {
    bindApp(h_.engine());
    device().getInfo(w, h, "Linux");
  }
  ~ResEngine() {
    // What the engine takes down with it finds no engine to call.
    unbindApp();
  }
  ResEngine(const ResEngine&) = delete;
  ResEngine& operator=(const ResEngine&) = delete;

  engine::Engine& engine() { return h_.engine(); }
  engine::Group& root() { return h_.engine().stage().root(); }
  engine::Audio& audio() { return h_.engine().audio(); }
  void advance(double ms) { h_.advance(ms); }

  // The game's two profiles and three widget classes, as start-up loads them.
  void loadLibrary() {
    ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
  }

 private:
  static engine::EngineOptions options() {
    engine::EngineOptions o;
    o.system.resourceDirectory = resDir();
    return o;
  }
  // A run of its own: made before the engine and dropped after it.
  Services services_;
  engine::HeadlessEngine h_;
};

}  // namespace tintara::assettest
