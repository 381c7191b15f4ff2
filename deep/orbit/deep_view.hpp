#pragma once
// A view of one of the z² + c pictures at a number of bits: the rule, the
// picture's size, its ranges and constants as answered, and N. Every real
// value of the view's computation is a number of that many bits, each
// operation rounded to nearest, ties to even, in the order the rule is
// written; N, the counter and the counts are 32-bit whole numbers.
#include <cstdint>
#include <string>

namespace fx {

// connset5: from 0, the escape iteration from radius 2, else 0.
// connset2: from c, the escape iteration from radius 2, else
//           floor(200·M), M the smallest x² + y² met (at most 4).
// fillset10: the Julia set of A + B·i from the point, the escape iteration
//            from radius 3, else 0. fillset11: 7 for an escape, else 0.
enum class DeepRule { kConnset5, kConnset2, kFillset10, kFillset11 };

inline bool IsJulia(DeepRule r) { return r == DeepRule::kFillset10 || r == DeepRule::kFillset11; }

// The limit x² + y² is compared with: 4 for the connection sets, 9 for the
// filled Julia sets.
inline unsigned EscapeLimit(DeepRule r) { return IsJulia(r) ? 9 : 4; }

struct DeepView {
  DeepRule rule = DeepRule::kConnset5;
  long bits = 128;
  int WX = 640, WY = 400;
  // The answers in decimal, each converted once to the nearest value.
  std::string Xmin, Xmax, Ymin, Ymax;
  std::string A = "0", B = "0";  // the Julia sets' constant
  std::int32_t N = 1000;
};

}  // namespace fx
