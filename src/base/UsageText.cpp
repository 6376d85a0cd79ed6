/*
 * Lays out help text in two columns, counting bytes: a padded head, then words wrapped beside it.
 */
#include "base/UsageText.h"

#include <sstream>

namespace tintara {

std::string wrappedText(const std::string& text, std::size_t indent, std::size_t width) {
  std::istringstream words(text);
  std::string out, line;
  for (std::string w; words >> w;) {
    if (!line.empty() && indent + line.size() + 1 + w.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return out + line + "\n";
}

std::string usageColumn(const std::string& head, std::size_t width) {
  // At width 10 a head of 8 is padded with two spaces; one of 9 gets its own line.
  return head.size() + 1 < width ? head + std::string(width - head.size(), ' ') : head + "\n" + std::string(width, ' ');
}

}  // namespace tintara
