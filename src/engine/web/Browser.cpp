#include "engine/web/Browser.h"

#include <emscripten.h>

#include <cstdlib>

// The rectangles go to the canvas straight from the program's memory: the
// image data is a view of the picture there, made again when the memory has
// grown (which replaces its buffer) or the picture moved. Where the browser
// can, the canvas is handed to an offscreen canvas first: its frames then go
// to the screen without the page's own frame work each time. Layer 1 is the
// backdrop: a canvas of its own in the page's #backdrop box, under the game's.
EM_JS(void, tintara_show_pixels, (int layer, const void* pixels, int width, int height, int pitch, const int* boxes, int count, double spanW, double spanH), {
  var canvas = Module["canvas"];
  if (layer) {
    var holder = document.getElementById("backdrop");
    if (!holder) return;
    canvas = holder.tintaraCanvas;
    if (!canvas || canvas.width !== width || canvas.height !== height) {
      // A canvas handed to an offscreen one keeps its size: a new one instead.
      if (canvas) canvas.remove();
      canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      holder.appendChild(canvas);
      holder.tintaraCanvas = canvas;
    }
    canvas.style.width = spanW * 100 + "%";
    canvas.style.height = spanH * 100 + "%";
    holder.hidden = false;
  }
  var key = layer ? "tintaraBackdropShown" : "tintaraShown";
  var state = Module[key];
  if (!state || state.canvas !== canvas) {
    var target = canvas;
    if (typeof canvas.transferControlToOffscreen === "function" && !Module["tintaraPlainCanvas"]) {
      try {
        target = canvas.transferControlToOffscreen();
      } catch (e) {
        target = canvas;
      }
    }
    // The game's canvas lets the backdrop show through where it is drawn on nothing.
    var ctx = target.getContext("2d", {alpha: !layer});
    if (!ctx) return;
    state = Module[key] = {canvas: canvas, target: target, ctx: ctx, image: null, pixels: 0, words: null};
  }
  var whole = pitch === width * 4;
  if (!state.image || state.pixels !== pixels || state.image.width !== width || state.image.height !== height ||
      (whole && state.image.data.buffer !== HEAPU8.buffer)) {
    state.image = whole ? new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height)
                        : state.ctx.createImageData(width, height);
    state.pixels = pixels;
  }
  var words = whole ? null : new Uint32Array(state.image.data.buffer);
  var stride = pitch >> 2;
  boxes >>= 2;
  for (var i = 0; i < count; ++i) {
    var x = HEAP32[boxes + 4 * i], y = HEAP32[boxes + 4 * i + 1];
    var w = Math.min(HEAP32[boxes + 4 * i + 2], width - x), h = Math.min(HEAP32[boxes + 4 * i + 3], height - y);
    if (w <= 0 || h <= 0) continue;
    if (words) {
      // Rows with padding: copied into an image of their own first.
      for (var row = 0; row < h; ++row) {
        var start = (pixels >> 2) + (y + row) * stride + x;
        words.set(HEAPU32.subarray(start, start + w), (y + row) * width + x);
      }
    }
    state.ctx.putImageData(state.image, 0, 0, x, y, w, h);
  }
});

EM_JS(void, tintara_frame_stats, (double steps, double draws, double whole, double pixels, double logicMs, double drawMs, double presentMs), {
  Module["frameStats"] = {steps: steps, draws: draws, whole: whole, pixels: pixels, logicMs: logicMs, drawMs: drawMs, presentMs: presentMs};
});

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

void showPixels(const void* pixels, int width, int height, int pitch, const int* boxes, std::size_t count) {
  tintara_show_pixels(0, pixels, width, height, pitch, boxes, static_cast<int>(count), 1, 1);
}

void showBackdrop(const void* pixels, int width, int height, int pitch, const int* boxes, std::size_t count,
                  double spanW, double spanH) {
  tintara_show_pixels(1, pixels, width, height, pitch, boxes, static_cast<int>(count), spanW, spanH);
}

void hideBackdrop() {
  EM_ASM({
    var holder = document.getElementById("backdrop");
    if (holder) holder.hidden = true;
  });
}

void tellFrameStats(long steps, long draws, long whole, long pixels, double logicMs, double drawMs, double presentMs) {
  tintara_frame_stats(static_cast<double>(steps), static_cast<double>(draws), static_cast<double>(whole),
                      static_cast<double>(pixels), logicMs, drawMs, presentMs);
}

void sleepFor(double ms) {
  EM_ASM(
      {
        if (Module["tintaraSleep"]) Module["tintaraSleep"]($0);
      },
      ms);
}

}  // namespace engine::web
