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
// subnormals' size.
#include "deep/stretch_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
  double reach;         // every pixel's cr up to it (0 for the Julia sets)
  std::int32_t N;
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
  };
  return cases;
}

struct Made {
  ViewBounds vb;
  std::unique_ptr<ReferenceOrbit> orbit;
  std::unique_ptr<StretchTable> table;
};

Made MadeFor(const Case& c) {
  BigReal cx(c.bits), cy(c.bits), zero(c.bits);
  mpfr_set_str(cx, c.cx, 10, MPFR_RNDN), mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
  mpfr_set_zero(zero, 1);
  const unsigned L = c.julia ? 9 : 4;
  Made m;
  m.vb = BoundsOf(c.bits, L, 3);
  ReferenceRoom room{SIZE_MAX};
  m.orbit = std::make_unique<ReferenceOrbit>(zero, zero, cx, cy, L, c.N, true, m.vb, room);
  m.table = std::make_unique<StretchTable>(*m.orbit, !c.julia, c.reach, m.vb, !c.julia, true, room, 4);
  return m;
}

// |u − (X + v)| rounded up, u and X exact, v a double.
void DistanceUp(mpfr_ptr out, mpfr_srcptr ux, mpfr_srcptr uy, mpfr_srcptr X, mpfr_srcptr Y, double vx, double vy) {
  BigReal dx(kExact), dy(kExact);
  mpfr_sub(dx, ux, X, MPFR_RNDN), mpfr_sub_d(dx, dx, vx, MPFR_RNDN);
  mpfr_sub(dy, uy, Y, MPFR_RNDN), mpfr_sub_d(dy, dy, vy, MPFR_RNDN);
  mpfr_hypot(out, dx, dy, MPFR_RNDU);
}

// Â and B̂ within eA and eB of the exact products of 2·Z_j (and their
// sums) along the stretch, at every level kept.
TEST(StretchTable, CoefficientsWithinTheirErrors) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Made made = MadeFor(c);
    const StretchTable& table = *made.table;
    ASSERT_TRUE(table.made());
    ASSERT_GT(table.levels(), StretchTable::kLowestLevel);
    double worst = 0;
    int held = 0;
    for (int k = 0; k < table.levels(); ++k) {
      const std::int64_t l = std::int64_t{1} << k;
      for (std::int64_t m = 1; m + l <= made.orbit->last() && held < 4000; m += l * (k < 4 ? 37 : 1)) {
        const StretchTable::Made& s = table.MadeAt(k, m);
        if (!(s.R >= 0)) continue;
        // A = Π 2·Z_j, B = Σ_j Π_{i>j} 2·Z_i (B for the connection sets), exactly.
        BigReal Ax(kExact), Ay(kExact), Bx(kExact), By(kExact), t(kExact), u(kExact), e(kExact), f(kExact);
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
        ASSERT_LT(mpfr_get_exp(Ax), 2000) << "the exact product stays inside kExact's reach";
        mpfr_sub_d(t, Ax, s.Ax, MPFR_RNDN), mpfr_sub_d(u, Ay, s.Ay, MPFR_RNDN), mpfr_hypot(t, t, u, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp_d(t, s.eA), 0) << "level " << k << " at " << m;
        if (s.eA > 0) worst = std::max(worst, mpfr_get_d(t, MPFR_RNDN) / s.eA);
        mpfr_sub_d(t, Bx, s.Bx, MPFR_RNDN), mpfr_sub_d(u, By, s.By, MPFR_RNDN), mpfr_hypot(t, t, u, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp_d(t, s.eB), 0) << "level " << k << " at " << m;
        ++held;
      }
    }
    std::printf("  %-36s %5d stretches, |A - Â| up to %.2g of its bound\n", c.name, held, worst);
  }
}

// The pixel's step Â·δ + B̂·Δc in doubles against its exact value, with
// cancellation between the two products of each part and between the
// parts, and results among the subnormals.
TEST(StretchTable, StepRoundingAtItsWorst) {
  Hostile h(7);
  double worst = 0;
  BigReal x(kExact), y(kExact), t(kExact);
  for (int i = 0; i < 200000; ++i) {
    const int top = h.Chance(0.2) ? -1000 : 0;
    Stretch st{1, h.Value(-40, 40), h.Value(-40, 40), h.Value(-40, 40), h.Value(-40, 40), 0, 0, {}};
    double a = std::ldexp(h.Value(-60, 0), top), b = std::ldexp(h.Value(-60, 0), top);
    double p = std::ldexp(h.Value(-70, 0), top), q = std::ldexp(h.Value(-70, 0), top);
    if (h.Chance(0.3)) b = a * st.Ax / st.Ay * (1 + h.Value(-52, -40));  // Ax·a − Ay·b cancels
    if (h.Chance(0.3)) st.Bx = -(st.Ax * a) / p * (1 + h.Value(-52, -40));  // the parts cancel
    if (!std::isfinite(b) || !std::isfinite(st.Bx)) continue;
    StretchedState got;
    {
      UpwardRounding up;
      got = TakeStretch(st, a, b, 0, p, q, 0, 0);
    }
    // Exact: (Ax·a − Ay·b + Bx·p − By·q, Ax·b + Ay·a + Bx·q + By·p).
    mpfr_set_d(x, st.Ax, MPFR_RNDN), mpfr_mul_d(x, x, a, MPFR_RNDN);
    mpfr_set_d(t, st.Ay, MPFR_RNDN), mpfr_mul_d(t, t, b, MPFR_RNDN), mpfr_sub(x, x, t, MPFR_RNDN);
    mpfr_set_d(t, st.Bx, MPFR_RNDN), mpfr_mul_d(t, t, p, MPFR_RNDN), mpfr_add(x, x, t, MPFR_RNDN);
    mpfr_set_d(t, st.By, MPFR_RNDN), mpfr_mul_d(t, t, q, MPFR_RNDN), mpfr_sub(x, x, t, MPFR_RNDN);
    mpfr_set_d(y, st.Ax, MPFR_RNDN), mpfr_mul_d(y, y, b, MPFR_RNDN);
    mpfr_set_d(t, st.Ay, MPFR_RNDN), mpfr_mul_d(t, t, a, MPFR_RNDN), mpfr_add(y, y, t, MPFR_RNDN);
    mpfr_set_d(t, st.Bx, MPFR_RNDN), mpfr_mul_d(t, t, q, MPFR_RNDN), mpfr_add(y, y, t, MPFR_RNDN);
    mpfr_set_d(t, st.By, MPFR_RNDN), mpfr_mul_d(t, t, p, MPFR_RNDN), mpfr_add(y, y, t, MPFR_RNDN);
    mpfr_sub_d(x, x, got.a, MPFR_RNDN), mpfr_sub_d(y, y, got.b, MPFR_RNDN);
    mpfr_hypot(x, x, y, MPFR_RNDU);
    ASSERT_LE(mpfr_cmp_d(x, got.E), 0) << st.Ax << " " << a;
    if (got.E > 0) worst = std::max(worst, mpfr_get_d(x, MPFR_RNDN) / got.E);
  }
  Report("stretch's step in doubles", worst);
}

// Pixels on the edge of each stretch's box: every point of the stretch
// within what its proof claims there, every test staying, connset2's
// smallest R within the stretch's bounds, and the pixel's bound after it
// holding, against the direct loop in the view's bits.
TEST(StretchTable, HoldsOnTheEdgeOfItsBox) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Made made = MadeFor(c);
    const StretchTable& table = *made.table;
    const ReferenceOrbit& orbit = *made.orbit;
    BigReal cx(c.bits), cy(c.bits), zx(c.bits), zy(c.bits), px(c.bits), py(c.bits);
    mpfr_set_str(cx, c.cx, 10, MPFR_RNDN), mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
    BigReal dx(kExact), dy(kExact), t(kExact);
    double worst = 0, path_worst = 0;
    int stretches = 0;
    const double dirs[][2] = {{1, 0}, {0, -1}, {-0.6, 0.8}, {-0.8, -0.6}, {0.28, 0.96}};
    for (int k = StretchTable::kLowestLevel; k < table.levels(); ++k) {
      const std::int64_t l = std::int64_t{1} << k;
      // Up to three stretches of the level that some pixel takes.
      int taken = 0;
      for (std::int64_t m = 1; m + l <= orbit.last() && taken < 3; m += l * std::max<std::int64_t>(1, 997 >> k)) {
        const StretchTable::Made& s = table.MadeAt(k, m);
        if (!(s.R > 0)) continue;
        ++taken, ++stretches;
        const Stretch& kept = table.At(k, m);
        for (const auto& dd : dirs) {
          for (const auto* gd : {dirs[0], dirs[2], dirs[4]}) {
            // The pixel's constant C + γ, |γ| just inside the reach, in the
            // view's bits; its Δc and err_c as the engine has them.
            double p = 0, q = 0, err_c = 0;
            mpfr_set(px, cx, MPFR_RNDN), mpfr_set(py, cy, MPFR_RNDN);
            if (!c.julia) {
              mpfr_set_d(t, c.reach * 0.7 * gd[0], MPFR_RNDN), mpfr_add(px, cx, t, MPFR_RNDN);
              mpfr_set_d(t, c.reach * 0.7 * gd[1], MPFR_RNDN), mpfr_add(py, cy, t, MPFR_RNDN);
              mpfr_sub(dx, px, cx, MPFR_RNDN), mpfr_sub(dy, py, cy, MPFR_RNDN);
              p = mpfr_get_d(dx, MPFR_RNDN), q = mpfr_get_d(dy, MPFR_RNDN);
              mpfr_sub_d(dx, dx, p, MPFR_RNDN), mpfr_sub_d(dy, dy, q, MPFR_RNDN);
              mpfr_abs(dx, dx, MPFR_RNDN), mpfr_abs(dy, dy, MPFR_RNDN), mpfr_add(dx, dx, dy, MPFR_RNDU);
              err_c = mpfr_get_d(dx, MPFR_RNDU);
            }
            // The pixel's point Z_m + d, |d| just inside the box: its δ
            // the nearest doubles of the exact d, E the distance.
            const double r = s.R * (1 - 0x1p-20);
            mpfr_set_d(t, r * dd[0], MPFR_RNDN), mpfr_add(zx, orbit.ExactX(m), t, MPFR_RNDN);
            mpfr_set_d(t, r * dd[1], MPFR_RNDN), mpfr_add(zy, orbit.ExactY(m), t, MPFR_RNDN);
            mpfr_sub(dx, zx, orbit.ExactX(m), MPFR_RNDN), mpfr_sub(dy, zy, orbit.ExactY(m), MPFR_RNDN);
            const double a = mpfr_get_d(dx, MPFR_RNDN), b = mpfr_get_d(dy, MPFR_RNDN);
            mpfr_sub_d(dx, dx, a, MPFR_RNDN), mpfr_sub_d(dy, dy, b, MPFR_RNDN), mpfr_hypot(dx, dx, dy, MPFR_RNDU);
            const double E = mpfr_get_d(dx, MPFR_RNDU);
            double dr, cr;
            {
              UpwardRounding up;
              dr = bound::LengthUp(a, b) + E;
              cr = (std::fabs(p) + std::fabs(q)) + err_c;
            }
            if (!(dr <= s.R) || !(cr <= c.reach)) continue;  // the view's rounding took it out
            std::vector<double> D;
            {
              UpwardRounding up;
              table.Path(m, k, dr, cr, [&](std::int64_t, double v) { D.push_back(v); });
            }
            ASSERT_EQ(D.size(), static_cast<size_t>(l));
            DirectOrbit direct(c.julia ? DeepRule::kFillset10 : DeepRule::kConnset2, c.bits);
            direct.StartAt(zx, zy, px, py);
            for (std::int64_t j = 0; j < l; ++j) {
              DistanceUp(t, direct.x(), direct.y(), orbit.ExactX(m + j), orbit.ExactY(m + j), 0, 0);
              ASSERT_LE(mpfr_cmp_d(t, D[static_cast<size_t>(j)]), 0) << "level " << k << " at " << m << ", step " << j;
              if (D[static_cast<size_t>(j)] > 0) path_worst = std::max(path_worst, mpfr_get_d(t, MPFR_RNDN) / D[static_cast<size_t>(j)]);
              ASSERT_FALSE(direct.Test()) << "a skipped test fires: level " << k << " at " << m << ", step " << j;
              direct.Step();
            }
            if (!c.julia) {
              ASSERT_GE(mpfr_cmp_d(direct.M(), table.Closeness(k, m).M_lo), 0);
              ASSERT_LE(mpfr_cmp_d(direct.M(), table.Closeness(k, m).M_hi), 0);
            }
            StretchedState next;
            {
              UpwardRounding up;
              next = TakeStretch(kept, a, b, E, p, q, err_c, dr);
            }
            DistanceUp(t, direct.x(), direct.y(), orbit.ExactX(m + l), orbit.ExactY(m + l), next.a, next.b);
            ASSERT_LE(mpfr_cmp_d(t, next.E), 0) << "level " << k << " at " << m;
            worst = std::max(worst, mpfr_get_d(t, MPFR_RNDN) / next.E);
          }
        }
      }
    }
    EXPECT_GT(stretches, 0);
    std::printf("  %-36s %4d stretches on their edge, distance up to %.2g of the bound (%.2g on the way)\n", c.name,
                stretches, worst, path_worst);
  }
}

}  // namespace
}  // namespace fx
