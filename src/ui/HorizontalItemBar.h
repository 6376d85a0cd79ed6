#pragma once
// A row of display objects placed one after another from left to right.
#include "ui/ItemBarOptions.h"
#include "ui/Widget.h"

namespace tintara {

class HorizontalItemBar : public Widget {
 public:
  explicit HorizontalItemBar(const ItemBarOptions& options = {});

  // Left edge at currentXOffset plus the extra gap, y at 0; the offset then grows.
  void addItem(const DisplayObjectPtr& object, double extraGap = 0);
  void removeItem(engine::DisplayObject& object);

  double gap() const { return gap_; }
  double currentXOffset() const { return currentXOffset_; }
  const DisplayObjectPtr& background() const { return background_; }

 private:
  double gap_;
  double currentXOffset_;
  DisplayObjectPtr background_;
};

}  // namespace tintara
