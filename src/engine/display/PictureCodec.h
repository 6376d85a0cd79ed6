#pragma once
// The picture files the game reads (PNG, JPEG and BMP, told apart by their
// first bytes) decoded straight into the 32-bit ARGB the renderer takes, and the
// PNG files it writes (screenshots).
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine {

// A new ARGB8888 surface, or null with the reason in `error`.
SDL_Surface* decodePicture(std::string_view bytes, std::string& error);
// Writes a surface of any format as an 8-bit RGBA PNG; false with the reason.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
