#include "platform/read_clock.hpp"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace fx {

std::string FormatClock(long hundredths) {
  long seconds = (hundredths + 50) / 100 % 86400;  // 23:59:59.50 comes round to 00:00:00
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string ReadClock() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  const time_t t = now.tv_sec;
  localtime_r(&t, &local);
  const long of_day = (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec) * 100L +
                      now.tv_usec / 10000;
  return FormatClock(of_day);
}

}  // namespace fx
