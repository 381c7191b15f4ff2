// The fast path held to the direct loop pixel for pixel on a table of
// views: deep ones, hostile ones where plain perturbation is known to go
// wrong (a reference that escapes early, a view centred on a small copy of
// the set where the orbits pass through 0, a view across a cusp), tiny N
// and N beyond 32767, every rule. Each view also runs in the checking
// mode, which holds every iteration of every pixel to the bound. The share
// of pixels the direct loop computed is reported.
#include "deep/perturbation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "deep/deep_picture.hpp"
#include "deep/perturbation_lanes.hpp"
#include "deep/tail_view_test.hpp"

namespace fx {
namespace {

std::string Text(mpfr_srcptr v) {
  char* s = nullptr;
  mpfr_asprintf(&s, "%.*Re", static_cast<int>(mpfr_get_prec(v) / 3 + 5), v);
  std::string out(s);
  mpfr_free_str(s);
  return out;
}

// The view of width `width` (height 5/8 of it) centred on (cx, cy).
DeepView Around(DeepRule rule, long bits, mpfr_srcptr cx, mpfr_srcptr cy, const char* width, std::int32_t N,
                int WX = 32, int WY = 20) {
  BigReal w(bits + 32), t(bits + 32);
  mpfr_set_str(w, width, 10, MPFR_RNDN);
  DeepView v;
  v.rule = rule, v.bits = bits, v.WX = WX, v.WY = WY, v.N = N;
  mpfr_div_ui(w, w, 2, MPFR_RNDN);
  mpfr_sub(t, cx, w, MPFR_RNDN), v.Xmin = Text(t);
  mpfr_add(t, cx, w, MPFR_RNDN), v.Xmax = Text(t);
  mpfr_mul_ui(w, w, 5, MPFR_RNDN), mpfr_div_ui(w, w, 8, MPFR_RNDN);
  mpfr_sub(t, cy, w, MPFR_RNDN), v.Ymin = Text(t);
  mpfr_add(t, cy, w, MPFR_RNDN), v.Ymax = Text(t);
  return v;
}

DeepView Around(DeepRule rule, long bits, const char* cx, const char* cy, const char* width, std::int32_t N,
                int WX = 32, int WY = 20) {
  BigReal x(bits + 32), y(bits + 32);
  mpfr_set_str(x, cx, 10, MPFR_RNDN);
  mpfr_set_str(y, cy, 10, MPFR_RNDN);
  return Around(rule, bits, x, y, width, N, WX, WY);
}

DeepView Across(DeepRule rule, long bits, const char* Xmin, const char* Xmax, const char* Ymin, const char* Ymax,
                std::int32_t N) {
  DeepView v;
  v.rule = rule, v.bits = bits, v.WX = 24, v.WY = 6, v.N = N;
  v.Xmin = Xmin, v.Xmax = Xmax, v.Ymin = Ymin, v.Ymax = Ymax;
  return v;
}

// The nucleus of a small copy of the set on the real axis: c with
// z_p(c) = 0, by Newton's method from c0. Every orbit of the copy passes
// close to 0 once a period.
DeepView AroundNucleus(DeepRule rule, long bits, int period, double c0, const char* width, std::int32_t N) {
  const mpfr_prec_t p = bits + 64;
  BigReal c(p), z(p), dz(p), t(p), zero(p);
  mpfr_set_d(c, c0, MPFR_RNDN);
  for (int step = 0; step < 100; ++step) {
    mpfr_set_zero(z, 1), mpfr_set_zero(dz, 1);
    for (int i = 0; i < period; ++i) {
      mpfr_mul(dz, dz, z, MPFR_RNDN), mpfr_mul_2ui(dz, dz, 1, MPFR_RNDN), mpfr_add_ui(dz, dz, 1, MPFR_RNDN);
      mpfr_sqr(z, z, MPFR_RNDN), mpfr_add(z, z, c, MPFR_RNDN);
    }
    mpfr_div(t, z, dz, MPFR_RNDN);
    mpfr_sub(c, c, t, MPFR_RNDN);
  }
  mpfr_set_zero(zero, 1);
  return Around(rule, bits, c, zero, width, N);
}

// β = (1 + √(1 − 4a))/2, the repelling fixed point of z² + a, on the Julia
// set: a view around it crosses the set's edge at every depth.
DeepView AroundBeta(DeepRule rule, long bits, const char* A, const char* B, const char* width, std::int32_t N) {
  const mpfr_prec_t p = bits + 64;
  BigReal u(p), v(p), m(p), re(p), im(p);
  mpfr_set_str(u, A, 10, MPFR_RNDN), mpfr_set_str(v, B, 10, MPFR_RNDN);
  mpfr_mul_si(u, u, -4, MPFR_RNDN), mpfr_add_ui(u, u, 1, MPFR_RNDN);  // 1 − 4a
  mpfr_mul_si(v, v, -4, MPFR_RNDN);
  mpfr_hypot(m, u, v, MPFR_RNDN);
  mpfr_add(re, m, u, MPFR_RNDN), mpfr_div_2ui(re, re, 1, MPFR_RNDN), mpfr_sqrt(re, re, MPFR_RNDN);
  mpfr_sub(im, m, u, MPFR_RNDN), mpfr_div_2ui(im, im, 1, MPFR_RNDN), mpfr_sqrt(im, im, MPFR_RNDN);
  if (mpfr_sgn(v.get()) < 0) mpfr_neg(im, im, MPFR_RNDN);
  mpfr_add_ui(re, re, 1, MPFR_RNDN), mpfr_div_2ui(re, re, 1, MPFR_RNDN);
  mpfr_div_2ui(im, im, 1, MPFR_RNDN);
  DeepView view = Around(rule, bits, re, im, width, N);
  view.A = A, view.B = B;
  return view;
}

struct Case {
  const char* name;
  DeepView view;
};

DeepView GlitchCrop(DeepRule rule) {
  return Around(rule, 227,
                "-1.76920265235950728893838574677761115249311741288104418582060910095826823583617140605651888457363789",
                "-0.05690766985767711445756181911779379719461604996706776533961479991498222355915004152574886426779044",
                "1e-46", 40000, 16, 10);
}

// A public location's centre, 1e-400 across, far below the doubles:
// its pixels escape after some thousands of iterations.
// A public location's centre, far below the doubles' range.
DeepView BelowTheDoubles(DeepRule rule, long bits, const char* width, std::int32_t N) {
  return Around(rule, bits,
                "-1.94157603241643846702580102071529634558363107033376369715536321536999532317482142656934393928097668894"
                "17990339495535138773600497608548184388478075120625274839384321083343796823744257245389639452038113844104"
                "47188902539280186443207724592660257192245282122435497500512116978510994235729842140426212659047449275392"
                "64958214453680960604825666194201541529390208248489758390848996891472985626101459504678417048640628177463"
                "46590104375512093161193972226132292179170224058565214504713982409588034545465922379814453776711845006605"
                "47408817261831894272352819877027084299780680294324572817973522425697710448544266296164872469941207915318"
                "38760673678099735398306255426160450354614929293664220463031305051207487855624982708247283801847905623130"
                "04257176283245764063853864890465963338139549448722374322325847127941993851820299660956298000794335295949"
                "32724703432396513169426246696336919279357704478424514838526831184178560128965986916218888035003760618018"
                "5463830241628687029093400314547978708301711518714589761564546957597594552421",
                "0.007616985717772811262124668760622981437662236623940733858977202402020949904597675982567903438152747187"
                "00145379257053190037994565508906810454288752056966632549685494397048233476646556890217847166220561033565"
                "53863275910883556307935836668993039832203763244374511148663044834664066241136816718229114799629782439880"
                "37880036085177763383839177390736670205923960451531786620698624310112277206323661779555548745795026511137"
                "37936575772094164967050083853804166350177885030167238932151736903073238036150440664922128116135369598077"
                "43048177509072251153187383237619353752702124457553324086682938780519928781817312106537599078988384676657"
                "02947448379879550359982270646382467980986879289206553850989072075578963952995904652178779463868993619754"
                "93629682178699178578053105012532382337747057340552581305779436346888087090669298655812900582865598135197"
                "15385095276557193248610003430971112737927220580029937755075146758999539012278384936509827720561352748948"
                "7556803907039392576008421627714105722062818287616300840383815353341174459735",
                width, N, 16, 10);
}

DeepView JuliaGate() {
  DeepView view = Around(DeepRule::kFillset10, 96, "0.5", "0.0001", "1e-6", 40000, 16, 10);
  view.A = "0.2500001";
  return view;
}

std::vector<Case> Views() {
  using R = DeepRule;
  const char* kSeaX = "-0.743643887037158704752191506114774";
  const char* kSeaY = "0.131825904205311970493132056385139";
  std::vector<Case> cases = {
      {"classic, wide", Around(R::kConnset5, 64, "-0.75", "0", "3", 300)},
      {"seahorse 1e-20", Around(R::kConnset5, 128, kSeaX, kSeaY, "1e-20", 20000)},
      {"seahorse 1e-20, connset2", Around(R::kConnset2, 128, kSeaX, kSeaY, "1e-20", 20000)},
      {"tip 1e-100", Around(R::kConnset5, 384, "0", "1", "1e-100", 3000)},
      // Double-words whose low part lies far below the high one's last bit.
      {"tip 1e-50, 64 wide", Around(R::kConnset5, 180, "0", "1", "1e-50", 1000, 64, 40)},
      {"N = 0", Around(R::kConnset5, 128, kSeaX, kSeaY, "1e-20", 0)},
      {"N = 1", Around(R::kConnset2, 128, kSeaX, kSeaY, "1e-20", 1)},
      {"N = 2", Around(R::kConnset5, 128, kSeaX, kSeaY, "1e-20", 2)},
      // The centre escapes within some thirty iterations; the left of the
      // view is inside.
      {"reference escapes early", Around(R::kConnset5, 64, "0.26", "0", "0.04", 2000)},
      // The copy of period 20 near −2, some 1e-16 across.
      {"period-20 copy", AroundNucleus(R::kConnset5, 128, 20, -1.99999, "3e-16", 5000)},
      {"period-20 copy, connset2", AroundNucleus(R::kConnset2, 128, 20, -1.99999, "3e-16", 5000)},
      {"period-3 copy, whole", AroundNucleus(R::kConnset2, 64, 3, -1.75, "0.05", 2000)},
      // Across the cusp at 1/4, close about the axis: the points right of
      // it escape after some twenty thousand iterations to over forty
      // thousand, those left of it stay.
      {"cusp, N beyond 32767", Across(R::kConnset5, 128, "0.24999999", "0.25000003", "-1e-13", "1e-13", 40000)},
      {"rabbit's edge 1e-20", AroundBeta(R::kFillset10, 128, "-0.123", "0.745", "1e-20", 2000)},
      {"rabbit's edge 1e-20, fillset11", AroundBeta(R::kFillset11, 128, "-0.123", "0.745", "1e-20", 2000)},
      {"rabbit at 0, 1e-12", Around(R::kFillset10, 96, "0", "0", "1e-12", 500)},
      // Differences below the doubles' range: the extended tier's.
      {"tip 1e-320, below the doubles", Around(R::kConnset5, 1200, "0", "1", "1e-320", 3000, 16, 10)},
      // A public location's centre 1e-1000 across, near the small copies
      // there: the extended tier's stretches, with rebases between them,
      // connset2's bounds of M through them; and a Julia set's edge 1e-400
      // across, whose two orbits each have a table.
      {"public centre 1e-1000, extended stretches", BelowTheDoubles(R::kConnset5, 3400, "1e-1000", 32000)},
      {"the same, connset2", BelowTheDoubles(R::kConnset2, 3400, "1e-1000", 32000)},
      {"rabbit's edge 1e-400, extended stretches", AroundBeta(R::kFillset10, 1400, "-0.123", "0.745", "1e-400", 3000)},
      // Near a small copy at zoom 3e46 (a public location, N = 275250 there),
      // where the pixels take most of their iterations in whole stretches
      // of the orbit, with rebases between them; connset2 carries its
      // bounds of M through them.
      {"copy at 1e-46, stretches", GlitchCrop(R::kConnset5)},
      {"copy at 1e-46, stretches, connset2", GlitchCrop(R::kConnset2)},
      // The Julia set of a c just past the cusp, about its slow gate near
      // 1/2, which its orbits crawl through for tens of thousands of
      // iterations: stretches of the view's reference and of the orbit of
      // 0, where every rebase goes.
      {"Julia gate past the cusp, stretches", JuliaGate()},
      // A corner of the benchmark's view whose orbits wander a thousand
      // iterations and more in the chaotic tail before they escape: the
      // double-word tier's.
      {"seahorse tail 5e-22", SeahorseTail()},
  };
  return cases;
}

TEST(Perturbation, EveryPixelIsTheDirectLoops) {
  for (const Case& c : Views()) {
    SCOPED_TRACE(c.name);
    const DeepCounts direct = CountDeepView(c.view, DeepWay::kDirect);
    const DeepCounts fast = CountDeepView(c.view, DeepWay::kPerturbation);
    ASSERT_EQ(fast.counts.size(), direct.counts.size());
    int differ = 0;
    for (size_t i = 0; i < direct.counts.size(); ++i) {
      if (!(fast.counts[i] == direct.counts[i]) && differ++ < 5) {
        ADD_FAILURE() << "pixel " << i % static_cast<size_t>(c.view.WX) << ", " << i / static_cast<size_t>(c.view.WX)
                      << ": " << fast.counts[i].count << " against " << direct.counts[i].count;
      }
    }
    std::int64_t sum = 0, tests = 0;
    for (const DirectCount& d : direct.counts) sum += d.count, tests += d.count != 0 ? d.count : c.view.N;
    std::printf("  %-34s %5.1f %% of the pixels direct (mean count %lld), %4.1f %% of the tests in stretches\n",
                c.name, 100.0 * static_cast<double>(fast.direct_pixels) / static_cast<double>(direct.counts.size()),
                static_cast<long long>(sum / static_cast<std::int64_t>(direct.counts.size())),
                tests > 0 ? 100.0 * static_cast<double>(fast.stretched_tests) / static_cast<double>(tests) : 0.0);
  }
}

// Pixels drawn to a cycle at the largest N the fast path takes, where the
// direct loop stops at its exact repeat and the fast path would take
// 2^31 iterations of each: each proven never to escape by a trap, about
// the point in doubles (about 0, inside the main body and the rabbit's
// Julia set) and about the reference's point where the reference comes
// round (a view 1e-8 wide inside the copy of period 3); connset2's count
// from the bounds of M the trap gives. (Not in the checking mode, which
// takes every iteration.)
TEST(Perturbation, PixelsDrawnToACycleAreTrappedAsTheDirectLoopCountsThem) {
  using R = DeepRule;
  constexpr std::int32_t N = 2147483646;
  // Right of the cusp, where the orbits creep past 1/2 and escape after
  // 2^17 iterations and more: tried for traps that must not hold (and the
  // points left of 1/4 stay, drawn too slowly to a fixed point for a trap).
  DeepView cusp = Across(R::kConnset5, 64, "0.2499999999", "0.2500000006", "-1e-12", "1e-12", 1 << 20);
  cusp.WX = 12, cusp.WY = 3;
  {
    SCOPED_TRACE("right of the cusp");
    const DeepCounts direct = CountDeepView(cusp, DeepWay::kDirect);
    const DeepCounts fast = CountDeepView(cusp, DeepWay::kPerturbation);
    int late = 0;
    for (size_t i = 0; i < direct.counts.size(); ++i) {
      ASSERT_EQ(fast.counts[i], direct.counts[i]) << i;
      late += direct.counts[i].count > (1 << 17);
    }
    EXPECT_GT(late, 0);
  }
  const Case cases[] = {
      {"about 0 in the main body", Around(R::kConnset5, 64, "0", "0", "0.2", N, 8, 5)},
      {"about 0 in the main body, connset2", Around(R::kConnset2, 64, "0", "0", "0.2", N, 8, 5)},
      {"the rabbit's Julia set about 0", Around(R::kFillset10, 96, "0", "0", "0.1", N, 8, 5)},
      {"inside the copy of period 3", Around(R::kConnset5, 128, "-0.12", "0.74", "1e-8", N, 8, 5)},
      {"inside the copy of period 3, connset2", Around(R::kConnset2, 128, "-0.12", "0.74", "1e-8", N, 8, 5)},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    if (IsJulia(c.view.rule)) c.view.A = "-0.123", c.view.B = "0.745";
    const DeepCounts direct = CountDeepView(c.view, DeepWay::kDirect);
    const DeepCounts fast = CountDeepView(c.view, DeepWay::kPerturbation);
    for (size_t i = 0; i < direct.counts.size(); ++i) ASSERT_EQ(fast.counts[i], direct.counts[i]) << i;
    // Every pixel trapped; the direct loop's only where connset2's M lies
    // at a threshold (the pixel at c = −0.1, whose first R is 0.01).
    EXPECT_EQ(fast.trapped_pixels + fast.direct_pixels, static_cast<std::int64_t>(direct.counts.size()));
    EXPECT_LE(fast.direct_pixels, 1);
  }
}

TEST(Perturbation, CheckingModeHoldsEveryIteration) {
  for (const Case& c : Views()) {
    SCOPED_TRACE(c.name);
    const DeepCounts direct = CountDeepView(c.view, DeepWay::kDirect);
    DeepCounts checked;
    ASSERT_NO_THROW(checked = CountDeepView(c.view, DeepWay::kChecking));
    for (size_t i = 0; i < direct.counts.size(); ++i) ASSERT_EQ(checked.counts[i], direct.counts[i]) << i;
  }
}

// Random views about points of the edge (of the main cardioid, at an angle
// drawn at random, or of the rabbit's Julia set), at depths from 1e-3 to
// 1e-60 with the bits they need, random N and every rule: every pixel the
// direct loop's.
TEST(Perturbation, RandomViewsOnTheEdge) {
  std::mt19937_64 g(26);
  std::int64_t pixels = 0, direct = 0, escaped = 0;
  for (int i = 0; i < 24; ++i) {
    const int digits = std::uniform_int_distribution<int>(3, 60)(g);
    const long bits = 64 + static_cast<long>(digits * 3.33) + std::uniform_int_distribution<int>(0, 40)(g);
    const std::int32_t N = std::uniform_int_distribution<std::int32_t>(1, 4000)(g);
    const DeepRule rule = static_cast<DeepRule>(i % 4);
    const std::string width = "1e-" + std::to_string(digits);
    DeepView view;
    if (IsJulia(rule)) {
      view = AroundBeta(rule, bits, "-0.123", "0.745", width.c_str(), N);
    } else {
      // c = e^{iθ}/2 − e^{2iθ}/4 on the cardioid's edge.
      const mpfr_prec_t p = bits + 64;
      BigReal th(p), x(p), y(p), t(p);
      mpfr_set_d(th, std::uniform_real_distribution<double>(0, 6.283185307179586)(g), MPFR_RNDN);
      mpfr_cos(x, th, MPFR_RNDN), mpfr_div_2ui(x, x, 1, MPFR_RNDN);
      mpfr_sin(y, th, MPFR_RNDN), mpfr_div_2ui(y, y, 1, MPFR_RNDN);
      mpfr_mul_2ui(th, th, 1, MPFR_RNDN);
      mpfr_cos(t, th, MPFR_RNDN), mpfr_div_2ui(t, t, 2, MPFR_RNDN), mpfr_sub(x, x, t, MPFR_RNDN);
      mpfr_sin(t, th, MPFR_RNDN), mpfr_div_2ui(t, t, 2, MPFR_RNDN), mpfr_sub(y, y, t, MPFR_RNDN);
      view = Around(rule, bits, x, y, width.c_str(), N);
    }
    view.WX = 12, view.WY = 8;
    SCOPED_TRACE(testing::Message() << "view " << i << ": " << view.Xmin << ", " << view.Ymin << ", " << bits
                                    << " bits, N = " << N);
    const DeepCounts want = CountDeepView(view, DeepWay::kDirect);
    const DeepCounts got = CountDeepView(view, DeepWay::kPerturbation);
    for (size_t k = 0; k < want.counts.size(); ++k) ASSERT_EQ(got.counts[k], want.counts[k]) << k;
    pixels += static_cast<std::int64_t>(want.counts.size());
    direct += got.direct_pixels;
    for (const DirectCount& c : want.counts) escaped += c.count != 0;
  }
  std::printf("  random edge views: %.1f %% of the pixels direct, %.0f %% escaped\n",
              100.0 * static_cast<double>(direct) / pixels, 100.0 * static_cast<double>(escaped) / pixels);
}

// The host setting chooses the way: FX_DEEP=direct or check.
TEST(Perturbation, HostSettingChoosesTheWay) {
  const struct {
    const char* value;
    DeepWay way;
  } cases[] = {{"direct", DeepWay::kDirect}, {"check", DeepWay::kChecking}, {"", DeepWay::kPerturbation},
               {"fast", DeepWay::kPerturbation}, {nullptr, DeepWay::kPerturbation}};
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      setenv("FX_DEEP", c.value, 1);
    } else {
      unsetenv("FX_DEEP");
    }
    EXPECT_EQ(DeepWayOfHost(), c.way) << (c.value ? c.value : "unset");
  }
  unsetenv("FX_DEEP");
  // The direct way computes every pixel the direct way.
  const DeepView view = Views()[1].view;
  EXPECT_EQ(CountDeepView(view, DeepWay::kDirect).direct_pixels, view.WX * view.WY);
}

// Points a frame computed, handed over as they are, give the direct loop's
// counts of the view they came from.
TEST(Perturbation, CountsOfAFramesPoints) {
  const DeepView view = Views()[1].view;  // seahorse 1e-20
  const PixelPlane from_view(view);
  std::vector<BigReal> x0, y0;
  for (int J = 0; J < view.WX; ++J) x0.emplace_back(from_view.X0(J));
  for (int I = 0; I < view.WY; ++I) y0.emplace_back(from_view.Y0(I));
  std::vector<std::pair<int, int>> pixels;
  for (int I = 0; I < view.WY; ++I) {
    for (int J = 0; J < view.WX; ++J) pixels.emplace_back(J, I);
  }
  const PixelPlane same(std::move(x0), std::move(y0), BigReal(from_view.A()), BigReal(from_view.B()));
  const DeepCounts got = CountDeepPlanePixels(view, same, DeepWay::kPerturbation, pixels);
  const DeepCounts want = CountDeepView(view, DeepWay::kDirect);
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(got.counts[i], want.counts[i]) << i;
}

// The double-word tier alone, from where its series leaves every pixel:
// each count it gives is the direct loop's, and it decides pixels that the
// doubles leave (on the tail's view, where the doubles and the extended
// format leave them). Its lanes give what its scalar loop gives, pixel for
// pixel, the whole view at once and in short runs.
TEST(Perturbation, DoubleWordTierAlone) {
  const std::vector<Case> all = Views();
  // The seahorse, the tip 1e-100 (whose differences' low parts fall below
  // the double-words' floor and are flushed), the tail.
  for (size_t which : {size_t{1}, size_t{3}, all.size() - 1}) {
    const Case& c = all[which];
    SCOPED_TRACE(c.name);
    const PixelPlane plane(c.view);
    const PerturbationEngine engine(c.view, plane, false, c.view.WX / 2, c.view.WY / 2);
    const DeepCounts direct = CountDeepView(c.view, DeepWay::kDirect);
    std::vector<std::pair<int, int>> pixels;
    for (int I = 0; I < c.view.WY; ++I) {
      for (int J = 0; J < c.view.WX; ++J) pixels.emplace_back(J, I);
    }
    std::vector<PerturbedCount> doubles(pixels.size());
    engine.DoubleTier(pixels.data(), pixels.size(), doubles.data(), false);
    int decided = 0, beyond = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const PerturbedCount got = engine.DoubleWordCount(pixels[i].first, pixels[i].second);
      if (!got.count) continue;
      ASSERT_EQ(*got.count, direct.counts[i].count) << i;
      ++decided;
      beyond += !doubles[i].count;
    }
    std::printf("  %-34s double-words decide %d pixels, %d of them the doubles leave\n", c.name, decided, beyond);
    EXPECT_GT(decided, 0);
    if (which == all.size() - 1) {
      EXPECT_GT(beyond, 0);
    }
    if (!HavePerturbedLanes()) continue;
    std::vector<PerturbedCount> scalar(pixels.size());
    std::vector<double> scalar_E(pixels.size());
    engine.DoubleWordMany(pixels.data(), pixels.size(), scalar.data(), false, scalar_E.data());
    for (size_t first : {size_t{0}, size_t{7}}) {
      for (size_t n : {pixels.size() - first, size_t{1}, size_t{9}, size_t{16}}) {
        std::vector<PerturbedCount> lanes(n);
        std::vector<double> lanes_E(n);
        engine.DoubleWordMany(pixels.data() + first, n, lanes.data(), true, lanes_E.data());
        for (size_t i = 0; i < n; ++i) {
          ASSERT_EQ(lanes[i].count, scalar[first + i].count) << first << " " << n << " " << i;
          ASSERT_EQ(lanes[i].undecided_at, scalar[first + i].undecided_at) << first << " " << n << " " << i;
          ASSERT_EQ(std::memcmp(&lanes_E[i], &scalar_E[first + i], sizeof(double)), 0) << first << " " << n << " " << i;
        }
      }
    }
  }
}

// Bit for bit, the doubles by their bits.
bool SameState(const PixelState<double>& x, const PixelState<double>& y) {
  const auto same = [](double u, double v) { return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v); };
  return x.orbit == y.orbit && x.m == y.m && x.k == y.k && x.stretched == y.stretched && same(x.a, y.a) &&
         same(x.b, y.b) && same(x.E, y.E) && same(x.p, y.p) && same(x.q, y.q) && same(x.pq, y.pq) &&
         same(x.per_step, y.per_step) && same(x.M_lo, y.M_lo) && same(x.M_hi, y.M_hi);
}

// The vector lanes against the scalar double loop on every view of the
// table, and on views near a small copy where the lanes take stretch
// after stretch and part: N cutting into them, N past several of the
// trap's tries (which stretches step over), connset2's bounds of M, a
// Julia set's two orbits. The same count, undecided iteration, stretched
// tests and trap for every pixel, and the same state where it ended, bit
// for bit, the whole view at once and in short runs.
TEST(Perturbation, LanesAreTheScalarDoubleLoop) {
  if (!HavePerturbedLanes()) GTEST_SKIP() << "no AVX-512 here";
  std::vector<Case> cases = Views();
  const auto with_N = [](DeepView view, std::int32_t N) {
    view.N = N;
    return view;
  };
  const auto Small = [](DeepView view) {
    view.WX = 16, view.WY = 10;
    return view;
  };
  const std::vector<Case> stretching = {
      {"copy at 1e-46, N in the stretches", with_N(GlitchCrop(DeepRule::kConnset5), 24000)},
      {"period-20 copy, trap's tries", Small(AroundNucleus(DeepRule::kConnset5, 128, 20, -1.99999, "3e-16", 1 << 18))},
      {"period-20 copy, connset2, trap's tries", Small(AroundNucleus(DeepRule::kConnset2, 128, 20, -1.99999, "3e-16", 1 << 18))},
      {"copy at 1e-46, N past the trap's tries", with_N(GlitchCrop(DeepRule::kConnset5), 275250)},
      {"copy at 1e-46, connset2, N past the trap's tries", with_N(GlitchCrop(DeepRule::kConnset2), 275250)},
      {"Julia gate, N past the trap's tries", with_N(JuliaGate(), 150000)},
  };
  cases.insert(cases.end(), stretching.begin(), stretching.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelPlane plane(c.view);
    const PerturbationEngine engine(c.view, plane, false, c.view.WX / 2, c.view.WY / 2);
    std::vector<std::pair<int, int>> pixels;
    for (int I = 0; I < c.view.WY; ++I) {
      for (int J = 0; J < c.view.WX; ++J) pixels.emplace_back(J, I);
    }
    const size_t n = pixels.size();
    std::vector<PerturbedCount> scalar(n);
    std::vector<PixelState<double>> scalar_end(n);
    engine.DoubleTier(pixels.data(), n, scalar.data(), false, scalar_end.data());
    std::int64_t stretched = 0;
    int trapped = 0;
    for (const PerturbedCount& got : scalar) stretched += got.stretched, trapped += got.trapped;
    const bool stretches = std::string(c.name).find("stretches") != std::string::npos ||
                           std::string(c.name).find("trap's tries") != std::string::npos;
    if (stretches) {
      std::printf("  %-48s %lld tests stretched, %d pixels trapped\n", c.name, static_cast<long long>(stretched),
                  trapped);
      EXPECT_GT(stretched, 0);
    }
    // Whole, and runs that leave lane groups part empty, or the second
    // group idle.
    for (auto [first, count] : {std::pair<size_t, size_t>{0, n}, {7, 1}, {7, 5}, {7, 9}, {7, 16}, {7, 23}}) {
      if (first + count > n) continue;
      std::vector<PerturbedCount> lanes(count);
      std::vector<PixelState<double>> lanes_end(count);
      engine.DoubleTier(pixels.data() + first, count, lanes.data(), true, lanes_end.data());
      for (size_t i = 0; i < count; ++i) {
        const PerturbedCount& want = scalar[first + i];
        ASSERT_EQ(lanes[i].count, want.count) << count << " " << i;
        ASSERT_EQ(lanes[i].undecided_at, want.undecided_at) << count << " " << i;
        ASSERT_EQ(lanes[i].stretched, want.stretched) << count << " " << i;
        ASSERT_EQ(lanes[i].trapped, want.trapped) << count << " " << i;
        ASSERT_TRUE(SameState(lanes_end[i], scalar_end[first + i])) << count << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace fx
