// The sheet packer on small sets of frames: placement rules, density, determinism and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Packer.h"

namespace {

using assetgen::PackItem;
using assetgen::PackResult;

// n frames of one size, named prefix0, prefix1, ...
std::vector<PackItem> many(const std::string& prefix, int n, int w, int h) {
    std::vector<PackItem> out;
    for (int i = 0; i < n; ++i) out.push_back({prefix + std::to_string(i), w, h});
    return out;
}

std::vector<PackItem> join(std::vector<std::vector<PackItem>> parts) {
    std::vector<PackItem> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A mix like the game's sheets: a few large panels, rows of buttons, many cells and small marks.
std::vector<PackItem> gameLike() {
    return join({many("panel", 1, 520, 640), many("bar", 1, 640, 140), many("banner", 5, 440, 150),
                 many("button", 5, 400, 90), many("label", 6, 388, 36), many("cell", 16, 86, 86),
                 many("gem", 13, 48, 64), many("digit", 24, 40, 52), many("dot", 12, 17, 20),
                 many("rail", 2, 16, 120)});
}

long long frameArea(const std::vector<PackItem>& items) {
    long long a = 0;
    for (const auto& it : items) a += static_cast<long long>(it.width) * it.height;
    return a;
}

// Every frame inside the sheet with `padding` to the border, and `padding` clear between any two.
void expectPlacedApart(const std::vector<PackItem>& items, PackResult sheet, int padding) {
    for (size_t i = 0; i < items.size(); ++i) {
        const PackItem& a = items[i];
        EXPECT_TRUE(a.x >= padding && a.y >= padding && a.x + a.width + padding <= sheet.width &&
                    a.y + a.height + padding <= sheet.height)
            << a.name << " at " << a.x << "," << a.y << " is not " << padding << " px inside its " << sheet.width
            << "x" << sheet.height << " sheet";
        for (size_t j = i + 1; j < items.size(); ++j) {
            const PackItem& b = items[j];
            bool apart = a.x + a.width + padding <= b.x || b.x + b.width + padding <= a.x ||
                         a.y + a.height + padding <= b.y || b.y + b.height + padding <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name << " are closer than " << padding << " px";
        }
    }
}

struct Case {
    const char* what;
    std::vector<PackItem> items;
    int padding;
};

std::vector<Case> cases() {
    return {
        {"one frame", many("a", 1, 30, 20), 2},
        {"one frame without padding", many("a", 1, 30, 20), 0},
        {"identical squares", many("sq", 25, 31, 31), 2},
        {"a wide and a tall frame", join({many("wide", 1, 300, 10), many("tall", 1, 10, 300)}), 3},
        {"the game's mix", gameLike(), 2},
        {"the game's mix without padding", gameLike(), 0},
        {"slivers and a block", join({many("sliver", 9, 1, 97), many("block", 1, 97, 97)}), 1},
    };
}

}  // namespace

TEST(Packer, PlacesEveryFrameInsideTheSheetWithItsPadding) {
    for (auto c : cases()) {
        SCOPED_TRACE(c.what);
        PackResult r = assetgen::pack(c.items, c.padding);
        EXPECT_LE(std::max(r.width, r.height), assetgen::kMaxSheetSide);
        expectPlacedApart(c.items, r, c.padding);
    }
}

// The layout, not just its size, depends only on the frames: a rebuild with the frames listed in
// another order writes the same sheet.
TEST(Packer, LayoutDoesNotDependOnTheOrderOfTheFrames) {
    for (auto c : cases()) {
        SCOPED_TRACE(c.what);
        std::vector<PackItem> first = c.items;
        PackResult a = assetgen::pack(first, c.padding);
        std::vector<PackItem> second = c.items;
        std::reverse(second.begin(), second.end());
        std::rotate(second.begin(), second.begin() + second.size() / 3, second.end());
        PackResult b = assetgen::pack(second, c.padding);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        std::map<std::string, std::pair<int, int>> at;
        for (const auto& it : first) at[it.name] = {it.x, it.y};
        for (const auto& it : second) EXPECT_EQ(at[it.name], std::make_pair(it.x, it.y)) << it.name;
    }
}

TEST(Packer, FillsTheSheetDensely) {
    // Sixteen cells that tile a square exactly leave no gap at all.
    auto tiles = many("t", 16, 62, 62);
    PackResult r = assetgen::pack(tiles, 2);
    EXPECT_EQ(r.width * r.height, 258 * 258) << r.width << "x" << r.height;

    // Shelves leave the space beside the tall panels empty; a dense packing fills it.
    auto mix = gameLike();
    PackResult m = assetgen::pack(mix, 2);
    double fill = static_cast<double>(frameArea(mix)) / (static_cast<double>(m.width) * m.height);
    EXPECT_GE(fill, 0.85) << m.width << "x" << m.height;
}

TEST(Packer, KeepsToTheLargestSheetSide) {
    // 36 frames of 300 x 300 fit six by six into 1806 px only when packed edge to edge.
    auto squares = many("s", 36, 300, 300);
    PackResult r = assetgen::pack(squares, 1, 1807);
    EXPECT_LE(std::max(r.width, r.height), 1807);
    expectPlacedApart(squares, r, 1);
}

TEST(Packer, RefusesWhatNoSheetCanHold) {
    struct Refusal {
        const char* what;
        std::vector<PackItem> items;
        int padding;
        int maxSide;
    };
    const std::vector<Refusal> refusals = {
        {"an empty frame", join({many("ok", 2, 10, 10), many("empty", 1, 0, 10)}), 2, 2048},
        {"a frame wider than the largest sheet with its padding", many("wide", 1, 2045, 10), 2, 2048},
        {"one frame more than the largest sheet holds", many("s", 37, 300, 300), 1, 1807},
        {"a negative padding", many("a", 1, 10, 10), -1, 2048},
    };
    for (auto r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_THROW(assetgen::pack(r.items, r.padding, r.maxSide), std::runtime_error);
    }
}
