#pragma once
// The checking mode's witness in an exact view: the pixel's exact orbit,
// held as balls (exact/ball_orbit.hpp) of several times the reference's
// bits, each point within its radius of the exact one. The fast path's
// bound is then held to the exact orbit itself at every iteration.
#include <memory>

#include "deep/bound_check.hpp"
#include "exact/rational_orbit.hpp"

namespace fx {

std::unique_ptr<WitnessOrbit> ExactWitness(DeepRule rule, const ExactStart& start, mpfr_prec_t bits);

}  // namespace fx
