// Decoding the game's pictures from bytes in memory into the ARGB surface the
// renderer takes: the four hd atlases (what the loading step decodes) and the
// menu's JPEG background.
//   BM_DecodePicture/<file>: the game's decoder (libpng, libjpeg).
//   BM_DecodePictureSdlImage/<file>: SDL_image and the conversion to ARGB that
//     the game paid after it, for comparison.
#include <benchmark/benchmark.h>

#include "BenchResources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/display/PictureCodec.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"gfx/hd/mainmenuTexture.png", "gfx/hd/imageTexture.png", "gfx/hd/ingameTexture.png",
                              "gfx/hd/ingameNoelTexture.png", "gfx/image/hd/main_bg.jpg"};

std::string fileBytes(int index) {
  std::ifstream in(bench::generatedRes() / kFiles[index], std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void BM_DecodePicture(benchmark::State& state) {
  const std::string bytes = fileBytes(static_cast<int>(state.range(0)));
  state.SetLabel(kFiles[state.range(0)]);
  for (auto _ : state) {
    std::string error;
    SDL_Surface* s = engine::decodePicture(bytes, error);
    if (!s) {
      state.SkipWithError(("cannot decode: " + error).c_str());
      break;
    }
    SDL_FreeSurface(s);
  }
}
BENCHMARK(BM_DecodePicture)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_DecodePictureSdlImage(benchmark::State& state) {
  const std::string bytes = fileBytes(static_cast<int>(state.range(0)));
  state.SetLabel(kFiles[state.range(0)]);
  for (auto _ : state) {
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!s) {
      state.SkipWithError("cannot decode");
      break;
    }
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      s = converted;
    }
    SDL_FreeSurface(s);
  }
}
BENCHMARK(BM_DecodePictureSdlImage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
