// The image data's zlib stream in blocks: zlib inflates the joined pieces
// to the rows, in one stream with its checksum, and the bytes are the same
// whatever the number of threads that made them.
#include "host/png_deflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fx {
namespace {

// Row y of a picture that is neither all runs nor all noise: bands of a
// colour, and a few rows of scattered values.
void RowOf(int y, size_t row_bytes, uint8_t* out) {
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(y);
  for (size_t x = 0; x < row_bytes; ++x) {
    h = (h ^ static_cast<uint32_t>(x)) * 16777619u;
    out[x] = y % 7 == 3 ? static_cast<uint8_t>(h >> 24) : static_cast<uint8_t>((x / 37 + y / 5) % 16 * 0x11);
  }
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

// The whole stream inflated by zlib, with its header and checksum checked;
// the inflater must reach the stream's end with no byte left over.
std::string Inflated(const std::string& stream, size_t expected) {
  std::string out(expected + 1, '\0');
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

TEST(PngDeflate, InflatesToTheRowsInOneStreamWhateverTheThreads) {
  struct Case {
    int rows;
    size_t row_bytes;
  };
  // One block; several with a short last one; a row larger than a block;
  // one row of one byte; the widest screen's rows.
  for (const Case c : {Case{400, 321}, Case{2000, 1001}, Case{9, 300000}, Case{1, 1}, Case{100, 8193}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows of " + std::to_string(c.row_bytes));
    std::string raw(static_cast<size_t>(c.rows) * c.row_bytes, '\0');
    for (int y = 0; y < c.rows; ++y) RowOf(y, c.row_bytes, reinterpret_cast<uint8_t*>(raw.data()) + y * c.row_bytes);
    const auto row = [&](int y, uint8_t* out) { RowOf(y, c.row_bytes, out); };
    const std::vector<std::string> one = ZlibStreamInBlocks(c.rows, c.row_bytes, row, 1);
    const int per_block = RowsPerDeflateBlock(c.row_bytes);
    EXPECT_EQ(one.size(), static_cast<size_t>((c.rows + per_block - 1) / per_block));
    EXPECT_EQ(Inflated(Joined(one), raw.size()), raw);
    for (const int threads : {2, 5, 16}) {
      EXPECT_EQ(ZlibStreamInBlocks(c.rows, c.row_bytes, row, threads), one) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace fx
