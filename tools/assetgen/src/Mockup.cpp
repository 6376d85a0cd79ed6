#include "Mockup.h"

#include "Raster.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>

namespace assetgen {

using json = nlohmann::json;

namespace {

json readJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(p.string() + ": " + e.what());
    }
}

struct SpriteRef {
    cairo_surface_t* sheet = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Atlases {
    std::vector<Surface> sheets;
    std::map<std::string, SpriteRef> sprites;

    void load(const std::filesystem::path& resDir, const std::string& atlasName) {
        std::string set, base = atlasName;
        for (const char* suffix : {"_hd", "_sd"}) {
            if (base.size() > 3 && base.compare(base.size() - 3, 3, suffix) == 0) {
                set = suffix + 1;
                base = base.substr(0, base.size() - 3);
            }
        }
        if (set.empty()) throw std::runtime_error("atlas without art set: " + atlasName);
        std::filesystem::path png = resDir / "gfx" / set / (base + ".png");
        Surface sheet(cairo_image_surface_create_from_png(png.c_str()));
        if (cairo_surface_status(sheet.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot read sheet " + png.string());
        json data = readJson(resDir / "gfx" / (atlasName + ".json"));
        for (const auto& f : data.at("frames")) {
            const auto& r = f.at("textureRect");
            sprites[f.at("name").get<std::string>()] = {sheet.get(), r.at("x"), r.at("y"), r.at("width"),
                                                         r.at("height")};
        }
        sheets.push_back(std::move(sheet));
    }
};

void drawSprite(cairo_t* cr, const SpriteRef& s, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / s.w, h / s.h);
    cairo_set_source_surface(cr, s.sheet, -s.x, -s.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawPlaceholder(cairo_t* cr, const std::string& name, double x, double y, double w, double h, bool point) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1, 0.2, 0.8, 0.9);
    cairo_set_line_width(cr, 1.5);
    double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_rectangle(cr, x + 0.5, y + 0.5, std::max(1.0, w - 1), std::max(1.0, h - 1));
    cairo_stroke(cr);
    if (point) {
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_arc(cr, x + w / 2, y + h / 2, 4, 0, 6.2832);
        cairo_fill(cr);
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, x + 3, y + 13);
    cairo_show_text(cr, name.c_str());
    cairo_restore(cr);
}

std::string spriteOf(const json& o) {
    if (o.contains("source") && o["source"].is_string()) return o["source"];
    for (const char* k : {"normal", "active", "inactive", "disabled"})
        if (o.contains(k) && o[k].is_string() && !o[k].get<std::string>().empty()) return o[k];
    return "";
}

}  // namespace

int renderMockup(const std::filesystem::path& gui, const std::filesystem::path& out,
                  const std::filesystem::path& resDir) {
    json layout = readJson(gui);
    std::string profileName = layout.at("resolution");
    json profile = readJson(gui.parent_path() / (profileName + ".resolution"));
    int width = profile.at("width"), height = profile.at("height");

    Atlases atlases;
    for (const auto& a : layout.at("atlases")) atlases.load(resDir, a.get<std::string>());

    int missing = 0;
    Surface pic = newSurface(width, height);
    cairo_t* cr = cairo_create(pic.get());
    // A dark backdrop close to the game's background, so pale art still shows.
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.09, 0.11, 0.20);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.04, 0.05, 0.10);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);

    for (const auto& o : layout.at("objects")) {
        std::string name = o.value("Name", "?");
        double x = o.value("X", 0.0), y = o.value("Y", 0.0), w = o.value("Width", 0.0), h = o.value("Height", 0.0);
        std::string ah = o.value("AlignHorizontal", "left"), av = o.value("AlignVertical", "top");
        if (ah == "center") x += width / 2.0;
        else if (ah == "right") x += width;
        if (av == "center") y += height / 2.0;
        else if (av == "bottom") y += height;
        std::string type = o.value("type", "");
        if (type == "PointPlaceholder" || type == "RectanglePlaceholder") {
            drawPlaceholder(cr, name, x, y, w, h, type == "PointPlaceholder");
            continue;
        }
        std::string sprite = spriteOf(o);
        auto it = atlases.sprites.find(sprite);
        if (sprite.empty() || it == atlases.sprites.end()) {
            std::cerr << "mockup: " << gui.filename().string() << ": " << name << " has no sprite in its atlases ("
                      << (sprite.empty() ? "none given" : sprite) << ")\n";
            drawPlaceholder(cr, name + " ?", x, y, w, h, false);
            ++missing;
            continue;
        }
        drawSprite(cr, it->second, x, y, w, h);
    }
    cairo_destroy(cr);
    writePng(pic.get(), out);
    return missing;
}

}  // namespace assetgen
