#pragma once
// Another view of a finished image picture, asked for in the window: the
// view a zoom gesture gives, and its answers as a typed run shows them.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/display.hpp"
#include "frame/frame_dialogue.hpp"
#include "computer/machine.hpp"

namespace fx {

// One answer of a view as a run typed with it would show it.
struct ViewAnswer {
  std::string prompt, text;
};

// A view's answers in the order they are asked: WX, WY, the variant's own,
// Xmin, Xmax, Ymin, Ymax, N; each real in the shortest text that reads back
// as the same value.
std::vector<ViewAnswer> ViewAnswers(const FamilyText& family, std::span<const RealParameter> own,
                                    const FrameParameters& p);

// The view a zoom gesture asks for, through the points of the current
// view's pixels: a dragged rectangle's corner pixels give the ranges (its
// left column Xmin, its top row Ymax, so that the picture keeps its
// orientation); a right click gives the view twice as wide and high about
// the clicked pixel's point. WX, WY and N stay.
FrameParameters ZoomedView(const FrameParameters& p, const ZoomGesture& zoom);

// After a picture: the key that ends the run (nothing), or the next view a
// zoom gesture asks for. Its title and answers are printed first, as a run
// typed with them shows them, and become the answers the picture records; a
// gesture whose view lies beyond the range of the reals does nothing.
std::optional<FrameParameters> AwaitNextView(Machine& machine, const FamilyText& family,
                                             std::span<const RealParameter> own,
                                             const FrameParameters& p);

}  // namespace fx
