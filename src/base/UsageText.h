#pragma once
// The layout of a program's --help: option heads in a column, their texts
// wrapped beside them. Shared by the game and the scores server.
#include <cstddef>
#include <string>

namespace tintara {

// Words of text wrapped to the width, each line after the first indented; ends with a newline.
std::string wrappedText(const std::string& text, std::size_t indent, std::size_t width);

// The head padded to the column's width, or on a line of its own when it is wider.
std::string usageColumn(const std::string& head, std::size_t width);

// One line (or more) per option of a table whose rows have a name, an alias
// and a value (either may be null) and a text: "  --name VALUE, -a   text".
template <typename Option, std::size_t N>
std::string optionLines(const Option (&options)[N], std::size_t indent, std::size_t width) {
  std::string out;
  for (const Option& o : options) {
    std::string head = std::string("  ") + o.name;
    if (o.value) head += std::string(" ") + o.value;
    if (o.alias) head += std::string(", ") + o.alias;
    out += usageColumn(head, indent) + wrappedText(o.text, indent, width);
  }
  return out;
}

}  // namespace tintara
