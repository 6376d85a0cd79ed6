#pragma once
// Passing messages: a dark rounded panel with one text rises from the bottom edge of the
// screen, stays a while, fades away and removes itself. Toasts never overlap:
// requests wait in the module's own queue and run one at a time, and a message
// equal to the one last accepted (while it is queued or on screen) is dropped.
//
// Known callers colour failures red (kFailureColor) and confirmations green
// (kSuccessColor).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/RoundedRect.h"
#include "engine/display/Text.h"

namespace tintara {

class Queue;

struct ToastParams {
  std::string message;
  std::optional<std::vector<double>> textColor;  // 0-255 components
  std::optional<std::vector<double>> bgColor;    // 0-255 components; default 0, 0, 0, 240
  std::optional<double> time;                    // ms fully shown; default 3000
};

// One toast on the screen: a rounded panel, its rim in the text's colour and the
// text, centred on the view's origin.
class ToastView : public engine::Group {
 public:
  static constexpr double kDefaultVisibleMs = 3000;
  static constexpr double kFadeMs = 1000;

  explicit ToastView(const ToastParams& params);

  // Rises in (1000 ms), stays visibleTime, fades out (1000 ms); then calls `gone` and removes itself. A view
  // removed before that still calls `gone` (on the next frame), so the queue
  // behind it never stalls.
  void show(std::function<void()> gone);

  double visibleTime() const { return visibleTime_; }
  const std::shared_ptr<engine::Text>& text() const { return text_; }
  const std::shared_ptr<engine::RoundedRect>& background() const { return bg_; }
  const std::shared_ptr<engine::RoundedRect>& rim() const { return rim_; }

 protected:
  void destroyTree() override;

 private:
  void fadeOut();
  void finish();
  double visibleTime_;
  std::shared_ptr<engine::Text> text_;
  std::shared_ptr<engine::RoundedRect> bg_;
  std::shared_ptr<engine::RoundedRect> rim_;
  std::function<void()> gone_;
};

class Toast {
 public:
  static inline const std::vector<double> kFailureColor{255, 10, 10};
  static inline const std::vector<double> kSuccessColor{10, 255, 10};

  // Requests a toast and returns at once.
  static void show(const ToastParams& params);
  static void failure(const std::string& message) { show({message, kFailureColor, {}, {}}); }
  static void success(const std::string& message) { show({message, kSuccessColor, {}, {}}); }

  // The message of the last accepted request, until any toast finishes.
  static const std::optional<std::string>& lastMessage();
  static Queue& queue();
};

}  // namespace tintara
