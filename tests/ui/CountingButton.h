#pragma once
// A button that counts its actions, drawn as a 200 x 80 box round its origin.
#include <memory>

#include "engine/Engine.h"
#include "engine/display/Shapes.h"
#include "ui/Button.h"
#include "ui/Globals.h"

namespace tintara::uitest {

class CountingButton : public Button {
 public:
  CountingButton() { insert(std::make_shared<engine::Rect>(app().display().context(), 200, 80)); }
  void performAction(const WidgetTouch&) override { ++actions; }
  int actions = 0;
};

}  // namespace tintara::uitest
