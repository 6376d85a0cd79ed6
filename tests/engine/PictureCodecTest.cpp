// The game's pictures are decoded by libpng and libjpeg straight into ARGB:
// every pixel must be what SDL_image (the tests' reference decoder) gives,
// for the game's own files and for the PNG layouts other tools write.
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/display/PictureCodec.h"

namespace fs = std::filesystem;

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Binary mode keeps each byte as stored, with no line-end translation. A file that cannot be
// opened gives an empty string, not an error, so a caller that needs content has to check for it.
std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The memory stream reads from `bytes` in place, so the string must outlive the load; the final 1
// lets SDL_image close the stream itself, on failure too. Whatever layout the loader picks is then
// converted to ARGB8888, because `difference` compares raw pixel words and wants equal formats.
// The loader's own surface is freed here, the converted one by the returned pointer, and the
// result is null when the picture cannot be loaded.
SurfacePtr reference(const std::string& bytes) {
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!loaded) return {nullptr, SDL_FreeSurface};
  SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  SDL_FreeSurface(loaded);
  return argb;
}

// Takes ownership of the codec's surface, so a test that stops early at an ASSERT still frees it.
// A picture that cannot be decoded comes back as null with the reason in `error`.
SurfacePtr decoded(const std::string& bytes, std::string& error) { return {engine::decodePicture(bytes, error), SDL_FreeSurface}; }

// The first differing pixel, or "" when both hold the same ARGB values.
std::string difference(const SDL_Surface& a, const SDL_Surface& b) {
  // The size has to be settled first: the loops below use the bounds of `a` for both surfaces and
  // would run past a smaller `b`.
  if (a.w != b.w || a.h != b.h) return "size " + std::to_string(a.w) + "x" + std::to_string(a.h) + " vs " +
                                       std::to_string(b.w) + "x" + std::to_string(b.h);
  // Equal words mean equal colours only when both surfaces lay out their channels alike. The
  // callers pass ARGB8888, which also makes the 32-bit reads below fit one pixel each.
  if (a.format->format != b.format->format) return "format";
  for (int y = 0; y < a.h; ++y) {
    // The pitch is the length of a row in bytes and may include padding, so the step is made on a
    // byte pointer before the cast to pixels. Stepping by the width would drift on padded rows.
    const auto* ra = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(a.pixels) + y * a.pitch);
    const auto* rb = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(b.pixels) + y * b.pitch);
    for (int x = 0; x < a.w; ++x) {
      if (ra[x] != rb[x]) {
        char text[96];
        // The hex digits read alpha, red, green, blue: ffff0000 is opaque red.
        std::snprintf(text, sizeof text, "pixel %d,%d: %08x vs %08x", x, y, ra[x], rb[x]);
        return text;
      }
    }
  }
  return "";
}

TEST(PictureCodecTest, TheGamesPicturesDecodeAsTheReferenceDecoderDoes) {
  const char* res = std::getenv("TINTARA_TEST_RES");
  // An ASSERT, since the directory walk below cannot be given a null path.
  ASSERT_TRUE(res) << "set by the test environment";
  int pngs = 0, jpegs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(res)) {
    const std::string ext = entry.path().extension().string();
    // The match is exact and case-sensitive, so a file ending in .jpeg or .PNG is passed over and
    // not counted.
    if (ext != ".png" && ext != ".jpg") continue;
    SCOPED_TRACE(entry.path().string());
    (ext == ".png" ? pngs : jpegs)++;
    const std::string bytes = bytesOf(entry.path());
    std::string error;
    auto ours = decoded(bytes, error);
    auto theirs = reference(bytes);
    // Both pointers are dereferenced below, so a failed decode has to end the test here, with the
    // message of the decoder that failed.
    ASSERT_TRUE(ours) << error;
    ASSERT_TRUE(theirs) << IMG_GetError();
    EXPECT_EQ(ours->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(difference(*ours, *theirs), "");
  }
  // Without these two counts a folder holding no pictures would pass with nothing compared.
  EXPECT_GT(pngs, 0);
  EXPECT_GT(jpegs, 0);
}

// PNG layouts the game's own tools never write: grey, grey with alpha, RGB,
// RGBA and a palette with transparent entries.
TEST(PictureCodecTest, EveryPngLayoutDecodesAsTheReferenceDecoderDoes) {
  struct Case {
    const char* what;
    png_uint_32 format;
  };
  const Case cases[] = {{"grey", PNG_FORMAT_GRAY},      {"grey and alpha", PNG_FORMAT_GA},
                        {"RGB", PNG_FORMAT_RGB},        {"RGBA", PNG_FORMAT_RGBA},
                        {"palette", PNG_FORMAT_RGBA_COLORMAP}};
  const int w = 13, h = 7;  // odd sizes: rows that are not a multiple of four bytes
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = c.format;
    // A palette format counts as one channel, the index, although its colours have four. The
    // buffer is thus 13 * 7 = 91 bytes for the palette and 273 for RGB.
    const int channels = PNG_IMAGE_PIXEL_CHANNELS(c.format);
    std::vector<png_byte> pixels(static_cast<std::size_t>(w) * h * channels);
    std::vector<png_byte> colormap(256 * 4);
    for (int i = 0; i < 256; ++i) {
      colormap[i * 4 + 0] = static_cast<png_byte>(i);
      colormap[i * 4 + 1] = static_cast<png_byte>(255 - i);
      colormap[i * 4 + 2] = static_cast<png_byte>(i * 7);
      // Alpha cycles through 0, 128 and 255, so the palette mixes clear, half-clear and opaque
      // entries. Entry 1, for example, is red 1, green 254, blue 7, alpha 128.
      colormap[i * 4 + 3] = static_cast<png_byte>(i % 3 == 0 ? 0 : i % 3 == 1 ? 128 : 255);
    }
    if (c.format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = 256;
    // The cast wraps the values at 256, and i / 5 breaks up the even steps: byte 5 is 185 + 1 =
    // 186. In the palette case the same bytes serve as indexes, and with 256 entries each of them
    // is valid.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<png_byte>(i * 37 + i / 5);
    std::vector<png_byte> file(1 << 16);
    // Goes in as the room in the buffer and comes back as the number of bytes written, which is
    // what cuts the string to length below.
    png_alloc_size_t size = file.size();
    // The first 0 asks for no reduction to 8 bits, the second says that the rows follow each other
    // without padding, as `pixels` is laid out.
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0,
                                          (c.format & PNG_FORMAT_FLAG_COLORMAP) ? colormap.data() : nullptr))
        << image.message;
    const std::string bytes(reinterpret_cast<const char*>(file.data()), size);
    std::string error;
    auto ours = decoded(bytes, error);
    auto theirs = reference(bytes);
    ASSERT_TRUE(ours) << error;
    ASSERT_TRUE(theirs) << IMG_GetError();
    EXPECT_EQ(difference(*ours, *theirs), "");
  }
}

TEST(PictureCodecTest, BitmapsDecodeAsTheReferenceDecoderDoes) {
  SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
  // Runs over pitch * h, not w * 3 * h, so any padding at the row ends is filled as well; the
  // values wrap at 256.
  for (int i = 0; i < rgb->pitch * rgb->h; ++i) static_cast<std::uint8_t*>(rgb->pixels)[i] = static_cast<std::uint8_t>(i * 11);
  const fs::path file = enginetest::scratchDir() / "dot.bmp";
  ASSERT_EQ(SDL_SaveBMP(rgb.get(), file.string().c_str()), 0) << SDL_GetError();
  const std::string bytes = bytesOf(file);
  std::string error;
  auto ours = decoded(bytes, error);
  ASSERT_TRUE(ours) << error;
  EXPECT_EQ(difference(*ours, *reference(bytes)), "");
}

TEST(PictureCodecTest, BrokenFilesAreReportedNotDecoded) {
  const std::string png = bytesOf(enginetest::solidPng(enginetest::scratchDir() / "red.png", 40, 30, 0xffff0000));
  const char* res = std::getenv("TINTARA_TEST_RES");
  std::string jpeg;
  // Any JPEG will do as raw material for the damaged cases; the last one met is kept.
  for (const auto& entry : fs::recursive_directory_iterator(res))
    if (entry.path().extension() == ".jpg") jpeg = bytesOf(entry.path());
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  std::string png_bad_crc = png;
  // An exclusive or with a non-zero value is sure to change the byte, and the length stays the
  // same, so this case differs from the cut one.
  png_bad_crc[png_bad_crc.size() / 2] ^= 0x55;
  std::string jpeg_bad_header = jpeg;
  // Starts at 3 to leave the opening bytes that mark a JPEG: the data must still be taken for one
  // and fail further in.
  for (int i = 3; i < 40; ++i) jpeg_bad_header[i] = '\x00';
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a picture", "GIF89a and then some bytes"},
      {"bitmap header only", "BM\x10\0\0\0"},
      {"PNG signature only", png.substr(0, 8)},
      {"PNG cut in the middle", png.substr(0, png.size() / 2)},
      {"PNG with a damaged chunk", png_bad_crc},
      {"JPEG start only", jpeg.substr(0, 3)},
      {"JPEG with a damaged header", jpeg_bad_header},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Fresh for each case, so a message left by an earlier failure cannot satisfy the check below.
    std::string error;
    auto surface = decoded(bytes, error);
    EXPECT_FALSE(surface);
    EXPECT_FALSE(error.empty());
  }
}

TEST(PictureCodecTest, ScreenshotsKeepEveryPixelAndAlpha) {
  const int w = 17, h = 9;
  SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
  // Alpha rises with x up to 240, red with y up to 224, green is x * y up to 128 and blue is
  // fixed, so no channel spills into its neighbour. Column 0 is fully transparent yet coloured:
  // pixel 0,8 is 00e0005a. A writer or reader that dropped the colour under zero alpha would fail
  // here.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(shot->pixels) + y * shot->pitch);
    for (int x = 0; x < w; ++x)
      row[x] = (static_cast<std::uint32_t>(x * 15) << 24) | (static_cast<std::uint32_t>(y * 28) << 16) |
               (static_cast<std::uint32_t>(x * y) << 8) | 0x5au;
  }
  const fs::path file = enginetest::scratchDir() / "shot.png";
  std::string error;
  ASSERT_TRUE(engine::writePng(shot.get(), file.string(), error)) << error;
  const std::string bytes = bytesOf(file);
  auto back = decoded(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(difference(*back, *shot), "");
  auto theirs = reference(bytes);
  ASSERT_TRUE(theirs);
  EXPECT_EQ(difference(*theirs, *shot), "") << "other programs read the same";

  // Another surface format is converted; a folder that is not there is reported.
  SurfacePtr rgb(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
  ASSERT_TRUE(engine::writePng(rgb.get(), file.string(), error)) << error;
  back = decoded(bytesOf(file), error);
  ASSERT_TRUE(back);
  // RGB24 has no alpha, so the file reads back opaque. The expected picture is made by forcing
  // alpha to 255 in `shot` itself, which must wait until the checks on its original alpha are
  // done.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(shot->pixels) + y * shot->pitch);
    for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
  }
  EXPECT_EQ(difference(*back, *shot), "") << "opaque, the colours kept";
  // Cleared so that the text checked below can only come from the write that fails.
  error.clear();
  EXPECT_FALSE(engine::writePng(shot.get(), (enginetest::scratchDir() / "no/such/folder/shot.png").string(), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
