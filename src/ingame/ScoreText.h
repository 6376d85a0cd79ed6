#pragma once
// The number widget of play: a bitmap text that shows a value only when every
// character of it is one the font accepts, and otherwise keeps what it shows.
#include <string>

#include <nlohmann/json.hpp>

#include "ui/BitmapText.h"

namespace tintara {

class ScoreText : public BitmapText {
 public:
  static constexpr const char* kDefaultCharacters = "0123456789,";

  // Centred; options without characters accept kDefaultCharacters.
  explicit ScoreText(BitmapFontOptions options);

  // Refuses (leaves the text as it is) a text with a character outside `characters`.
  void setText(const std::string& text) override;
  void setText(const char* text) { setText(std::string(text)); }
  void setText(long long value);
  void setText(int value) { setText(static_cast<long long>(value)); }
  // A whole number is written without a fraction.
  void setText(double value);
  // A string or a number; any other value throws std::invalid_argument
  // "text type invalid:" followed by its type's name.
  void setText(const nlohmann::json& value);

  const std::string& characters() const { return characters_; }
  bool accepts(const std::string& text) const;

 private:
  std::string characters_;
};

}  // namespace tintara
