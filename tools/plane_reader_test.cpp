/*
 * Runs DecodePlaneFile on files made by PlaneFileBytes, first unchanged for each plane, then with
 * one thing wrong at a time, and checks that the message names that fault.
 */
#include "tools/plane_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace fx {
namespace {

TEST(PlaneReaderTest, ReadsBackWhatTheWriterWrote) {
  // Colours 5 and 10 share no bit and together set all four, so each plane has a pixel to lose, at
  // one of two opposite corners.
  GraphicsScreen s;
  s.SetPixel(0, 0, 5);      // blue and green
  s.SetPixel(639, 399, 10); // red and intensity
  for (const PlaneFileInfo& info : kPlaneFiles) {
    const DecodedPlane d = DecodePlaneFile(PlaneFileBytes(s, info), info);
    ASSERT_TRUE(d.ok) << info.name << ": " << d.error;
    EXPECT_TRUE(std::ranges::equal(d.bytes, s.plane(info.plane))) << info.name;
  }
}

TEST(PlaneReaderTest, RefusesWhatTheWriterWouldNotWrite) {
  GraphicsScreen s;
  const PlaneFileInfo& blue = kPlaneFiles[0];
  const std::string good = PlaneFileBytes(s, blue);
  // Changes a copy, so `good` stays whole for the next case.
  const auto with = [&](size_t at, uint8_t byte) {
    std::string f = good;
    f[at] = static_cast<char>(byte);
    return f;
  };
  struct Case {
    std::string file;
    const char* says;
  };
  // Byte 2 is the segment's high byte, so A800h becomes 1200h; byte 5 is the count's low byte, so
  // 7D00h (32000) becomes 7D01h (32001).
  const Case cases[] = {
      {"", "0 bytes long, not 32007"},
      {good.substr(0, 32006), "32006 bytes long"},
      {good + '\0', "32008 bytes long"},
      {with(0, 0xFE), "first byte FEh, not FDh"},
      {PlaneFileBytes(s, kPlaneFiles[1]), "segment B000h is the red plane's, not the blue plane's A800h"},
      {with(2, 0x12), "segment 1200h is no plane's"},
      {with(3, 0x01), "start offset 0001h"},
      {with(5, 0x01), "byte count 32001, not 32000"},
  };
  for (const Case& c : cases) {
    const DecodedPlane d = DecodePlaneFile(c.file, blue);
    EXPECT_FALSE(d.ok) << c.says;
    EXPECT_NE(d.error.find("not a plane file"), std::string::npos) << d.error;
    EXPECT_NE(d.error.find(c.says), std::string::npos) << d.error;
  }
}

}  // namespace
}  // namespace fx
