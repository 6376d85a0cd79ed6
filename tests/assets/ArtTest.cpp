// Checks of the generated art: sheets, sheet data, loose pictures and the generator itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/ArtPixels.h"
#include "assets/LayoutTestSupport.h"
#include "engine/skeleton/SkeletonData.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using tintara::assettest::readBytes;
using tintara::assettest::readJson;
using tintara::assettest::resDir;
using tintara::assettest::sourceDir;

// The generated resources sit directly in the build folder, so its path is the parent of resDir().
// This relies on resDir() having no trailing slash, since parent_path() would then only drop the
// slash.
fs::path buildDir() { return resDir().parent_path(); }

fs::path assetgenBinary() { return buildDir() / "tools" / "assetgen" / "assetgen"; }

// The sheet tests loop over this list, so an atlas missing here goes unchecked by them. A name
// added here needs a sheet and a frame list in both "hd" and "sd".
const std::vector<std::string> kAtlases = {"imageTexture", "ingameNoelTexture", "ingameTexture", "mainmenuTexture"};

using tintara::assettest::Rect;
using tintara::assettest::SurfacePtr;

// Reads and parses the sheet's JSON again on each call and returns a fresh list. Used directly in
// a range-for, the returned list lives until the loop ends, so references to its frames must not
// be kept beyond that.
std::vector<tintara::assettest::SheetFrame> frames(const std::string& atlas, const std::string& set) {
    return tintara::assettest::sheetFrames(atlas, set);
}

SurfacePtr load(const fs::path& p) { return tintara::assettest::loadPicture(p); }

SDL_Color pixel(SDL_Surface* s, int x, int y) { return tintara::assettest::pixelAt(s, x, y); }

// The mean of r + g + b over rows y0 up to but not including y1, so the scale runs from 0 to 765
// and not to 255. Alpha is ignored. y1 must be greater than y0, as an empty range divides zero by
// zero. A margin of 6 on this scale is 2 steps per colour channel.
double columnBrightness(SDL_Surface* s, int x, int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        SDL_Color c = pixel(s, x, y);
        sum += c.r + c.g + c.b;
    }
    return sum / (y1 - y0);
}

// Waits for the shell to finish and returns its raw status, which on Linux is not the exit code
// itself: exit code 1 comes back as 256. Callers may therefore only compare the result with zero.
int run(const std::string& command) { return std::system(command.c_str()); }

// Inside single quotes the shell leaves spaces and dollar signs alone, so a build path with spaces
// stays one argument. The path itself must not contain a single quote.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

// The renderer scales whole sheets, so frames keep this many transparent pixels between them and
// along the border, where a scaled frame's edge would otherwise pick up its neighbour.
constexpr int kSheetPadding = 2;

TEST(ArtSheets, FramesAreSortedInsideTheSheetAndApart) {
    for (const auto& atlas : kAtlases) {
        for (const std::string set : {"hd", "sd"}) {
            SCOPED_TRACE(atlas + " " + set);
            auto list = frames(atlas, set);
            ASSERT_FALSE(list.empty());
            SurfacePtr sheet = load(resDir() / "gfx" / set / (atlas + ".png"));
            ASSERT_TRUE(sheet) << IMG_GetError();
            for (size_t i = 0; i < list.size(); ++i) {
                const Rect& a = list[i].rect;
                if (i > 0) {
                    // The comparison is strict, so a name listed twice fails as well. It goes by
                    // character code: "%", "+", "," and "." come before the digits, and capitals
                    // before the underscore and small letters.
                    EXPECT_LT(list[i - 1].name, list[i].name) << "frames must be in ascending order of name";
                }
                const int p = kSheetPadding;
                // The padding counts on all four sides. A frame at x 2 that is 86 wide needs a
                // sheet at least 2 + 86 + 2 = 90 pixels wide.
                EXPECT_TRUE(a.x >= p && a.y >= p && a.w > 0 && a.h > 0 && a.x + a.w + p <= sheet->w &&
                            a.y + a.h + p <= sheet->h)
                    << list[i].name << " is not " << p << " px inside its " << sheet->w << "x" << sheet->h << " sheet";
                // Starting at i + 1 compares each pair once and never a frame with itself.
                for (size_t j = i + 1; j < list.size(); ++j) {
                    const Rect& b = list[j].rect;
                    // A gap along one axis is enough, because frames in the same row share their y
                    // range. With a at x 2 and 86 wide, b may start at x 90 or later, which leaves
                    // columns 88 and 89 between them.
                    bool apart = a.x + a.w + p <= b.x || b.x + b.w + p <= a.x || a.y + a.h + p <= b.y ||
                                 b.y + b.h + p <= a.y;
                    EXPECT_TRUE(apart) << list[i].name << " is closer than " << p << " px to " << list[j].name;
                }
            }
        }
    }
}

// Texture memory is the sheets' area: little of it may be empty. Each sheet also stays within the
// largest texture every renderer loads.
TEST(ArtSheets, SheetsAreFilledDensely) {
    for (const auto& atlas : kAtlases)
        for (const std::string set : {"hd", "sd"}) {
            SCOPED_TRACE(atlas + " " + set);
            SurfacePtr sheet = load(resDir() / "gfx" / set / (atlas + ".png"));
            ASSERT_TRUE(sheet) << IMG_GetError();
            EXPECT_LE(std::max(sheet->w, sheet->h), 2048);
            long long used = 0;
            for (const auto& f : frames(atlas, set)) used += static_cast<long long>(f.rect.w) * f.rect.h;
            // The used area is the sum of the frame rectangles, so transparent pixels inside a
            // frame count as used, while the padding and the repeated edges count as empty. A
            // sheet of 1000x1000 needs frames of at least 850,000 pixels in total.
            EXPECT_GE(static_cast<double>(used) / (static_cast<double>(sheet->w) * sheet->h), 0.85)
                << sheet->w << "x" << sheet->h;
        }
}

// Scaling a sheet blends each frame's edge with the pixel beyond it: that pixel repeats the edge,
// so a scaled row of the board has no see-through seam, and everything further out is clear.
TEST(ArtSheets, EdgesAreRepeatedOnePixelOutAndTheRestIsClear) {
    for (const auto& atlas : kAtlases)
        for (const std::string set : {"hd", "sd"}) {
            SCOPED_TRACE(atlas + " " + set);
            SurfacePtr sheet = load(resDir() / "gfx" / set / (atlas + ".png"));
            ASSERT_TRUE(sheet) << IMG_GetError();
            const int w = sheet->w, h = sheet->h;
            // One flag per sheet pixel, set for a frame and the one-pixel ring around it. The
            // search for stray pixels needs the flags of all frames, so it can only run after the
            // loop over them.
            std::vector<char> covered(static_cast<size_t>(w) * h, 0);
            int wrongEdges = 0;
            for (const auto& f : frames(atlas, set)) {
                const Rect& r = f.rect;
                // Both loops start one pixel before the frame and end one past it: a frame at x 10
                // that is 5 wide is walked from column 9 to 15. Frames are at least two pixels
                // apart, so the rings of two neighbours never claim the same pixel.
                for (int y = r.y - 1; y <= r.y + r.h; ++y)
                    for (int x = r.x - 1; x <= r.x + r.w; ++x) {
                        // pixel() does no bounds check of its own, so a ring that reaches over the
                        // border of the sheet has to be skipped before anything is read.
                        if (x < 0 || y < 0 || x >= w || y >= h) continue;
                        covered[static_cast<size_t>(y) * w + x] = 1;
                        const bool ring = x < r.x || y < r.y || x == r.x + r.w || y == r.y + r.h;
                        if (!ring) continue;
                        SDL_Color got = pixel(sheet.get(), x, y);
                        // Clamping finds the frame pixel nearest to the ring pixel. For columns 10
                        // to 14, ring column 9 is compared with column 10, and 15 with 14. A
                        // corner of the ring clamps on both axes and so must repeat the frame's
                        // corner pixel.
                        SDL_Color edge = pixel(sheet.get(), std::clamp(x, r.x, r.x + r.w - 1), std::clamp(y, r.y, r.y + r.h - 1));
                        if (got.r != edge.r || got.g != edge.g || got.b != edge.b || got.a != edge.a) {
                            // Only the first wrong pixel of a sheet is reported with its place,
                            // since one bad frame could otherwise print hundreds of lines. The
                            // rest are still counted for the check after the loop.
                            if (wrongEdges++ == 0) ADD_FAILURE() << f.name << " at " << x << "," << y << " does not repeat its edge";
                        }
                    }
            }
            EXPECT_EQ(wrongEdges, 0);
            int stray = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!covered[static_cast<size_t>(y) * w + x] && pixel(sheet.get(), x, y).a != 0) ++stray;
            EXPECT_EQ(stray, 0) << "pixels drawn away from every frame";
        }
}

// A template that loses a parameter or a glyph draws nothing; every frame must show something in both sets.
// The last frames of the ice breaking, where the shards have all but gone, are faint on purpose.
TEST(ArtSheets, EveryFrameShowsSomething) {
    const std::set<std::string> fadedOut = {"ice1_5.png", "ice2_5.png"};
    for (const auto& atlas : kAtlases)
        for (const std::string set : {"hd", "sd"}) {
            SurfacePtr sheet = load(resDir() / "gfx" / set / (atlas + ".png"));
            ASSERT_TRUE(sheet) << atlas << " " << set;
            for (const auto& f : frames(atlas, set)) {
                if (fadedOut.count(f.name)) continue;
                int opaque = 0;
                // A pixel counts as visible when its alpha is above 40 of 255, so a faint haze
                // alone does not make a frame pass.
                for (int y = f.rect.y; y < f.rect.y + f.rect.h; ++y)
                    for (int x = f.rect.x; x < f.rect.x + f.rect.w; ++x) opaque += pixel(sheet.get(), x, y).a > 40;
                // More than a fiftieth of the frame must be visible. The division is in whole
                // numbers: 86 x 86 = 7396 gives 147, so at least 148 pixels are needed. Below 50
                // pixels of area the bound is 0 and a single visible pixel will do.
                EXPECT_GT(opaque, f.rect.w * f.rect.h / 50) << atlas << " " << set << " " << f.name << " is (nearly) empty";
            }
        }
}

TEST(ArtSheets, FrameRecordsAreUntrimmedAndUnrotated) {
    for (const auto& atlas : kAtlases) {
        json data = readJson(resDir() / "gfx" / (atlas + "_hd.json"));
        for (const auto& f : data["frames"]) {
            SCOPED_TRACE(f["name"].get<std::string>());
            const auto& r = f["textureRect"];
            // Whole JSON objects are compared, so a missing key or an extra one fails just like a
            // wrong number. An untrimmed frame has its colour rectangle at 0,0 and as large as the
            // frame itself.
            EXPECT_EQ(f["spriteColorRect"], (json{{"x", 0}, {"y", 0}, {"width", r["width"]}, {"height", r["height"]}}));
            EXPECT_EQ(f["spriteSourceSize"], (json{{"width", r["width"]}, {"height", r["height"]}}));
            EXPECT_EQ(f["spriteTrimmed"], false);
            EXPECT_EQ(f["textureRotated"], false);
        }
    }
}

TEST(ArtSheets, SdFramesAreHdHalvedRoundedUp) {
    for (const auto& atlas : kAtlases) {
        auto hd = frames(atlas, "hd");
        auto sd = frames(atlas, "sd");
        // The two lists are paired by index below, so their lengths must agree before sd[i] is
        // read. Both are sorted by name, which puts the same picture at the same place in each.
        ASSERT_EQ(hd.size(), sd.size()) << atlas;
        for (size_t i = 0; i < hd.size(); ++i) {
            ASSERT_EQ(hd[i].name, sd[i].name) << atlas;
            // Adding 1 before the whole-number division rounds up: 85 becomes 43 and 31 becomes
            // 16, while an even 86 becomes 43 as well.
            EXPECT_EQ(sd[i].rect.w, (hd[i].rect.w + 1) / 2) << hd[i].name;
            EXPECT_EQ(sd[i].rect.h, (hd[i].rect.h + 1) / 2) << hd[i].name;
        }
    }
}

TEST(ArtSheets, NoNameIsInTwoAtlases) {
    std::map<std::string, std::string> owner;
    for (const auto& atlas : kAtlases)
        for (const auto& f : frames(atlas, "hd")) {
            // emplace() leaves an existing entry alone, so on a clash it->second is still the
            // atlas that listed the name first. A name listed twice in one atlas fails too, and
            // the message then shows that atlas twice.
            auto [it, fresh] = owner.emplace(f.name, atlas);
            EXPECT_TRUE(fresh) << f.name << " is in " << it->second << " and " << atlas;
        }
}

// Every sprite name the game asks for, by the screen that asks; each must be a frame of exactly one atlas.
TEST(ArtSheets, EveryNameTheGameAsksForIsInExactlyOneAtlas) {
    // This list is kept by hand. A sprite name that the game starts to use has to be added here,
    // or to one of the loops below, before the test can notice that its frame is missing.
    std::vector<std::string> names = {
        // in-game: board, cells, guide and bottom lines, timer bar, displays, banners, result and stamp
        "row.png", "bonus_clock.png", "top_bar_bg.png", "top_bar_grey.png", "level.png", "slowtime.png",
        "score.png", "combo_label.png", "level_up.png", "ammo.png", "star_0.png", "star_1.png", "star_2.png",
        "new_1.png", "new_2.png",
        // popups, pause menu and result
        "best.png", "bg_popup.png", "checkbox1.png", "checkbox2.png", "facebook_normal.png", "gameover.png",
        "gameover_text.png", "mainmenu_normal.png", "noti_bg.png", "rank.png", "resume_normal.png",
        "retry_normal.png", "share_label.png", "tip_board.png", "tip_close_active.png", "tip_close_normal.png",
        "yourname.png", "yourscore.png",
        // menu, wallpaper and help
        "alltime_highscore.png", "bgm_off.png", "bgm_on.png", "bottom_small.png", "bottombar_.png", "btnEdit.png",
        "cancel_normal.png", "howto.png", "exit_active.png", "exit_normal.png", "live_cyan.png", "live_green.png",
        "live_purple.png", "live_red.png", "live_yellow.png"};
    // Five colours with six suffixes give 30 names, from "red.png" and "red_active.png" to
    // "purple_bottom.png".
    for (const std::string color : {"red", "green", "blue", "orange", "purple"})
        for (const std::string suffix : {".png", "_active.png", "_bonus.png", "_next.png", "_line.png", "_bottom.png"})
            names.push_back(color + suffix);
    for (const std::string color : {"red", "green", "blue", "orange", "purple"}) names.push_back("top_bar_" + color + ".png");
    for (const std::string letter : {"r", "g", "b", "o", "p"}) names.push_back("bonus_effect_" + letter + ".png");
    for (const std::string bonus : {"cross", "spiral", "bubble", "ammo", "x5"}) {
        names.push_back("label_" + bonus + ".png");
        names.push_back("content_" + bonus + ".png");
    }
    for (int layer = 1; layer <= 2; ++layer)
        for (int k = 1; k <= 5; ++k) names.push_back("ice" + std::to_string(layer) + "_" + std::to_string(k) + ".png");
    // The bitmap fonts: a glyph per character, named prefix + character + suffix.
    struct Font {
        std::string prefix, suffix, characters;
    };
    // The character stands between prefix and suffix, so "7" gives "7_score.png" in the first font
    // and "score_7.png" in the second. A full stop is used as it is, which makes "score_..png" a
    // correct name with two dots. The sets differ: only the first has "," and "%", and only the
    // second has "x".
    for (const Font& f : {Font{"", "_score.png", "0123456789+.,%"}, Font{"score_", ".png", "0123456789+.x"},
                          Font{"bonus_", ".png", "0123456789+."}, Font{"combo_", ".png", "0123456789+."},
                          Font{"", "_next.png", "0123456789"}})
        for (char c : f.characters) names.push_back(f.prefix + std::string(1, c) + f.suffix);

    // Collects all holders of a name instead of stopping at the first, so the check can tell a
    // missing frame (0) from one held more than once (2 or more).
    std::map<std::string, std::vector<std::string>> holders;
    for (const auto& atlas : kAtlases)
        for (const auto& f : frames(atlas, "hd")) holders[f.name].push_back(atlas);
    for (const auto& name : names) {
        auto it = holders.find(name);
        EXPECT_TRUE(it != holders.end() && it->second.size() == 1)
            << name << " is in " << (it == holders.end() ? 0 : it->second.size()) << " atlases";
    }
}

TEST(ArtSheets, ClosedAtlasesHoldExactlyTheirFrames) {
    auto names = [](const std::string& atlas) {
        std::vector<std::string> out;
        for (const auto& f : frames(atlas, "hd")) out.push_back(f.name);
        return out;
    };
    // The vectors are compared whole, so order and count matter too. A sprite added to or taken
    // from either of these two atlases must be changed here as well, at its sorted place.
    EXPECT_EQ(names("imageTexture"),
              (std::vector<std::string>{"best.png", "bg_popup.png", "checkbox1.png", "checkbox2.png",
                                        "facebook_normal.png", "gameover.png", "gameover_text.png",
                                        "mainmenu_normal.png", "noti_bg.png", "rank.png", "resume_normal.png",
                                        "retry_normal.png", "share_label.png", "tip_board.png",
                                        "tip_close_active.png", "tip_close_normal.png", "yourname.png",
                                        "yourscore.png"}));
    EXPECT_EQ(names("ingameNoelTexture"),
              (std::vector<std::string>{"ice1_1.png", "ice1_2.png", "ice1_3.png", "ice1_4.png", "ice1_5.png",
                                        "ice2_1.png", "ice2_2.png", "ice2_3.png", "ice2_4.png", "ice2_5.png"}));
}

TEST(ArtSheets, OpenAtlasesBeginWithTheirEightFrames) {
    struct Case {
        std::string atlas;
        // Keeping these apart leaves `begins` as the eight frames proper. The four characters "%",
        // "+", "," and "." have lower codes than "0", so their glyphs come first in a sorted
        // sheet.
        std::vector<std::string> leading;  // glyphs that sort before the first of the eight
        std::vector<std::string> begins;
    };
    const std::vector<Case> cases = {
        {"ingameTexture",
         {"%_score.png", "+_score.png", ",_score.png", "._score.png"},
         {"0_next.png", "0_score.png", "1_next.png", "1_score.png", "2_next.png", "2_score.png", "3_next.png",
          "3_score.png"}},
        {"mainmenuTexture",
         {},
         {"alltime_highscore.png", "bgm_off.png", "bgm_on.png", "blue_line.png", "bottom_small.png",
          "bottombar_.png", "btnEdit.png", "cancel_normal.png"}},
    };
    for (const auto& c : cases) {
        auto list = frames(c.atlas, "hd");
        std::vector<std::string> want = c.leading;
        want.insert(want.end(), c.begins.begin(), c.begins.end());
        ASSERT_GE(list.size(), want.size()) << c.atlas;
        // Only the start of the list is fixed, here 4 + 8 = 12 frames for ingameTexture and 8 for
        // mainmenuTexture. Sprites may be added freely as long as their names sort after those.
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(list[i].name, want[i]) << c.atlas << " frame " << i + 1;
        }
    }
}

TEST(ArtSheets, NamedFramesHaveTheirHdSizes) {
    std::map<std::string, std::pair<int, int>> want = {
        {"bg_popup.png", {365, 249}},     {"best.png", {70, 18}},           {"mainmenu_normal.png", {310, 86}},
        {"resume_normal.png", {310, 86}}, {"retry_normal.png", {310, 86}},  {"red.png", {86, 86}},
        {"green_active.png", {86, 86}},   {"purple_bonus.png", {86, 86}},   {"bonus_clock.png", {86, 86}}};
    for (int i = 1; i <= 5; ++i) {
        // The ice is 85 pixels wide and high, one less than the 86 of the cells listed above. Both
        // halve to 43 on "sd" because of the rounding up.
        want["ice1_" + std::to_string(i) + ".png"] = {85, 85};
        want["ice2_" + std::to_string(i) + ".png"] = {85, 85};
    }
    for (char d = '0'; d <= '9'; ++d) {
        want[std::string(1, d) + "_next.png"] = {31, 31};
    }
    // The digits of every number are drawn at the height they are shown (32 with
    // their rim at the hd size), each as wide as its character: a 1 narrower than a 4.
    const auto glyphWidth = [&](char c) {
        for (const auto& atlas : kAtlases)
            for (const auto& f : frames(atlas, "hd"))
                if (f.name == std::string(1, c) + "_score.png") {
                    EXPECT_EQ(f.rect.h, 32) << f.name;
                    return f.rect.w;
                }
        ADD_FAILURE() << c << "_score.png is missing";
        return 0;
    };
    EXPECT_LT(glyphWidth('1'), glyphWidth('4'));
    EXPECT_LT(glyphWidth(','), glyphWidth('0'));
    EXPECT_GT(glyphWidth('%'), glyphWidth('0'));
    // Keyed by name alone, so if two atlases held the same name the later one would replace the
    // first. NoNameIsInTwoAtlases rules that out.
    std::map<std::string, Rect> all;
    for (const auto& atlas : kAtlases)
        for (const auto& f : frames(atlas, "hd")) all[f.name] = f.rect;
    for (const auto& [name, size] : want) {
        auto it = all.find(name);
        // This has to end the test and not merely record a failure, because the lines after it
        // read through the iterator.
        ASSERT_NE(it, all.end()) << name;
        EXPECT_EQ(it->second.w, size.first) << name;
        EXPECT_EQ(it->second.h, size.second) << name;
    }
}

TEST(ArtSheets, IceAnimationsRunOverFiveConsecutiveFrames) {
    json anim = readJson(resDir() / "gfx" / "ingameNoelTexture_anim.json");
    auto list = frames("ingameNoelTexture", "hd");
    for (const std::string name : {"ice1", "ice2"}) {
        SCOPED_TRACE(name);
        const json& d = anim[name + "_anim"];
        EXPECT_EQ(d["prefix"], name + "_");
        EXPECT_EQ(d["suffix"], ".png");
        EXPECT_EQ(d["frameCount"], 5);
        EXPECT_EQ(d["time"], 750);
        EXPECT_EQ(d["loopCount"], 1);
        auto first = std::find_if(list.begin(), list.end(), [&](auto& f) { return f.name == name + "_1.png"; });
        ASSERT_LE(first + 5, list.end());
        // The names must follow each other in the sorted list, which holds for one-digit numbers
        // only: "ice1_10.png" would sort between "ice1_1.png" and "ice1_2.png".
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(first[k].name, name + "_" + std::to_string(k + 1) + ".png");
        }
    }
}

// The ice lies on a rounded cell: nothing of it (no square corner, no shard) shows outside the
// cell's rounded outline, in any frame of the breaking.
TEST(ArtSheets, IceStaysInsideTheRoundedCell) {
    for (const std::string set : {"hd", "sd"}) {
        SurfacePtr sheet = load(resDir() / "gfx" / set / "ingameNoelTexture.png");
        ASSERT_TRUE(sheet);
        for (const auto& f : frames("ingameNoelTexture", set)) {
            SCOPED_TRACE(set + " " + f.name);
            // The outline scales with the frame: m is its distance from the frame's edge and r the
            // radius of its corners. At a width of 85 they are 3.825 and 14.45. The width also
            // stands in for the height below, so the frames must be square.
            const double w = f.rect.w, m = w * 0.045, r = w * 0.17;
            int outside = 0;
            for (int y = 0; y < f.rect.h; ++y)
                for (int x = 0; x < f.rect.w; ++x) {
                    // Distance beyond the rounded outline, from the pixel's centre.
                    const double px = x + 0.5, py = y + 0.5;
                    // Clamps the pixel to the inner square that is m + r away from the edges,
                    // 18.275 to 66.725 at a width of 85. Next to a straight side only one axis
                    // differs, so the distance is measured straight across. Near a corner both
                    // differ, and the limit becomes an arc.
                    const double cx = std::clamp(px, m + r, w - m - r), cy = std::clamp(py, m + r, w - m - r);
                    // Negative inside the outline and positive outside. For the corner pixel 0,0
                    // at a width of 85, both offsets are 17.775, the distance is about 25.1, and
                    // about 10.7 is left after taking off r, so that pixel must be clear.
                    const double beyond = std::hypot(px - cx, py - cy) - r;
                    // One pixel of distance and an alpha of 16 are tolerated, so a softened edge
                    // on the outline does not count as ice outside the cell.
                    if (beyond > 1.0 && pixel(sheet.get(), f.rect.x + x, f.rect.y + y).a > 16) ++outside;
                }
            EXPECT_EQ(outside, 0) << "pixels of ice outside the cell";
        }
    }
}

TEST(ArtLoose, EveryPictureExistsInBothSetsAtHalfSize) {
    // A size of {0, 0} means that the "hd" size is not fixed here: such a picture only has to
    // exist in both sets and be halved correctly.
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"main_bg.jpg", {640, 960}},      {"help_board.png", {0, 0}},    {"helpContent_1.png", {0, 0}},
        {"helpContent_2.png", {0, 0}},    {"helpContent_3.png", {0, 0}}, {"helpContent_6.png", {0, 0}},
        {"frozen_mode_btn_normal.png", {0, 0}}, {"mask_default.png", {554, 554}}, {"mask_timer.png", {388, 36}}};
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        SurfacePtr hd = load(resDir() / "gfx/image/hd" / name);
        SurfacePtr sd = load(resDir() / "gfx/image/sd" / name);
        ASSERT_TRUE(hd && sd) << IMG_GetError();
        if (size.first) {
            EXPECT_EQ(hd->w, size.first);
            EXPECT_EQ(hd->h, size.second);
        }
        EXPECT_EQ(sd->w, (hd->w + 1) / 2);
        EXPECT_EQ(sd->h, (hd->h + 1) / 2);
    }
}

TEST(ArtLoose, DefaultMaskIsOpaqueWhite) {
    SurfacePtr m = load(resDir() / "gfx/image/hd/mask_default.png");
    ASSERT_TRUE(m);
    // Samples every seventh pixel in both directions. With the width of 554 that is columns 0, 7
    // and so on up to 553, so the first and the last column are both included.
    for (int y = 0; y < m->h; y += 7)
        for (int x = 0; x < m->w; x += 7) {
            SDL_Color c = pixel(m.get(), x, y);
            ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) << x << "," << y;
        }
}

// The wallpaper's streaks run along the lanes of the background grid, so each lane must be a line.
TEST(ArtLoose, BackgroundGridLinesLieUnderEveryStreakLane) {
    struct Case {
        std::string set;
        double pitch, colX, rowY;
    };
    for (const Case& c : {Case{"hd", 19, 10, 7}, Case{"sd", 9.5, 5, 3.5}}) {
        SCOPED_TRACE(c.set);
        SurfacePtr bg = load(resDir() / "gfx/image" / c.set / "main_bg.jpg");
        ASSERT_TRUE(bg);
        ASSERT_EQ(bg->w, c.set == "hd" ? 640 : 320);
        double cx = bg->w / 2.0, cy = bg->h / 2.0;
        for (int k = 1; k <= 10; ++k) {
            int col = k * 3 - 17;
            // Worked for k = 1 on "hd": col is -14, so x = 320 + 10 - 15 * 19 = 45. On "sd" it is
            // 160 + 5 - 15 * 9.5 = 22.5, and the cast below picks pixel 22. Lanes are three grid
            // columns apart, and k = 10 ends at x 558 on "hd", still inside the picture.
            double x = cx + c.colX + (col - 1) * c.pitch;
            int onLine = static_cast<int>(x);  // the pixel the line covers
            // Half a pitch further on lies the middle between two grid lines, which gives the
            // local background to compare with. A picture that is brighter on one side therefore
            // does not upset the test.
            int between = static_cast<int>(x + c.pitch / 2);
            double line = columnBrightness(bg.get(), onLine, bg->h / 4, bg->h * 3 / 4);
            double gap = columnBrightness(bg.get(), between, bg->h / 4, bg->h * 3 / 4);
            EXPECT_GT(line, gap + 6) << "lane of grid column " << col << " at x " << x;
        }
        // Rows: the same test on a transposed sample.
        for (int k = 1; k <= 12; ++k) {
            int row = k * 4 - 25;
            // For k = 1 on "hd", row is -21 and y = 480 + 7 - 22 * 19 = 69. For k = 12 it is 905,
            // and the sample between the lines at 914 is still above the bottom edge at 960.
            double y = cy + c.rowY + (row - 1) * c.pitch;
            auto rowBrightness = [&](int py) {
                double sum = 0;
                for (int px = bg->w / 4; px < bg->w * 3 / 4; ++px) {
                    SDL_Color p = pixel(bg.get(), px, py);
                    sum += p.r + p.g + p.b;
                }
                // The loop covers the middle half of the row, 160 up to 480 on "hd", which is
                // exactly w / 2 columns because both widths divide by four. The result is on the
                // same 0 to 765 scale as columnBrightness().
                return sum / (bg->w / 2);
            };
            EXPECT_GT(rowBrightness(static_cast<int>(y)), rowBrightness(static_cast<int>(y + c.pitch / 2)) + 6)
                << "lane of grid row " << row << " at y " << y;
        }
    }
}

// On "sd" the grid's pitch is 9.5 pixels; every line still falls on one whole pixel column, so the
// lines look alike instead of alternating sharp and blurred.
TEST(ArtLoose, BackgroundGridLinesAreEvenAndSharpInBothSets) {
    struct Case {
        std::string set;
        double pitch, colX;
    };
    for (const Case& c : {Case{"hd", 19, 10}, Case{"sd", 9.5, 5}}) {
        SCOPED_TRACE(c.set);
        SurfacePtr bg = load(resDir() / "gfx/image" / c.set / "main_bg.jpg");
        ASSERT_TRUE(bg);
        const int y0 = bg->h / 4, y1 = bg->h * 3 / 4;
        std::vector<double> contrasts;
        // Takes 25 neighbouring columns and not only the streak lanes. On "sd", x is a whole
        // number for odd columns and ends in .5 for even ones, so both kinds of position are
        // tested.
        for (int col = -12; col <= 12; ++col) {
            const double x = bg->w / 2.0 + c.colX + (col - 1) * c.pitch;
            const int on = static_cast<int>(x);
            const double gap = columnBrightness(bg.get(), static_cast<int>(x + c.pitch / 2), y0, y1);
            const double line = columnBrightness(bg.get(), on, y0, y1) - gap;
            const double side = std::max(columnBrightness(bg.get(), on - 1, y0, y1), columnBrightness(bg.get(), on + 1, y0, y1)) - gap;
            // Both values are contrasts above the gap. With a gap of 60 and a line of 90 the
            // contrast is 30, so the brighter neighbour must stay below 60 + 12 = 72. A line
            // spread evenly over two pixels would have a neighbour as bright as itself and fail.
            EXPECT_LT(side, line * 0.4) << "grid column " << col << " at x " << x << " is blurred over two pixels";
            contrasts.push_back(line);
        }
        // lo and hi point into `contrasts`, which must stay unchanged while they are in use. The
        // faintest line has to keep more than three quarters of the strongest one's contrast.
        const auto [lo, hi] = std::minmax_element(contrasts.begin(), contrasts.end());
        EXPECT_GT(*lo, *hi * 0.75) << "grid lines of uneven strength";
    }
}

// Each region of the logo's skeleton shows the loose picture named after it, drawn at the region's size.
TEST(ArtLoose, LogoRegionsHaveTheirPicturesAtTheirSizes) {
    fs::path skeleton = sourceDir() / "res" / "skeleton" / "logo_quillon_skeleton.json";
    if (!fs::exists(skeleton)) GTEST_SKIP() << "no logo skeleton at " << skeleton;
    const auto data = engine::skeleton::loadSkeletonData(skeleton.string());
    int regions = 0;
    for (const auto& skin : data->skins)
        for (const auto& [key, region] : skin.attachments) {
                // The key holds a slot index and the attachment's name. The index is turned into
                // the slot's name here so that a failure can be found in the skeleton.
                SCOPED_TRACE(skin.name + "/" + data->slots[static_cast<std::size_t>(key.first)].name + "/" + key.second);
                ++regions;
                // The file comes from region.path and not from the attachment's name in the key,
                // so several attachments may share one picture.
                SurfacePtr hd = load(resDir() / "gfx/image/hd" / (region.path + ".png"));
                SurfacePtr sd = load(resDir() / "gfx/image/sd" / (region.path + ".png"));
                ASSERT_TRUE(hd && sd) << IMG_GetError();
                EXPECT_EQ(hd->w, static_cast<int>(region.width));
                EXPECT_EQ(hd->h, static_cast<int>(region.height));
                EXPECT_EQ(sd->w, (hd->w + 1) / 2);
                EXPECT_EQ(sd->h, (hd->h + 1) / 2);
            }
    // Without this the test would pass on a skeleton whose skins hold no attachments, as the loop
    // would check nothing.
    EXPECT_GT(regions, 0);
}

TEST(ArtGenerator, WritesTheSameBytesTwice) {
    ASSERT_TRUE(fs::exists(assetgenBinary())) << assetgenBinary();
    // The process id keeps two test runs at the same time out of each other's folder. Ids are
    // reused, so remains of an earlier run are removed first, or they would be compared as if they
    // were fresh output.
    fs::path tmp = fs::temp_directory_path() / ("tintara-art-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    ASSERT_EQ(run(quoted(assetgenBinary()) + " --src " + quoted(sourceDir() / "res") + " --out " + quoted(tmp) +
                  " --all"),
              0);
    int compared = 0;
    // Walks the fresh output and looks up each file under the same relative path in the build's
    // resources. The second of the two runs compared is thus the one that the build itself made.
    for (const auto& e : fs::recursive_directory_iterator(tmp / "gfx")) {
        if (!e.is_regular_file()) continue;
        fs::path rel = fs::relative(e.path(), tmp);
        ASSERT_TRUE(fs::exists(resDir() / rel)) << rel;
        EXPECT_TRUE(readBytes(e.path()) == readBytes(resDir() / rel)) << rel << " differs between two runs";
        ++compared;
    }
    EXPECT_GT(compared, 0);
    fs::remove_all(tmp);
}

// The build reruns an atlas only when a file in its dependency list changes, so the list must name
// exactly the templates and glyphs the atlas is drawn from.
TEST(ArtGenerator, DepfileNamesTheArtFilesAnAtlasReads) {
    fs::path tmp = fs::temp_directory_path() / ("tintara-art-dep-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    // The folder does not exist at this point, so the generator has to create it for the
    // dependency list. The last argument is the target name to write into that list, and it need
    // not be a real file.
    ASSERT_EQ(run(quoted(assetgenBinary()) + " --src " + quoted(sourceDir() / "res") + " --out " + quoted(tmp) +
                  " --atlas ingameNoelTexture --depfile " + quoted(tmp / "noel.d") + " out/noel.png"),
              0);
    std::string dep = readBytes(tmp / "noel.d");
    // rfind() with position 0 can match only at the very start, so this tests that the list begins
    // with the target and a colon.
    EXPECT_EQ(dep.rfind("out/noel.png:", 0), 0u) << dep;
    EXPECT_NE(dep.find("/templates/ice.svg"), std::string::npos) << dep;
    // This atlas holds nothing but ice frames, so the cell template must not appear. A list that
    // simply named all templates would pass the check above and fail here.
    EXPECT_EQ(dep.find("/templates/cell.svg"), std::string::npos) << dep;
    fs::remove_all(tmp);
}

TEST(ArtGenerator, RefusesAnAtlasThatBreaksItsOrder) {
    // A sprite sorting before "cancel_normal.png" may not join mainmenuTexture.
    fs::path tmp = fs::temp_directory_path() / ("tintara-art-bad-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "res");
    // Works on a copy of the art folder, because the sprite list is overwritten below and the
    // source tree must stay as it is.
    fs::copy(sourceDir() / "res" / "art", tmp / "res" / "art", fs::copy_options::recursive);
    {
        // Replaces the whole list with one entry. "btn_play.png" sorts after "btnEdit.png", as "_"
        // has a higher code than "E", and before "cancel_normal.png", so it would push that frame
        // out of the first eight. The braces close the stream, which writes the text out before
        // the generator reads it.
        std::ofstream ui(tmp / "res" / "art" / "ui-sprites.json", std::ios::trunc);
        ui << R"([{"name": "btn_play.png", "atlas": "mainmenuTexture", "template": "button",
                   "width": 310, "height": 86, "label": "PLAY"}])";
    }
    EXPECT_NE(run(quoted(assetgenBinary()) + " --src " + quoted(tmp / "res") + " --check 2>/dev/null"), 0);
    fs::remove_all(tmp);
}

TEST(ArtGenerator, MockupsOfEveryLayoutHaveTheirProfileSize) {
    fs::path gui = resDir() / "ZephraGUI";
    if (!fs::is_directory(gui)) GTEST_SKIP() << "no layouts in " << gui;
    fs::path tmp = fs::temp_directory_path() / ("tintara-mock-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    int layouts = 0;
    // The layouts, and the screens built in code that the art folder describes in the same format.
    std::vector<fs::path> files;
    for (const fs::path& dir : {gui, sourceDir() / "res/art/screens"})
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".gui") files.push_back(e.path());
    for (const fs::path& file : files) {
        ++layouts;
        SCOPED_TRACE(file.filename().string());
        json layout = readJson(file);
        // The size profile is looked up beside the layouts even for a screen from the art folder,
        // so both kinds share one set of profiles.
        json profile = readJson(gui / (layout["resolution"].get<std::string>() + ".resolution"));
        fs::path out = tmp / (file.stem().string() + ".png");
        // A non-zero status means a sprite of the layout (or of the samples drawn at its placeholders)
        // is missing.
        EXPECT_EQ(run(quoted(assetgenBinary()) + " --mockup " + quoted(file) + " " + quoted(out) + " --res " +
                      quoted(resDir()) + " --samples " + quoted(sourceDir() / "res/art/mockup-samples.json")),
                  0);
        SurfacePtr pic = load(out);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->w, profile["width"].get<int>());
        EXPECT_EQ(pic->h, profile["height"].get<int>());
    }
    // Guards against a pass with nothing checked, when the folders exist but hold no ".gui" file.
    EXPECT_GT(layouts, 0);
    fs::remove_all(tmp);
}
