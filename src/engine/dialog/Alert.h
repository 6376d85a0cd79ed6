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

// How alerts look. Lengths are in units of a 640-wide screen. The engine's own
// look is plain; a game hands over its popup style once at start.
struct AlertStyle {
  struct Button {
    Color fill;
    Color text;
  };
  std::string font;  // empty: the default font
  Color dim{0, 0, 0, 0.5};
  Color panel{0.96, 0.96, 0.96, 1};
  Color rim{0, 0, 0, 0};
  double rimWidth = 0;
  double cornerRadius = 0;
  Color title{0.1, 0.1, 0.1, 1};
  Color titleOutline{0, 0, 0, 0};
  double titleOutlineWidth = 0;
  bool titleBold = false;
  bool titleCapitals = false;
  double titleSize = 30;
  Color message{0.25, 0.25, 0.25, 1};
  double messageSize = 24;
  double buttonTextSize = 24;
  double buttonRadius = 0;
  // A darker band under each button, this deep, as a pressable slab.
  double buttonLip = 0;
  // By position; the last one serves every further button.
  std::vector<Button> buttons{{{0.2, 0.45, 0.8, 1}, {1, 1, 1, 1}}};
};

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
  // The top alert's view (panel, texts, buttons), or null.
  std::shared_ptr<Group> view() const;

  // Alerts shown from now on take this look.
  void setStyle(AlertStyle style) { style_ = std::move(style); }
  const AlertStyle& style() const { return style_; }

 private:
  void close(const std::shared_ptr<AlertBox>& box, AlertEvent answer);
  // A filled box centred at (x, y), rounded when radius is above 0.
  std::shared_ptr<DisplayObject> slab(Group& parent, double x, double y, double w, double h, double radius, Color fill);
  Display& display_;
  Stage& stage_;
  std::vector<std::shared_ptr<AlertBox>> boxes_;
  AlertStyle style_;
};

}  // namespace engine
