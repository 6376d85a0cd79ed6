/*
 * Keeps an ordered list of shared children and keeps each child's raw parent pointer in step with
 * it. Both insert forms end in the indexed one, which takes the child from its old parent through
 * detach; release uses detach too, while remove hands over to the child's removeSelf. destroyTree
 * empties the list before it passes destruction down.
 */
#include "engine/display/Group.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Group::Group(std::shared_ptr<DisplayContext> ctx) : DisplayObject(ObjectKind::Group, std::move(ctx)) {}

Group::~Group() {
  // A child held elsewhere outlives the group, so its raw parent pointer must not be left
  // dangling.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(std::shared_ptr<DisplayObject> child) { insert(children_.size(), std::move(child)); }

void Group::insert(std::size_t index, std::shared_ptr<DisplayObject> child) {
  if (!child || child.get() == this) return;
  if (child->isDestroyed() || isDestroyed()) {
    log("Display: insert of a removed object ignored");
    return;
  }
  // The walk starts at this group and climbs, so inserting any ancestor is refused before it can
  // close a cycle.
  for (const DisplayObject* p = this; p; p = p->parent_) {
    if (p == child.get()) {
      log("Display: a group can not be inserted into its own subtree");
      return;
    }
  }
  if (child->parent_) child->parent_->detach(*child);
  // Clamped after the detach, which may have shortened this very list: moving one of 3 children to
  // index 3 leaves 2, so it goes in at 2.
  index = std::min(index, children_.size());
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  markDirty();
}

void Group::remove(DisplayObject& child) {
  if (child.parent_ == this) child.removeSelf();
}

void Group::remove(std::size_t index) {
  if (index < children_.size()) children_[index]->removeSelf();
}

std::shared_ptr<DisplayObject> Group::release(DisplayObject& child) {
  if (child.parent_ != this) return nullptr;
  // Taken before detach, whose erase may drop the last other reference.
  auto keep = child.shared_from_this();
  detach(child);
  return keep;
}

void Group::detach(DisplayObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return;
  child.parent_ = nullptr;
  children_.erase(it);
  markDirty();
}

std::ptrdiff_t Group::indexOf(const DisplayObject& child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &child) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

Bounds Group::localBox() const {
  bool any = false;
  Bounds out;
  for (auto& c : children_) {
    const Bounds b = c->localTransform().mapBounds(c->localBox());
    // The first box is taken as it is, so the default Bounds never widens the result.
    out = any ? out.united(b) : b;
    any = true;
  }
  return out;
}

Bounds Group::contentBounds() const {
  bool any = false;
  Bounds out;
  for (auto& c : children_) {
    const Bounds b = c->contentBounds();
    out = any ? out.united(b) : b;
    any = true;
  }
  if (!any) {
    const Point p = localToContent(0, 0);
    return {p.x, p.y, p.x, p.y};
  }
  return out;
}

void Group::destroyTree() {
  DisplayObject::destroyTree();
  // Children go with the group; detach first so a walk in progress sees them gone.
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    c->parent_ = nullptr;
    c->destroyTree();
  }
}

}  // namespace engine
