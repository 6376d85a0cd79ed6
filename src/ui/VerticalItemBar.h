#pragma once
// A stack of display objects placed one below another.
#include <optional>

#include "ui/Widget.h"

namespace tintara {

struct ItemBarOptions {
  double gap = 0;
  double startOffset = 0;       // startYOffset (vertical) or startXOffset (horizontal)
  DisplayObjectPtr background;  // placed at the origin; blocks touches
};

class VerticalItemBar : public Widget {
 public:
  explicit VerticalItemBar(const ItemBarOptions& options = {});

  // Top edge at the bar's current bottom edge plus the gap.
  void insertItemBottom(const DisplayObjectPtr& object, double gap = 0);
  // Bottom edge at the bar's current top edge minus the gap; x at 0.
  void insertItemTop(const DisplayObjectPtr& object, double gap = 0);
  // Top at currentYOffset plus the extra gap, x at 0; the offset then grows.
  void addItem(const DisplayObjectPtr& object, double extraGap = 0);
  void removeItem(engine::DisplayObject& object);

  double gap() const { return gap_; }
  double currentYOffset() const { return currentYOffset_; }
  const DisplayObjectPtr& background() const { return background_; }

 private:
  double gap_;
  double currentYOffset_;
  DisplayObjectPtr background_;
};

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
