#pragma once
// When shading a pixel finely cannot raise an error: the condition under
// which the fast drawing may leave out a pixel that a later triangle draws
// over. Leaving out a pixel whose shading would have raised an error would
// hide that error, so each triangle is checked first, and one that is not
// proven safe has every pixel shaded.
#include "relief/drawing/fine.hpp"
#include "relief/scene/relief_scene.hpp"
#include "relief/drawing/scan.hpp"

namespace fx {

// What the check needs of the scene, found once per drawing.
struct FineGuardScene {
  bool safe = false;  // the light, the eye and the heights are within the bounds below
};
FineGuardScene GuardOfScene(const ReliefScene& s);

// Whether FinePixelIntensity raises no error at any pixel that
// DrawFineTriangle shades for the spans.
bool FinePixelsCannotFail(const ReliefScene& s, const FineGuardScene& g, const FineTriangle& t,
                          const SpanTable& spans);

}  // namespace fx
