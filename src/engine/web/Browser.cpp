#include "engine/web/Browser.h"

#include <emscripten.h>

namespace engine::web {

void syncDocuments() {
  EM_ASM({
    if (Module["tintaraSyncDocuments"]) Module["tintaraSyncDocuments"]();
  });
}

bool openInNewTab(const std::string& url) {
  // With noopener the new page gets no handle on the game's window, and the
  // browser tells nothing back (a blocked pop-up looks the same).
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
}

void notifyFrame(long frames, bool drawn) {
  EM_ASM(
      {
        Module["frames"] = $0;
        if ($1 && !Module["drawn"]) {
          Module["drawn"] = true;
          if (Module["onFirstFrame"]) Module["onFirstFrame"]();
        }
      },
      frames, drawn ? 1 : 0);
}

void notifyExit(int status) {
  EM_ASM(
      {
        if (Module["onGameExit"]) Module["onGameExit"]($0);
      },
      status);
}

}  // namespace engine::web
