#include "ui/Globals.h"

#include <algorithm>
#include <stdexcept>

namespace tintara {
namespace {

engine::Engine* boundEngine = nullptr;
bool debugFlag = false;

std::vector<std::weak_ptr<BackKeyHandler>>& stack() {
  static std::vector<std::weak_ptr<BackKeyHandler>> popups;
  return popups;
}

}  // namespace

engine::Engine& app() {
  if (!boundEngine) throw std::logic_error("tintara::app(): no engine bound");
  return *boundEngine;
}

void bindApp(engine::Engine& engine) { boundEngine = &engine; }

bool hasApp() { return boundEngine != nullptr; }

std::vector<std::weak_ptr<BackKeyHandler>>& hidablePopups() { return stack(); }

void addHidablePopup(const std::shared_ptr<BackKeyHandler>& popup) {
  removeHidablePopup(popup.get());
  stack().push_back(popup);
}

void removeHidablePopup(const BackKeyHandler* popup) {
  auto& s = stack();
  s.erase(std::remove_if(s.begin(), s.end(),
                         [&](const std::weak_ptr<BackKeyHandler>& w) {
                           auto p = w.lock();
                           return !p || p.get() == popup;
                         }),
          s.end());
}

std::shared_ptr<BackKeyHandler> topHidablePopup() {
  auto& s = stack();
  while (!s.empty()) {
    if (auto p = s.back().lock()) return p;
    s.pop_back();
  }
  return nullptr;
}

bool debugMode() { return debugFlag; }
void setDebugMode(bool on) { debugFlag = on; }

}  // namespace tintara
