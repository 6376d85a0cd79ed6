/*
 * Loads the art manifest, checks its atlases and builds the SVG text of single frames.
 * loadManifest comes first: it turns the entries of manifest.json, with their colour or value
 * variants, and the list in ui-sprites.json into finished frames. checkManifest then compares the
 * sorted names of each atlas with its rules and returns the problems as text, leaving it to the
 * caller how to act on them. frameDocument expands a frame's template, which may embed other
 * frames by name, and reads art files through a cache kept in the manifest.
 */
#include "Manifest.h"

#include "Raster.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetgen {

using json = nlohmann::ordered_json;

namespace {

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A parse error does not name its file, so the path is put in front. A failed read names it
// already and passes through unchanged.
json readJson(const std::filesystem::path& p) {
    try {
        return json::parse(readText(p));
    } catch (const json::exception& e) {
        throw std::runtime_error(p.string() + ": " + e.what());
    }
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// does not loop. An empty search text would match forever; the caller here passes at least the two
// braces.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

std::string toText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    // Whole numbers are tested first because is_number is true for them as well; they are written
    // as plain integers and just the rest go through formatNumber.
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return formatNumber(v.get<double>());
    throw std::runtime_error("parameter value must be text, number or flag: " + v.dump());
}

// One variant: the words substituted into names and parameter texts, and extra parameters.
struct Variant {
    std::map<std::string, std::string> words;
    Params params;
};

// Each member of the object is both a word and a parameter of the same name.
Variant variantOf(const json& members) {
    Variant v;
    for (auto& [k, val] : members.items()) {
        v.words[k] = toText(val);
        v.params[k] = toText(val);
    }
    return v;
}

// With v set to 3, "gem_{v}" becomes "gem_3". A placeholder that is not among the words stays in
// the text as it stands.
std::string substitute(std::string s, const Variant& v) {
    for (const auto& [k, val] : v.words) s = replaceAll(s, "{" + k + "}", val);
    return s;
}

int intMember(const json& e, const char* key, const std::string& where) {
    // The presence test must come first, since reading a missing key from a const object is
    // undefined. Zero is refused too, as expandFrame divides by the width.
    if (!e.contains(key) || !e[key].is_number_integer() || e[key].get<int>() <= 0)
        throw std::runtime_error(where + ": needs a positive whole number " + key);
    return e[key].get<int>();
}

void addStyle(Params& p, const json& styles, const std::string& style, const std::string& where) {
    if (!styles.contains(style)) throw std::runtime_error(where + ": unknown style \"" + style + "\"");
    // Overwrites parameters already set, so whatever should win over the style has to be written
    // after this call.
    for (auto& [k, v] : styles[style].items()) p[k] = toText(v);
}

// Buttons, panels, labels and icons take the same optional members wherever they are declared.
void finishParams(Frame& f) {
    if (f.templ.rfind("ui_", 0) == 0) {
        f.params.try_emplace("label", "");
        f.params.try_emplace("glyph", "");
        f.params.try_emplace("pressed", "0");
        f.params.try_emplace("labelSize", "0");  // the class's label size; 0: fitted to the picture
        f.params.try_emplace("align", "0.5");    // 0 left, 0.5 centred, 1 right
        f.params.try_emplace("margin", "0");     // room left clear around an icon's plate
    }
    // A flag tells whether the text is non-empty, so a label of "0" still counts as a label.
    // Frames of every template get both flags.
    auto flag = [&](const char* key, const char* name) {
        auto it = f.params.find(key);
        f.params[name] = (it != f.params.end() && !it->second.empty()) ? "1" : "0";
    };
    flag("label", "hasLabel");
    flag("glyph", "hasGlyph");
}

}  // namespace

// Names are unique across both lists once loadManifest has run, so the order of the search does
// not matter. The pointer leads into the manifest's own vectors and is lost if they grow.
const Frame* Manifest::find(const std::string& name) const {
    for (const auto& f : frames)
        if (f.name == name) return &f;
    for (const auto& f : loose)
        if (f.name == name) return &f;
    return nullptr;
}

std::vector<const Frame*> Manifest::atlasFrames(const std::string& atlas) const {
    std::vector<const Frame*> out;
    for (const auto& f : frames)
        if (f.atlas == atlas) out.push_back(&f);
    // This order decides the order on the sheet, and the checks on positions, animations and
    // missing names rely on it. It compares characters, not numbers: "gem10" comes before "gem2".
    std::sort(out.begin(), out.end(), [](const Frame* a, const Frame* b) { return a->name < b->name; });
    return out;
}

// The first request reads the file and later ones get the stored text, so a change on disk during
// a run goes unseen. A failed read throws before anything is stored. Two dots anywhere in the name
// are refused, even inside a file name.
const std::string& Manifest::readArtFile(const std::string& relative) const {
    if (relative.find("..") != std::string::npos) throw std::runtime_error("art file outside res/art: " + relative);
    const std::filesystem::path path = artDir / relative;
    auto it = filesRead.find(path);
    if (it == filesRead.end()) it = filesRead.emplace(path, readText(path)).first;
    return it->second;
}

Manifest loadManifest(const std::filesystem::path& artDir) {
    Manifest m;
    m.artDir = artDir;
    json doc = readJson(artDir / "manifest.json");
    const json& palette = doc.at("palette");
    const json& styles = doc.at("styles");

    // Each part of a rule is optional, and a part left out stays empty, which makes checkManifest
    // skip that check.
    for (auto& [name, rule] : doc.at("atlases").items()) {
        AtlasRule r;
        if (rule.contains("exact")) r.exact = rule["exact"].get<std::vector<std::string>>();
        if (rule.contains("begins")) r.begins = rule["begins"].get<std::vector<std::string>>();
        if (rule.contains("leading")) r.leading = rule["leading"].get<std::vector<std::string>>();
        if (rule.contains("animations")) r.animations = rule["animations"];
        m.atlases[name] = r;
    }

    // Makes one frame per variant of an entry. The values [1, 2] with the name "n{v}" give the
    // frames n1 and n2. Later steps overwrite earlier ones, so a parameter comes from the entry's
    // own params first, then from its style, then from the variant.
    auto expand = [&](const json& e, bool isLoose, const std::string& where) {
        std::vector<Variant> variants;
        // Colours win if an entry has both colours and values.
        if (e.value("colors", false)) {
            for (const auto& c : palette) variants.push_back(variantOf(c));
        } else if (e.contains("values")) {
            // A bare value is treated as an object with the single member v, so it is reached as
            // {v}; an object brings its own words.
            for (const auto& val : e["values"]) variants.push_back(variantOf(val.is_object() ? val : json{{"v", val}}));
        } else {
            // One empty variant, so a plain entry passes through the same loop and yields one
            // frame.
            variants.push_back({});
        }
        for (const auto& v : variants) {
            Frame f;
            f.origin = where;
            f.name = substitute(e.at("name").get<std::string>(), v);
            f.templ = e.at("template").get<std::string>();
            f.width = intMember(e, "width", where + " " + f.name);
            f.height = intMember(e, "height", where + " " + f.name);
            // A value may give its own width (glyphs of one font as wide as each character).
            if (auto w = v.params.find("frameWidth"); w != v.params.end()) f.width = std::stoi(w->second);
            if (!isLoose) {
                // Loose frames are written as files of their own, so they need no atlas.
                f.atlas = e.at("atlas").get<std::string>();
                if (!m.atlases.count(f.atlas))
                    throw std::runtime_error(where + " " + f.name + ": unknown atlas \"" + f.atlas + "\"");
            }
            // If just one of the two is given, the other takes the pixel size.
            if (e.contains("drawWidth") || e.contains("drawHeight")) {
                f.drawWidth = e.value("drawWidth", double(f.width));
                f.drawHeight = e.value("drawHeight", double(f.height));
                if (f.drawWidth <= 0 || f.drawHeight <= 0)
                    throw std::runtime_error(where + " " + f.name + ": drawWidth and drawHeight must be positive");
            }
            f.params = v.params;
            // The style name may hold placeholders too, so each variant can pick a style of its
            // own.
            if (e.contains("style"))
                addStyle(f.params, styles, substitute(e["style"].get<std::string>(), v), where + " " + f.name);
            if (e.contains("params"))
                for (auto& [k, val] : e["params"].items()) f.params[k] = substitute(toText(val), v);
            finishParams(f);
            (isLoose ? m.loose : m.frames).push_back(std::move(f));
        }
    };

    int i = 0;
    for (const auto& e : doc.at("frames")) expand(e, false, "manifest.json frame #" + std::to_string(++i));
    i = 0;
    for (const auto& e : doc.at("loose")) expand(e, true, "manifest.json loose #" + std::to_string(++i));

    // One set covers both lists because find looks a frame up by name alone and could reach just
    // the first of two.
    std::set<std::string> seen;
    for (const auto* list : {&m.frames, &m.loose})
        for (const auto& f : *list)
            if (!seen.insert(f.name).second) throw std::runtime_error("manifest.json: " + f.name + " is declared twice");

    // The layout helpers' sprites; the manifest's own frames win on a clash.
    json ui = readJson(artDir / "ui-sprites.json");
    if (!ui.is_array()) throw std::runtime_error("ui-sprites.json: must be a list");
    static const std::set<std::string> kinds = {"button", "panel", "label", "icon"};
    // Kept apart from the manifest's names because the two cases end differently: a name repeated
    // within this list is an error, one that the manifest also has is skipped with a warning.
    std::set<std::string> uiSeen;
    i = 0;
    for (const auto& e : ui) {
        std::string where = "ui-sprites.json entry #" + std::to_string(++i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string())
            throw std::runtime_error(where + ": needs a name");
        Frame f;
        f.origin = where;
        f.name = e["name"].get<std::string>();
        where += " (" + f.name + ")";
        if (!uiSeen.insert(f.name).second) throw std::runtime_error(where + ": listed twice");
        // The entry is left before its template, atlas and size are looked at, so mistakes in
        // those go unreported while the manifest draws the frame.
        if (seen.count(f.name)) {
            m.warnings.push_back(where + ": also drawn by manifest.json, which wins");
            continue;
        }
        std::string kind = e.value("template", "");
        // The kind becomes part of the template's file name, so it is held to the four known ones.
        if (!kinds.count(kind)) throw std::runtime_error(where + ": template must be button, panel, label or icon");
        f.templ = "ui_" + kind;
        f.atlas = e.value("atlas", "");
        if (!m.atlases.count(f.atlas)) throw std::runtime_error(where + ": unknown atlas \"" + f.atlas + "\"");
        f.width = intMember(e, "width", where);
        f.height = intMember(e, "height", where);
        addStyle(f.params, styles, e.value("style", "primary"), where);
        // Set after the style, so these three come from the entry, or are empty or 0, whatever the
        // style says. The label size and alignment below replace the style's values just when the
        // entry has them.
        f.params["label"] = e.value("label", "");
        f.params["glyph"] = e.value("glyph", "");
        f.params["pressed"] = e.value("pressed", false) ? "1" : "0";
        // A row of labels set alike: one text size, and where the text sits (0 left, 1 right).
        if (e.contains("labelSize")) f.params["labelSize"] = toText(e["labelSize"]);
        if (e.contains("align")) f.params["align"] = toText(e["align"]);
        // Found here, a missing glyph is reported with the entry that asked for it, before any
        // drawing starts.
        if (!f.params["glyph"].empty() && !std::filesystem::exists(artDir / "glyphs" / (f.params["glyph"] + ".svg")))
            throw std::runtime_error(where + ": unknown glyph \"" + f.params["glyph"] + "\"");
        finishParams(f);
        m.frames.push_back(std::move(f));
    }
    return m;
}

// Gathers problems instead of throwing at the first, so one run can show them all. An empty list
// means that the rules hold.
std::vector<std::string> checkManifest(const Manifest& m) {
    std::vector<std::string> problems;
    for (const auto& [atlas, rule] : m.atlases) {
        auto frames = m.atlasFrames(atlas);
        std::vector<std::string> names;
        for (auto* f : frames) names.push_back(f->name);
        if (!rule.exact.empty()) {
            // The rule is sorted in a copy, so its own order does not matter. Both lists must be
            // sorted for the comparison and for the binary searches that name the differences.
            auto want = rule.exact;
            std::sort(want.begin(), want.end());
            if (names != want) {
                std::string extra;
                for (auto& n : names)
                    if (!std::binary_search(want.begin(), want.end(), n)) extra += " " + n;
                std::string missing;
                for (auto& n : want)
                    if (!std::binary_search(names.begin(), names.end(), n)) missing += " " + n;
                problems.push_back(atlas + " must hold exactly its " + std::to_string(want.size()) +
                                   " frames; extra:" + (extra.empty() ? " none" : extra) +
                                   "; missing:" + (missing.empty() ? " none" : missing));
            }
        }
        if (!rule.begins.empty()) {
            // Counts the permitted leading names at the front; the required run starts right
            // behind them. With leading [a] and begins [b, c], the names a, b, c, d pass, while a,
            // aa, b, c fail at position 2.
            size_t lead = 0;
            while (lead < names.size() && lead < rule.leading.size() &&
                   std::find(rule.leading.begin(), rule.leading.end(), names[lead]) != rule.leading.end())
                ++lead;
            for (size_t k = 0; k < rule.begins.size(); ++k) {
                if (lead + k >= names.size() || names[lead + k] != rule.begins[k]) {
                    std::string got = lead + k < names.size() ? names[lead + k] : "(end)";
                    problems.push_back(atlas + " must begin with " + rule.begins[k] + " at position " +
                                       std::to_string(lead + k + 1) + " but has " + got +
                                       " (a name sorting before " + rule.begins.back() +
                                       " belongs in another atlas)");
                    // One misplaced name shifts those behind it, so further messages would just
                    // repeat the same fault.
                    break;
                }
            }
        }
        // An animation's frames must stand side by side in the sorted atlas, in playing order,
        // starting at the first one.
        for (auto& [anim, def] : rule.animations.items()) {
            // With prefix "gem", start 1 and suffix ".png", k = 0 gives "gem1.png".
            auto frameName = [&def = def](int k) {
                return def.value("prefix", "") + std::to_string(def.value("start", 1) + k) + def.value("suffix", "");
            };
            std::string first = frameName(0);
            auto it = std::find(names.begin(), names.end(), first);
            int count = def.value("frameCount", 0);
            if (it == names.end() || it + count > names.end())
                problems.push_back(atlas + " animation " + anim + ": its frames from " + first + " are missing");
            else
                for (int k = 0; k < count; ++k) {
                    std::string want = frameName(k);
                    // Numbers without leading zeros fail here from the tenth frame on: after gem1
                    // the sorted list has gem10 where gem2 is wanted.
                    if (*(it + k) != want)
                        problems.push_back(atlas + " animation " + anim + ": frame " + std::to_string(k + 1) +
                                           " is " + *(it + k) + ", not " + want);
                }
        }
    }
    return problems;
}

namespace {

// The size in template units, which may differ from the size in pixels; a draw size of 0 or less
// means that the two are the same.
double drawW(const Frame& f) { return f.drawWidth > 0 ? f.drawWidth : f.width; }
double drawH(const Frame& f) { return f.drawHeight > 0 ? f.drawHeight : f.height; }

// Fills in the template of one frame and calls itself for the frames it embeds. The parameter px
// accounts for the draw size: with 200 pixels for 100 units and a pixel of 2, it is 1.
std::string expandFrame(const Manifest& m, const Frame& f, const std::string& uid, int depth, int& counter,
                        double pixel) {
    // Works on a copy, and w, h, uid and px are written last, so they replace any parameters of
    // the same names.
    Params p = f.params;
    p["w"] = formatNumber(drawW(f));
    p["h"] = formatNumber(drawH(f));
    p["uid"] = uid;
    // One output pixel in the template's units.
    p["px"] = formatNumber(pixel * drawW(f) / f.width);
    TemplateContext ctx;
    ctx.readFile = [&](const std::string& rel) { return m.readArtFile(rel); };
    ctx.textWidth = [](const std::string& text, bool bold) { return measureText(text, bold); };
    // Hands back the size of the embedded frame along with its body, in that frame's own units.
    // The callback holds references to locals, so the context must not outlive this call.
    ctx.frameBody = [&](const std::string& name, double& w, double& h) {
        const Frame* other = m.find(name);
        if (!other) throw std::runtime_error(f.name + ": embeds unknown frame " + name);
        w = drawW(*other);
        h = drawH(*other);
        // The counter is shared by the whole document, so a frame embedded twice gets a different
        // uid each time, such as "u_ae1" and "u_ae2", and ids built from them do not collide.
        return expandFrame(m, *other, uid + "e" + std::to_string(++counter), depth + 1, counter, pixel);
    };
    try {
        return expandTemplate(m.readArtFile("templates/" + f.templ + ".svg"), p, ctx, depth);
    } catch (const std::exception& e) {
        // An error from an embedded frame gains a prefix at each level it passes through, so the
        // message leads from the outer frame to the inner one.
        throw std::runtime_error(f.name + " (" + f.origin + ", template " + f.templ + "): " + e.what());
    }
}

}  // namespace

// Wraps the expanded template as a document of its own: width and height are in pixels, the
// viewBox is in template units, and the drawing is stretched if their proportions differ.
std::string frameDocument(const Manifest& m, const Frame& f, double pixel) {
    // Starts afresh for each document, so the ids do not depend on which frames were drawn before.
    int counter = 0;
    std::string uid;
    // Characters other than letters and digits become underscores, and the "u" put in front keeps
    // an id from starting with a digit. Two names may end up alike, which does no harm because ids
    // need to be unique just within one document.
    for (char c : f.name) uid += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::string body = expandFrame(m, f, "u" + uid, 0, counter, pixel);
    std::string w = std::to_string(f.width), h = std::to_string(f.height);
    std::string vw = formatNumber(drawW(f)), vh = formatNumber(drawH(f));
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + w +
           "\" height=\"" + h + "\" viewBox=\"0 0 " + vw + " " + vh + "\" preserveAspectRatio=\"none\">" + body +
           "</svg>";
}

}  // namespace assetgen
