/*
 * Sends a row's three touch phases through one loop over its direct children, and reports whether
 * at least one of them handled the touch.
 */
#include "ui/ListItem.h"

#include <vector>

namespace tintara {

namespace {
enum class Phase { Press, Drag, Release };

bool forward(ListItem& item, const WidgetTouch& event, Phase phase) {
  // A copy: a handler may change the children.
  const std::vector<DisplayObjectPtr> children = item.children();
  bool handled = false;
  for (const auto& child : children) {
    auto* widget = dynamic_cast<Widget*>(child.get());
    // The copied pointers keep the children alive, but an earlier handler in this loop may have
    // destroyed or hidden a later one.
    if (!widget || widget->isDestroyed() || !widget->isVisible()) continue;
    switch (phase) {
      case Phase::Press:
        if (widget->handlesPress() && widget->isWithinBounds(event.x, event.y)) handled |= widget->onPress(event);
        break;
      case Phase::Drag:
        // No bounds test here, so a child goes on following a finger that has slid off it.
        if (widget->handlesDrag()) handled |= widget->onDrag(event);
        break;
      case Phase::Release:
        if (widget->handlesRelease() && widget->isWithinBounds(event.x, event.y)) handled |= widget->onRelease(event);
        break;
    }
  }
  return handled;
}
}  // namespace

bool ListItem::onPress(const WidgetTouch& event) { return forward(*this, event, Phase::Press); }
bool ListItem::onDrag(const WidgetTouch& event) { return forward(*this, event, Phase::Drag); }
bool ListItem::onRelease(const WidgetTouch& event) { return forward(*this, event, Phase::Release); }

}  // namespace tintara
