#pragma once
// The alert dialog, drawn by the engine on the stage's top layer so that it
// works in a window, headless and in tests alike. show() returns at once; the
// answer comes later through the completion: "clicked" with the 1-based
// index of the button, or "cancelled" (back key, cancel()).
// While an alert is up it takes every touch.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"

namespace engine {

struct AlertEvent {
  std::string action;  // "clicked" or "cancelled"
  int index = 0;       // 1-based button, 0 when cancelled
};

using AlertListener = std::function<void(const AlertEvent&)>;

struct AlertBox;

class AlertHandle {
 public:
  AlertHandle() = default;
  explicit AlertHandle(std::weak_ptr<AlertBox> box) : box_(std::move(box)) {}
  bool showing() const { return !box_.expired(); }

 private:
  friend class Alerts;
  std::weak_ptr<AlertBox> box_;
};

class Alerts {
 public:
  Alerts(Display& display, Stage& stage);
  ~Alerts();

  AlertHandle show(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   AlertListener onComplete = nullptr);
  // Closes the alert and answers "cancelled".
  void cancel(const AlertHandle& handle);
  bool isShowing() const { return !boxes_.empty(); }
  // Cancels the top alert; false when none is up.
  bool handleBack();
  // The visible buttons of the top alert in content coordinates (for tests and scripts).
  std::vector<Bounds> buttonBounds() const;

 private:
  void close(const std::shared_ptr<AlertBox>& box, AlertEvent answer);
  Display& display_;
  Stage& stage_;
  std::vector<std::shared_ptr<AlertBox>> boxes_;
};

}  // namespace engine
