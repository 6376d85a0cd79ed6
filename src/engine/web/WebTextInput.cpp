// The page's hidden input and the game's text fields (engine/system/TextInput.h).
#include "engine/web/WebTextInput.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace engine::web {
namespace {

// The field's owner; the page's answers arrive between frames, on the one thread.
TextInput* owner = nullptr;

}  // namespace

void showTextField(TextInput* to, const TextField* field, double contentWidth, double contentHeight) {
  owner = field ? to : nullptr;
  if (!field || contentWidth <= 0 || contentHeight <= 0) {
    EM_ASM({ if (Module["tintaraTextField"]) Module["tintaraTextField"](null); });
    return;
  }
  EM_ASM(
      {
        if (Module["tintaraTextField"])
          Module["tintaraTextField"]({x : $0, y : $1, w : $2, h : $3, editing : !!$4, text : UTF8ToString($5), max : $6});
      },
      field->x / contentWidth, field->y / contentHeight, field->width / contentWidth, field->height / contentHeight,
      field->editing ? 1 : 0, field->text.c_str(), static_cast<int>(field->maxLength));
}

}  // namespace engine::web

// Called by the page with the input's whole text (made by stringToNewUTF8; freed here).
extern "C" EMSCRIPTEN_KEEPALIVE void tintara_text_typed(char* text) {
  const std::string typed = text ? text : "";
  std::free(text);
  if (engine::web::owner) engine::web::owner->typed(typed);
}

// Called by the page when Enter is pressed in its input.
extern "C" EMSCRIPTEN_KEEPALIVE void tintara_text_entered() {
  if (engine::web::owner) engine::web::owner->entered();
}
