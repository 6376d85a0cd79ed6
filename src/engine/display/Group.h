#pragma once
// A group owns its children and draws them in order (last on top).
// Indices are 0-based.
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

class Group : public DisplayObject {
 public:
  explicit Group(std::shared_ptr<DisplayContext> ctx);
  ~Group() override;

  // Appends (on top); a child that has a parent is moved, not destroyed.
  void insert(std::shared_ptr<DisplayObject> child);
  void insert(std::size_t index, std::shared_ptr<DisplayObject> child);
  // Destroys the child (same as child.removeSelf()).
  void remove(DisplayObject& child);
  void remove(std::size_t index);
  // Detaches without destroying; returns the child.
  std::shared_ptr<DisplayObject> release(DisplayObject& child);
  std::size_t numChildren() const { return children_.size(); }
  const std::shared_ptr<DisplayObject>& child(std::size_t index) const { return children_.at(index); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  std::ptrdiff_t indexOf(const DisplayObject& child) const;

  double width() const override { return localBox().width(); }
  double height() const override { return localBox().height(); }
  void setWidth(double) override {}
  void setHeight(double) override {}
  using DisplayObject::setFillColor;
  void setFillColor(double, double, double, std::optional<double> = std::nullopt) override {}
  Bounds localBox() const override;
  Bounds contentBounds() const override;

 protected:
  void destroyTree() override;

 private:
  friend class DisplayObject;
  void detach(DisplayObject& child);
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

}  // namespace engine
