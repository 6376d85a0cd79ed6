/*
 * Turns PNG, JPEG and BMP bytes into ARGB8888 surfaces and writes surfaces out as PNG. Under
 * Emscripten SDL_image does both jobs; elsewhere decodePicture picks libpng, libjpeg or SDL's
 * bitmap loader by the leading bytes. Failure comes back as null or false with the reason in the
 * error string, and a returned surface belongs to the caller. The JPEG path is split in two, since
 * libjpeg errors leave by longjmp, which must not skip destructors.
 */
#include "engine/display/PictureCodec.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
// The browser build links SDL_image statically.
SDL_Surface* decodePicture(std::string_view bytes, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands rw over to SDL_image, which closes it on failure too. The bytes are not copied by
  // rw, so they must stay valid until this returns.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) {
    error = IMG_GetError();
    return nullptr;
  }
  if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888) return loaded;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) error = SDL_GetError();
  return converted;
}

bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (IMG_SavePNG(surface, path.c_str()) == 0) return true;
  error = IMG_GetError();
  return false;
}
#else
namespace {

// The decoders write B, G, R, A bytes: SDL's ARGB8888 (one 32-bit value per
// pixel) on a little-endian machine, the format the renderer takes.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "B, G, R, A bytes are ARGB8888 on little-endian machines only");
constexpr Uint32 kMemoryBgra = SDL_PIXELFORMAT_ARGB8888;

SDL_Surface* decodePng(std::string_view bytes, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    return nullptr;
  }
  // Set after the header is read and before the pixels are: libpng then converts whatever colour
  // type the file has to these four bytes.
  image.format = PNG_FORMAT_BGRA;
  SDL_Surface* surface = nullptr;
  // Checked before the surface is allocated, so a huge size in the header costs no memory; a side
  // of 16384 passes and 16385 does not.
  if (image.width > 16384 || image.height > 16384) {
    error = "the picture is too large";
  } else if (!(surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                        static_cast<int>(image.height), 32, kMemoryBgra))) {
    error = SDL_GetError();
  } else if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    error = image.message;
    SDL_FreeSurface(surface);
    surface = nullptr;
  }
  // Each branch above falls through to here, so the reader's state is released on success and
  // failure alike.
  png_image_free(&image);
  return surface;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decoder with the message kept.
struct JpegError {
  // Must stay the first member: libjpeg only knows a pointer to the manager, and jpegFail casts
  // that back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  // The text is formatted before the jump, while the decompressor that holds its parameters still
  // exists.
  info->err->format_message(info, e->message);
  std::longjmp(e->jump, 1);
}

// Drops warnings and trace messages, so damage that libjpeg can get past does not stop the
// decoding or print anything.
void jpegQuiet(j_common_ptr, int) {}

// Only objects without destructors live in this frame: it may be left by
// longjmp. The surface is handed out through `out` so a jump cannot leak it.
bool decodeJpegInto(const unsigned char* data, unsigned long size, SDL_Surface** out, JpegError* error) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&error->manager);
  error->manager.error_exit = jpegFail;
  error->manager.emit_message = jpegQuiet;
  // Gives 0 when first set and 1 when jpegFail jumps back, so a fatal libjpeg error further down
  // ends in this branch.
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;  // alpha written as 255
  jpeg_start_decompress(&info);
  if (info.output_width > 16384 || info.output_height > 16384) {
    std::snprintf(error->message, sizeof error->message, "the picture is too large");
    jpeg_destroy_decompress(&info);
    return false;
  }
  *out = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                                        32, kMemoryBgra);
  if (!*out) {
    std::snprintf(error->message, sizeof error->message, "%s", SDL_GetError());
    jpeg_destroy_decompress(&info);
    return false;
  }
  // jpeg_read_scanlines advances output_scanline itself, which is what ends the loop.
  while (info.output_scanline < info.output_height) {
    // Rows are stepped by pitch, because a surface may pad them beyond width * 4.
    JSAMPROW row = static_cast<JSAMPROW>((*out)->pixels) + static_cast<std::size_t>(info.output_scanline) * (*out)->pitch;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

SDL_Surface* decodeJpeg(std::string_view bytes, std::string& error) {
  SDL_Surface* surface = nullptr;
  JpegError failure{};
  if (decodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                     &surface, &failure))
    return surface;
  // An error in the middle of the rows leaves a partly filled surface here, which nobody else
  // owns.
  if (surface) SDL_FreeSurface(surface);
  error = failure.message;
  return nullptr;
}

}  // namespace

SDL_Surface* decodePicture(std::string_view bytes, std::string& error) {
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kJpeg[] = {0xff, 0xd8, 0xff};
  // The length is tested first, so a file shorter than the signature is never read past its end.
  // The cast matters where char is signed: 0x89 would otherwise compare as -119.
  const auto startsWith = [&](const auto& magic) {
    return bytes.size() >= sizeof magic && std::equal(std::begin(magic), std::end(magic), bytes.begin(),
                                                       [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); });
  };
  if (startsWith(kPng)) return decodePng(bytes, error);
  if (startsWith(kJpeg)) return decodeJpeg(bytes, error);
  if (bytes.starts_with("BM")) {
    // SDL reads bitmaps itself.
    SDL_Surface* bitmap = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    // Conversion makes a second surface, so the loaded bitmap is freed below whether or not it
    // worked.
    SDL_Surface* argb = bitmap ? SDL_ConvertSurfaceFormat(bitmap, kMemoryBgra, 0) : nullptr;
    if (!argb) error = SDL_GetError();
    if (bitmap) SDL_FreeSurface(bitmap);
    return argb;
  }
  error = "Unsupported image format";
  return nullptr;
}

bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  // A surface already in the right layout is written directly; otherwise a temporary copy is made,
  // and only that copy is freed at the end.
  SDL_Surface* argb = surface->format->format == kMemoryBgra ? surface : SDL_ConvertSurfaceFormat(surface, kMemoryBgra, 0);
  if (!argb) {
    error = SDL_GetError();
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(argb->w);
  image.height = static_cast<png_uint_32>(argb->h);
  image.format = PNG_FORMAT_BGRA;
  // Remembers whether a lock was really taken, so that the unlock matches it.
  const bool locked = SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) == 0;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, argb->pixels, argb->pitch, nullptr) != 0;
  if (locked) SDL_UnlockSurface(argb);
  if (!ok) error = image.message;
  png_image_free(&image);
  if (argb != surface) SDL_FreeSurface(argb);
  return ok;
}
#endif

}  // namespace engine
