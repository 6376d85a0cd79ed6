#include "ui/PopupStyle.h"

#include "engine/Engine.h"

namespace tintara {

namespace popupstyle {
std::string capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}
}  // namespace popupstyle

namespace {
engine::Color rgb(double r, double g, double b, double a = 255) { return {r / 255, g / 255, b / 255, a / 255}; }
}  // namespace

void installDialogStyle(engine::Engine& engine) {
  using namespace popupstyle;
  engine::AlertStyle s;
  s.font = kFont;
  s.dim = rgb(0, 0, 0, 100);
  // As the art's "secondary" panel (the quit popup's): navy inside a blue rim.
  s.panel = rgb(27, 35, 70);
  s.rim = rgb(47, 127, 240);
  s.rimWidth = 5;
  s.cornerRadius = 36;
  s.title = rgb(kTitleGold[0], kTitleGold[1], kTitleGold[2]);
  s.titleOutline = rgb(kTitleRim[0], kTitleRim[1], kTitleRim[2]);
  s.titleOutlineWidth = kTitleRimWidth;
  s.titleBold = true;
  s.titleCapitals = true;
  s.titleSize = 36;
  s.message = rgb(kMessage[0], kMessage[1], kMessage[2]);
  s.messageSize = 26;
  s.buttonTextSize = 28;
  s.buttonRadius = 24;
  s.buttonLip = 7;
  // The first answer as the art's OK (green), the others as its Cancel (light).
  s.buttons = {{rgb(56, 185, 90), rgb(255, 255, 255)}, {rgb(230, 235, 243), rgb(43, 52, 69)}};
  engine.alerts().setStyle(std::move(s));
}

}  // namespace tintara
