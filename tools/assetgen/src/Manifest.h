// The art manifest: every frame and loose picture, expanded from the variant lists.
#pragma once

#include "Template.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Frame {
    std::string name;      // sprite or file name, e.g. "red.png", "main_bg.jpg"
    std::string atlas;     // empty for loose pictures
    std::string templ;     // template file base name under res/art/templates/
    int width = 0;         // hd size
    int height = 0;
    // The size the template draws at (hd pixels), when the game shows the picture stretched to it:
    // corners and borders are then right on the screen. 0: the picture's own size.
    double drawWidth = 0, drawHeight = 0;
    Params params;
    std::string origin;    // where it was declared, for messages
};

struct AtlasRule {
    std::vector<std::string> exact;    // the atlas holds exactly these frames
    std::vector<std::string> begins;   // the atlas's first frames, in order
    std::vector<std::string> leading;  // frames allowed before `begins` (see manifest note)
    nlohmann::ordered_json animations = nlohmann::ordered_json::object();
};

struct Manifest {
    std::filesystem::path artDir;
    std::vector<Frame> frames;   // atlas frames
    std::vector<Frame> loose;    // loose pictures
    std::map<std::string, AtlasRule> atlases;
    std::vector<std::string> warnings;

    const Frame* find(const std::string& name) const;
    std::vector<const Frame*> atlasFrames(const std::string& atlas) const;  // ascending by name
    // The text of res/art/<relative>, read from the disk once per run.
    const std::string& readArtFile(const std::string& relative) const;
    // Every art file read so far (templates, glyphs) with its text; the keys are the
    // build's dependency list.
    mutable std::map<std::filesystem::path, std::string> filesRead;
};

// Loads res/art/manifest.json and res/art/ui-sprites.json; throws on every error in them.
Manifest loadManifest(const std::filesystem::path& artDir);

// Problems with the atlas rules (counts, order, names in two atlases); empty when all is well.
std::vector<std::string> checkManifest(const Manifest& m);

// The expanded SVG document of a frame, for the art set whose pixel is `pixel` hd pixels (1 for
// "hd", 2 for "sd"); templates read it as `px` to put lines on whole pixels.
std::string frameDocument(const Manifest& m, const Frame& f, double pixel = 1);

}  // namespace assetgen
