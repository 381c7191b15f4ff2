#pragma once
// The time of day as the machine's clock gives it: "hh:mm:ss", hundredths
// of 50 or more rounding up to the next second.
#include <string>

namespace fx {

std::string ReadClock();
// From a time of day in hundredths of a second since midnight.
std::string FormatClock(long hundredths);

}  // namespace fx
