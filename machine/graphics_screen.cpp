#include "machine/graphics_screen.hpp"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vector_units.hpp"

namespace fx {

// The standard palette, the codes that colour numbers 0-15 show after
// SetGraphicsMode: what the machine's graphics initialisation loads into its
// sixteen palette registers. The image and height programs never set a
// palette, so their pictures show these. A colour number is stored one bit
// per plane, blue (bit 0), red (bit 1), green (bit 2) and intensity (bit 3);
// the three colour bits name the primaries present. Without the fourth bit a
// present primary is at full level 15 (1 blue, 2 red, 4 green, 7 white);
// with it, at level 10, so 9-15 are the dim forms of 1-7 and 15 is light
// grey. Colour 8 is a middle grey at level 7, and 0 black. Codes are 0xGRB,
// the order of the palette registers.
const std::array<int, 16> kStandardPalette = [] {
  std::array<int, 16> p{};
  for (int n = 1; n < 16; ++n) {
    const int on = n == 8 ? 7 : n < 8 ? 15 : 10;
    const int primaries = n == 8 ? 7 : n & 7;
    const int b = (primaries & 1) ? on : 0;
    const int r = (primaries & 2) ? on : 0;
    const int g = (primaries & 4) ? on : 0;
    p[n] = g << 8 | r << 4 | b;
  }
  return p;
}();

Rgb PaletteCodeToRgb(int code) {
  const auto level = [](int v) { return static_cast<uint8_t>((v & 15) * 17); };
  return Rgb{level(code >> 4), level(code >> 8), level(code)};
}

GraphicsScreen::GraphicsScreen(int width, int height)
    : width_(width), height_(height), row_bytes_((width + 7) / 8) {
  for (auto& p : planes_) p.resize(static_cast<size_t>(row_bytes_) * static_cast<size_t>(height_));
  cleared_at_ = changes_;  // the planes of a new screen are all 0
  SetGraphicsMode();
}

void GraphicsScreen::SetGraphicsMode() {
  palette_ = kStandardPalette;
  ClearGraphics();
}

void GraphicsScreen::ClearGraphics() {
  // Nothing that may change a pixel since the planes were last all 0 leaves
  // them so: a large screen, cleared again and again before its first
  // picture, is written once.
  if (changes_ != cleared_at_) {
    for (auto& p : planes_) std::fill(p.begin(), p.end(), 0);
  }
  cleared_at_ = ++changes_;
}

void GraphicsScreen::SetPixel(int x, int y, int colour) {
  if (!OnScreen(x, y)) return;
  ++changes_;
  SetPlaneBits(planes_, static_cast<size_t>(y) * row_bytes_ + x / 8, static_cast<uint8_t>(0x80 >> (x % 8)),
               colour);
}

Planes GraphicsScreen::CopyPlanes() const {
  Planes copy;
  for (int p = 0; p < kPlaneCount; ++p) copy[p].assign(planes_[p].begin(), planes_[p].end());
  return copy;
}

void GraphicsScreen::RestorePlanes(const Planes& planes) {
  for (int p = 0; p < kPlaneCount; ++p) {
    if (planes[p].size() != planes_[p].size()) return;  // not this screen's
  }
  ++changes_;
  for (int p = 0; p < kPlaneCount; ++p) std::copy(planes[p].begin(), planes[p].end(), planes_[p].begin());
}

void PackedRow::Reset(int pixels) {
  pixels_ = pixels;
  for (auto& p : planes_) p.assign(static_cast<size_t>((pixels + 7) / 8), 0);
}

// plane_bytes_avx512.cpp: 64 pixels at a time where the processor has
// AVX-512BW; the number of plane bytes it set.
int SetPlaneBytesAvx512(uint8_t* const* plane, const uint8_t* colours, int n);

void PackedRow::SetColours(int x, const uint8_t* colours, int n) {
  uint8_t* plane[kPlaneCount];
  for (int p = 0; p < kPlaneCount; ++p) plane[p] = planes_[p].data() + x / 8;
  int b = 0;  // the plane byte, of pixels x + 8·b …
  if (n >= 64 && HaveAvx512Bytes()) b = SetPlaneBytesAvx512(plane, colours, n);
#if defined(__SSE2__)
  // Sixteen pixels, two bytes of each plane, at once: a byte's pixels in
  // the reverse order (bytes swapped in each 16-bit word, then the words
  // of each half reversed), so that pixel x + 8·b + i sits at byte 7 − i
  // of its half; each colour shifted left by 7 − p within its byte (a
  // 16-bit shift of at most 7 moves no bit into bit 7 of another byte),
  // so that bit 7 is its bit p; the bytes' top bits, gathered, are then
  // the plane's two bytes, pixel i at bit 7 − i, as SetEight sets them.
  for (; 8 * b + 16 <= n; b += 2) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + 8 * b));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
    const int bits[kPlaneCount] = {_mm_movemask_epi8(_mm_slli_epi16(v, 7)), _mm_movemask_epi8(_mm_slli_epi16(v, 6)),
                                   _mm_movemask_epi8(_mm_slli_epi16(v, 5)), _mm_movemask_epi8(_mm_slli_epi16(v, 4))};
    for (int p = 0; p < kPlaneCount; ++p) {
      plane[p][b] = static_cast<uint8_t>(bits[p]);
      plane[p][b + 1] = static_cast<uint8_t>(bits[p] >> 8);
    }
  }
#endif
  for (; 8 * b < n; ++b) {
    uint64_t eight = 0;  // the colours as SetEight takes them: pixel x + 8·b + i in byte i
    for (int i = 0; i < 8; ++i) eight |= static_cast<uint64_t>(colours[8 * b + i]) << (8 * i);
    for (int p = 0; p < kPlaneCount; ++p) {
      plane[p][b] = static_cast<uint8_t>((((eight >> p) & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
    }
  }
}

void GraphicsScreen::SetRow(int y, int count, const PackedRow& row) {
  const int n = std::min(count, width_);
  if (n <= 0 || !OnScreen(0, y)) return;
  ++changes_;
  const size_t start = static_cast<size_t>(y) * row_bytes_;
  const size_t whole = static_cast<size_t>(n / 8);
  // The pixels of a last byte that the row only begins; the rest of it keeps
  // what the screen has.
  const auto mask = static_cast<uint8_t>(0xFF00 >> (n % 8));
  for (int p = 0; p < kPlaneCount; ++p) {
    uint8_t* to = planes_[p].data() + start;
    const uint8_t* from = row.planes_[p].data();
    std::copy(from, from + whole, to);
    if (mask != 0) to[whole] = static_cast<uint8_t>((to[whole] & ~mask) | (from[whole] & mask));
  }
}

int GraphicsScreen::GetPixel(int x, int y) const {
  if (!OnScreen(x, y)) return 0;
  const size_t index = static_cast<size_t>(y) * row_bytes_ + x / 8;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  int colour = 0;
  for (int p = 0; p < kPlaneCount; ++p) {
    if (planes_[p][index] & bit) colour |= 1 << p;
  }
  return colour;
}

void GraphicsScreen::FillBox(int x1, int y1, int x2, int y2, int colour) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), width_ - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), height_ - 1);
  if (left > right || top > bottom) return;
  ++changes_;
  // A plane byte at a time: within the box's columns (the mask) each byte
  // takes the colour's bit of its plane, outside them it keeps its own,
  // which is what SetPixel does to each of its pixels.
  const int first = left / 8, last = right / 8;
  const auto first_mask = static_cast<uint8_t>(0xFF >> (left % 8));
  const auto last_mask = static_cast<uint8_t>(0xFF << (7 - right % 8));
  // The bytes between the first and the last have the whole mask, so they
  // take the colour's bits outright, a run at a time (the whole box at once
  // where it spans whole rows).
  const bool whole_rows = first == 0 && last == row_bytes_ - 1 && first_mask == 0xFF && last_mask == 0xFF;
  const auto set = [](uint8_t& byte, uint8_t mask, uint8_t bits) {
    byte = static_cast<uint8_t>((byte & ~mask) | (bits & mask));
  };
  for (int p = 0; p < kPlaneCount; ++p) {
    const uint8_t bits = (colour & (1 << p)) ? 0xFF : 0x00;
    uint8_t* const plane = planes_[p].data();
    if (whole_rows) {
      std::fill_n(plane + static_cast<size_t>(top) * row_bytes_,
                  static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(row_bytes_), bits);
      continue;
    }
    for (int y = top; y <= bottom; ++y) {
      uint8_t* row = plane + static_cast<size_t>(y) * row_bytes_;
      if (first == last) {
        set(row[first], static_cast<uint8_t>(first_mask & last_mask), bits);
        continue;
      }
      set(row[first], first_mask, bits);
      std::fill(row + first + 1, row + last, bits);
      set(row[last], last_mask, bits);
    }
  }
}

void GraphicsScreen::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2) {  // the common case of span filling: clip, then one run
    FillBox(x1, y1, x2, y2, colour);
    return;
  }
  // Bresenham over the whole line; points off the screen are dropped.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    SetPixel(x, y, colour);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

void GraphicsScreen::SetPalette(int colour, int code) {
  ++changes_;
  palette_[colour & 15] = code & 0xFFF;
}

std::array<int, 16> GreyPalette() {
  std::array<int, 16> p = kStandardPalette;
  for (int i = 1; i <= 15; ++i) p[i] = i * 0x111;
  return p;
}

}  // namespace fx
