#include "frame/zoom_view.hpp"

#include <gtest/gtest.h>

#include "formats/bits_format.hpp"
#include "platform/test_support.hpp"

namespace fx {
namespace {

std::array<uint32_t, 4> Ranges(const FrameParameters& p) {
  return {p.Xmin.bits(), p.Xmax.bits(), p.Ymin.bits(), p.Ymax.bits()};
}

// A dragged rectangle gives the same view whichever corner it starts at,
// and a mirrored view stays mirrored; WX, WY and N stay.
TEST(ZoomedViewTest, ARectangleKeepsTheOrientation) {
  const FrameParameters plain{5, 3, 0, 4, 0, 2, 77};
  const FrameParameters mirrored{5, 3, 4, 0, 2, 0, 77};
  const ZoomGesture corners[] = {{ZoomGesture::Kind::In, {1, 0}, {3, 1}},
                                 {ZoomGesture::Kind::In, {3, 1}, {1, 0}},
                                 {ZoomGesture::Kind::In, {1, 1}, {3, 0}}};
  for (const ZoomGesture& zoom : corners) {
    const FrameParameters p = ZoomedView(plain, zoom);
    EXPECT_EQ(Ranges(p), Ranges(FrameParameters{5, 3, 1, 3, 1, 2, 77}));
    EXPECT_EQ(p.WX, 5);
    EXPECT_EQ(p.WY, 3);
    EXPECT_EQ(p.N, 77);
    EXPECT_EQ(Ranges(ZoomedView(mirrored, zoom)), Ranges(FrameParameters{5, 3, 3, 1, 1, 0, 77}));
  }
}

// A right click: twice as wide and high about the clicked pixel's point,
// mirrored or not; a view beyond the reals' range is an overflow.
TEST(ZoomedViewTest, ARightClickDoublesTheViewAboutThePoint) {
  const ZoomGesture click{ZoomGesture::Kind::Out, {1, 2}, {1, 2}};
  EXPECT_EQ(Ranges(ZoomedView(FrameParameters{5, 3, 0, 4, 0, 2, 9}, click)),
            Ranges(FrameParameters{5, 3, -3, 5, -2, 2, 9}));
  EXPECT_EQ(Ranges(ZoomedView(FrameParameters{5, 3, 4, 0, 2, 0, 9}, click)),
            Ranges(FrameParameters{5, 3, 7, -1, 4, 0, 9}));
  const FrameParameters huge{5, 3, Real::FromBits(0xFF000000), Real::FromBits(0x7F000000), 0, 1, 9};
  EXPECT_EQ(testing::ErrorKindOf([&] { ZoomedView(huge, click); }), ErrorKind::Overflow);
}

// At 256 bits a view 1e-40 wide zooms in the format: the corners are the
// pixels' points in that arithmetic, and each printed answer, tens of digits
// long, reads back as the same number.
TEST(ZoomedViewTest, KeepsTheFormat) {
  SetBitsPrecision(256);
  const auto R = [](const char* t) { return *BitsFormat::Parse(t); };
  const FrameParametersOf<BitsFormat> p{64, 40, R("-0.74364388703715104"), R("-0.74364388703715103"),
                                        R("0.1318259042053"), R("0.13182590420531"), 5000};
  const FrameParametersOf<BitsFormat> q = ZoomedView(p, {ZoomGesture::Kind::In, {10, 5}, {20, 30}});
  const PixelSpacingOf<BitsFormat> s = SpacingIn<BitsFormat>(p.WX, p.WY, p.Xmin, p.Xmax, p.Ymin, p.Ymax);
  EXPECT_TRUE(BitsFormat::Same(q.Xmin, ColumnX0(s, Int16(10))));
  EXPECT_TRUE(BitsFormat::Same(q.Ymax, RowY0(s, Int16(5))));
  EXPECT_FALSE(BitsFormat::Same(q.Xmin, q.Xmax));
  const auto answers = ViewAnswers<BitsFormat>({"t", "x", "y"}, {}, q);
  ASSERT_EQ(answers.size(), 7u);
  EXPECT_EQ(answers[6].text, "5000");
  const BitsReal* ranges[] = {&q.Xmin, &q.Xmax, &q.Ymin, &q.Ymax};
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(answers[2 + k].text.size(), 20u);
    EXPECT_TRUE(BitsFormat::Same(*BitsFormat::Parse(answers[2 + k].text), *ranges[k])) << answers[2 + k].text;
  }
}

}  // namespace
}  // namespace fx
