/*
 * Renders the manifest's frames and writes them as packed sheets, single pictures and an icon
 * tree. An atlas is rendered twice from one list of frames, at hd and at half size, and each set
 * is packed on its own, so a frame's place on one sheet says nothing about its place on the other.
 * The matching data file records where each frame landed. Loose pictures and icons skip the
 * packing and go straight from SVG to their files. Unknown atlases and unwritable text files
 * throw.
 */
#include "Generate.h"

#include "Packer.h"
#include "Raster.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace assetgen {

using json = nlohmann::ordered_json;

namespace {

// Frames keep this many pixels apart and from the border. The game scales whole sheets with a
// bilinear filter, which reads one pixel past a frame's edge: each frame's edge is repeated into
// the first pixel around it, so a scaled frame's edge keeps its own colour and tiled frames (the
// board's rows) meet without a seam; the rest stays clear, so no frame reaches into another.
constexpr int kPadding = 2;
constexpr int kExtrude = 1;
static_assert(kPadding >= 2 * kExtrude, "the repeated edges of two neighbours must not meet");

// A stream that failed to open also fails the write, so the one check at the end covers both.
void writeText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Repeats the frame's outer pixels into the ring of kExtrude pixels around it.
void extrudeEdges(cairo_surface_t* sheet, const PackItem& f) {
    // Cairo must finish its pending drawing before the pixels are touched directly, and be told
    // afterwards that they changed.
    cairo_surface_flush(sheet);
    auto* data = cairo_image_surface_get_data(sheet);
    const int stride = cairo_image_surface_get_stride(sheet);
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride); };
    // The sides must come before the rows above and below, which copy the widened edge rows and so
    // fill the corners too. A frame 10 pixels wide copies 12 pixels, or 48 bytes.
    for (int y = f.y; y < f.y + f.height; ++y) {
        uint32_t* r = row(y);
        for (int k = 1; k <= kExtrude; ++k) {
            r[f.x - k] = r[f.x];
            r[f.x + f.width - 1 + k] = r[f.x + f.width - 1];
        }
    }
    const size_t span = static_cast<size_t>(f.width + 2 * kExtrude) * sizeof(uint32_t);
    for (int k = 1; k <= kExtrude; ++k) {
        std::memcpy(row(f.y - k) + f.x - kExtrude, row(f.y) + f.x - kExtrude, span);
        std::memcpy(row(f.y + f.height - 1 + k) + f.x - kExtrude, row(f.y + f.height - 1) + f.x - kExtrude, span);
    }
    cairo_surface_mark_dirty(sheet);
}

json rect(int x, int y, int w, int h) { return json{{"x", x}, {"y", y}, {"width", w}, {"height", h}}; }

// The frames, pictures and items belong together by index, so pack may place the items but must
// not reorder them.
void writeSet(const std::vector<const Frame*>& frames, const std::vector<Surface>& pictures,
              const std::filesystem::path& sheetPath, const std::filesystem::path& dataPath) {
    std::vector<PackItem> items;
    for (size_t i = 0; i < frames.size(); ++i)
        items.push_back({frames[i]->name, cairo_image_surface_get_width(pictures[i].get()),
                         cairo_image_surface_get_height(pictures[i].get())});
    PackResult size = pack(items, kPadding);
    Surface sheet = newSurface(size.width, size.height);
    cairo_t* cr = cairo_create(sheet.get());
    // SOURCE copies colour and alpha as they are instead of blending them. The rectangle confines
    // it to the frame's own area; without it, the clear surroundings of the picture would wipe out
    // frames already drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (size_t i = 0; i < frames.size(); ++i) {
        cairo_set_source_surface(cr, pictures[i].get(), items[i].x, items[i].y);
        cairo_rectangle(cr, items[i].x, items[i].y, items[i].width, items[i].height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Runs once every picture is on the sheet and the cairo context is gone, as it writes pixels
    // directly.
    for (const auto& it : items) extrudeEdges(sheet.get(), it);
    writePng(sheet.get(), sheetPath);

    // The rectangles leave out the repeated edge pixels. Frames are packed whole and upright, so
    // the colour rectangle covers the full size and the trimmed and rotated flags stay false.
    json list = json::array();
    for (const auto& it : items)  // frames arrive sorted by name, items keep that order
        list.push_back(json{{"name", it.name},
                            {"textureRect", rect(it.x, it.y, it.width, it.height)},
                            {"spriteColorRect", rect(0, 0, it.width, it.height)},
                            {"spriteSourceSize", json{{"width", it.width}, {"height", it.height}}},
                            {"spriteTrimmed", false},
                            {"textureRotated", false}});
    writeText(dataPath, json{{"frames", list}}.dump(1) + "\n");
}

}  // namespace

void writeAtlas(const Manifest& m, const std::string& atlas, const std::filesystem::path& outRes) {
    auto rule = m.atlases.find(atlas);
    if (rule == m.atlases.end()) throw std::runtime_error("unknown atlas " + atlas);
    auto frames = m.atlasFrames(atlas);
    std::vector<Surface> hd, sd;
    // The last argument of frameDocument is the size of an output pixel in hd pixels: 2 for the
    // half-size sheet, so templates can fit their lines to its coarser grid. A width of 101
    // becomes 51.
    for (const Frame* f : frames) {
        hd.push_back(renderSvg(frameDocument(m, *f, 1), f->width, f->height, f->name));
        sd.push_back(renderSvg(frameDocument(m, *f, 2), sdSize(f->width), sdSize(f->height), f->name));
    }
    std::filesystem::path gfx = outRes / "gfx";
    writeSet(frames, hd, gfx / "hd" / (atlas + ".png"), gfx / (atlas + "_hd.json"));
    writeSet(frames, sd, gfx / "sd" / (atlas + ".png"), gfx / (atlas + "_sd.json"));
    if (!rule->second.animations.empty())
        writeText(gfx / (atlas + "_anim.json"), rule->second.animations.dump(1) + "\n");
}

void writeLoose(const Manifest& m, const std::filesystem::path& outRes) {
    for (const Frame& f : m.loose) {
        for (bool isHd : {true, false}) {
            int w = isHd ? f.width : sdSize(f.width), h = isHd ? f.height : sdSize(f.height);
            Surface s = renderSvg(frameDocument(m, f, isHd ? 1 : 2), w, h, f.name);
            // The name of a loose frame is its file name, extension included, and that extension
            // picks the format: .jpg gives a JPEG, anything else a PNG.
            std::filesystem::path p = outRes / "gfx" / "image" / (isHd ? "hd" : "sd") / f.name;
            if (p.extension() == ".jpg") writeJpeg(s.get(), p, 92);
            else writePng(s.get(), p);
        }
    }
}

void writeIcons(const Manifest& m, const std::filesystem::path& outDir) {
    // This frame is built by hand and is not in the manifest, so finishParams does not run for it
    // and its template gets no default parameters.
    Frame icon;
    icon.name = "tintara";
    icon.templ = "app_icon";
    icon.width = icon.height = 512;
    icon.origin = "the application icon";
    for (int size : kIconSizes) {
        const std::string box = std::to_string(size) + "x" + std::to_string(size);
        // Each size drawn from the vectors, its lines on its own whole pixels.
        Surface s = renderSvg(frameDocument(m, icon, 512.0 / size), size, size, icon.name + " " + box);
        std::filesystem::create_directories(outDir / box / "apps");
        writePng(s.get(), outDir / box / "apps" / "tintara.png");
    }
    std::filesystem::create_directories(outDir / "scalable" / "apps");
    writeText(outDir / "scalable" / "apps" / "tintara.svg", frameDocument(m, icon) + "\n");
}

}  // namespace assetgen
