/*
 * Turns design heights into score font options and whole numbers into text with commas between
 * thousands.
 */
#include "ui/Digits.h"

#include "ui/Device.h"

namespace tintara::digits {

BitmapFontOptions font(double height) {
  BitmapFontOptions o;
  o.characters = kCharacters;
  o.suffix = kSuffix;
  o.fontHeight = o.fontWidth = height * device().deviceScale;
  return o;
}

std::string grouped(long long value) {
  const bool negative = value < 0;
  // Through unsigned, so the smallest value has a magnitude too.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  std::string plain = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Counts the digits still to come: in 1234567 that is 6 at i = 1 and 3 at i = 4. Without i >
    // 0, 100 would start with a comma.
    if (i > 0 && (plain.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(plain[i]);
  }
  return negative ? "-" + out : out;
}

}  // namespace tintara::digits
