#include "Packer.h"

#include <algorithm>
#include <stdexcept>

namespace assetgen {

namespace {

// Shelf packing into a fixed width; returns the height used.
int shelfPack(std::vector<PackItem*>& order, int sheetWidth, int padding) {
    int x = padding, y = padding, shelfHeight = 0;
    for (PackItem* it : order) {
        if (x + it->width + padding > sheetWidth) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        it->x = x;
        it->y = y;
        x += it->width + padding;
        shelfHeight = std::max(shelfHeight, it->height);
    }
    return y + shelfHeight + padding;
}

}  // namespace

PackResult pack(std::vector<PackItem>& items, int padding) {
    if (items.empty()) return {1, 1};
    std::vector<PackItem*> order;
    long long area = 0;
    int maxWidth = 0;
    for (auto& it : items) {
        if (it.width <= 0 || it.height <= 0) throw std::runtime_error("packer: empty frame " + it.name);
        order.push_back(&it);
        area += static_cast<long long>(it.width + padding) * (it.height + padding);
        maxWidth = std::max(maxWidth, it.width);
    }
    // Tallest first keeps shelves full; the name breaks ties so the layout is stable.
    std::sort(order.begin(), order.end(), [](const PackItem* a, const PackItem* b) {
        if (a->height != b->height) return a->height > b->height;
        if (a->width != b->width) return a->width > b->width;
        return a->name < b->name;
    });
    // The narrowest power-of-two width whose sheet is not taller than twice its width.
    int width = 64;
    while (width < maxWidth + 2 * padding || static_cast<long long>(width) * width < area) width *= 2;
    for (;;) {
        int height = shelfPack(order, width, padding);
        if (height <= 2 * width || width >= 8192) return {width, height};
        width *= 2;
    }
}

}  // namespace assetgen
