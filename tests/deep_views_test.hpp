#pragma once
// The small deep views the end-to-end runs of the z² + c programs share,
// and a run of one with FX_DEEP set for it.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program_run.hpp"

namespace fx::testing {

struct DeepCase {
  const char *program;
  const char *answers;
};

// The seahorse valley 1e-20 wide, in connset5 and connset2; the rabbit's
// edge, in fillset10 and fillset11.
inline const DeepCase kSmallDeepViews[] = {
    {"connset5", "24\n16\n-0.743643887037158704757191506114774\n-0."
                 "743643887037158704747191506114774\n"
                 "0.131825904205311970490007056385139\n0."
                 "131825904205311970496257056385139\n20000\n"},
    {"connset2", "24\n16\n-0.743643887037158704757191506114774\n-0."
                 "743643887037158704747191506114774\n"
                 "0.131825904205311970490007056385139\n0."
                 "131825904205311970496257056385139\n20000\n"},
    {"fillset10",
     "24\n16\n-0.123\n0.745\n1.276581949455925920005892372312738\n1."
     "276581949455925920015892372312738\n"
     "-0.479666054897327793316204723716885\n-0."
     "479666054897327793309954723716885\n2000\n"},
    {"fillset11",
     "24\n16\n-0.123\n0.745\n1.276581949455925920005892372312738\n1."
     "276581949455925920015892372312738\n"
     "-0.479666054897327793316204723716885\n-0."
     "479666054897327793309954723716885\n2000\n"},
};

// The case run with --precision `precision`, FX_DEEP=`deep` where given.
inline ProgramRun RunDeepCase(const DeepCase &c, const char *precision,
                              const char *deep) {
  if (deep != nullptr)
    setenv("FX_DEEP", deep, 1);
  ProgramRun run =
      RunProgram(c.program, c.answers, {}, {"--precision", precision});
  unsetenv("FX_DEEP");
  return run;
}

} // namespace fx::testing
