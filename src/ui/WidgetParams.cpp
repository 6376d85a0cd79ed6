/*
 * Reads typed values out of a named record without throwing on a missing name or a wrong kind. The
 * getters go through find() and then test which alternative the variant holds; the overloads with
 * a fallback wrap the optional ones. Numbers and texts convert into each other, whereas objects
 * and lists must be stored as such.
 */
#include "ui/WidgetParams.h"

#include <sstream>

namespace tintara {

// A name stored with monostate counts as absent here, though find() still returns a pointer to it.
bool WidgetParams::has(const std::string& name) const {
  auto it = values_.find(name);
  return it != values_.end() && !std::holds_alternative<std::monostate>(it->second);
}

const ParamValue* WidgetParams::find(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

DisplayObjectPtr WidgetParams::object(const std::string& name) const {
  const ParamValue* v = find(name);
  if (!v) return nullptr;
  if (auto* p = std::get_if<DisplayObjectPtr>(v)) return *p;
  return nullptr;
}

std::optional<double> WidgetParams::number(const std::string& name) const {
  const ParamValue* v = find(name);
  if (!v) return std::nullopt;
  if (auto* d = std::get_if<double>(v)) return *d;
  if (auto* s = std::get_if<std::string>(v)) {
    // Layout files may write numbers as text.
    try {
      std::size_t used = 0;
      double d = std::stod(*s, &used);
      // The whole text must be a number: "12px" stops after 2 of 4 characters and is refused.
      // Empty text makes stod throw and ends as nullopt too.
      if (used == s->size()) return d;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

std::optional<std::string> WidgetParams::text(const std::string& name) const {
  const ParamValue* v = find(name);
  if (!v) return std::nullopt;
  if (auto* s = std::get_if<std::string>(v)) return *s;
  if (auto* d = std::get_if<double>(v)) return numberText(*d);
  return std::nullopt;
}

std::optional<std::vector<double>> WidgetParams::numbers(const std::string& name) const {
  const ParamValue* v = find(name);
  if (!v) return std::nullopt;
  if (auto* list = std::get_if<std::vector<double>>(v)) return *list;
  return std::nullopt;
}

double WidgetParams::number(const std::string& name, double fallback) const {
  // The fallback also covers a value of the wrong kind, not just a missing one.
  return number(name).value_or(fallback);
}

std::string WidgetParams::text(const std::string& name, const std::string& fallback) const {
  return text(name).value_or(fallback);
}

std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string describeParam(const ParamValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "nil";
  if (std::holds_alternative<DisplayObjectPtr>(value)) {
    return std::get<DisplayObjectPtr>(value) ? "a display object" : "nil";
  }
  if (auto* d = std::get_if<double>(&value)) return numberText(*d);
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  std::string out = "{";
  // The size test is false just for the first item, when out is still "{"; 255, 128 and 0 give
  // "{255, 128, 0}".
  for (double d : std::get<std::vector<double>>(value)) out += (out.size() > 1 ? ", " : "") + numberText(d);
  return out + "}";
}

}  // namespace tintara
