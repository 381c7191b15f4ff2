// The stretches held to the exact orbit where they are weakest: pixels on
// the edge of a stretch's box (|d_m| and |γ| at its radii, in several
// directions), the direct loop run from them in the view's bits, and at
// every point of the stretch its claim (the point within the bound its
// proof gives there, the test staying, connset2's smallest R within its
// bounds), at its end the pixel's new bound; the map's coefficients
// against their exact products; the pixel's step in doubles against its
// rounding bound with cancellation and subnormal results. Each orbit is a
// source at its worst: a long one near the seahorse valley, one through
// the neighbourhood of 0 once a period (a small copy's nucleus), the
// Julia sets' orbit of 0, which comes round, and offsets of the
// subnormals' size; in doubles and in the extended format, whose table
// also holds offsets far below the doubles' range.
#include "deep/stretch_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>
#include <random>
#include <vector>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/hostile_values_test.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/upward_rounding.hpp"

namespace fx {
namespace {

struct Case {
  const char* name;
  bool julia;
  long bits;
  const char *cx, *cy;  // the orbit of 0's constant
  long double reach;    // every pixel's cr up to it (0 for the Julia sets)
  std::int32_t N;
  bool wide_only = false;      // offsets below the doubles' range
  mpfr_prec_t exact = kExact;  // enough to hold every difference exactly
};

// The nucleus of the period-20 copy near −2, as a decimal of 60 digits.
std::string Nucleus20() {
  BigReal c(300), z(300), dz(300), t(300);
  mpfr_set_d(c, -1.99999, MPFR_RNDN);
  for (int step = 0; step < 100; ++step) {
    mpfr_set_zero(z, 1), mpfr_set_zero(dz, 1);
    for (int i = 0; i < 20; ++i) {
      mpfr_mul(dz, dz, z, MPFR_RNDN), mpfr_mul_2ui(dz, dz, 1, MPFR_RNDN), mpfr_add_ui(dz, dz, 1, MPFR_RNDN);
      mpfr_sqr(z, z, MPFR_RNDN), mpfr_add(z, z, c, MPFR_RNDN);
    }
    mpfr_div(t, z, dz, MPFR_RNDN), mpfr_sub(c, c, t, MPFR_RNDN);
  }
  char text[128];
  mpfr_snprintf(text, sizeof text, "%.60Re", c.get());
  return text;
}

const std::vector<Case>& Cases() {
  static const std::string nucleus = Nucleus20();
  static const std::vector<Case> cases = {
      {"seahorse", false, 128, "-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", 0x1p-66,
       20000},
      {"period-20 nucleus", false, 160, nucleus.c_str(), "0", 0x1p-56, 4000},
      {"rabbit's orbit of 0, comes round", true, 128, "-0.123", "0.745", 0, 3000},
      {"seahorse, subnormal offsets", false, 1200, "-0.743643887037158704752191506114774",
       "0.131825904205311970493132056385139", 0x1p-1060, 20000},
      {"period-20 nucleus, offsets of 2^-3000", false, 3100, nucleus.c_str(), "0", 0x1p-3000L, 1200, true, 7000},
  };
  return cases;
}

template <class T>
struct Made {
  ViewBounds vb;
  std::unique_ptr<ReferenceOrbit> orbit;
  std::unique_ptr<StretchTableIn<T>> table;
};

template <class T>
Made<T> MadeFor(const Case& c) {
  BigReal cx(c.bits), cy(c.bits), zero(c.bits);
  mpfr_set_str(cx, c.cx, 10, MPFR_RNDN), mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
  mpfr_set_zero(zero, 1);
  const unsigned L = c.julia ? 9 : 4;
  Made<T> m;
  m.vb = BoundsOf(c.bits, L, 3);
  ReferenceRoom room{SIZE_MAX};
  m.orbit = std::make_unique<ReferenceOrbit>(zero, zero, cx, cy, L, c.N, true, m.vb, room);
  m.table = std::make_unique<StretchTableIn<T>>(*m.orbit, !c.julia, static_cast<T>(c.reach), m.vb, !c.julia, true,
                                                room, 4);
  return m;
}

// The cases each format's table is made for.
template <class T>
std::vector<Case> CasesIn() {
  std::vector<Case> out;
  for (const Case& c : Cases()) {
    if (std::is_same_v<T, long double> || !c.wide_only) out.push_back(c);
  }
  return out;
}

// |u − (X + v)| rounded up, u and X exact, v in the format.
void DistanceUp(mpfr_ptr out, mpfr_srcptr ux, mpfr_srcptr uy, mpfr_srcptr X, mpfr_srcptr Y, long double vx,
                long double vy, mpfr_prec_t exact = kExact) {
  BigReal dx(exact), dy(exact), v(64);
  mpfr_sub(dx, ux, X, MPFR_RNDN), mpfr_set_ld(v, vx, MPFR_RNDN), mpfr_sub(dx, dx, v, MPFR_RNDN);
  mpfr_sub(dy, uy, Y, MPFR_RNDN), mpfr_set_ld(v, vy, MPFR_RNDN), mpfr_sub(dy, dy, v, MPFR_RNDN);
  mpfr_hypot(out, dx, dy, MPFR_RNDU);
}

template <class T>
class StretchTableIn_ : public ::testing::Test {};
using Formats = ::testing::Types<double, long double>;
TYPED_TEST_SUITE(StretchTableIn_, Formats);

// Â and B̂ within eA and eB of the exact products of 2·Z_j (and their
// sums) along the stretch, at every level kept.
TYPED_TEST(StretchTableIn_, CoefficientsWithinTheirErrors) {
  using T = TypeParam;
  for (const Case& c : CasesIn<T>()) {
    SCOPED_TRACE(c.name);
    const Made<T> made = MadeFor<T>(c);
    const StretchTableIn<T>& table = *made.table;
    ASSERT_TRUE(table.made());
    ASSERT_GT(table.levels(), StretchTableIn<T>::kLowestLevel);
    double worst = 0;
    int held = 0;
    for (int k = 0; k < table.levels(); ++k) {
      const std::int64_t l = std::int64_t{1} << k;
      for (std::int64_t m = 1; m + l <= made.orbit->last() && held < 4000; m += l * (k < 4 ? 37 : 1)) {
        const typename StretchTableIn<T>::Made& s = table.MadeAt(k, m);
        if (!(s.R >= 0)) continue;
        // A = Π 2·Z_j, B = Σ_j Π_{i>j} 2·Z_i (B for the connection sets), exactly.
        const mpfr_prec_t P = c.exact;
        BigReal Ax(P), Ay(P), Bx(P), By(P), t(P), u(P), e(P), f(P), v(64);
        mpfr_set_ui(Ax, 1, MPFR_RNDN), mpfr_set_zero(Ay, 1), mpfr_set_zero(Bx, 1), mpfr_set_zero(By, 1);
        for (std::int64_t j = m; j < m + l; ++j) {
          // (A, B) ← (2Z·A, 2Z·B + 1)
          mpfr_mul_2ui(e, made.orbit->ExactX(j), 1, MPFR_RNDN), mpfr_mul_2ui(f, made.orbit->ExactY(j), 1, MPFR_RNDN);
          auto times = [&](mpfr_ptr x, mpfr_ptr y) {
            mpfr_mul(t, e, x, MPFR_RNDN), mpfr_mul(u, f, y, MPFR_RNDN), mpfr_sub(t, t, u, MPFR_RNDN);
            mpfr_mul(u, e, y, MPFR_RNDN), mpfr_fma(u, f, x, u, MPFR_RNDN);
            mpfr_set(x, t, MPFR_RNDN), mpfr_set(y, u, MPFR_RNDN);
          };
          times(Ax, Ay);
          times(Bx, By);
          if (!c.julia) mpfr_add_ui(Bx, Bx, 1, MPFR_RNDN);
        }
        ASSERT_LT(mpfr_get_exp(Ax), P - 2400) << "the exact product stays inside the exact precision's reach";
        const auto minus = [&](mpfr_ptr x, long double w) { mpfr_set_ld(v, w, MPFR_RNDN), mpfr_sub(x, x, v, MPFR_RNDN); };
        mpfr_set(t, Ax, MPFR_RNDN), minus(t, s.Ax), mpfr_set(u, Ay, MPFR_RNDN), minus(u, s.Ay);
        mpfr_hypot(t, t, u, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp_ld(t, s.eA), 0) << "level " << k << " at " << m;
        if (s.eA > 0) worst = std::max(worst, static_cast<double>(mpfr_get_ld(t, MPFR_RNDN) / s.eA));
        mpfr_set(t, Bx, MPFR_RNDN), minus(t, s.Bx), mpfr_set(u, By, MPFR_RNDN), minus(u, s.By);
        mpfr_hypot(t, t, u, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp_ld(t, s.eB), 0) << "level " << k << " at " << m;
        ++held;
      }
    }
    std::printf("  %-36s %5d stretches, |A - Â| up to %.2g of its bound\n", c.name, held, worst);
  }
}

// The pixel's step Â·δ + B̂·Δc in the format against its exact value,
// with cancellation between the two products of each part and between the
// parts, and results among the subnormals.
TYPED_TEST(StretchTableIn_, StepRoundingAtItsWorst) {
  using T = TypeParam;
  // Where the format's subnormals start, less the exponents the values take.
  const int deep = std::numeric_limits<T>::min_exponent - 40;
  Hostile h(7);
  double worst = 0;
  BigReal x(kExact), y(kExact), t(kExact), v(64);
  const auto exact = [&](mpfr_ptr out, T first, T second) {
    mpfr_set_ld(out, first, MPFR_RNDN), mpfr_set_ld(v, second, MPFR_RNDN), mpfr_mul(out, out, v, MPFR_RNDN);
  };
  for (int i = 0; i < 200000; ++i) {
    const int top = h.Chance(0.2) ? deep : 0;
    const auto value = [&](int lo, int hi) { return std::ldexp(static_cast<T>(h.Value(lo, hi)), top); };
    StretchIn<T> st{1, h.Value(-40, 40), h.Value(-40, 40), h.Value(-40, 40), h.Value(-40, 40), 0, 0, {}};
    T a = value(-60, 0), b = value(-60, 0), p = value(-70, 0), q = value(-70, 0);
    if (h.Chance(0.3)) b = a * st.Ax / st.Ay * (1 + h.Value(-52, -40));  // Ax·a − Ay·b cancels
    if (h.Chance(0.3)) st.Bx = -(st.Ax * a) / p * (1 + h.Value(-52, -40));  // the parts cancel
    if (!std::isfinite(b) || !std::isfinite(st.Bx)) continue;
    StretchedStateIn<T> got;
    {
      UpwardRounding up;
      got = TakeStretch<T>(st, a, b, 0, p, q, 0, 0);
    }
    // Exact: (Ax·a − Ay·b + Bx·p − By·q, Ax·b + Ay·a + Bx·q + By·p).
    exact(x, st.Ax, a), exact(t, st.Ay, b), mpfr_sub(x, x, t, MPFR_RNDN);
    exact(t, st.Bx, p), mpfr_add(x, x, t, MPFR_RNDN), exact(t, st.By, q), mpfr_sub(x, x, t, MPFR_RNDN);
    exact(y, st.Ax, b), exact(t, st.Ay, a), mpfr_add(y, y, t, MPFR_RNDN);
    exact(t, st.Bx, q), mpfr_add(y, y, t, MPFR_RNDN), exact(t, st.By, p), mpfr_add(y, y, t, MPFR_RNDN);
    mpfr_set_ld(v, got.a, MPFR_RNDN), mpfr_sub(x, x, v, MPFR_RNDN);
    mpfr_set_ld(v, got.b, MPFR_RNDN), mpfr_sub(y, y, v, MPFR_RNDN);
    mpfr_hypot(x, x, y, MPFR_RNDU);
    ASSERT_LE(mpfr_cmp_ld(x, got.E), 0) << static_cast<double>(st.Ax) << " " << static_cast<double>(a);
    if (got.E > 0) worst = std::max(worst, static_cast<double>(mpfr_get_ld(x, MPFR_RNDN) / got.E));
  }
  Report(std::is_same_v<T, double> ? "stretch's step in doubles" : "stretch's step in extended", worst);
}

// Pixels on the edge of each stretch's box: every point of the stretch
// within what its proof claims there, every test staying, connset2's
// smallest R within the stretch's bounds, and the pixel's bound after it
// holding, against the direct loop in the view's bits.
TYPED_TEST(StretchTableIn_, HoldsOnTheEdgeOfItsBox) {
  using T = TypeParam;
  for (const Case& c : CasesIn<T>()) {
    SCOPED_TRACE(c.name);
    const Made<T> made = MadeFor<T>(c);
    const StretchTableIn<T>& table = *made.table;
    const ReferenceOrbit& orbit = *made.orbit;
    BigReal cx(c.bits), cy(c.bits), zx(c.bits), zy(c.bits), px(c.bits), py(c.bits);
    mpfr_set_str(cx, c.cx, 10, MPFR_RNDN), mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
    BigReal dx(c.exact), dy(c.exact), t(c.exact), v(64);
    double worst = 0, path_worst = 0;
    int stretches = 0;
    const double dirs[][2] = {{1, 0}, {0, -1}, {-0.6, 0.8}, {-0.8, -0.6}, {0.28, 0.96}};
    for (int k = StretchTableIn<T>::kLowestLevel; k < table.levels(); ++k) {
      const std::int64_t l = std::int64_t{1} << k;
      // Up to three stretches of the level that some pixel takes.
      int taken = 0;
      for (std::int64_t m = 1; m + l <= orbit.last() && taken < 3; m += l * std::max<std::int64_t>(1, 997 >> k)) {
        const typename StretchTableIn<T>::Made& s = table.MadeAt(k, m);
        if (!(s.R > 0)) continue;
        ++taken, ++stretches;
        const StretchIn<T>& kept = table.At(k, m);
        for (const auto& dd : dirs) {
          for (const auto* gd : {dirs[0], dirs[2], dirs[4]}) {
            // The pixel's constant C + γ, |γ| just inside the reach, in the
            // view's bits; its Δc and err_c as the engine has them.
            T p = 0, q = 0, err_c = 0;
            const auto get = [](mpfr_srcptr w, mpfr_rnd_t rnd) {
              return std::is_same_v<T, double> ? mpfr_get_d(w, rnd) : static_cast<T>(mpfr_get_ld(w, rnd));
            };
            const auto minus = [&](mpfr_ptr w, T u) { mpfr_set_ld(v, u, MPFR_RNDN), mpfr_sub(w, w, v, MPFR_RNDN); };
            mpfr_set(px, cx, MPFR_RNDN), mpfr_set(py, cy, MPFR_RNDN);
            if (!c.julia) {
              mpfr_set_ld(t, c.reach * 0.7L * gd[0], MPFR_RNDN), mpfr_add(px, cx, t, MPFR_RNDN);
              mpfr_set_ld(t, c.reach * 0.7L * gd[1], MPFR_RNDN), mpfr_add(py, cy, t, MPFR_RNDN);
              mpfr_sub(dx, px, cx, MPFR_RNDN), mpfr_sub(dy, py, cy, MPFR_RNDN);
              p = get(dx, MPFR_RNDN), q = get(dy, MPFR_RNDN);
              minus(dx, p), minus(dy, q);
              mpfr_abs(dx, dx, MPFR_RNDN), mpfr_abs(dy, dy, MPFR_RNDN), mpfr_add(dx, dx, dy, MPFR_RNDU);
              err_c = get(dx, MPFR_RNDU);
            }
            // The pixel's point Z_m + d, |d| just inside the box: its δ
            // the nearest doubles of the exact d, E the distance.
            const T r = s.R * (1 - 0x1p-20L);
            mpfr_set_ld(t, r * dd[0], MPFR_RNDN), mpfr_add(zx, orbit.ExactX(m), t, MPFR_RNDN);
            mpfr_set_ld(t, r * dd[1], MPFR_RNDN), mpfr_add(zy, orbit.ExactY(m), t, MPFR_RNDN);
            mpfr_sub(dx, zx, orbit.ExactX(m), MPFR_RNDN), mpfr_sub(dy, zy, orbit.ExactY(m), MPFR_RNDN);
            const T a = get(dx, MPFR_RNDN), b = get(dy, MPFR_RNDN);
            minus(dx, a), minus(dy, b), mpfr_hypot(dx, dx, dy, MPFR_RNDU);
            const T E = get(dx, MPFR_RNDU);
            T dr, cr;
            {
              UpwardRounding up;
              dr = bound::LengthUp(a, b) + E;
              cr = (std::fabs(p) + std::fabs(q)) + err_c;
            }
            if (!(dr <= s.R) || !(cr <= c.reach)) continue;  // the view's rounding took it out
            std::vector<T> D;
            {
              UpwardRounding up;
              table.Path(m, k, dr, cr, [&](std::int64_t, T w) { D.push_back(w); });
            }
            ASSERT_EQ(D.size(), static_cast<size_t>(l));
            DirectOrbit direct(c.julia ? DeepRule::kFillset10 : DeepRule::kConnset2, c.bits);
            direct.StartAt(zx, zy, px, py);
            for (std::int64_t j = 0; j < l; ++j) {
              const T Dj = D[static_cast<size_t>(j)];
              DistanceUp(t, direct.x(), direct.y(), orbit.ExactX(m + j), orbit.ExactY(m + j), 0, 0, c.exact);
              ASSERT_LE(mpfr_cmp_ld(t, Dj), 0) << "level " << k << " at " << m << ", step " << j;
              if (Dj > 0) path_worst = std::max(path_worst, static_cast<double>(get(t, MPFR_RNDN) / Dj));
              ASSERT_FALSE(direct.Test()) << "a skipped test fires: level " << k << " at " << m << ", step " << j;
              direct.Step();
            }
            if (!c.julia) {
              ASSERT_GE(mpfr_cmp_ld(direct.M(), table.Closeness(k, m).M_lo), 0);
              ASSERT_LE(mpfr_cmp_ld(direct.M(), table.Closeness(k, m).M_hi), 0);
            }
            StretchedStateIn<T> next;
            {
              UpwardRounding up;
              next = TakeStretch(kept, a, b, E, p, q, err_c, dr);
            }
            DistanceUp(t, direct.x(), direct.y(), orbit.ExactX(m + l), orbit.ExactY(m + l), next.a, next.b, c.exact);
            ASSERT_LE(mpfr_cmp_ld(t, next.E), 0) << "level " << k << " at " << m;
            worst = std::max(worst, static_cast<double>(get(t, MPFR_RNDN) / next.E));
          }
        }
      }
    }
    EXPECT_GT(stretches, 0);
    std::printf("  %-36s %4d stretches on their edge, distance up to %.2g of the bound (%.2g on the way)\n", c.name,
                stretches, worst, path_worst);
  }
}

// The table the fast path makes (its lowest kept level made from the
// steps four at a time, nothing below it held) keeps, bit for bit, the
// stretches of the table that holds every level, as the checking mode has
// it.
TYPED_TEST(StretchTableIn_, KeptLevelsAreThoseOfEveryLevelMade) {
  using T = TypeParam;
  for (const Case& c : CasesIn<T>()) {
    SCOPED_TRACE(c.name);
    const Made<T> all = MadeFor<T>(c);
    ReferenceRoom room{SIZE_MAX};
    const StretchTableIn<T> fast(*all.orbit, !c.julia, static_cast<T>(c.reach), all.vb, !c.julia, false, room, 4);
    ASSERT_TRUE(fast.made());
    int compared = 0;
    for (int k = StretchTableIn<T>::kLowestLevel; k < all.table->levels(); ++k) {
      const std::int64_t l = std::int64_t{1} << k;
      for (std::int64_t m = 1; m + l <= all.orbit->last(); m += l) {
        const StretchIn<T>& a = all.table->At(k, m);
        const StretchIn<T>& b = fast.At(k, m);
        const T got[] = {b.R, b.Ax, b.Ay, b.Bx, b.By, b.alpha, b.beta, b.eta.c0, b.eta.cd, b.eta.cc, b.eta.cdd};
        const T want[] = {a.R, a.Ax, a.Ay, a.Bx, a.By, a.alpha, a.beta, a.eta.c0, a.eta.cd, a.eta.cc, a.eta.cdd};
        for (size_t i = 0; i < std::size(got); ++i) {
          ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(T) == 16 ? 10 : sizeof(T)), 0)
              << "level " << k << " at " << m << ", value " << i;
        }
        if (!c.julia) {
          ASSERT_EQ(all.table->Closeness(k, m).M_lo, fast.Closeness(k, m).M_lo);
        }
        ++compared;
      }
    }
    EXPECT_GT(compared, 0);
  }
}

}  // namespace
}  // namespace fx
