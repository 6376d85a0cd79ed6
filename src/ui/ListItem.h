#pragma once
// The container of one list row: forwards touches to its widget children
// (presses and releases only to those under the finger, drags to all).
#include "ui/Widget.h"

namespace tintara {

class ListItem : public Widget {
 public:
  ListItem() : Widget(false) {}

  bool onPress(const WidgetTouch& event) override;
  bool onDrag(const WidgetTouch& event) override;
  bool onRelease(const WidgetTouch& event) override;
  bool handlesPress() const override { return true; }
  bool handlesDrag() const override { return true; }
  bool handlesRelease() const override { return true; }
};

}  // namespace tintara
