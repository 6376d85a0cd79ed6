// Renders a layout file with its sprites into a PNG, to look at a screen without the game.
#pragma once

#include <filesystem>

namespace assetgen {

// `gui` is a ".gui" layout; its ".resolution" profile is read from the same folder (or else from
// `resDir`/ZephraGUI) and its atlases from `resDir`/gfx. The picture has the profile's size. `samplesFile` (optional) says what the game
// draws at the placeholders. Returns how many objects had no sprite.
int renderMockup(const std::filesystem::path& gui, const std::filesystem::path& out,
                 const std::filesystem::path& resDir, const std::filesystem::path& samplesFile = {});

}  // namespace assetgen
