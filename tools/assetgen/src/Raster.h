// Rasterising SVG documents and writing pictures.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace assetgen {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Renders a whole SVG document stretched to exactly width x height pixels.
Surface renderSvg(const std::string& document, int width, int height, const std::string& what);

Surface newSurface(int width, int height);

void writePng(cairo_surface_t* surface, const std::filesystem::path& path);
// Opaque JPEG (alpha is dropped onto black).
void writeJpeg(cairo_surface_t* surface, const std::filesystem::path& path, int quality);

// Width of a text at font size 1 in the display face.
// The face of every baked label and title; the templates name the same family.
inline constexpr const char* kDisplayFace = "Comfortaa";

double measureText(const std::string& text, bool bold);

}  // namespace assetgen
