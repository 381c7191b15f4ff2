#pragma once
// Another view of a finished image picture, asked for in the window: the
// view a zoom gesture gives, and its answers as a typed run shows them, in
// the picture's number format F (formats/number_format.hpp).
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "computer/machine.hpp"
#include "formats/exact_format.hpp"
#include "frame/frame_dialogue.hpp"
#include "frame/pixel_point.hpp"
#include "host/display.hpp"

namespace fx {

// One answer of a view as a run typed with it would show it.
struct ViewAnswer {
  std::string prompt, text;
};

// A view's answers in the order they are asked: WX, WY, the variant's own,
// Xmin, Xmax, Ymin, Ymax, N; each real in the shortest text that reads back
// as the same value of the format (the nearest among the shortest).
template <class F>
std::vector<ViewAnswer> ViewAnswers(const FamilyText& family, std::span<const RealParameterOf<F>> own,
                                    const FrameParametersOf<F>& p) {
  const auto integer = [](const auto& v) { return std::to_string(v.value()); };
  std::vector<ViewAnswer> answers{{kPromptWX, integer(p.WX)}, {kPromptWY, integer(p.WY)}};
  for (const RealParameterOf<F>& parameter : own) {
    answers.push_back({parameter.prompt, F::Text(*parameter.value)});
  }
  const std::array<std::string, 4> prompts = RangePrompts(family);
  const typename F::Real* ranges[] = {&p.Xmin, &p.Xmax, &p.Ymin, &p.Ymax};
  for (int k = 0; k < 4; ++k) answers.push_back({prompts[k], F::Text(*ranges[k])});
  answers.push_back({kPromptN, integer(p.N)});
  return answers;
}

// The prompts of a view's answers, in the order ViewAnswers gives them.
template <class F>
std::vector<std::string> ViewPrompts(const FamilyText& family, std::span<const RealParameterOf<F>> own) {
  std::vector<std::string> prompts{kPromptWX, kPromptWY};
  for (const RealParameterOf<F>& parameter : own) prompts.emplace_back(parameter.prompt);
  for (const std::string& prompt : RangePrompts(family)) prompts.push_back(prompt);
  prompts.emplace_back(kPromptN);
  return prompts;
}

// The most notches of the wheel one view takes: a view 2^30 times smaller
// or larger at once.
inline constexpr int kMostNotches = 30;

// The view a zoom gesture asks for, through the points of the current
// view's pixels, in the format's arithmetic: a dragged rectangle's corner
// pixels give the ranges (its left column Xmin, its top row Ymax, so that
// the picture keeps its orientation); a right click gives the view twice as
// wide and high about the clicked pixel's point; n notches of the wheel
// away from the user the view 2^n times narrower and lower about the point
// of the pixel under the pointer, towards the user 2^n times wider and
// higher (one notch towards is the right click's view). WX, WY and N stay.
//
// In the exact format a pixel's point is a rational that is not, as a rule,
// a decimal: each point the view is made from is then the shortest decimal
// within 1/1024 of a pixel spacing of it (ShortestDecimalNear), so that the
// view's answers are short decimals and the view itself exact.
template <class F>
FrameParametersOf<F> ZoomedView(const FrameParametersOf<F>& p, const ZoomGesture& zoom) {
  using Real = typename F::Real;
  const PixelSpacingOf<F> spacing = SpacingIn<F>(p.WX, p.WY, p.Xmin, p.Xmax, p.Ymin, p.Ymax);
  const auto settled = [](Real v, const Real& step) {
    if constexpr (std::is_same_v<F, ExactFormat>) {
      return ShortestDecimalNear(v, Abs(step) / 1024);
    } else {
      return v;
    }
  };
  const auto x_at = [&](int column) { return settled(ColumnX0(spacing, Int16(column)), spacing.dx); };
  const auto y_at = [&](int row) { return settled(RowY0(spacing, Int16(row)), spacing.dy); };
  FrameParametersOf<F> q = p;
  if (zoom.kind == ZoomGesture::Kind::In) {
    q.Xmin = x_at(std::min(zoom.from.x, zoom.to.x));
    q.Xmax = x_at(std::max(zoom.from.x, zoom.to.x));
    q.Ymin = y_at(std::max(zoom.from.y, zoom.to.y));
    q.Ymax = y_at(std::min(zoom.from.y, zoom.to.y));
  } else if (zoom.kind == ZoomGesture::Kind::Out) {
    const Real x0 = x_at(zoom.from.x);
    const Real y0 = y_at(zoom.from.y);
    q.Xmin = x0 - (p.Xmax - p.Xmin);
    q.Xmax = x0 + (p.Xmax - p.Xmin);
    q.Ymin = y0 - (p.Ymax - p.Ymin);
    q.Ymax = y0 + (p.Ymax - p.Ymin);
  } else {
    // Half the new width and height: the old ones scaled by a power of
    // two, which no format rounds (short of its range's ends).
    const int notches = std::clamp(zoom.notches, -kMostNotches, kMostNotches);
    using Ext = typename F::Ext;
    Ext half_x = p.Xmax - p.Xmin;
    Ext half_y = p.Ymax - p.Ymin;
    for (int k = 0; k < notches + 1; ++k) half_x = half_x / 2, half_y = half_y / 2;
    for (int k = 0; k < -notches - 1; ++k) half_x = half_x * 2, half_y = half_y * 2;
    const Real x0 = x_at(zoom.from.x);
    const Real y0 = y_at(zoom.from.y);
    q.Xmin = x0 - half_x;
    q.Xmax = x0 + half_x;
    q.Ymin = y0 - half_y;
    q.Ymax = y0 + half_y;
  }
  return q;
}

// The view's title and answers printed as a run typed with them shows them;
// they become the answers the picture records.
void PrintViewAnswers(Machine& machine, const FamilyText& family, const std::vector<ViewAnswer>& answers);
// The same from the answers' texts, `prompts` as ViewPrompts gives them.
void PrintViewAnswers(Machine& machine, const FamilyText& family, const std::vector<std::string>& prompts,
                      const std::vector<std::string>& answers);

}  // namespace fx
