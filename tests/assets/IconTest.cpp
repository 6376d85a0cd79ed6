// The application's icon is the game's own cells on its plate, at every size.
#include <gtest/gtest.h>

#include <map>

#include "assets/ArtPixels.h"

namespace tintara::assettest {
namespace {

// The palette's fills by colour name, from the art manifest.
std::map<std::string, SDL_Color> paletteFills() {
  std::map<std::string, SDL_Color> fills;
  const nlohmann::json manifest = readJson(sourceDir() / "res/art/manifest.json");
  for (const auto& p : manifest["palette"]) {
    const std::string hex = p["base"];
    // Skips the one leading character, then reads two hex digits per channel: "#1a2b3c" gives 26,
    // 43, 60. std::stoi throws if no hex digit is there.
    auto channel = [&](int i) { return static_cast<Uint8>(std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16)); };
    fills[p["color"]] = {channel(0), channel(1), channel(2), 255};
  }
  return fills;
}

// Compares squared RGB distance and ignores alpha. On a tie the name first in map order wins, and
// an empty map gives an empty string.
std::string nearestFill(const std::map<std::string, SDL_Color>& fills, SDL_Color c) {
  std::string best;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first fill is always
  // taken.
  int bestDistance = 1 << 30;
  for (const auto& [name, f] : fills) {
    const int d = (c.r - f.r) * (c.r - f.r) + (c.g - f.g) * (c.g - f.g) + (c.b - f.b) * (c.b - f.b);
    if (d < bestDistance) bestDistance = d, best = name;
  }
  return best;
}

TEST(AppIcon, FourCellsOfThePaletteOnARoundedPlateAtEverySize) {
  const auto fills = paletteFills();
  // Entries sharing a colour name collapse into one key, so a duplicate in the manifest also
  // changes this count.
  ASSERT_EQ(fills.size(), 5u);
  const std::filesystem::path hicolor = std::filesystem::path(TINTARA_TEST_BUILD_DIR) / "icons/hicolor";
  struct Picture {
    std::filesystem::path path;
    int size;
  } pictures[] = {{resDir() / "icon.png", 128},
                  {hicolor / "16x16/apps/tintara.png", 16},
                  {hicolor / "48x48/apps/tintara.png", 48},
                  {hicolor / "512x512/apps/tintara.png", 512}};
  // The left of each cell's face, clear of its shape and gloss, as fractions of the icon.
  struct Cell {
    const char* color;
    double x, y;
  } cells[] = {{"red", 0.17, 0.26}, {"blue", 0.57, 0.26}, {"orange", 0.17, 0.66}, {"green", 0.57, 0.66}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.path.string());
    SurfacePtr icon = loadPicture(p.path);
    // A picture that fails to load ends the whole test here, before the null pointer is read;
    // later sizes go unchecked.
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->w, p.size);
    EXPECT_EQ(icon->h, p.size);
    EXPECT_EQ(pixelAt(icon.get(), 0, 0).a, 0) << "the plate's corners are rounded off";
    EXPECT_EQ(pixelAt(icon.get(), p.size / 2, p.size / 2).a, 255);
    for (const Cell& c : cells) {
      // The cast truncates: red is sampled at (2, 4) in the 16 pixel icon and at (87, 133) in the
      // 512 one.
      const SDL_Color px = pixelAt(icon.get(), static_cast<int>(c.x * p.size), static_cast<int>(c.y * p.size));
      EXPECT_EQ(nearestFill(fills, px), c.color) << "at " << c.x << ", " << c.y;
    }
  }
}

}  // namespace
}  // namespace tintara::assettest
