// The parts of an exploration that need no window: the way back and
// forward through the views and the bound on the screens kept, what each
// key is for, N and K at their ranges' ends, and the format that follows
// the depth.
#include <gtest/gtest.h>

#include <cstdio>

#include "explore/format_chain.hpp"
#include "explore/image_program.hpp"
#include "explore/view_history.hpp"
#include "explore/window_keys.hpp"

namespace fx {
namespace {

ExploredView Named(const char* name) { return {{name}, Precision{}, 1}; }

// A screen whose every pixel is `colour`, to tell kept screens apart.
GraphicsScreen Filled(int colour, int side = 16) {
  GraphicsScreen screen(side, side);
  screen.FillBox(0, 0, side - 1, side - 1, colour);
  return screen;
}

// A new view goes in right after the one it was made from, so that back
// is the view before and every view stays reachable; at either end nothing
// moves.
TEST(ViewHistory, ANewViewGoesInAfterTheCurrentOneAndNoneIsLost) {
  ViewHistory history;
  const GraphicsScreen screen = Filled(1);
  history.Add(Named("A"), screen);
  history.Add(Named("B"), screen);
  history.Add(Named("C"), screen);
  EXPECT_EQ(history.Forward(), nullptr);
  EXPECT_EQ(history.Back()->answers[0], "B");
  EXPECT_EQ(history.Back()->answers[0], "A");
  EXPECT_EQ(history.Back(), nullptr);
  EXPECT_EQ(history.current()->answers[0], "A");
  history.Add(Named("D"), screen);  // made from A
  EXPECT_EQ(history.Back()->answers[0], "A");
  std::string order;
  for (const ExploredView* v = history.current(); v != nullptr; v = history.Forward()) order += v->answers[0];
  EXPECT_EQ(order, "ADBC");
}

// Screens are kept within the bound, those shown longest ago let go first;
// a view whose screen was let go is not restored (it is drawn again), and
// one larger than the bound is never kept.
TEST(ViewHistory, KeepsScreensWithinItsBoundLettingTheOldestGo) {
  const GraphicsScreen one = Filled(1), two = Filled(2), three = Filled(3);
  const size_t bytes = 4 * 2 * 16;  // four planes of 16 rows of 2 bytes
  ViewHistory history(2 * bytes);
  history.Add(Named("A"), one);
  history.Add(Named("B"), two);
  ASSERT_TRUE(history.Back());  // A shown again: B is now the one shown longest ago
  GraphicsScreen shown(16, 16);
  ASSERT_TRUE(history.Restore(shown));
  EXPECT_EQ(shown.GetPixel(5, 5), 1);
  history.Add(Named("C"), three);  // after A: B's screen goes
  EXPECT_EQ(history.kept_bytes(), 2 * bytes);
  ASSERT_TRUE(history.Restore(shown));
  EXPECT_EQ(shown.GetPixel(5, 5), 3);
  EXPECT_EQ(history.Forward()->answers[0], "B");
  EXPECT_FALSE(history.Restore(shown));
  history.Redrawn(two);  // drawn again: kept again, A's (now the oldest) let go
  EXPECT_TRUE(history.Restore(shown));
  EXPECT_EQ(shown.GetPixel(5, 5), 2);
  history.Back();
  history.Back();
  EXPECT_EQ(history.current()->answers[0], "A");
  EXPECT_FALSE(history.Restore(shown));

  ViewHistory small(bytes - 1);
  small.Add(Named("A"), one);
  EXPECT_EQ(small.kept_bytes(), 0u);
  EXPECT_FALSE(small.Restore(shown));
}

TEST(WindowKeys, EachKeyAndWhatItIsFor) {
  const struct {
    WindowKey key;
    WindowCommand command;
    KeyUse use;
  } cases[] = {
      {{'\b', false}, WindowCommand::kBack, KeyUse::kNewPicture},
      {{'\b', true}, WindowCommand::kForward, KeyUse::kNewPicture},
      {{'=', true}, WindowCommand::kMoreIterations, KeyUse::kNewPicture},
      {{'+', false}, WindowCommand::kMoreIterations, KeyUse::kNewPicture},
      {{'-', false}, WindowCommand::kFewerIterations, KeyUse::kNewPicture},
      {{']', false}, WindowCommand::kWiderBands, KeyUse::kNewPicture},
      {{'[', false}, WindowCommand::kNarrowerBands, KeyUse::kNewPicture},
      {{'c', false}, WindowCommand::kTurnColours, KeyUse::kTurnColours},
      {{'h', false}, WindowCommand::kKeys, KeyUse::kRequest},
      {{'x', false}, WindowCommand::kNone, KeyUse::kEndsWait},
      {{' ', false}, WindowCommand::kNone, KeyUse::kEndsWait},
      {{'\x1b', false}, WindowCommand::kNone, KeyUse::kEndsWait},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandOfKey(c.key), c.command) << static_cast<int>(c.key.key) << " shift " << c.key.shift;
    EXPECT_EQ(UseOfKey(c.key), c.use) << static_cast<int>(c.key.key);
  }
}

// The console's text, written to a temporary file.
struct Terminal {
  std::FILE* out = std::tmpfile();
  TextConsole console{-1, out};
  ~Terminal() { std::fclose(out); }
  std::string Text() {
    console.Flush();
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }
};

// N doubles and halves within 1 .. the format's largest count; a key that
// would pass an end leaves N and says why. K likewise within 1 .. 2^31 − 1.
TEST(ExploreKeys, NAndBandsStayWithinTheirRanges) {
  Terminal t;
  EXPECT_EQ(ChangedIterations<SingleFormat>(t.console, Int16(200), true), "400");
  EXPECT_EQ(ChangedIterations<SingleFormat>(t.console, Int16(16383), true), "32766");
  EXPECT_EQ(ChangedIterations<SingleFormat>(t.console, Int16(16384), true), std::nullopt);
  EXPECT_EQ(ChangedIterations<DoubleFormat>(t.console, Int32(16384), true), "32768");
  EXPECT_EQ(ChangedIterations<DoubleFormat>(t.console, Int32(1 << 30), true), std::nullopt);
  EXPECT_EQ(ChangedIterations<SingleFormat>(t.console, Int16(0), true), "1");
  EXPECT_EQ(ChangedIterations<SingleFormat>(t.console, Int16(25), false), "12");
  EXPECT_EQ(ChangedIterations<SingleFormat>(t.console, Int16(1), false), std::nullopt);
  EXPECT_EQ(ChangedBands(t.console, 1, true), 2);
  EXPECT_EQ(ChangedBands(t.console, 1073741823, true), 2147483646);
  EXPECT_EQ(ChangedBands(t.console, 1073741824, true), std::nullopt);
  EXPECT_EQ(ChangedBands(t.console, 7, false), 3);
  EXPECT_EQ(ChangedBands(t.console, 1, false), std::nullopt);
  EXPECT_EQ(t.Text(),
            "N stays 16384: with --precision single it is at most 32767\n"
            "N stays 1073741824: with --precision double it is at most 2147483647\n"
            "N stays 1: it is at least 1\n"
            "--bands stays 1073741824: K is at most 2147483647\n"
            "--bands stays 1: K is at least 1\n");
}

// A picture of any format, for the chain (only its last step asks of it).
template <class F>
struct AnyPicture {};

ZoomGesture Notches(int notches, ScreenPixel at) { return {ZoomGesture::Kind::Wheel, at, at, notches}; }

// A notch away halves the view about the point of the pixel under the
// pointer, in the view's own format while that tells the new view's pixels
// apart; several notches at once are as many halvings, and towards the
// user doublings (one of them the right click's view).
TEST(FormatChain, TheWheelHalvesAboutThePointInTheViewsFormat) {
  const FrameParameters p{5, 3, 0, 4, 0, 2, 9};  // pixel (1, 2) is the point (1, 0)
  const auto q = ZoomedInChain<AnyPicture, SingleFormat>(p, Notches(1, {1, 2}));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->ranges, (std::array<std::string, 4>{"0", "2", "-0.5", "0.5"}));
  EXPECT_EQ(q->precision, Precision{});
  EXPECT_EQ((ZoomedInChain<AnyPicture, SingleFormat>(p, Notches(3, {1, 2}))->ranges),
            (std::array<std::string, 4>{"0.75", "1.25", "-0.125", "0.125"}));
  EXPECT_EQ((ZoomedInChain<AnyPicture, SingleFormat>(p, Notches(-1, {1, 2}))->ranges),
            (std::array<std::string, 4>{"-3", "5", "-2", "2"}));
  EXPECT_EQ((ZoomedInChain<AnyPicture, SingleFormat>(p, Notches(-2, {1, 2}))->ranges),
            (std::array<std::string, 4>{"-7", "9", "-4", "4"}));
}

// Where the format cannot tell the new view's neighbouring pixels apart,
// the next one that can draws it, the zoom computed again in it from the
// view carried over exactly: single to double, double to extended,
// extended to the fewest bits that can with the margin, and on to more
// bits; each view's ranges read back in its format as the points of the
// wider format's zoom.
TEST(FormatChain, TheFormatFollowsTheDepth) {
  using D = DoubleFormat;
  const auto P = [](const char* t) { return *ParseReal(t); };
  // 640 columns 1.2e-5 wide at 0.3: a single's step there is 3e-8.
  const FrameParameters single{640, 400, P("0.299994"), P("0.300006"), P("-0.0000075"), P("0.0000075"), 100};
  const ZoomGesture in = Notches(1, {320, 200});
  EXPECT_EQ((ZoomedInChain<AnyPicture, SingleFormat>(single, Notches(-1, {320, 200}))->precision), Precision{});
  const auto d = ZoomedInChain<AnyPicture, SingleFormat>(single, in);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->precision, Precision{Precision::Kind::kDouble});
  const FrameParametersOf<D> wide = WidenedView<D, SingleFormat>(single);
  const FrameParametersOf<D> zoomed = ZoomedView(wide, in);
  EXPECT_EQ(d->ranges[0], D::Text(zoomed.Xmin));
  EXPECT_EQ(d->ranges[3], D::Text(zoomed.Ymax));
  EXPECT_TRUE(D::Same(*D::Parse(d->ranges[1]), zoomed.Xmax));

  // Double's step at 0.3 is 5.6e-17: 640 columns 2e-14 wide, halved.
  const auto R = [](const char* t) { return *D::Parse(t); };
  const FrameParametersOf<D> deep{640, 400, R("0.29999999999999"), R("0.30000000000001"), R("-1e-14"),
                                  R("1e-14"), 100};
  const auto e = ZoomedInChain<AnyPicture, D>(deep, Notches(2, {320, 200}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->precision, Precision{Precision::Kind::kExtended});

  // Past extended: the fewest bits in steps of 32 that tell the pixels
  // apart, and 32 more: one pixel of a view 2e-16 wide dragged, 640
  // columns 4.9e-22 apart at 0.3, which 69 bits tell apart: 96, and 128.
  using X = ExtendedFormat;
  const auto L = [](const char* t) { return *X::Parse(t); };
  const FrameParametersOf<X> deeper{640, 400, L("0.2999999999999999"), L("0.3000000000000001"), L("-1e-16"),
                                    L("1e-16"), 100};
  const ZoomGesture drag{ZoomGesture::Kind::In, {320, 200}, {321, 201}};
  const int bits_before = BitsPrecision();
  const auto b = ZoomedInChain<AnyPicture, X>(deeper, drag);
  ASSERT_TRUE(b);
  EXPECT_EQ(BitsPrecision(), bits_before) << "the trials leave the precision as it was";
  ASSERT_EQ(b->precision.kind, Precision::Kind::kBits);
  EXPECT_EQ(b->precision.bits, 96 + kMarginBits);
  SetBitsPrecision(b->precision.bits);
  FrameParametersOf<BitsFormat> at_bits{640, 400, *BitsFormat::Parse(b->ranges[0]), *BitsFormat::Parse(b->ranges[1]),
                                        *BitsFormat::Parse(b->ranges[2]), *BitsFormat::Parse(b->ranges[3]), 100};
  EXPECT_TRUE(NeighboursApart(at_bits));
  // Deeper at bits, 30 notches at a time: the margin holds the first 30
  // (99 bits wanted); 60 want 130 bits, so the fewest 160 and the margin,
  // which hold 90 as well.
  Precision now = b->precision;
  for (int k = 0; k < 3; ++k) {
    const auto deeper_yet = ZoomedInChain<AnyPicture, BitsFormat>(at_bits, Notches(30, {320, 200}));
    ASSERT_TRUE(deeper_yet);
    now = deeper_yet->precision;
    SetBitsPrecision(now.bits);
    at_bits = {640, 400, *BitsFormat::Parse(deeper_yet->ranges[0]), *BitsFormat::Parse(deeper_yet->ranges[1]),
               *BitsFormat::Parse(deeper_yet->ranges[2]), *BitsFormat::Parse(deeper_yet->ranges[3]), 100};
    EXPECT_EQ(now.bits, k == 0 ? 128 : 192) << "after " << 30 * (k + 1) << " notches";
  }
  SetBitsPrecision(bits_before);
}

}  // namespace
}  // namespace fx
