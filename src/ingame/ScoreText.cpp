/*
 * Filters what a bitmap text may show. The overloads for numbers and JSON turn their value into a
 * string and pass it to the string overload, the one place where the characters are checked.
 */
#include "ingame/ScoreText.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "persistence/utils.h"
#include "ui/TextAlignment.h"
#include "ui/WidgetParams.h"

namespace tintara {

namespace {
BitmapFontOptions withCharacters(BitmapFontOptions options) {
  if (options.characters.empty()) options.characters = ScoreText::kDefaultCharacters;
  return options;
}
}  // namespace

ScoreText::ScoreText(BitmapFontOptions options)
    : BitmapText(std::make_shared<BitmapFont>(withCharacters(options))),
      characters_(withCharacters(options).characters) {
  setAlignment(TextAlignment::Center);
}

bool ScoreText::accepts(const std::string& text) const {
  // An empty text passes, so it can be used to clear the display.
  return text.find_first_not_of(characters_) == std::string::npos;
}

void ScoreText::setText(const std::string& text) {
  if (accepts(text)) BitmapText::setText(text);
}

// A negative value shows only if the font's characters include "-".
void ScoreText::setText(long long value) { setText(std::to_string(value)); }

void ScoreText::setText(double value) {
  // Below 1e15 a whole double converts to long long exactly, so 3.0 shows as "3"; fractions,
  // larger values and non-finite ones go to numberText().
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    setText(static_cast<long long>(value));
  else setText(numberText(value));
}

void ScoreText::setText(const nlohmann::json& value) {
  if (value.is_string()) setText(value.get<std::string>());
  else if (value.is_number_integer()) setText(value.get<long long>());
  else if (value.is_number()) setText(value.get<double>());
  else throw std::invalid_argument("text type invalid:" + utils::typeof(value));
}

}  // namespace tintara
