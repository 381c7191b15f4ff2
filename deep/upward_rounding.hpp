#pragma once
// The processor's rounding turned upward for a scope, and back as it was
// after it. The fast path's bound is evaluated with every operation rounded
// up, so that a sum or product of upper bounds is an upper bound, and a
// lower bound is the negation of an upper bound of the negation; the
// files that do so are compiled with -frounding-math, so that the compiler
// neither folds nor moves an operation across the change.
#include <cfenv>

namespace fx {

class UpwardRounding {
 public:
  UpwardRounding() : before_(std::fegetround()) { std::fesetround(FE_UPWARD); }
  ~UpwardRounding() { std::fesetround(before_); }
  UpwardRounding(const UpwardRounding&) = delete;
  UpwardRounding& operator=(const UpwardRounding&) = delete;

 private:
  int before_;
};

}  // namespace fx
