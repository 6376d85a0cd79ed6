/*
 * Loads a layout, shifts it so that the chosen element's centre lies on the content group's
 * origin, and converts placeholders and bounds into that group's coordinates.
 */
#include "ingame/PopupLayout.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "ui/Globals.h"

namespace tintara {

PopupLayout PopupLayout::load(const std::string& name, const std::string& centreElement) {
  PopupLayout out;
  out.content = app().display().newGroup(nullptr);
  out.gui = ZephraUI::loadGUI({name, {name + "_hd", name + "_sd"}});
  out.content->insert(out.gui);
  const engine::Bounds b = out.gui->get(centreElement)->contentBounds();
  // An element spanning x 100 to 500 has its centre at 300, so the layout moves to x -300.
  out.gui->setPosition(-(b.xMin + b.xMax) / 2, -(b.yMin + b.yMax) / 2);
  return out;
}

engine::Point PopupLayout::point(const std::string& name) const {
  auto p = gui->point(name);
  if (!p) throw std::runtime_error("ZephraUI: layout placeholder " + name + " is missing");
  // Adds the shift made in load(): with the layout at -300, a placeholder at 340 gives 40.
  return {gui->x() + p->x, gui->y() + p->y};
}

engine::Bounds PopupLayout::bounds(const std::string& name) const {
  const engine::Bounds b = gui->get(name)->contentBounds();
  // The content is measured where it stands now; take its own transform off.
  const engine::Point min = content->contentToLocal(b.xMin, b.yMin);
  const engine::Point max = content->contentToLocal(b.xMax, b.yMax);
  return {min.x, min.y, max.x, max.y};
}

}  // namespace tintara
