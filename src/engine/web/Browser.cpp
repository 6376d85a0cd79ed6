#include "engine/web/Browser.h"

#include <emscripten.h>

#include <cstdlib>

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

namespace {
std::string takeText(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}
}  // namespace

std::string webglRenderer() {
  char* name = reinterpret_cast<char*>(EM_ASM_INT({
    var text = "";
    try {
      var gl = document.createElement("canvas").getContext("webgl");
      if (gl) {
        var info = gl.getExtension("WEBGL_debug_renderer_info");
        text = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "webgl");
        var lose = gl.getExtension("WEBGL_lose_context");
        if (lose) lose.loseContext();
      }
    } catch (e) {
      text = "";
    }
    Module["webglRenderer"] = text;
    return stringToNewUTF8(text);
  }));
  return takeText(name);
}

void requestFullscreen(bool on) {
  EM_ASM(
      {
        if (Module["tintaraFullscreen"]) Module["tintaraFullscreen"]($0 !== 0);
      },
      on ? 1 : 0);
}

bool isFullscreen() {
  return EM_ASM_INT({ return document.fullscreenElement || document.webkitFullscreenElement || Module["wantFullscreen"] ? 1 : 0; }) != 0;
}

bool prefersReducedMotion() {
  return EM_ASM_INT({
           return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
         }) != 0;
}

std::string documentsProblem() {
  char* text = reinterpret_cast<char*>(EM_ASM_INT({
    var why = Module["documentsProblem"] || "";
    return why ? stringToNewUTF8(String(why)) : 0;
  }));
  return takeText(text);
}

void sleepFor(double ms) {
  EM_ASM(
      {
        if (Module["tintaraSleep"]) Module["tintaraSleep"]($0);
      },
      ms);
}

}  // namespace engine::web
