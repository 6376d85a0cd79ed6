/*
 * Draws texts and plate buttons in code and gives the popups built on them a common way to open
 * and close. A subclass hands its layout to setLayout, which centres it and ties its close button
 * to hide. From then on one flag decides whether show and hide act, and both also refuse while the
 * popup is locked.
 */
#include "gameNetwork/PanelParts.h"

#include "engine/Engine.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"
#include "ui/Widget.h"

namespace tintara::panel {

void paint(engine::DisplayObject& object, const double (&color)[3]) { object.setFillColor(color[0], color[1], color[2]); }

std::shared_ptr<engine::Text> text(engine::Group& parent, const std::string& words, double x, double y, double size,
                                   double anchorX, const double (&color)[3]) {
  engine::TextOptions options;
  options.text = words;
  options.font = popupstyle::kFont;
  options.fontSize = size;
  auto t = std::make_shared<engine::Text>(app().display().context(), options);
  t->setAnchorX(anchorX);
  t->setPosition(x, y);
  paint(*t, color);
  parent.insert(t);
  return t;
}

std::shared_ptr<ActionButton> plateButton(const std::string& name, double width, double height, double radius,
                                          const std::function<void(engine::Group& face)>& draw,
                                          std::shared_ptr<engine::RoundedRect>* plate) {
  auto& ctx = app().display().context();
  // Runs once for each state, so draw is called twice and must fill the group it is given. The
  // plate goes in before the texts so that they lie on top of it.
  auto face = [&](bool pressed) {
    auto group = std::make_shared<engine::Group>(ctx);
    auto back = std::make_shared<engine::RoundedRect>(ctx, width, height, radius);
    paint(*back, pressed ? kPlatePressed : kPlate);
    group->insert(back);
    if (!pressed && plate) *plate = back;
    draw(*group);
    return group;
  };
  auto button = std::make_shared<ActionButton>(
      WidgetParams{{"normal", DisplayObjectPtr(face(false))}, {"active", DisplayObjectPtr(face(true))}});
  button->setName(name);
  return button;
}

}  // namespace tintara::panel

namespace tintara {

void PanelPopup::setLayout(const std::shared_ptr<LayoutGroup>& layout) {
  auto content = std::make_shared<engine::Group>(app().display().context());
  content->insert(layout);
  const auto size = layout->contentBounds();
  // Contents of 400 by 300 put the layout at (-200, -150).
  layout->setPosition(-size.width() / 2, -size.height() / 2);
  setContent(content);
  // The listener dies with the layout, which this popup owns.
  (void)layout->get("btnClose")->addEventListener("performAction", [this](const engine::Event&) { hide(); });
}

void PanelPopup::show(Completion done) {
  if (open_ || locked()) return;
  open_ = true;
  toFront();
  HidablePopup::show(std::move(done));
}

void PanelPopup::hide(Completion done) {
  if (!open_ || locked()) return;
  HidablePopup::hide([this, done = std::move(done)] {
    // Cleared only when the base class reports the closing as done, so a show requested before
    // that is ignored.
    open_ = false;
    if (done) done();
  });
}

}  // namespace tintara
