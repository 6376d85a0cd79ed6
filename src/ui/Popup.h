#pragma once
// The base of every modal dialog: a background that dims the screen and
// swallows every touch, one content group, and an entrance and exit animation
// ("fly": drops in from above and leaves upwards; "zoom": pops up from a tiny
// scale). While it animates a front blocker keeps its own buttons dead and
// `locked` drops any further show or hide.
//
// Make popups with Popup::create<T>(...): the popup starts invisible, directly
// on the stage; its owner may move it into a scene's view.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Services.h"
#include "engine/display/Shapes.h"
#include "ui/Globals.h"
#include "ui/Widget.h"

namespace tintara {

struct PopupParams {
  std::optional<double> width;   // default: the content width of the screen
  std::optional<double> height;  // default: the content height
  std::optional<std::vector<double>> bgColor;  // 0-255 components; default 0, 0, 0, 100
  bool hideBg = false;           // the background dims nothing but still swallows touches
  std::string type = "fly";      // "fly" or "zoom"
};

class Popup : public Widget {
 public:
  using Completion = std::function<void()>;

  explicit Popup(const PopupParams& params = {});

  // make_shared, then onto the stage.
  template <typename T, typename... Args>
  static std::shared_ptr<T> create(Args&&... args) {
    auto popup = std::make_shared<T>(std::forward<Args>(args)...);
    popup->attachToStage();
    return popup;
  }
  // The one popup of kind T in this run (an entry of the services object), while it lives.
  template <typename T>
  static std::shared_ptr<T> single() {
    auto popup = services().get<Single<T>>().popup.lock();
    return popup && !popup->isDestroyed() ? popup : nullptr;
  }
  // That popup, made and put on the stage when there is none.
  template <typename T>
  static std::shared_ptr<T> singleOrCreate() {
    if (auto popup = single<T>()) return popup;
    auto popup = create<T>();
    services().get<Single<T>>().popup = popup;
    return popup;
  }

  // Centres the content on the screen, or puts it at (x, y) when both are given.
  void setContent(DisplayObjectPtr content, std::optional<double> x = std::nullopt,
                  std::optional<double> y = std::nullopt);
  // The fly-in brings the content to rest with its top `margin` below y (a
  // title it must not cover) when it fits on the screen there; otherwise, and
  // when the content is centred below y anyway, centred. Measured now.
  void keepClearAbove(double y, double margin);
  void setBackground(bool visible);
  // true: the front blocker hides; false: it shows, in front of everything.
  void enableTouch(bool enabled);

  // Ignored while locked; the completion then never runs.
  virtual void show(Completion done = nullptr);
  virtual void hide(Completion done = nullptr);

  void flyIn(Completion done);
  void flyOut(Completion done);
  void zoomIn(Completion done);
  void zoomOut(Completion done);

  bool locked() const { return locked_; }
  // The class name a dump of the screen lists the popup under.
  virtual std::string className() const { return "Popup"; }
  const std::string& type() const { return type_; }
  const DisplayObjectPtr& content() const { return content_; }
  double initScale() const { return initScale_; }
  const std::shared_ptr<engine::Rect>& bg() const { return bg_; }
  const std::shared_ptr<engine::Rect>& frontBlocker() const { return frontBlocker_; }

  void attachToStage();

 protected:
  // A tap on the dim background beside the content, while the popup is shown
  // and still: nothing by default.
  virtual void onTapBeside() {}
  std::weak_ptr<Popup> weakSelf() { return std::static_pointer_cast<Popup>(shared_from_this()); }

 private:
  template <typename T>
  struct Single {
    std::weak_ptr<T> popup;
  };
  void animate(bool entrance, Completion done);
  // The content's flight to toY, with the background's fade beside it.
  void fly(double toY, double ms, engine::Easing easing, bool entering, Completion done);
  // Two linear scale steps of the content from fromScale, with the popup's fade beside them.
  struct ZoomStep {
    double scale, ms;
  };
  void zoom(double fromScale, ZoomStep first, ZoomStep second, bool entering, Completion done);
  std::string type_;
  std::shared_ptr<engine::Rect> bg_;
  std::shared_ptr<engine::Rect> frontBlocker_;
  DisplayObjectPtr content_;
  double initScale_ = 1;
  std::optional<double> restY_;
  bool locked_ = false;
  engine::TweenHandle currentTransition_;
};

// A popup that answers the back key while it is fully shown: it joins
// hidablePopups when its entrance has finished and leaves it when its hiding
// starts. The default answer to the key hides it (nothing while locked).
class HidablePopup : public Popup, public BackKeyHandler {
 public:
  using Popup::Popup;
  void show(Completion done = nullptr) override;
  void hide(Completion done = nullptr) override;
  bool onKeyEvent() override;
  std::string className() const override { return "HidablePopup"; }
};

}  // namespace tintara
