#pragma once
// What ZephraUI::loadGUI builds: one touch-transparent group holding every
// sprite and widget of a layout, each also published under its layout name,
// and the placeholders as point or rectangle records in the group's coordinates.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "ui/Widget.h"

namespace tintara {

struct PlaceholderPoint {
  double x = 0;
  double y = 0;
};

struct PlaceholderRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

using LayoutMember = std::variant<DisplayObjectPtr, PlaceholderPoint, PlaceholderRect>;

class LayoutGroup : public Widget {
 public:
  LayoutGroup() : Widget(true) {}

  void publish(const std::string& name, LayoutMember member) { members_[name] = std::move(member); }
  bool has(const std::string& name) const { return members_.count(name) != 0; }
  const std::map<std::string, LayoutMember>& members() const { return members_; }

  // The object of that name as T, or null.
  template <typename T = engine::DisplayObject>
  std::shared_ptr<T> find(const std::string& name) const {
    auto it = members_.find(name);
    if (it == members_.end()) return nullptr;
    auto* object = std::get_if<DisplayObjectPtr>(&it->second);
    return object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
  }
  // Like find, but a missing object (an error in the layout file) throws.
  template <typename T = engine::DisplayObject>
  std::shared_ptr<T> get(const std::string& name) const {
    auto object = find<T>(name);
    if (!object) throw std::runtime_error("ZephraUI: layout object " + name + " is missing or of another kind");
    return object;
  }
  std::optional<PlaceholderPoint> point(const std::string& name) const { return placeholder<PlaceholderPoint>(name); }
  std::optional<PlaceholderRect> rect(const std::string& name) const { return placeholder<PlaceholderRect>(name); }

 private:
  template <typename T>
  std::optional<T> placeholder(const std::string& name) const {
    auto it = members_.find(name);
    if (it == members_.end()) return std::nullopt;
    if (auto* p = std::get_if<T>(&it->second)) return *p;
    return std::nullopt;
  }
  std::map<std::string, LayoutMember> members_;
};

}  // namespace tintara
