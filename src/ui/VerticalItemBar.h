#pragma once
// A stack of display objects placed one below another.
#include "ui/ItemBarOptions.h"
#include "ui/Widget.h"

namespace tintara {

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

}  // namespace tintara
