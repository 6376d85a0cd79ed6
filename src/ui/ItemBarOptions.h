#pragma once
// Construction options shared by the vertical and horizontal item bars.
#include "ui/Widget.h"

namespace tintara {

struct ItemBarOptions {
  double gap = 0;               // added after every item placed by addItem
  double startOffset = 0;       // startYOffset (vertical) or startXOffset (horizontal)
  DisplayObjectPtr background;  // placed at the origin; blocks touches
};

}  // namespace tintara
