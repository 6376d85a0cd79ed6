// Deterministic shelf packing of frames into one sheet.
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

// Places every item without overlap inside the sheet, `padding` transparent pixels between
// items and around the border. The result depends only on the items, not on their order.
PackResult pack(std::vector<PackItem>& items, int padding);

}  // namespace assetgen
