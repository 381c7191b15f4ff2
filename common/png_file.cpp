#include "common/png_file.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/atomic_file.hpp"
#include "common/platform_error.hpp"

namespace fx {
namespace {

constexpr int kPngRowBytes = kScreenWidth / 2;  // two 4-bit pixels a byte
constexpr int kMessageSize = 256;

// libpng reports a fault by jumping back to the setjmp of the function that
// started it. The functions below keep no object with a destructor between
// that setjmp and any call into libpng; what they fill lives in their caller.
void StoreMessageAndJump(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kMessageSize, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void AppendToString(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  try {
    out->append(reinterpret_cast<const char*>(data), size);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

void NoFlush(png_structp) {}

// The 640 x 400 colour numbers, packed two to a byte, leftmost pixel in the
// high nibble. A colour number's bit n is the pixel's bit in plane n.
void PackPixels(const PlaneSet& planes, std::vector<uint8_t>& rows) {
  constexpr int kPlaneRowBytes = kScreenWidth / 8;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int column = 0; column < kPlaneRowBytes; ++column) {
      const int index = y * kPlaneRowBytes + column;
      uint8_t* out = &rows[y * kPngRowBytes + column * 4];
      for (int pair = 0; pair < 4; ++pair) {
        int nibbles[2];
        for (int half = 0; half < 2; ++half) {
          const int shift = 7 - (pair * 2 + half);
          int colour = 0;
          for (int p = 0; p < kPlaneCount; ++p) colour |= (((*planes[p])[index] >> shift) & 1) << p;
          nibbles[half] = colour;
        }
        out[pair] = static_cast<uint8_t>(nibbles[0] << 4 | nibbles[1]);
      }
    }
  }
}

bool Encode(std::string& out, const std::vector<uint8_t>& rows, const png_color* palette,
            char* message) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, message, StoreMessageAndJump, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToString, NoFlush);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) png_write_row(png, &rows[y * kPngRowBytes]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Decode(std::FILE* file, PngPicture& picture, char* message) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, message, StoreMessageAndJump, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour_type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour_type, nullptr, nullptr, nullptr);
  png_colorp entries = nullptr;
  int count = 0;
  if (colour_type != PNG_COLOR_TYPE_PALETTE ||
      !png_get_PLTE(png, info, &entries, &count) || width > 4096 || height > 4096) {
    std::snprintf(message, kMessageSize, "not an indexed picture of a screen's size");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bit_depth = depth;
  picture.indexed = true;
  picture.palette.resize(count);
  for (int i = 0; i < count; ++i) {
    picture.palette[i] = Rgb{entries[i].red, entries[i].green, entries[i].blue};
  }
  png_set_packing(png);  // one index a byte
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  picture.pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, &picture.pixels[static_cast<size_t>(y) * width], nullptr);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::string PngFileBytes(const PlaneSet& planes, const PaletteCodes& palette) {
  std::vector<uint8_t> rows(static_cast<size_t>(kPngRowBytes) * kScreenHeight);
  PackPixels(planes, rows);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb c = PaletteCodeToRgb(palette[i]);
    colours[i] = png_color{c.r, c.g, c.b};
  }
  std::string out;
  char message[kMessageSize] = "";
  if (!Encode(out, rows, colours, message)) {
    throw std::runtime_error(std::string("Cannot make the picture (") + message + ")");
  }
  return out;
}

std::string PngFileBytes(const GraphicsScreen& screen) {
  PaletteCodes palette;
  for (int i = 0; i < 16; ++i) palette[i] = screen.PaletteCode(i);
  return PngFileBytes(PlaneSet{&screen.plane(Plane::Blue), &screen.plane(Plane::Red),
                               &screen.plane(Plane::Green), &screen.plane(Plane::Intensity)},
                      palette);
}

void SaveScreenPng(const std::string& name, const GraphicsScreen& screen) {
  const std::string bytes = PngFileBytes(screen);
  AtomicFile file(name);
  file.Write(bytes);
  file.Commit();
}

PngPicture ReadPngFile(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) RaiseFileError(std::string("Cannot open file (") + std::strerror(errno) + ")", name);
  PngPicture picture;
  char message[kMessageSize] = "";
  const bool ok = Decode(file, picture, message);
  std::fclose(file);
  if (!ok) RaiseFileError(std::string("Not a readable PNG (") + message + ")", name);
  return picture;
}

}  // namespace fx
