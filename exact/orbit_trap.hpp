#pragma once
// A proof that an orbit never escapes: a disk D about its point whose p-th
// image under z² + c lies within D itself. Every later point of the orbit
// then lies in one of D, f(D), ..., f^(p−1)(D) (f^(p+i)(D) ⊂ f^i(D)), and
// where none of these reaches |w|² > L, no later test fires, however long
// the loop: a point drawn to an attracting cycle is decided at once
// instead of after N iterations (N up to 2147483647). Each image is taken
// in complex balls (exact/ball.hpp), which hold every point's image: the
// proof is rigorous, and where it fails the loop goes on.
#include <mpfr.h>

#include "exact/ball.hpp"

namespace fx {

// With `z` the orbit's ball and D the disk of `radius` (≥ z's radius)
// about its midpoint: true where f^p(D) ⊂ D and every |w|² over D ...
// f^(p−1)(D) is at most L; `least` (of z's bits) then holds a lower bound
// of |w|² over them all.
bool TrappedCycle(const ComplexBall& z, const ComplexBall& c, unsigned long L, int p, mpfr_srcptr radius,
                  mpfr_ptr least);

}  // namespace fx
