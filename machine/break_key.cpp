#include "machine/break_key.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/platform_error.hpp"

namespace fx {
namespace {

// Set by the signal handler, on whichever thread it runs, and read by the
// workers at every point: a lock-free atomic, which is also safe to touch in
// a handler, alone on its cache line, so that no counter that workers write
// now and then (the lanes' tally) makes every reader fetch it again.
// The word itself is a plain int, touched only atomically (here through
// std::atomic_ref), so that BreakWord can hand its address to code that
// reads it with the compiler's atomic load.
struct alignas(64) BreakFlag {
  int pressed = 0;
};
BreakFlag g_break_flag;
std::atomic_ref<int> BreakRef() { return std::atomic_ref<int>(g_break_flag.pressed); }
static_assert(std::atomic_ref<int>::is_always_lock_free);
static_assert(sizeof(BreakFlag) == 64);

// A pipe the key writes a byte into, so that a wait for input wakes even when
// the key comes between the last look at the flag and the start of the wait
// (a signal then interrupts nothing). Its read end joins every such wait.
int g_wake[2] = {-1, -1};

void Wake() {
  if (g_wake[1] < 0) return;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_wake[1], &byte, 1);  // full: a byte is already there
  errno = saved;
}

extern "C" void OnBreak(int) {
  BreakRef().store(1, std::memory_order_relaxed);  // over a give-up too
  Wake();
}

std::atomic<StepHook> g_hook{nullptr};
void* g_hook_context = nullptr;
std::thread::id g_hook_thread;
int g_hook_every = 1;
thread_local int t_steps_left = 1;

void RunStepHook() {
  const StepHook hook = g_hook.load(std::memory_order_relaxed);
  if (hook != nullptr && std::this_thread::get_id() == g_hook_thread) hook(g_hook_context);
}

}  // namespace

void InstallBreakKey() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns, and sees the flag
  sigaction(SIGINT, &action, nullptr);
}

bool BreakPressed() { return BreakRef().load(std::memory_order_relaxed) != 0; }

const int* BreakWord() { return &g_break_flag.pressed; }

void CheckBreak() {
  if (g_hook.load(std::memory_order_relaxed) != nullptr && --t_steps_left <= 0) {
    t_steps_left = g_hook_every;
    RunStepHook();
  }
  if (BreakPressed()) Raise(ErrorKind::Break);
}

void CheckBreakLongStep() {
  RunStepHook();
  if (BreakPressed()) Raise(ErrorKind::Break);
}

int BreakWakeFd() { return g_wake[0]; }

void DrainBreakWake() {
  char bytes[64];
  while (g_wake[0] >= 0 && read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

void ClearBreak() {
  BreakRef().store(0, std::memory_order_relaxed);
  DrainBreakWake();
}

void PressBreak() {
  BreakRef().store(1, std::memory_order_relaxed);
  Wake();
}

namespace {
constexpr int kGivenUp = 2;
}  // namespace

void PressGiveUp() {
  int idle = 0;
  BreakRef().compare_exchange_strong(idle, kGivenUp, std::memory_order_relaxed);
}

bool TakeGiveUp() {
  int given_up = kGivenUp;
  return BreakRef().compare_exchange_strong(given_up, 0, std::memory_order_relaxed);
}

void SetStepHook(StepHook hook, void* context, int every) {
  g_hook_context = context;
  g_hook_thread = std::this_thread::get_id();
  g_hook_every = every > 0 ? every : 1;
  t_steps_left = g_hook_every;
  g_hook.store(hook, std::memory_order_relaxed);
}

}  // namespace fx
