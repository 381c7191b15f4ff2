#pragma once
// The light terms of the relief: the fixed levels and weights, and the
// intensity of a lit point.
#include "machine/arith.hpp"

namespace fx {

inline constexpr Real kBackFaceLevel = Real::FromBits(0x3D4CCCCD);   // 0.05
inline constexpr Real kAmbientLevel = Real::FromBits(0x3E19999A);    // 0.15
inline constexpr Real kDiffuseWeight = Real::FromBits(0x3F333333);   // 0.7
inline constexpr Real kSpecularWeight = Real::FromBits(0x3E99999A);  // 0.3

// Diffuse from N·L, ambient, and specular from (E·R)⁴. The power is four
// multiplications starting from 1, so a negative E·R gives a positive term.
inline Real LitIntensity(Real NL, Ext ER) {
  const Real spec = Ext(1) * ER * ER * ER * ER;
  return kDiffuseWeight * NL + kAmbientLevel + kSpecularWeight * spec;
}

}  // namespace fx
