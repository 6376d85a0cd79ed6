// Renders a layout file with its sprites into a PNG, to look at a screen without the game.
#pragma once

#include <filesystem>

namespace assetgen {

// `gui` is a ".gui" layout; its ".resolution" profile is read from the same folder (or else from
// `resDir`/ZephraGUI) and its atlases from `resDir`/gfx. The picture has the profile's size, or
// screenW x screenH when given (smart layout: every rectangle scaled by the width ratio).
// `samplesFile` (optional) says what the game draws at the placeholders and which screen a popup
// opens over. Returns how many objects had no sprite.
int renderMockup(const std::filesystem::path& gui, const std::filesystem::path& out,
                 const std::filesystem::path& resDir, const std::filesystem::path& samplesFile = {},
                 int screenW = 0, int screenH = 0);

}  // namespace assetgen
