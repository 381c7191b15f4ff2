#include "deep/orbit/reference_orbit.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "threads/beside.hpp"
#include "threads/thread_crew.hpp"

namespace fx {

// g = per_square·ζ² + per_constant, ζ = |(X, Y)| + r ≥ |Z|, up; and the
// constant's distance from the pixels', where the view has one.
template <class T>
static void SetStepRounding(ReferencePoint<T>& p, const ViewBounds& b) {
  UpwardRounding up;
  const T zeta = std::sqrt(p.X * p.X + p.Y * p.Y) + p.r;
  p.g = b.PerSquare<T>() * (zeta * zeta) + b.PerConstant<T>();
  if (b.constant_error != 0) p.g = p.g + static_cast<T>(b.constant_error);
}

// a + b exactly, in r at the precision that takes (r apart from both).
static void ExactSum(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_zero_p(a) || mpfr_zero_p(b)) {
    mpfr_srcptr v = mpfr_zero_p(a) ? b : a;
    mpfr_set_prec(r, mpfr_get_prec(v));
    mpfr_set(r, v, MPFR_RNDN);
    return;
  }
  const mpfr_exp_t top = std::max(mpfr_get_exp(a), mpfr_get_exp(b));
  const mpfr_exp_t low = std::min(mpfr_get_exp(a) - mpfr_get_prec(a), mpfr_get_exp(b) - mpfr_get_prec(b));
  mpfr_set_prec(r, static_cast<mpfr_prec_t>(top - low + 2));
  mpfr_add(r, a, b, MPFR_RNDN);
}

namespace {

// The values in the formats and the bounds of the exact points (xs, ys) of
// a block, each point's from it and its next, written at index base + i:
// what a thread converting them reads, copied to it once.
struct Conversion {
  const BigRealList& xs;
  const BigRealList& ys;
  mpfr_srcptr cx, cy;
  mpfr_prec_t bits;
  const ViewBounds& bounds;
  ReferencePoint<double>* narrow;
  ReferencePoint<long double>* wide;
  DoubleWordPoint* double_word;
  char* finite;  // whether the doubles hold the point, from the block's first
  size_t base;   // the index of the block's first point

  // Points [first, end) of the block's n.
  void Run(size_t first, size_t end, size_t n) const {
    BigReal e(bits), f(bits), g(bits + 64);
    BigReal sq(2 * bits), sq2(2 * bits), s1(2), s2(2), s3(2);
    // ρ = next − (x² − y² + cx, 2xy + cy), each operation exact.
    auto own_rounding = [&](size_t i, double* rx, double* ry, double* err) {
      double ex = 0, ey = 0;
      mpfr_sqr(sq, xs[i], MPFR_RNDN);
      mpfr_sqr(sq2, ys[i], MPFR_RNDN);
      mpfr_neg(sq2, sq2, MPFR_RNDN);
      ExactSum(s1, sq, sq2);
      ExactSum(s2, s1, cx);
      mpfr_neg(s2, s2, MPFR_RNDN);
      ExactSum(s3, xs[i + 1], s2);
      const dw::DoubleWord wx = dw::DoubleWordOf(s3, &ex);
      mpfr_mul(sq, xs[i], ys[i], MPFR_RNDN);
      mpfr_mul_2ui(sq, sq, 1, MPFR_RNDN);
      ExactSum(s2, sq, cy);
      mpfr_neg(s2, s2, MPFR_RNDN);
      ExactSum(s3, ys[i + 1], s2);
      const dw::DoubleWord wy = dw::DoubleWordOf(s3, &ey);
      *rx = wx.hi, *ry = wy.hi;
      UpwardRounding up;
      *err = (ex + std::fabs(wx.lo)) + (ey + std::fabs(wy.lo));
    };
    // r ≥ |X − Zx| + |Y − Zy| of the point in a format; the differences
    // are exact, rounded up all the same.
    auto distance = [&](size_t i, long double X, long double Y) {
      mpfr_set_ld(g, X, MPFR_RNDN);
      mpfr_sub(e, xs[i], g, MPFR_RNDU);
      mpfr_abs(e, e, MPFR_RNDN);
      mpfr_set_ld(g, Y, MPFR_RNDN);
      mpfr_sub(f, ys[i], g, MPFR_RNDU);
      mpfr_abs(f, f, MPFR_RNDN);
      mpfr_add(e, e, f, MPFR_RNDU);
    };
    for (size_t i = first; i < end; ++i) {
      const size_t at = base + i;
      ReferencePoint<double> p{mpfr_get_d(xs[i], MPFR_RNDN), mpfr_get_d(ys[i], MPFR_RNDN), 0, 0};
      ReferencePoint<long double> q{mpfr_get_ld(xs[i], MPFR_RNDN), mpfr_get_ld(ys[i], MPFR_RNDN), 0, 0};
      finite[i] = std::isfinite(p.X) && std::isfinite(p.Y);
      if (!finite[i]) continue;
      distance(i, p.X, p.Y);
      p.r = mpfr_get_d(e, MPFR_RNDU);
      distance(i, q.X, q.Y);
      q.r = mpfr_get_ld(e, MPFR_RNDU);
      SetStepRounding(p, bounds);
      SetStepRounding(q, bounds);
      narrow[at] = p;
      if (wide != nullptr) wide[at] = q;
      if (double_word == nullptr) continue;
      // The double-words' errors in the two coordinates, each ≥ its own.
      double ex = 0, ey = 0;
      DoubleWordPoint& d = double_word[at];
      d.X = dw::DoubleWordOf(xs[i], &ex);
      d.Y = dw::DoubleWordOf(ys[i], &ey);
      {
        UpwardRounding up;
        d.r = ex + ey;
      }
      if (i + 1 < n) {
        own_rounding(i, &d.rx, &d.ry, &d.rho_err);
        if (bounds.constant_error != 0) {
          UpwardRounding up;
          d.rho_err = d.rho_err + bounds.constant_error;
        }
      } else {
        d.rx = d.ry = 0, d.rho_err = p.g;
      }
    }
  }
};

// Points [0, n) of a block of `size` on up to `threads` threads, this one
// among them: a chunk at a time of a share of what is left, so that the
// threads end together.
void ConvertOnCores(const Conversion& conversion, size_t n, size_t size, size_t threads) {
  constexpr size_t kMost = 32;  // some hundred microseconds' work
  std::atomic<size_t> next{0};  // the first point not claimed
  auto take = [&] {
    const Conversion mine = conversion;
    // MPFR's conversions to and from the formats may use the processor's
    // rounding, whichever thread runs them.
    NearestRounding nearest;
    for (size_t first = next.load(std::memory_order_relaxed); first < n;) {
      const size_t end = first + std::clamp<size_t>((n - first) / (2 * threads), 1, kMost);
      if (next.compare_exchange_weak(first, end, std::memory_order_relaxed)) {
        mine.Run(first, end, size);
        first = next.load(std::memory_order_relaxed);
      }
    }
  };
  ThreadCrew crew(static_cast<int>(threads - 1), take);
  take();
}

}  // namespace

std::size_t ReferenceOrbit::PointBytes(mpfr_prec_t bits, bool keep_exact, bool keep_wide, bool keep_words) {
  const std::size_t exact = 2 * (mpfr_custom_get_size(bits) + sizeof(std::remove_extent_t<mpfr_t>));
  return sizeof(ReferencePoint<double>) + (keep_words ? sizeof(DoubleWordPoint) : 0) +
         (keep_wide ? sizeof(ReferencePoint<long double>) : 0) + (keep_exact ? exact : 0);
}

// `array` grown to `n` elements, those before moved with it: by realloc,
// which moves a large block's pages instead of copying them, so that the
// old block and the new are not held at once. False, `array` as it was,
// where there is no memory for it.
template <class T>
static bool Grown(std::unique_ptr<T[], FreedBlock>& array, size_t n) {
  static_assert(std::is_trivially_copyable_v<T>);
  void* grown = std::realloc(array.get(), n * sizeof(T));
  if (grown == nullptr) return false;
  (void)array.release();
  array.reset(static_cast<T*>(grown));
  return true;
}

bool ReferenceOrbit::Reserve(size_t points, size_t most, size_t point_bytes, ReferenceRoom& room) {
  if (points <= capacity_) return true;
  // Twice as many as before, so that the points move a few times only,
  // and all that may be wanted once that is most of it; as many as asked
  // where more would not fit.
  const size_t fits = room.bytes / point_bytes + capacity_;
  if (points > fits) return false;
  size_t target = std::max(points, std::min(2 * capacity_, most));
  if (most - target < target / 2) target = most;
  points = std::min(target, fits);
  // The room is what the host said a moment ago: the other threads' own
  // memory may take some of it meanwhile (under an address-space limit,
  // each thread's heap), and an allocation that fails is the room passed.
  // The arrays grown so far stay usable as they are.
  if (!Grown(narrow_, points) || (keep_wide_ && !Grown(wide_, points)) ||
      (keep_words_ && !Grown(double_word_, points))) {
    return false;
  }
  room.bytes -= (points - capacity_) * point_bytes;
  capacity_ = points;
  return true;
}

ReferenceOrbit::ReferenceOrbit(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy, unsigned L,
                               std::int64_t last_wanted, bool keep_exact, const ViewBounds& bounds,
                               ReferenceRoom& room, const ReferencePoll& poll, bool keep_wide, bool keep_words)
    : keep_wide_(keep_wide), keep_words_(keep_words) {
  const mpfr_prec_t bits = mpfr_get_prec(cx);
  const size_t point_bytes = PointBytes(bits, keep_exact, keep_wide, keep_words);
  const size_t room_before = room.bytes;
  const size_t most = static_cast<size_t>(std::max<std::int64_t>(last_wanted, 0)) + 1;
  // The direct loop itself, from the start and with the constant given: its
  // steps are those of every one of the four rules, its test that of the
  // limit asked for. Its points are computed one after the other, a block
  // at a time, and each block's values in the formats and bounds are then
  // found on every core; only those are kept.
  DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
  DirectOrbit saved(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
  orbit.StartAt(sx, sy, cx, cy);
  if (keep_exact) exact_x_ = BigRealList(bits), exact_y_ = BigRealList(bits);
  // A block of some tens of megabytes of exact points at most, and a
  // thread's share of it some hundreds of microseconds' work.
  const size_t exact_bytes = PointBytes(bits, true, false) - PointBytes(bits, false, false);
  const size_t block = std::clamp<size_t>((size_t{32} << 20) / exact_bytes, 256, 8192);
  const size_t threads = std::max(1u, std::thread::hardware_concurrency());
  const auto finite = std::make_unique_for_overwrite<char[]>(block + 1);
  BigRealList xs(bits), ys(bits);
  // Converts the block's first `n` points (each with its next in the block,
  // but where `n` is the block's whole: the orbit's last) and starts the
  // next block with the points after them; kEnds where a point is past the
  // doubles (the orbit ends before it), kOutOfRoom past the room. The
  // conversion runs on the other cores while this one goes on with the
  // orbit's next block (`pending`, a block at a time: the arrays grow only
  // between two conversions, and `finite` is the one's in flight), or,
  // where the system starts no thread, when it is waited for; it
  // writes only the kept formats and kept_, which this thread reads after
  // it (finish).
  enum class Went { kOn, kEnds, kOutOfRoom };
  BigRealList flight_x(bits), flight_y(bits);  // the block being converted
  std::future<Went> pending;                   // declared after them: waited for first
  auto finish = [&] { return pending.valid() ? pending.get() : Went::kOn; };
  auto convert = [&](size_t n) {
    if (const Went before = finish(); before != Went::kOn) return before;
    if (!Reserve(kept_ + n, most, point_bytes, room)) return Went::kOutOfRoom;
    BigRealList rest_x(bits), rest_y(bits);
    for (size_t i = n; i < xs.size(); ++i) rest_x.Add(xs[i]), rest_y.Add(ys[i]);
    flight_x = std::move(xs), flight_y = std::move(ys);
    xs = std::move(rest_x), ys = std::move(rest_y);
    auto task = [&, n] {
      const Conversion conversion{flight_x, flight_y, cx,           cy,     bits, bounds, narrow_.get(), wide_.get(),
                                  double_word_.get(), finite.get(), kept_};
      // A thread for every 128 points at most (half a millisecond's work
      // and more), since waking one costs tens of microseconds; one core
      // is this thread's, which makes the orbit meanwhile.
      ConvertOnCores(conversion, n, flight_x.size(), std::max<size_t>(1, std::min(n / 128 + 1, threads - 1)));
      const size_t good = static_cast<size_t>(std::find(finite.get(), finite.get() + n, 0) - finite.get());
      if (keep_exact) {
        for (size_t i = 0; i < good; ++i) exact_x_.Add(flight_x[i]), exact_y_.Add(flight_y[i]);
      }
      kept_ += good;
      return good < n ? Went::kEnds : Went::kOn;
    };
    pending = Beside(task);
    return Went::kOn;
  };
  // The repeat check of the direct loop's head: each point compared with
  // the one saved last (RepeatSchedule).
  RepeatSchedule repeats;
  std::int64_t saved_at = 0;
  Went went = Went::kOn;
  for (std::int64_t i = 0; went == Went::kOn; ++i) {
    if (poll && (i & 63) == 0) poll();
    if (repeats.Compares() && orbit.SameState(saved)) {
      // Point i is point saved_at again: the block's points before it are
      // converted with it as their last one's next, and the orbit goes
      // round from there.
      xs.Add(orbit.x()), ys.Add(orbit.y());
      went = convert(xs.size() - 1);
      if (went == Went::kOn) went = finish();
      if (went == Went::kOn) wraps_to_ = saved_at;
      break;
    }
    if (repeats.Saves()) {
      saved.CopyState(orbit);
      saved_at = i;
    }
    xs.Add(orbit.x()), ys.Add(orbit.y());
    if (i == last_wanted || orbit.Test()) {
      went = convert(xs.size());
      if (went == Went::kOn) went = finish();
      break;
    }
    orbit.Step();
    if (xs.size() == block + 1) went = convert(block);
  }
  if (pending.valid()) pending.get();  // a block in flight when the orbit ended otherwise
  made_ = went != Went::kOutOfRoom;
  if (!made_) {
    // Nothing kept, and the room given back.
    narrow_.reset(), wide_.reset(), double_word_.reset();
    kept_ = capacity_ = 0;
    room.bytes = room_before;
  }
  if (!keep_exact || !made_) exact_x_ = {}, exact_y_ = {};
}

}  // namespace fx
