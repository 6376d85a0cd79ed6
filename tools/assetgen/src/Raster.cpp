/*
 * Draws SVG text into pixel surfaces, saves surfaces as PNG or JPEG, and measures text. Drawing
 * starts from newSurface, which hands over an owning Surface; the two writers borrow a raw pointer
 * and leave its release to the caller. Pixels are 32-bit ARGB, which writeJpeg repacks as RGB
 * bytes for SDL_image. A failed parse, render or save ends in an exception.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <librsvg/rsvg.h>

#include <stdexcept>
#include <vector>

namespace assetgen {

Surface newSurface(int width, int height) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports failure through the status of a non-null error surface, so a null test would
    // miss it.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " surface");
    return s;
}

Surface renderSvg(const std::string& document, int width, int height, const std::string& what) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &error);
    // The error text is copied before g_error_free releases it.
    if (!handle) {
        std::string msg = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(what + ": bad SVG: " + msg);
    }
    Surface surface = newSurface(width, height);
    cairo_t* cr = cairo_create(surface.get());
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        std::string msg = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(what + ": cannot render: " + msg);
    }
    // Pending drawing must reach the pixel memory before writeJpeg reads it directly, since
    // writeJpeg does not flush.
    cairo_surface_flush(surface.get());
    return surface;
}

void writePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

void writeJpeg(cairo_surface_t* surface, const std::filesystem::path& path, int quality) {
    std::filesystem::create_directories(path.parent_path());
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];  // premultiplied ARGB: over black it is the colour as stored
            size_t o = (static_cast<size_t>(y) * w + x) * 3;
            // A half-transparent pure red is stored as 0x80800000 and comes out as 128, 0, 0.
            rgb[o] = (p >> 16) & 0xff;
            rgb[o + 1] = (p >> 8) & 0xff;
            rgb[o + 2] = p & 0xff;
        }
    }
    // SDL uses the buffer in place without copying, so rgb must outlive s.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
    if (!s) throw std::runtime_error(std::string("cannot wrap picture for JPEG: ") + SDL_GetError());
    int rc = IMG_SaveJPG(s, path.c_str(), quality);
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path.string() + ": " + IMG_GetError());
}

double measureText(const std::string& text, bool bold) {
    Surface s = newSurface(4, 4);
    cairo_t* cr = cairo_create(s.get());
    cairo_select_font_face(cr, kDisplayFace, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Measuring at size 100 and dividing afterwards keeps any rounding of the advance small in the
    // per-unit result.
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_destroy(cr);
    return ext.x_advance / 100.0;
}

}  // namespace assetgen
