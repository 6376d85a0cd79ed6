#include "Mockup.h"

#include "Raster.h"

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <tuple>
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

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// "#rrggbb" as 0-1 components; anything else stops the generator, naming it.
Rgb hexColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw std::runtime_error("mock-up samples: not a colour: " + text);
    const unsigned long v = std::stoul(text.substr(1), nullptr, 16);
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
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

// An object's rectangle on the screen, its anchors applied.
std::tuple<double, double, double, double> placed(const json& o, int width, int height, double scale) {
    double x = o.value("X", 0.0) * scale, y = o.value("Y", 0.0) * scale, w = o.value("Width", 0.0) * scale,
           h = o.value("Height", 0.0) * scale;
    std::string ah = o.value("AlignHorizontal", "left"), av = o.value("AlignVertical", "top");
    if (ah == "center") x += width / 2.0;
    else if (ah == "right") x += width;
    if (av == "center") y += height / 2.0;
    else if (av == "bottom") y += height;
    return {x, y, w, h};
}

std::string spriteOf(const json& o) {
    if (o.contains("source") && o["source"].is_string()) return o["source"];
    for (const char* k : {"normal", "active", "inactive", "disabled"})
        if (o.contains(k) && o[k].is_string() && !o[k].get<std::string>().empty()) return o[k];
    return "";
}


// A loose picture (PNG or JPEG) as a cairo surface.
Surface loadPicture(const std::filesystem::path& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) throw std::runtime_error("cannot read " + path.string() + ": " + IMG_GetError());
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!argb) throw std::runtime_error("cannot convert " + path.string());
    Surface pic = newSurface(argb->w, argb->h);
    cairo_surface_flush(pic.get());
    unsigned char* dst = cairo_image_surface_get_data(pic.get());
    int stride = cairo_image_surface_get_stride(pic.get());
    for (int y = 0; y < argb->h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(argb->pixels) +
                                                                y * argb->pitch);
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + y * stride);
        for (int x = 0; x < argb->w; ++x) {
            uint32_t p = src[x], a = p >> 24;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre((p >> 16) & 0xff) << 16) | (pre((p >> 8) & 0xff) << 8) | pre(p & 0xff);
        }
    }
    cairo_surface_mark_dirty(pic.get());
    SDL_FreeSurface(argb);
    return pic;
}

// What the game puts at a placeholder, so a mock-up shows a screen in play rather than empty boxes.
// Items: {"sprite": NAME} or {"picture": loose NAME} or {"glyphs": TEXT, "prefix", "suffix"} or
// {"text": TEXT, "size": hd font size, optional "color", "bold", "outline" colour} or
// {"cells": [ROW, ...]} (letters r g b o p of the palette, x a clock cell, upper case a bonus cell,
// "." empty); "at": "center", "topleft", "right" or "left" of the placeholder; "dx", "dy", "stepY" and
// "height" in hd pixels; "fill": true stretches the picture or sprite over the placeholder.
class Samples {
public:
    // artScale: hd pixels to screen pixels; pictureScale: the smart layout's scale of every picture.
    Samples(json table, const std::filesystem::path& resDir, const std::string& set, double artScale,
            double pictureScale)
        : table_(std::move(table)), resDir_(resDir), set_(set), artScale_(artScale), pictureScale_(pictureScale) {
        for (const char* atlas : {"imageTexture", "ingameNoelTexture", "ingameTexture", "mainmenuTexture"})
            all_.load(resDir, std::string(atlas) + "_" + set);
    }

    bool has(const std::string& name) const { return table_.contains(name); }

    // The board is sent behind the layout; everything else the game inserts lies in front of it.
    bool behind(const std::string& name) const {
        const json& items = table_.at(name);
        return !items.empty() && items.front().value("behind", false);
    }

    // The screen a popup opens over, or "".
    std::string screenUnder(const std::string& layoutBase) const {
        const json& u = table_.value("under", json::object());
        return u.contains(layoutBase) ? u[layoutBase].get<std::string>() : "";
    }

    // The screen's background picture, centred and scaled to cover the screen as the scenes do.
    void backdrop(cairo_t* cr, const std::string& layoutBase, int width, int height) {
        const json& b = table_.value("backdrops", json::object());
        if (!b.contains(layoutBase)) return;
        Surface pic = loadPicture(resDir_ / "gfx/image" / set_ / b[layoutBase].get<std::string>());
        double pw = cairo_image_surface_get_width(pic.get()), ph = cairo_image_surface_get_height(pic.get());
        double k = std::max(width / pw, height / ph);
        cairo_save(cr);
        cairo_translate(cr, (width - pw * k) / 2, (height - ph * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, pic.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void draw(cairo_t* cr, const std::string& name, double x, double y, double w, double h) {
        for (const auto& item : table_.at(name)) {
            double dx = item.value("dx", 0.0) * artScale_, dy = item.value("dy", 0.0) * artScale_;
            if (item.contains("cells")) {
                drawCells(cr, item["cells"], x + dx, y + dy);
                continue;
            }
            if (item.contains("text")) {
                // The system font's texts (titles, messages), centred on the placeholder; "color",
                // "bold" and an "outline" colour (a rim behind the letters) as the game draws them.
                std::string text = item["text"];
                const double size = item.value("size", 30.0) * artScale_;
                cairo_save(cr);
                cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                       item.value("bold", false) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
                cairo_set_font_size(cr, size);
                cairo_text_extents_t ext;
                cairo_text_extents(cr, text.c_str(), &ext);
                cairo_move_to(cr, x + w / 2 - ext.width / 2 - ext.x_bearing + dx, y + h / 2 - ext.height / 2 - ext.y_bearing + dy);
                cairo_text_path(cr, text.c_str());
                if (item.contains("outline")) {
                    const Rgb rim = hexColor(item["outline"].get<std::string>());
                    cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
                    cairo_set_line_width(cr, 6 * artScale_);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    cairo_stroke_preserve(cr);
                }
                const Rgb ink = hexColor(item.value("color", std::string("#c8c8c8")));
                cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
                cairo_fill(cr);
                cairo_restore(cr);
                continue;
            }
            std::vector<SpriteRef> parts;
            Surface loose;
            if (item.contains("picture")) {
                loose = loadPicture(resDir_ / "gfx/image" / set_ / item["picture"].get<std::string>());
                parts.push_back({loose.get(), 0, 0, cairo_image_surface_get_width(loose.get()),
                                 cairo_image_surface_get_height(loose.get())});
            } else if (item.contains("sprite")) {
                parts.push_back(sprite(item["sprite"]));
            } else {
                for (char c : item.at("glyphs").get<std::string>())
                    parts.push_back(sprite(item.value("prefix", "") + std::string(1, c) + item.value("suffix", "")));
            }
            if (item.value("fill", false)) {
                // Stretched over the whole placeholder, as the screens scale their pictures to a box.
                drawSprite(cr, parts.front(), x, y, w, h);
                continue;
            }
            const double k = pictureScale_;
            double total = 0, tall = 0;
            for (const auto& ref : parts) {
                total += ref.w * k;
                tall = std::max(tall, ref.h * k);
            }
            std::string at = item.value("at", "center");
            double px = x + w / 2 - total / 2, py = y + h / 2 - tall / 2;
            if (at == "topleft") px = x, py = y;
            else if (at == "right") px = x + w - total;
            else if (at == "left") px = x;
            px += dx;
            py += dy;
            // "repeat" copies the item downwards every "stepY"; "height" stretches it vertically.
            int repeat = item.value("repeat", 1);
            double step = item.value("stepY", 0.0) * artScale_, stretch = item.value("height", 0.0) * artScale_;
            for (int r = 0; r < repeat; ++r) {
                double gx = px;
                for (const auto& ref : parts) {
                    double gh = stretch > 0 ? stretch : ref.h * pictureScale_;
                    drawSprite(cr, ref, gx, py + r * step + tall - ref.h * pictureScale_, ref.w * pictureScale_, gh);
                    gx += ref.w * pictureScale_;
                }
            }
        }
    }

private:
    SpriteRef sprite(const std::string& name) {
        auto it = all_.sprites.find(name);
        if (it == all_.sprites.end()) throw std::runtime_error("mock-up sample: no sprite " + name);
        return it->second;
    }

    void drawCells(cairo_t* cr, const json& rows, double x, double y) {
        static const std::map<char, std::string> colours = {
            {'r', "red"}, {'g', "green"}, {'b', "blue"}, {'o', "orange"}, {'p', "purple"}};
        double size = 86 * artScale_;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string row = rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                char k = row[c];
                std::string name;
                if (k == 'x') name = "bonus_clock.png";
                else if (colours.count(k)) name = colours.at(k) + ".png";
                else if (colours.count(static_cast<char>(k + 32))) name = colours.at(static_cast<char>(k + 32)) + "_bonus.png";
                if (name.empty()) continue;
                SpriteRef ref = sprite(name);
                drawSprite(cr, ref, x + c * size, y + r * size, ref.w * pictureScale_, ref.h * pictureScale_);
            }
        }
    }

    json table_;
    std::filesystem::path resDir_;
    std::string set_;
    double artScale_;
    double pictureScale_;
    Atlases all_;
};

}  // namespace

namespace {

// Draws one layout onto `cr`, a screen of width x height; `scale` is the smart layout's scale (1 on
// the profile's own size). Returns how many objects had no sprite.
int drawLayout(cairo_t* cr, const std::filesystem::path& gui, const json& layout, int width, int height, double scale,
               const std::filesystem::path& resDir, std::optional<Samples>& samples) {
    Atlases atlases;
    for (const auto& a : layout.at("atlases")) atlases.load(resDir, a.get<std::string>());
    int missing = 0;
    std::string layoutBase = gui.stem().string();
    layoutBase = layoutBase.substr(0, layoutBase.rfind('_'));
    cairo_save(cr);
    if (samples) samples->backdrop(cr, layoutBase, width, height);
    std::vector<std::tuple<std::string, double, double, double, double>> filled;
    // Popups are laid out from their own corner and centred on the screen by their background, the
    // first object; do the same.
    const bool popup = layoutBase.rfind("Popup", 0) == 0 || (samples && !samples->screenUnder(layoutBase).empty());
    if (popup && !layout.at("objects").empty()) {
        auto [x0, y0, w, h] = placed(layout.at("objects").front(), width, height, scale);
        cairo_translate(cr, std::round((width - w) / 2 - x0), std::round((height - h) / 2 - y0));
    }
    // The in-game scene stretches its side pieces to the board's height, from 5 x the device scale above
    // the board to as far below it.
    std::map<std::string, std::tuple<double, double, double, double>> rects;
    for (const auto& o : layout.at("objects")) rects[o.value("Name", "?")] = placed(o, width, height, scale);
    const bool framed = rects.count("bg_top") && rects.count("bg_bottom") && rects.count("bg_left");
    const double ds = width / 640.0;
    auto frameRect = [&](const std::string& name, std::tuple<double, double, double, double> r) {
        if (!framed || (name != "bg_left" && name != "bg_right")) return r;
        const double top = std::get<1>(rects["bg_top"]) + std::get<3>(rects["bg_top"]) - 11 * ds;
        const double bottom = std::get<1>(rects["bg_bottom"]) + 11 * ds;
        std::get<1>(r) = top - 5 * ds;
        std::get<3>(r) = bottom - top + 10 * ds;
        return r;
    };
    // A first pass over the layout draws the placeholders' contents that lie behind it.
    for (const auto& o : layout.at("objects")) {
        std::string name = o.value("Name", "?");
        if (!samples || !samples->has(name) || !samples->behind(name)) continue;
        auto [x, y, w, h] = placed(o, width, height, scale);
        samples->draw(cr, name, x, y, w, h);
    }
    for (const auto& o : layout.at("objects")) {
        std::string name = o.value("Name", "?");
        auto [x, y, w, h] = frameRect(name, placed(o, width, height, scale));
        std::string type = o.value("type", "");
        if (type == "PointPlaceholder" || type == "RectanglePlaceholder") {
            if (samples && samples->has(name)) {
                if (!samples->behind(name)) filled.emplace_back(name, x, y, w, h);
            }
            else drawPlaceholder(cr, name, x, y, w, h, type == "PointPlaceholder");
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
    // The game's own objects go in front of the layout, as the screens insert them after it.
    for (const auto& [name, x, y, w, h] : filled) samples->draw(cr, name, x, y, w, h);
    cairo_restore(cr);
    return missing;
}

}  // namespace

int renderMockup(const std::filesystem::path& gui, const std::filesystem::path& out,
                 const std::filesystem::path& resDir, const std::filesystem::path& samplesFile, int screenW,
                 int screenH) {
    json layout = readJson(gui);
    std::string profileName = layout.at("resolution");
    // Screens built in code are described beside the art and share the layouts' profiles.
    std::filesystem::path profileFile = gui.parent_path() / (profileName + ".resolution");
    if (!std::filesystem::exists(profileFile)) profileFile = resDir / "ZephraGUI" / (profileName + ".resolution");
    json profile = readJson(profileFile);
    int width = profile.at("width"), height = profile.at("height");
    // Another screen size: smart layout, every rectangle scaled by the width ratio.
    double scale = 1;
    if (screenW > 0 && screenH > 0) {
        scale = double(screenW) / width;
        width = screenW;
        height = screenH;
    }

    Surface pic = newSurface(width, height);
    cairo_t* cr = cairo_create(pic.get());
    // A dark backdrop close to the game's background, so pale art still shows.
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.09, 0.11, 0.20);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.04, 0.05, 0.10);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);

    std::string profileType = profile.value("type", "HD");
    std::string set = profileType == "SD" ? "sd" : "hd";
    std::optional<Samples> samples;
    if (!samplesFile.empty()) samples.emplace(readJson(samplesFile), resDir, set, (set == "sd" ? 0.5 : 1.0) * scale, scale);
    std::string layoutBase = gui.stem().string();
    std::string suffix = layoutBase.substr(layoutBase.rfind('_'));
    layoutBase = layoutBase.substr(0, layoutBase.rfind('_'));

    int missing = 0;
    // A popup opens over a screen, which its background dims (black at 100 of 255).
    if (samples) {
        const std::string under = samples->screenUnder(layoutBase);
        if (!under.empty()) {
            std::filesystem::path underGui = resDir / "ZephraGUI" / (under + suffix + ".gui");
            if (!std::filesystem::exists(underGui)) underGui = gui.parent_path() / (under + suffix + ".gui");
            missing += drawLayout(cr, underGui, readJson(underGui), width, height, scale, resDir, samples);
            cairo_set_source_rgba(cr, 0, 0, 0, 100 / 255.0);
            cairo_paint(cr);
        }
    }
    missing += drawLayout(cr, gui, layout, width, height, scale, resDir, samples);
    cairo_destroy(cr);
    writePng(pic.get(), out);
    return missing;
}

}  // namespace assetgen
