#pragma once
// The construction record of a widget: named values that are display objects,
// numbers or texts. Built by code or by the layout library from a layout file.
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {
class DisplayObject;
}

namespace tintara {

using DisplayObjectPtr = std::shared_ptr<engine::DisplayObject>;
// Absent (monostate), a display object, a number, a text or a list of numbers
// (colours, 0-255 components).
using ParamValue = std::variant<std::monostate, DisplayObjectPtr, double, std::string, std::vector<double>>;

class WidgetParams {
 public:
  WidgetParams() = default;
  WidgetParams(std::initializer_list<std::pair<const std::string, ParamValue>> init) : values_(init) {}

  void set(const std::string& name, ParamValue value) { values_[name] = std::move(value); }
  bool has(const std::string& name) const;
  const ParamValue* find(const std::string& name) const;

  // A display object, or null when absent or of another kind.
  DisplayObjectPtr object(const std::string& name) const;
  std::optional<double> number(const std::string& name) const;
  std::optional<std::string> text(const std::string& name) const;
  std::optional<std::vector<double>> numbers(const std::string& name) const;
  double number(const std::string& name, double fallback) const;
  std::string text(const std::string& name, const std::string& fallback) const;

  const std::map<std::string, ParamValue>& values() const { return values_; }

 private:
  std::map<std::string, ParamValue> values_;
};

// A readable form of a value, for error messages ("nil" when absent).
std::string describeParam(const ParamValue& value);
// A number as a stream writes it (6 significant digits, no trailing zeros).
std::string numberText(double value);

}  // namespace tintara
