#include "common/break_key.hpp"

#include <csignal>

#include "common/platform_error.hpp"

namespace fx {
namespace {

volatile std::sig_atomic_t g_break = 0;

extern "C" void OnBreak(int) { g_break = 1; }

StepHook g_hook = nullptr;
void* g_hook_context = nullptr;
int g_hook_every = 1;
int g_steps_left = 1;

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
  if (g_hook != nullptr && --g_steps_left <= 0) {
    g_steps_left = g_hook_every;
    g_hook(g_hook_context);
  }
  if (g_break) Raise(ErrorKind::Break);
}

void ClearBreak() { g_break = 0; }

void PressBreak() { g_break = 1; }

void SetStepHook(StepHook hook, void* context, int every) {
  g_hook = hook;
  g_hook_context = context;
  g_hook_every = every > 0 ? every : 1;
  g_steps_left = g_hook_every;
}

}  // namespace fx
