#include "common/break_key.hpp"

#include <csignal>

#include "common/platform_error.hpp"

namespace fx {
namespace {

volatile std::sig_atomic_t g_break = 0;

extern "C" void OnBreak(int) { g_break = 1; }

}  // namespace

void InstallBreakKey() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns, and sees the flag
  sigaction(SIGINT, &action, nullptr);
}

bool BreakPressed() { return g_break != 0; }

void CheckBreak() {
  if (g_break) Raise(ErrorKind::Break);
}

void ClearBreak() { g_break = 0; }

}  // namespace fx
