// Deterministic dense packing of frames into one sheet.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct PackItem {
    std::string name;
    int width = 0;
    int height = 0;
    int x = 0;  // filled by pack
    int y = 0;
};

struct PackResult {
    int width = 0;
    int height = 0;
};

// The largest sheet side every renderer of the game loads.
constexpr int kMaxSheetSide = 2048;

// Places every item without overlap inside the smallest sheet it finds (by area), with at least
// `padding` transparent pixels between items and between an item and the border. Frames are never
// turned. The result depends only on the items, not on their order. Throws when an item is empty
// or the items do not fit into maxSide x maxSide.
PackResult pack(std::vector<PackItem>& items, int padding, int maxSide = kMaxSheetSide);

}  // namespace assetgen
