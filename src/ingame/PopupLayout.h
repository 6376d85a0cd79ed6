#pragma once
// A popup's content built from a shipped layout: the layout inside a group
// whose origin is the visual centre of one of its elements, as every popup's
// fly and zoom animations expect.
#include <memory>
#include <string>

#include "engine/display/Group.h"
#include "ui/LayoutGroup.h"
#include "ui/ZephraUI.h"

namespace tintara {

struct PopupLayout {
  std::shared_ptr<engine::Group> content;
  std::shared_ptr<LayoutGroup> gui;

  // Loads "<name>" with the profiles "<name>_hd" and "<name>_sd" and centres it by `centreElement`.
  static PopupLayout load(const std::string& name, const std::string& centreElement);

  // A point placeholder of the layout in the content's coordinates; a missing one is an error in the layout.
  engine::Point point(const std::string& name) const;
  // The bounds of a layout object in the content's coordinates.
  engine::Bounds bounds(const std::string& name) const;
};

}  // namespace tintara
