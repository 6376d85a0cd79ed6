// Writing atlases, sheet data and loose pictures into the generated resource tree.
#pragma once

#include "Manifest.h"

#include <filesystem>
#include <string>

namespace assetgen {

// gfx/{hd,sd}/<atlas>.png, gfx/<atlas>_{hd,sd}.json and, when it has animations, gfx/<atlas>_anim.json.
void writeAtlas(const Manifest& m, const std::string& atlas, const std::filesystem::path& outRes);

// Every loose picture of the manifest into gfx/image/{hd,sd}/.
void writeLoose(const Manifest& m, const std::filesystem::path& outRes);

// The application's icon, drawn by templates/app_icon.svg from the game's own frames: a
// hicolor theme tree under outDir (<size>x<size>/apps/tintara.png for each of kIconSizes,
// scalable/apps/tintara.svg).
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
void writeIcons(const Manifest& m, const std::filesystem::path& outDir);

// sd size of an hd dimension: half, rounded up.
inline int sdSize(int hd) { return (hd + 1) / 2; }

}  // namespace assetgen
