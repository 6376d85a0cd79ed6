#pragma once
// The browser build's side of the platform: the folders the page mounts before
// the program starts, the lasting copy of the documents folder, links. Only
// compiled into the browser build.
#include <cstddef>
#include <string>

namespace engine::web {

// The data package's files (read-only, in memory).
inline constexpr const char* kResourceFolder = "/res";
// Backed by the browser's IndexedDB; the page loads it before main.
inline constexpr const char* kDocumentsFolder = "/documents";

// Copies the documents folder to IndexedDB. A call while a copy runs makes
// one more copy after it, so the last write always reaches the store.
void syncDocuments();

// Opens the link in a new tab, never in the game's own.
bool openInNewTab(const std::string& url);

// Tells the page a frame was stepped, and whether it was drawn (the first
// drawn one ends the page's loading screen).
void notifyFrame(long frames, bool drawn);

// The loop's totals for measuring (Module.frameStats): frames stepped, drawn,
// drawn whole, pixels drawn, and the ms spent stepping, drawing and presenting.
void tellFrameStats(long steps, long draws, long whole, long pixels, double logicMs, double drawMs, double presentMs);

// Tells the page the game has ended, with its status.
void notifyExit(int status);

// The browser's name for what draws WebGL (the unmasked renderer where the
// browser tells it, else the plain one); "" when there is no WebGL. Asked of a
// canvas of its own, so the game's canvas keeps its choice of context.
std::string webglRenderer();

// The page's document fills the screen, or leaves it. The browser asks for a
// gesture: a request made without one waits for the player's next.
void requestFullscreen(bool on);
// Whether the page is shown full screen now, or waits for a gesture to be (the
// player may have left it with the browser's own key since).
bool isFullscreen();

// The player's system asks for reduced motion.
bool prefersReducedMotion();

// Why the page keeps no lasting copy of the documents ("" when it does).
std::string documentsProblem();

// Puts rectangles of a picture onto the page's canvas (2D): `boxes` holds
// x, y, w, h for each of `count`; the pixels are 32-bit RGBA in memory order
// (bytes R, G, B, A), opaque. The canvas reads them where they are.
void showPixels(const void* pixels, int width, int height, int pitch, const int* boxes, std::size_t count);

// The same for the backdrop layer: a canvas of its own under the game's, whose
// `spanW` x `spanH` (about 1 x 1) of the game's box its picture covers. The
// game's canvas is then transparent where the backdrop shows.
void showBackdrop(const void* pixels, int width, int height, int pitch, const int* boxes, std::size_t count,
                  double spanW, double spanH);
// Takes the backdrop layer away (the game's canvas is opaque again).
void hideBackdrop();

// Waits `ms` at most before the next frame: the page calls it back sooner when
// the player does something or the window changes.
void sleepFor(double ms);

}  // namespace engine::web
