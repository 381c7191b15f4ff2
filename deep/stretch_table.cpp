#include "deep/stretch_table.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "threads/thread_crew.hpp"

namespace fx {
namespace {

// A step's box: |d_j| up to this share of |Ẑ_j|, where the square the map
// leaves out, dr² ≤ kRadius·|Ẑ_j|·dr, is 2^-36 of the step's linear part.
// Any choice is proven; this one only decides where a stretch is worth
// taking: on the public views flake and glitch_test_1, 2^-50 to 2^-36
// leave the share of pixels the doubles decide as it was without
// stretches, 2^-36 skipping the most; from 2^-30 on the bounds grow past
// what the tests can decide and more pixels go to the later tiers.
constexpr double kRadius = 0x1p-36;

template <class T>
T L1(T x, T y) {
  return std::fabs(x) + std::fabs(y);
}

// A polynomial in dr and cr with nonnegative coefficients, up to degree 4
// in each, as the composition makes it before it is folded back.
template <class T>
struct Poly {
  std::array<std::array<T, 5>, 5> c{};  // c[i][j]: dr^i·cr^j
  static Poly Of(const PairBoundIn<T>& b) {
    Poly p;
    p.c[0][0] = b.c0, p.c[1][0] = b.cd, p.c[0][1] = b.cc;
    p.c[2][0] = b.cdd, p.c[1][1] = b.cdc, p.c[0][2] = b.ccc;
    return p;
  }
  Poly Times(const Poly& o) const {
    Poly p;
    for (int i = 0; i <= 2; ++i) {
      for (int j = 0; i + j <= 2; ++j) {
        if (c[i][j] == 0) continue;
        for (int k = 0; k <= 2; ++k) {
          for (int l = 0; k + l <= 2; ++l) p.c[i + k][j + l] = p.c[i + k][j + l] + c[i][j] * o.c[k][l];
        }
      }
    }
    return p;
  }
  // The degrees past 2 taken down inside the box dr ≤ R, cr ≤ Rc: dr^i·cr^j
  // ≤ R·dr^(i−1)·cr^j, and so on, the larger power first.
  PairBoundIn<T> Folded(T R, T Rc) const {
    std::array<std::array<T, 5>, 5> f = c;
    for (int n = 8; n > 2; --n) {
      for (int i = 0; i <= 4; ++i) {
        const int j = n - i;
        if (j < 0 || j > 4 || f[i][j] == 0) continue;
        if (i >= j) {
          f[i - 1][j] = f[i - 1][j] + f[i][j] * R;
        } else {
          f[i][j - 1] = f[i][j - 1] + f[i][j] * Rc;
        }
        f[i][j] = 0;
      }
    }
    return {f[0][0], f[1][0], f[0][1], f[2][0], f[1][1], f[0][2]};
  }
};

template <class T>
PairBoundIn<T> Plus(const PairBoundIn<T>& a, const PairBoundIn<T>& b) {
  return {a.c0 + b.c0, a.cd + b.cd, a.cc + b.cc, a.cdd + b.cdd, a.cdc + b.cdc, a.ccc + b.ccc};
}
template <class T>
PairBoundIn<T> Scaled(const PairBoundIn<T>& a, T s) {
  return {a.c0 * s, a.cd * s, a.cc * s, a.cdd * s, a.cdc * s, a.ccc * s};
}

// What a pixel reads of a stretch as made.
template <class T>
StretchIn<T> Kept(const typename StretchTableIn<T>::Made& s) {
  PairBoundIn<T> eta = s.eta;
  eta.cd = eta.cd + s.eA, eta.cc = eta.cc + s.eB;
  return {s.R, s.Ax, s.Ay, s.Bx, s.By, StretchTableIn<T>::AlphaOf(s), StretchTableIn<T>::BetaOf(s), eta};
}

}  // namespace

template <class T>
T StretchTableIn<T>::AlphaOf(const Made& s) {
  return bound::LengthUp(s.Ax, s.Ay) + s.eA;
}
template <class T>
T StretchTableIn<T>::BetaOf(const Made& s) {
  return bound::LengthUp(s.Bx, s.By) + s.eB;
}

// One step from index j: d_{j+1} = 2·Z_j·d_j + γ + (d_j² + ρ_D − ρ_R), so
// A = 2·Z_j, within 2r of 2·Ẑ_j (the doubling is exact), B = 1 (0 for the
// Julia sets, whose γ is 0), and |e| ≤ dr² + per_square·|z_D|² +
// per_constant + g with |z_D| ≤ |Z_j| + dr ≤ (|Ẑ_j| + r) + R. The test
// there reads z_D within (|Ẑ_j| + r) + R of 0, and stays where that is at
// most K_lo; connset2's R there lies within the bounds of that point's
// distance from 0, the read point Ẑ_j within r + R of it.
template <class T>
typename StretchTableIn<T>::Made StretchTableIn<T>::Step(const ReferencePoint<T>& P, bool adds_offset,
                                                       const ViewBounds& bounds) {
  Made s;
  const T h = bound::LengthUp(P.X, P.Y);
  const T hZ = h + P.r;
  // The box: kRadius of |Ẑ_j|, and no farther than the test allows.
  T R = kRadius * h;
  const T room = -(hZ - bounds.stay_limit);  // K_lo − hZ, rounded down
  R = std::min(R, room);
  if (!(R > 0) || !bound::SurelyStays(hZ, R, bounds.stay_limit)) return s;
  s.R = R;
  s.Ax = P.X + P.X, s.Ay = P.Y + P.Y;
  s.eA = 2 * P.r;
  s.Bx = adds_offset ? 1 : 0, s.By = 0, s.eB = 0;
  const T z = hZ + R;
  s.eta.c0 = (bounds.PerSquare<T>() * (z * z) + bounds.PerConstant<T>()) + P.g;
  s.eta.cdd = 1;
  s.M_hi = bound::SquareUpper(h, P.r + R, bounds.grow2);
  s.M_lo = bound::SquareLower(P.X, P.Y, P.r + R, bounds.shrink2);
  return s;
}

// x then y. With d' = d_{m+lx}, |d'| ≤ D_x = alpha_x·dr + beta_x·cr +
// η_x(dr, cr), and
//   d_{m+l} = A_y·d' + B_y·γ + e_y = A_y·A_x·d_m + (A_y·B_x + B_y)·γ + A_y·e_x + e_y,
// so A = A_y·A_x, B = A_y·B_x + B_y and |e| ≤ alpha_y·η_x + η_y(D_x, cr),
// the composition folded back to degree 2 inside x's box. A pixel of the
// new box reaches y's: dr ≤ R with D_x(R, reach) ≤ R_y, R ≤ R_x. The
// computed Â = Ây·Âx is within |Ây|·eA_x + eA_y·alpha_x of Ây·A_x... that
// is, |A_y·A_x − Ây·Âx| ≤ |Ây|·|A_x − Âx| + |A_y − Ây|·|A_x|, plus the
// product's rounding; B̂ likewise, plus its sum's rounding.
template <class T>
typename StretchTableIn<T>::Made StretchTableIn<T>::Merged(const Made& x, const Made& y, T reach) {
  using F = bound::Format<T>;
  constexpr T kUlp = bound::Format<T>::kUlp;
  Made s;
  if (!(x.R >= 0) || !(y.R >= 0)) return s;
  const T alpha_x = AlphaOf(x), beta_x = BetaOf(x), hAy = bound::LengthUp(y.Ax, y.Ay);
  const T alpha_y = hAy + y.eA;
  // |d'| ≤ D_x(dr, cr), and the box it must stay in.
  PairBoundIn<T> D = x.eta;
  D.cd = D.cd + alpha_x, D.cc = D.cc + beta_x;
  const T q0 = (D.c0 + D.cc * reach) + D.ccc * (reach * reach);
  const T q1 = D.cd + D.cdc * reach, q2 = D.cdd;
  const T t = -(q0 - y.R);  // R_y − q0, rounded down
  if (!(t >= 0)) return s;
  // The root of q2·dr² + q1·dr = t, then held to the bound itself and
  // narrowed until it holds.
  T R = q2 > 0 ? 2 * t / (q1 + std::sqrt(q1 * q1 + 4 * q2 * t)) : q1 > 0 ? t / q1 : x.R;
  R = std::min(R, x.R);
  for (int tries = 0; !(D.At(R, reach) <= y.R); ++tries) {
    if (tries == 8) return s;
    R = R * 0x1.fffffp-1;
  }
  if (!(R >= 0)) return s;
  // The map.
  const T lAy = L1(y.Ax, y.Ay);
  s.Ax = y.Ax * x.Ax - y.Ay * x.Ay;
  s.Ay = y.Ax * x.Ay + y.Ay * x.Ax;
  s.eA = (hAy * x.eA + y.eA * alpha_x) + (F::kProduct * (lAy * L1(x.Ax, x.Ay)) + F::kSixEta);
  const T px = y.Ax * x.Bx - y.Ay * x.By, py = y.Ax * x.By + y.Ay * x.Bx;
  s.Bx = px + y.Bx, s.By = py + y.By;
  s.eB = ((hAy * x.eB + y.eA * beta_x) + y.eB) +
         ((F::kProduct * (lAy * L1(x.Bx, x.By)) + F::kSixEta) + kUlp * (L1(px, py) + L1(y.Bx, y.By)));
  // η = alpha_y·η_x + η_y(D_x, cr), η_y = y0 + yd·D + yc·cr + ydd·D² + ydc·D·cr + ycc·cr².
  const Poly<T> Dp = Poly<T>::Of(D);
  Poly<T> cr;
  cr.c[0][1] = 1;
  const Poly<T> D2 = Dp.Times(Dp), Dc = Dp.Times(cr);
  Poly<T> sum = Poly<T>::Of(Scaled(x.eta, alpha_y));
  auto add = [&](const Poly<T>& p, T scale) {
    if (scale == 0) return;
    for (int i = 0; i <= 4; ++i) {
      for (int j = 0; j <= 4; ++j) sum.c[i][j] = sum.c[i][j] + p.c[i][j] * scale;
    }
  };
  add(Dp, y.eta.cd);
  add(D2, y.eta.cdd);
  add(Dc, y.eta.cdc);
  PairBoundIn<T> own{};
  own.c0 = y.eta.c0, own.cc = y.eta.cc, own.ccc = y.eta.ccc;
  s.eta = Plus(sum.Folded(x.R, reach), own);
  s.R = R;
  s.M_lo = std::min(x.M_lo, y.M_lo), s.M_hi = std::min(x.M_hi, y.M_hi);
  return s;
}

template <class T>
std::size_t StretchTableIn<T>::BytesFor(std::int64_t points, bool closest, bool keep_all) {
  // Levels from kLowestLevel: (points − 1)/4 + (points − 1)/8 + … < points/2
  // stretches kept. The steps and pairs below kLowestLevel are made and
  // merged a chunk at a time, so that while one level is made from the one
  // below, at most points/4 + points/8 stretches are held as made; with
  // keep_all every level from the steps is held, points + points/2.
  const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(points, 0));
  const std::size_t kept = n / 2 * (sizeof(StretchIn<T>) + sizeof(T) + (closest ? sizeof(StretchClosenessIn<T>) : 0));
  return kept + (keep_all ? n + n / 2 : n / 4 + n / 8 + 1) * sizeof(Made);
}

template <class T>
StretchTableIn<T>::StretchTableIn(const ReferenceOrbit& orbit, bool adds_offset, T reach, const ViewBounds& bounds,
                                  bool closest, bool keep_all, ReferenceRoom& room, int threads,
                                  const std::function<void()>& poll) {
  const std::int64_t last = orbit.last();
  if (last < 1 + (std::int64_t{1} << kLowestLevel)) return;
  const std::size_t bytes = BytesFor(last + 1, closest, keep_all);
  if (bytes > room.bytes) return;
  room.bytes -= bytes;
  // Level 0: the steps from 1 to last − 1, each within the orbit; but for
  // the checking mode, which keeps every level, the first level kept is
  // made from them four at a time, the very merges the levels between
  // would make.
  const std::size_t steps = static_cast<size_t>(last - 1);
  const int first = keep_all ? 0 : kLowestLevel;
  std::vector<Made> level(steps >> first);
  constexpr int kChunk = 4096;
  auto on_cores = [&](std::size_t n, const std::function<void(std::size_t)>& make) {
    const int tasks = static_cast<int>((n + kChunk - 1) / kChunk);
    if (poll) poll();
    ForEachTaskOnCores(tasks, std::min(threads, tasks), [&](int task) {
      UpwardRounding up;  // each thread's own
      const std::size_t end = std::min(n, static_cast<std::size_t>(task + 1) * kChunk);
      for (std::size_t i = static_cast<std::size_t>(task) * kChunk; i < end; ++i) make(i);
    });
  };
  auto step = [&](std::size_t j) { return Step(orbit.At<T>(static_cast<std::int64_t>(j) + 1), adds_offset, bounds); };
  on_cores(level.size(), [&](std::size_t i) {
    if (first == 0) {
      level[i] = step(i);
    } else {
      const std::size_t j = i << kLowestLevel;
      static_assert(kLowestLevel == 2);
      level[i] = Merged(Merged(step(j), step(j + 1), reach), Merged(step(j + 2), step(j + 3), reach), reach);
    }
  });
  for (int k = first; !level.empty(); ++k) {
    if (k >= kLowestLevel) {
      levels_.resize(static_cast<size_t>(k) + 1);
      radii_.resize(static_cast<size_t>(k) + 1);
      closeness_.resize(static_cast<size_t>(k) + 1);
      std::vector<StretchIn<T>>& kept = levels_.back();
      std::vector<T>& radii = radii_.back();
      kept.resize(level.size());
      radii.resize(level.size());
      for (std::size_t i = 0; i < level.size(); ++i) kept[i] = Kept<T>(level[i]), radii[i] = kept[i].R;
      if (closest) {
        std::vector<StretchClosenessIn<T>>& near = closeness_.back();
        near.resize(level.size());
        for (std::size_t i = 0; i < level.size(); ++i) near[i] = {level[i].M_lo, level[i].M_hi};
      }
    }
    // No stretch of this level holds for any pixel: none longer does.
    if (std::none_of(level.begin(), level.end(), [](const Made& s) { return s.R >= 0; })) break;
    std::vector<Made> next(level.size() / 2);
    on_cores(next.size(), [&](std::size_t i) { next[i] = Merged(level[2 * i], level[2 * i + 1], reach); });
    if (keep_all) {
      all_.push_back(std::move(level));
    }
    level = std::move(next);
  }
  // Hand back what the levels made meanwhile do not keep.
  room.bytes += bytes - std::min(bytes, [&] {
    std::size_t b = 0;
    for (const auto& l : levels_) b += l.capacity() * sizeof(StretchIn<T>);
    for (const auto& l : radii_) b += l.capacity() * sizeof(T);
    for (const auto& l : closeness_) b += l.capacity() * sizeof(StretchClosenessIn<T>);
    return b;
  }());
  made_ = true;
}

template <class T>
const typename StretchTableIn<T>::Made& StretchTableIn<T>::MadeAt(int level, std::int64_t m) const {
  return all_[static_cast<size_t>(level)][static_cast<size_t>(m - 1) >> level];
}

template <class T>
void StretchTableIn<T>::Path(std::int64_t m, int level, T dr, T cr,
                             const std::function<void(std::int64_t j, T D)>& visit) const {
  if (level == 0) {
    visit(m, dr);
    return;
  }
  const Made& x = all_[static_cast<size_t>(level - 1)][static_cast<size_t>(m - 1) >> (level - 1)];
  Path(m, level - 1, dr, cr, visit);
  const T D = (AlphaOf(x) * dr + BetaOf(x) * cr) + x.eta.At(dr, cr);
  Path(m + (std::int64_t{1} << (level - 1)), level - 1, D, cr, visit);
}

template class StretchTableIn<double>;
template class StretchTableIn<long double>;

}  // namespace fx
