#pragma once
// The number format a run computes in, chosen on its command line
// (--precision): the body, a template over the format, run in that one. A
// run without the option, or with "single", computes in the machine's.
// "exact" reaches only the programs that take it (kWithExact): the command
// line refuses it for the others.
#include <optional>

#include <stdexcept>

#include "formats/bits_format.hpp"
#include "formats/exact_format.hpp"
#include "formats/ieee_format.hpp"
#include "formats/number_format.hpp"
#include "platform/precision.hpp"

namespace fx {

template <bool kWithExact = false, class Body>
void WithFormat(const std::optional<Precision>& precision, Body body) {
  const Precision p = precision.value_or(Precision{});
  switch (p.kind) {
    case Precision::Kind::kSingle:
      body.template operator()<SingleFormat>();
      return;
    case Precision::Kind::kDouble:
      body.template operator()<DoubleFormat>();
      return;
    case Precision::Kind::kExtended:
      body.template operator()<ExtendedFormat>();
      return;
    case Precision::Kind::kBits:
      SetBitsPrecision(p.bits);
      body.template operator()<BitsFormat>();
      return;
    case Precision::Kind::kExact:
      if constexpr (kWithExact) {
        body.template operator()<ExactFormat>();
        return;
      } else {
        throw std::logic_error("--precision exact for a program that does not take it");
      }
  }
}

}  // namespace fx
