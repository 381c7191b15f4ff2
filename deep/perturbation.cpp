#include "deep/perturbation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>

#include "deep/bound_check.hpp"
#include "deep/orbit/bound_terms.hpp"
#include "deep/perturbation_lanes.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "orbit/lane_width.hpp"
#include "platform/memory_room.hpp"
#include "threads/beside.hpp"
#include "threads/thread_crew.hpp"

namespace fx {
namespace {

// An upper bound of |cx| + |cy| over the view's points and the constant.
double SizeOfConstants(const DeepView& view, const PixelPlane& plane) {
  double x = 0, y = 0;
  if (IsJulia(view.rule)) {
    x = mpfr_get_d(plane.A(), MPFR_RNDA);
    y = mpfr_get_d(plane.B(), MPFR_RNDA);
  } else {
    for (int J = 0; J < plane.WX(); ++J) x = std::max(x, std::fabs(mpfr_get_d(plane.X0(J), MPFR_RNDA)));
    for (int I = 0; I < plane.WY(); ++I) y = std::max(y, std::fabs(mpfr_get_d(plane.Y0(I), MPFR_RNDA)));
  }
  UpwardRounding up;
  return std::fabs(x) + std::fabs(y);
}


}  // namespace

PerturbationEngine::PerturbationEngine(const DeepView& view, const PixelPlane& plane, bool checking, int Jr,
                                       int Ir, const std::function<void()>& poll)
    : view_(view), checking_(checking), poll_(poll) {
  // Beyond these every pixel goes to the direct loop: a reference too long
  // to keep, fewer than 64 bits (connset2's bounds of M, 64-bit values, are
  // read into the view's bits exactly), no pixels.
  if (view.N > kLongestPerturbedLoop || view.bits < 64 || plane.WX() < 1 || plane.WY() < 1) return;
  PerturbationInputs in;
  in.rule = view.rule;
  in.N = view.N;
  in.count_bits = view.bits;
  // The reference is the direct loop's own orbit: both round alike.
  in.bounds = BoundsOf(view.bits, EscapeLimit(view.rule), SizeOfConstants(view, plane));
  in.reference_bounds = in.bounds;
  in.ref_x = plane.X0(Jr), in.ref_y = plane.Y0(Ir), in.a = plane.A(), in.b = plane.B();
  for (int J = 0; J < plane.WX(); ++J) in.column.push_back(OffsetOf(plane.X0(J), plane.X0(Jr)));
  for (int I = 0; I < plane.WY(); ++I) in.row.push_back(OffsetOf(plane.Y0(I), plane.Y0(Ir)));
  in.witness = [rule = view.rule, &plane](int J, int I) { return DirectWitness(rule, plane, J, I); };
  Init(std::move(in));
}

PerturbationEngine::PerturbationEngine(PerturbationInputs inputs, bool checking, const std::function<void()>& poll)
    : checking_(checking), poll_(poll) {
  view_.rule = inputs.rule;
  view_.N = inputs.N;
  view_.bits = inputs.count_bits;
  view_.WX = static_cast<int>(inputs.column.size());
  view_.WY = static_cast<int>(inputs.row.size());
  if (inputs.N > kLongestPerturbedLoop || inputs.count_bits < 64 || inputs.column.empty() || inputs.row.empty()) {
    return;
  }
  Init(std::move(inputs));
}

void PerturbationEngine::Init(PerturbationInputs in) {
  const bool checking = checking_;
  const unsigned L = EscapeLimit(in.rule);
  const std::int64_t last = std::max<std::int64_t>(in.N, 1);
  bounds_ = in.bounds;
  witness_ = std::move(in.witness);
  BigReal zero(mpfr_get_prec(in.ref_x));
  mpfr_set_zero(zero, 1);
  const ViewBounds& own = in.reference_bounds;
  constant_error_ = own.constant_error;
  column_ = std::move(in.column);
  row_ = std::move(in.row);
  // Whether the extended tier is tried, from the pixels' offsets: the
  // references keep that format only then.
  wide_tier_ = !(WordReach() >= DoubleWordSkip::kNarrowest);
  // Whether the double-word tier is tried: where some pixel's offset is
  // not 0 as double-words (whose components are 0 or at least dw::kTiny).
  // On views narrower than that every pixel would start on the reference
  // itself, its whole offset left to its bound, and the tier would decide
  // none the extended one leaves; the references keep no double-words then.
  word_tier_ = false;
  for (const std::vector<Offset>* offsets : {&column_, &row_}) {
    for (const Offset& o : *offsets) word_tier_ = word_tier_ || dw::Magnitude(o.dw) > 0;
  }
  // Half of what the process may still take, for the references together,
  // so that the pixels and the rest of the run keep room.
  ReferenceRoom room{MemoryRoom() / 2};
  from_zero_ = std::make_unique<ReferenceOrbit>(zero, zero, IsJulia(in.rule) ? in.a : in.ref_x,
                                                IsJulia(in.rule) ? in.b : in.ref_y, L, last, checking, own, room,
                                                poll_, wide_tier_, word_tier_);
  if (!from_zero_->made()) return;
  if (IsJulia(in.rule)) {
    view_start_ = std::make_unique<ReferenceOrbit>(in.ref_x, in.ref_y, in.a, in.b, L, last, checking, own, room,
                                                   poll_, wide_tier_, word_tier_);
    if (!view_start_->made() || view_start_->last() < 0) return;
  }
  // A rebase goes to the orbit's index 0 and steps from there.
  if (from_zero_->EndsAt(0)) return;
  // The double-words' series is made beside the doubles' and the double
  // tier's first pixels, which need none of it; the extended one only
  // where its tier is tried (else on the first call that asks for it), and
  // first, since on those views the later tiers decide nearly every pixel.
  // The stretches are made on the other cores while this one makes the
  // doubles' series; the double tier needs both, and waits for the
  // extended tier's too, whose table is made after the doubles' (each
  // charged to what the one before left).
  // Each series sets the rounding it needs, so whichever thread makes it
  // makes the same (threads/beside.hpp).
  if (wide_tier_) skip_wide_ = Beside([this, checking] { return MadeSkip<long double>(checking); }).share();
  const auto make_stretches = [this, &room] {
    MakeStretches<double>(room);
    if (wide_tier_) MakeStretches<long double>(room);
    return true;
  };
  std::future<bool> stretches = Beside(make_stretches);
  if (word_tier_) skip_words_ = Beside([this, checking] { return MadeWordSkip(checking); }).share();
  skip_ = MadeSkip<double>(checking);
  stretches.get();
  usable_ = true;
}

bool HavePerturbedLanes() { return ChosenLaneWidth() == LaneWidth::kAvx512; }

bool PerturbationEngine::LaterTiersReady() const {
  const auto made = [](const auto& future) {
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  return usable_ && (!word_tier_ || made(skip_words_)) && (!wide_tier_ || made(skip_wide_));
}

std::int64_t PerturbationEngine::SeriesSteps(bool wide) const {
  if (!usable_) return 0;
  if (!wide) return skip_->skipped();
  return wide_tier_ ? skip_wide_.get()->skipped() : 0;
}

void PerturbationEngine::CountMany(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) const {
  FirstTier(pixels, n, out);
  // A pixel proven to stay whose count the doubles could not give is the
  // direct loop's: no later tier decides it either.
  const auto later = [&](std::size_t i) { return !out[i].count && !out[i].trapped; };
  std::vector<std::pair<int, int>> left;
  for (std::size_t i = 0; i < n; ++i) {
    if (later(i)) left.push_back(pixels[i]);
  }
  std::vector<PerturbedCount> got(left.size());
  LaterTiers(left.data(), left.size(), got.data());
  for (std::size_t i = 0, j = 0; i < n; ++i) {
    if (later(i)) out[i] = got[j++];
  }
}

void PerturbationEngine::FirstTier(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) const {
  if (!usable_ || checking_ || !HavePerturbedLanes()) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = !usable_    ? PerturbedCount{}
               : checking_ ? Perturbed<true, double>(pixels[i].first, pixels[i].second)
                           : Perturbed<false, double>(pixels[i].first, pixels[i].second);
    }
    return;
  }
  DoubleTier(pixels, n, out, true);
}

void PerturbationEngine::LaterTiers(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) const {
  if (!usable_) {
    for (std::size_t i = 0; i < n; ++i) out[i] = {};
    return;
  }
  const bool lanes = !checking_ && HavePerturbedLanes();
  if (!wide_tier_) {
    DoubleWordMany(pixels, n, out, lanes);
    return;
  }
  // The extended tier first, then the double-word tier for the pixels
  // left, together.
  std::vector<std::pair<int, int>> left;
  std::vector<std::size_t> whose;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [J, I] = pixels[i];
    out[i] = checking_ ? Perturbed<true, long double>(J, I) : Perturbed<false, long double>(J, I);
    if (!out[i].count) left.push_back(pixels[i]), whose.push_back(i);
  }
  if (!word_tier_) return;
  std::vector<PerturbedCount> got(left.size());
  DoubleWordMany(left.data(), left.size(), got.data(), lanes);
  for (std::size_t j = 0; j < got.size(); ++j) out[whose[j]] = got[j];
}

void PerturbationEngine::DoubleWordMany(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out,
                                        bool lanes, double* last_bounds) const {
  if (!usable_ || !word_tier_) {
    for (std::size_t i = 0; i < n; ++i) out[i] = {};
    return;
  }
  checking_ ? DoubleWordTier<true>(pixels, n, out, false, last_bounds)
            : DoubleWordTier<false>(pixels, n, out, lanes, last_bounds);
}

void PerturbationEngine::DoubleTier(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out,
                                    bool lanes, PixelState<double>* last) const {
  if (!usable_) {
    for (std::size_t i = 0; i < n; ++i) out[i] = {};
    return;
  }
  if (!lanes) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = Perturbed<false, double>(pixels[i].first, pixels[i].second, last ? last + i : nullptr);
    }
    return;
  }
  // The lanes start each pixel as SkippedStart does, and take its
  // iterations and stretches. A pixel that leaves them, before an
  // iteration that rebases or where a trap is to be tried, is taken on
  // here as the scalar loop takes it until it has stepped past that, and
  // comes back: the pixels that rebased all go on from the orbit of 0's
  // index 1, together.
  // The thread's own arrays, kept from run to run.
  thread_local struct {
    std::vector<PixelState<double>> states, back, ends;
    std::vector<std::size_t> whose, back_whose;
    std::vector<PerturbedCount> got;
    std::vector<LeftLane> left;
    std::vector<Turn> turns;
    std::vector<std::size_t> order;
    std::vector<std::optional<PerturbedCount>> ended;
  } scratch;
  auto& [states, back, ends, whose, back_whose, got, left, turns, order, ended] = scratch;
  states.resize(n);
  whose.resize(n);
  {
    UpwardRounding up;
    StartsInLanes(pixels, n, states.data());
    for (std::size_t i = 0; i < n; ++i) whose[i] = i;
  }
  const LaneView laid{view_.rule,           view_.N,
                      view_.bits,           bounds_,
                      from_zero_.get(),     zero_stretches_.get(),
                      start_stretches_.get(), &poll_};
  while (!states.empty()) {
    got.assign(states.size(), {});
    left.clear();
    if (last) ends.resize(states.size());
    PerturbedLanes(laid, states.data(), states.size(), got.data(), left, last ? ends.data() : nullptr);
    for (std::size_t i = 0; i < states.size(); ++i) {
      out[whose[i]] = got[i];
      if (last) last[whose[i]] = ends[i];
    }
    back.clear();
    back_whose.clear();
    // Each pixel that left: its trap tried where one is owed, then its
    // stretch or iteration, and again while that step passes the next
    // iteration at which the scalar loop tries a trap (NextTrapTry of
    // the iteration before it: none was owed there).
    turns.resize(left.size());
    ended.assign(left.size(), {});
    for (std::size_t j = 0; j < left.size(); ++j) {
      PixelState<double>& st = left[j].state;
      for (bool owed = left[j].trap_owed;;) {
        if (owed && (ended[j] = Trapped(st))) break;
        const std::int64_t k = st.k;
        {
          UpwardRounding up;
          turns[j] = Stretched(st, nullptr) ? Turn::kOn : Iterate(st, nullptr);
        }
        if (turns[j] != Turn::kOn) break;
        owed = NextTrapTry(k) <= st.k;
        if (!owed) break;
      }
    }
    for (std::size_t j = 0; j < left.size(); ++j) {
      const std::size_t i = left[j].pixel;
      const PixelState<double>& state = left[j].state;
      if (ended[j]) {
        out[whose[i]] = *ended[j];
      } else if (turns[j] == Turn::kOn) {
        back.push_back(state), back_whose.push_back(whose[i]);
        continue;
      } else {
        out[whose[i]] = Outcome(turns[j], state);
      }
      if (last) last[whose[i]] = state;
    }
    // The pixels that share a reference point side by side, so that they
    // fill the lanes' groups together.
    order.resize(back.size());
    for (std::size_t i = 0; i < back.size(); ++i) order[i] = i;
    // (A named reference: a structured binding is not captured by every
    // compiler the project builds with.)
    const std::vector<PixelState<double>>& coming = back;
    const ReferenceOrbit* zero = from_zero_.get();
    std::stable_sort(order.begin(), order.end(), [&coming, zero](std::size_t x, std::size_t y) {
      return std::pair(coming[x].orbit != zero, coming[x].m) < std::pair(coming[y].orbit != zero, coming[y].m);
    });
    states.resize(back.size()), whose.resize(back.size());
    for (std::size_t i = 0; i < back.size(); ++i) states[i] = back[order[i]], whose[i] = back_whose[order[i]];
  }
}

PerturbedCount PerturbationEngine::Count(int J, int I) const {
  if (!usable_) return {};
  PerturbedCount got = checking_ ? Perturbed<true, double>(J, I) : Perturbed<false, double>(J, I);
  if (!got.count && !got.trapped) {
    const std::pair<int, int> pixel{J, I};
    LaterTiers(&pixel, 1, &got);
  }
  return got;
}

PerturbedCount PerturbationEngine::DoubleWordCount(int J, int I) const {
  const std::pair<int, int> pixel{J, I};
  PerturbedCount got;
  DoubleWordMany(&pixel, 1, &got, false);
  return got;
}

// A pixel's state before the test of iteration 1, where PlaceOf puts it.
template <class T>
PixelState<T> PerturbationEngine::StartOf(int J, int I) const {
  const OffsetIn<T>& ox = column_[static_cast<size_t>(J)].In<T>();
  const OffsetIn<T>& oy = row_[static_cast<size_t>(I)].In<T>();
  const Place<T, T> at = PlaceOf(ox.d, oy.d, ox.err + oy.err);
  PixelState<T> s{at.orbit, at.m, 1, at.a, at.b, at.E, at.p, at.q, 0, at.per_step, 4, 4};
  s.pq = bound::StepRoundingOfOffset(s.p, s.q);
  return s;
}

// The series of the pixels' start: its reference, where a pixel starts on
// it, and the bound of every pixel's offset, |p| + |q| + its error.
template <class T>
std::unique_ptr<SeriesSkip<T>> PerturbationEngine::MadeSkip(bool checking) const {
  UpwardRounding up;
  T px = 0, qy = 0, err = 0, ey = 0;
  for (const Offset& o : column_) px = std::max(px, std::fabs(o.In<T>().d)), err = std::max(err, o.In<T>().err);
  for (const Offset& o : row_) qy = std::max(qy, std::fabs(o.In<T>().d)), ey = std::max(ey, o.In<T>().err);
  const bool julia = IsJulia(view_.rule);
  return std::make_unique<SeriesSkip<T>>(julia ? *view_start_ : *from_zero_, SeriesStartIndex(), !julia,
                                         view_.rule != DeepRule::kConnset5, (px + qy) + (err + ey), view_.N, bounds_,
                                         checking, poll_);
}

// The tables of stretches, the pixels' offsets within the bound of their
// cr the series' reach has: (|p| + |q|) + err, each rounded up, is at most
// (px + qy) + (err_x + err_y) for every pixel.
template <class T>
void PerturbationEngine::MakeStretches(ReferenceRoom& room) {
  UpwardRounding up;
  const bool julia = IsJulia(view_.rule);
  T reach = 0;
  if (!julia) {
    T px = 0, qy = 0, err = 0, ey = 0;
    for (const Offset& o : column_) px = std::max(px, std::fabs(o.In<T>().d)), err = std::max(err, o.In<T>().err);
    for (const Offset& o : row_) qy = std::max(qy, std::fabs(o.In<T>().d)), ey = std::max(ey, o.In<T>().err);
    reach = (px + qy) + (err + ey);
  }
  const bool closest = view_.rule == DeepRule::kConnset2;
  auto made = [&](const ReferenceOrbit& orbit) -> std::unique_ptr<StretchTableIn<T>> {
    auto table = std::make_unique<StretchTableIn<T>>(orbit, !julia, reach, bounds_, closest, checking_, room,
                                                     AllCores(), poll_);
    if (!table->made()) return nullptr;
    return table;
  };
  if constexpr (std::is_same_v<T, double>) {
    zero_stretches_ = made(*from_zero_);
    if (julia) start_stretches_ = made(*view_start_);
  } else {
    zero_stretches_wide_ = made(*from_zero_);
    if (julia) start_stretches_wide_ = made(*view_start_);
  }
}

std::int64_t PerturbationEngine::SeriesStartIndex() const {
  return view_.rule == DeepRule::kConnset2 ? from_zero_->After(0) : 0;
}

// |p| + |q| + the offset's error of every pixel, as double-words.
double PerturbationEngine::WordReach() const {
  UpwardRounding up;
  double px = 0, qy = 0, err = 0, ey = 0;
  for (const Offset& o : column_) px = std::max(px, dw::Magnitude(o.dw)), err = std::max(err, o.dw_err);
  for (const Offset& o : row_) qy = std::max(qy, dw::Magnitude(o.dw)), ey = std::max(ey, o.dw_err);
  return (px + qy) + (err + ey);
}

std::unique_ptr<DoubleWordSkip> PerturbationEngine::MadeWordSkip(bool checking) const {
  const bool julia = IsJulia(view_.rule);
  return std::make_unique<DoubleWordSkip>(julia ? *view_start_ : *from_zero_, SeriesStartIndex(), !julia,
                                          view_.rule != DeepRule::kConnset5, WordReach(), view_.N, bounds_, checking,
                                          poll_);
}

template <class T>
PixelState<T> PerturbationEngine::SkippedStart(int J, int I, BoundCheck* check) const {
  PixelState<T> s = StartOf<T>(J, I);
  const SeriesSkip<T>& skip = [this]() -> const SeriesSkip<T>& {
    if constexpr (std::is_same_v<T, double>) {
      return *skip_;
    } else {
      return *skip_wide_.get();
    }
  }();
  const std::int64_t skipped = skip.skipped();
  if (skipped == 0) return s;
  const OffsetIn<T>& ox = column_[static_cast<size_t>(J)].In<T>();
  const OffsetIn<T>& oy = row_[static_cast<size_t>(I)].In<T>();
  const T err = ox.err + oy.err;
  if (check) {
    HoldSkipped(*check, skip, skipped, *s.orbit, s.k, s.m, ox.d, oy.d, err, view_.rule == DeepRule::kConnset2,
                s.M_lo, s.M_hi);
  }
  MovedPast(s, skip, skip.At(skipped, ox.d, oy.d, err));
  return s;
}

// A start moved on to where the series leaves it, at.
template <class T>
void PerturbationEngine::MovedPast(PixelState<T>& s, const SeriesSkip<T>& skip, const SeriesStart<T>& at) const {
  const std::int64_t skipped = skip.skipped();
  s.m = skip.end_index(), s.k += skipped;
  s.a = at.a, s.b = at.b, s.E = at.E;
  if (view_.rule == DeepRule::kConnset2) s.M_lo = skip.MLow(skipped), s.M_hi = skip.MHigh(skipped);
}

// SkippedStart<double> of each of n pixels, the series' starts eight at a
// time in the lanes (each lane At's, bit for bit). With the rounding
// upward.
void PerturbationEngine::StartsInLanes(const std::pair<int, int>* pixels, std::size_t n, PixelState<double>* out) const {
  const std::int64_t skipped = skip_->skipped();
  std::size_t i = 0;
  if (skipped > 0) {
    for (; i + 8 <= n; i += 8) {
      double p[8], q[8], err[8];
      for (std::size_t j = 0; j < 8; ++j) {
        const auto [J, I] = pixels[i + j];
        const OffsetIn<double>& ox = column_[static_cast<size_t>(J)].In<double>();
        const OffsetIn<double>& oy = row_[static_cast<size_t>(I)].In<double>();
        out[i + j] = StartOf<double>(J, I);
        p[j] = ox.d, q[j] = oy.d, err[j] = ox.err + oy.err;
      }
      SeriesStart<double> at[8];
      skip_->AtEight(skipped, p, q, err, at);
      for (std::size_t j = 0; j < 8; ++j) MovedPast(out[i + j], *skip_, at[j]);
    }
  }
  for (; i < n; ++i) out[i] = SkippedStart<double>(pixels[i].first, pixels[i].second, nullptr);
}

template <bool kCheck, class T>
PerturbedCount PerturbationEngine::Perturbed(int J, int I, PixelState<T>* last) const {
  std::optional<BoundCheck> check;
  if constexpr (kCheck) check.emplace(witness_(J, I), J, I);
  BoundCheck* held = check ? &*check : nullptr;
  PixelState<T> start;
  {
    UpwardRounding up;
    start = SkippedStart<T>(J, I, held);
  }
  return Run<kCheck>(start, held, last);
}

// One iteration of the direct loop, its test decided from the bound
// (bound_terms.hpp): stays, and the pixel steps on; escapes, and the count
// is the iteration's; neither, and the pixel is left to the direct loop.
// With the rounding upward.
template <class T>
PerturbationEngine::Turn PerturbationEngine::Iterate(PixelState<T>& s, BoundCheck* check) const {
  using namespace bound;
  auto& [orbit, m, k, a, b, E, p, q, pq, per_step, M_lo, M_hi, stretched] = s;
  const ReferencePoint<T>& P = orbit->template At<T>(m);
  const ReadPoint<T> z = ReadPointOf(P.X, P.Y, P.r, a, b);
  const T Et = E + z.w;
  const T h = LengthUp(z.x, z.y);
  if (check) check->Hold(k, *orbit, m, a, b, E);
  if (!SurelyStays(h, Et, bounds_.stay_limit)) {
    if (!SurelyEscapes(z.x, z.y, Et, bounds_.escape_limit)) return Turn::kUndecided;
    if (check) check->Decided(k, true, M_lo, M_hi);
    return Turn::kEscaped;
  }
  if (view_.rule == DeepRule::kConnset2) {
    M_hi = std::min(M_hi, SquareUpper(h, Et, bounds_.grow2));
    M_lo = std::min(M_lo, SquareLower(z.x, z.y, Et, bounds_.shrink2));
  }
  if (check) check->Decided(k, false, M_lo, M_hi);
  if (k == view_.N) return Turn::kStayed;
  // |Z + δ| ≤ |(x, y)| + w ≤ h + w.
  T X = P.X, Y = P.Y, r = P.r, g = P.g, hw = h + z.w;
  // The rebase: where the pixel's point is nearer 0 than its difference
  // (the reference's point is not near it), or the reference ends, the
  // difference starts again against the orbit of 0 at its index 0, Z_0 = 0:
  // δ = (x, y), within w of Z + δ. (A reference that comes round goes on
  // from its earlier point, the same point exactly.)
  if (orbit->EndsAt(m) || z.x * z.x + z.y * z.y < a * a + b * b) {
    a = z.x, b = z.y, E = Et;
    orbit = from_zero_.get();
    m = 0;
    g = orbit->template At<T>(0).g;
    X = 0, Y = 0, r = 0, hw = h;
  }
  const T own = OwnRounding(h + Et, g, bounds_.PerSquare<T>(), bounds_.PerConstant<T>());
  const DeltaStep<T> d = StepDelta(X, Y, a, b, p, q, pq);
  E = GrownBound(E, hw, r, a, b, d.rounding, per_step + own);
  a = d.a, b = d.b;
  m = orbit->After(m), ++k;
  return Turn::kOn;
}

// The pixel's d_m is within dr = |δ| + E of 0 and its γ within cr =
// (|p| + |q|) + err_c, err_c ≥ |Δc − γ| (its per_step, 0 for the Julia
// sets, whose p and q are 0): where the longest stretch's box holds dr (and
// every pixel's cr lies within the table's reach), its tests all stay and
//   d_{m+l} − (Â·δ + B̂·Δc) = A·(d_m − δ) + B·(γ − Δc) + (A − Â)·δ + (B − B̂)·Δc + e
// plus the step's own rounding, each bounded in stretch_table.hpp.
template <class T>
bool TakeLongestStretch(const StretchTableIn<T>& table, std::int64_t N, bool closest, PixelState<T>& s,
                        StretchTaken<T>* taken) {
  if (!table.Starts(s.m)) return false;
  const T dr = bound::LengthUp(s.a, s.b) + s.E;
  int level = 0;
  const StretchIn<T>* st = table.Longest(s.m, dr, N - s.k, &level);
  if (st == nullptr) return false;
  const std::int64_t l = std::int64_t{1} << level;
  const T M_lo = closest ? std::min(s.M_lo, table.Closeness(level, s.m).M_lo) : s.M_lo;
  const T M_hi = closest ? std::min(s.M_hi, table.Closeness(level, s.m).M_hi) : s.M_hi;
  if (taken) *taken = {level, dr, s.M_hi};
  const StretchedStateIn<T> next = TakeStretch(*st, s.a, s.b, s.E, s.p, s.q, s.per_step, dr);
  s.a = next.a, s.b = next.b, s.E = next.E;
  s.M_lo = M_lo, s.M_hi = M_hi;
  s.m += l, s.k += l, s.stretched += l;
  return true;
}
template bool TakeLongestStretch<double>(const StretchTable&, std::int64_t, bool, PixelState<double>&,
                                         StretchTaken<double>*);
template bool TakeLongestStretch<long double>(const WideStretchTable&, std::int64_t, bool, PixelState<long double>&,
                                              StretchTaken<long double>*);

template <class T>
bool PerturbationEngine::Stretched(PixelState<T>& s, BoundCheck* check) const {
  const StretchTableIn<T>* table = StretchesOf<T>(s.orbit);
  if (table == nullptr) return false;
  const std::int64_t m0 = s.m, k0 = s.k;
  StretchTaken<T> took{};
  if (!TakeLongestStretch(*table, view_.N, view_.rule == DeepRule::kConnset2, s, &took)) return false;
  if (check) {
    // Each skipped test stays, its point within what the stretch's proof
    // claims there, and connset2's running M between the bounds it has
    // then: at least the stretch's lowest, at most what it was before (at
    // the last test, the stretch's highest).
    const std::int64_t l = std::int64_t{1} << took.level;
    const T cr = (std::fabs(s.p) + std::fabs(s.q)) + s.per_step;
    table->Path(m0, took.level, took.dr, cr, [&](std::int64_t j, T D) {
      check->Hold(k0 + (j - m0), *s.orbit, j, 0, 0, D);
      check->Decided(k0 + (j - m0), false, s.M_lo, j == m0 + l - 1 ? s.M_hi : took.M_hi_before);
    });
  }
  return true;
}

// What a pixel's last turn makes its count, with the rounding to nearest.
template <class T>
PerturbedCount PerturbationEngine::Outcome(Turn turn, const PixelState<T>& s) const {
  PerturbedCount out;
  switch (turn) {
    case Turn::kUndecided:
      out = {std::nullopt, s.k};
      break;
    case Turn::kEscaped:
      out = {view_.rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(s.k)};
      break;
    default:
      out = StayedCount(view_.rule, view_.N, s.M_lo, s.M_hi, view_.bits);
  }
  out.stretched = s.stretched;
  return out;
}

// The loop from the state's iteration on.
template <bool kCheck, class T>
PerturbedCount PerturbationEngine::Run(PixelState<T> s, BoundCheck* check, PixelState<T>* last) const {
  // Each format takes the stretches that hold (stretch_table.hpp), where
  // its table is made; the doubles look for a trap once past each of the
  // iterations where one is tried (trapped_pixel.cpp); not in the checking
  // mode, which holds every iteration.
  constexpr bool kDoubles = std::is_same_v<T, double>;
  constexpr bool kTraps = !kCheck && kDoubles;
  Turn turn = Turn::kStayed;  // N below the state's iteration: no iteration at all
  IterationPoll poll(poll_);
  std::int64_t next_trap = NextTrapTry(s.k);
  while (s.k <= view_.N) {
    {
      UpwardRounding up;
      for (;;) {
        const std::int64_t k0 = s.k;
        bool stretched = false;
        stretched = Stretched(s, kCheck ? check : nullptr);
        if (stretched) {
          turn = Turn::kOn;
        } else {
          turn = Iterate(s, kCheck ? check : nullptr);
        }
        poll.Count(s.k - k0);
        if (turn != Turn::kOn || (kTraps && s.k >= next_trap)) break;
      }
    }
    if (turn != Turn::kOn) break;
    if constexpr (kTraps) {
      if (std::optional<PerturbedCount> got = Trapped(s)) {
        if (last) *last = s;
        return *got;
      }
      next_trap = NextTrapTry(s.k);
    }
  }
  if (last) *last = s;
  return Outcome(turn, s);
}

// A rounding never decreases, nor does the floor: where the two bounds of
// M give one count, every M between them does.
PerturbedCount StayedCount(DeepRule rule, std::int64_t N, long double M_lo, long double M_hi, mpfr_prec_t bits) {
  if (rule != DeepRule::kConnset2) return {0};
  BigReal scaled(bits);
  auto count_of = [&](long double M) {
    mpfr_set_ld(scaled, M, MPFR_RNDN);  // exact: at least 64 bits
    mpfr_mul_ui(scaled, scaled, 200, MPFR_RNDN);
    return mpfr_get_si(scaled, MPFR_RNDD);
  };
  const long lo = count_of(M_lo);
  if (lo != count_of(M_hi)) return {std::nullopt, N};
  return {static_cast<std::int32_t>(lo)};
}

// The trap's tries (trapped_pixel.cpp) take the doubles' iteration as is.
template PerturbationEngine::Turn PerturbationEngine::Iterate<double>(PixelState<double>&, BoundCheck*) const;
template PerturbedCount PerturbationEngine::Outcome<double>(Turn, const PixelState<double>&) const;
template PerturbedCount PerturbationEngine::Perturbed<true, double>(int, int, PixelState<double>*) const;
template PerturbedCount PerturbationEngine::Perturbed<false, double>(int, int, PixelState<double>*) const;
template PerturbedCount PerturbationEngine::Perturbed<true, long double>(int, int, PixelState<long double>*) const;
template PerturbedCount PerturbationEngine::Perturbed<false, long double>(int, int, PixelState<long double>*) const;


}  // namespace fx
