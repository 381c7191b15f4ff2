// Typed answers: whatever the bytes, the readers give a number of the kind or
// nothing (the lenient one a number), and what they give is a value the
// machine can hold.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "machine/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto i = fx::ParseInteger(text)) {
    if (i->value() < -32768 || i->value() > 32767) std::abort();
  }
  if (auto r = fx::ParseReal(text)) {
    if (!std::isfinite(r->value())) std::abort();
  }
  if (!std::isfinite(fx::ParseRealLenient(text).value())) std::abort();
  return 0;
}
