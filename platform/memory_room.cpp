#include "platform/memory_room.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace fx {
namespace {

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// MemAvailable from /proc/meminfo, in bytes; 0 where it cannot be read.
std::size_t AvailableOfHost() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  char line[256];
  unsigned long long kb = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f) != nullptr) {
    found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
  }
  std::fclose(f);
  return found ? static_cast<std::size_t>(kb) * 1024 : 0;
}

// The process's address space and data now (/proc/self/statm's size and
// data fields), in bytes; 0 each where they cannot be read.
void HeldNow(std::size_t& address_space, std::size_t& data) {
  address_space = data = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return;
  unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data_pages = 0;
  if (std::fscanf(f, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib, &data_pages) == 6) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    address_space = static_cast<std::size_t>(size) * page;
    data = static_cast<std::size_t>(data_pages) * page;
  }
  std::fclose(f);
}

// What the limit `which` leaves beside `held`.
std::size_t LeftUnder(int which, std::size_t held) {
  rlimit r{};
  if (getrlimit(which, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return kUnbounded;
  const auto limit = static_cast<std::size_t>(r.rlim_cur);
  return limit > held ? limit - held : 0;
}

}  // namespace

std::size_t MemoryRoom() {
  std::size_t room = AvailableOfHost();
  if (room == 0) {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    room = pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) : kUnbounded;
  }
  std::size_t address_space = 0, data = 0;
  HeldNow(address_space, data);
  room = std::min(room, LeftUnder(RLIMIT_AS, address_space));
  room = std::min(room, LeftUnder(RLIMIT_DATA, data));
  return room;
}

}  // namespace fx
