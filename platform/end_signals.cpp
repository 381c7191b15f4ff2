#include "platform/end_signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace fx {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// The end signals this program takes: a signal it was started with ignored
// (SIGHUP under nohup) stays ignored, as it would without any of this.
sigset_t TakenSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndSignals) {
    struct sigaction now = {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&set, sig);
  }
  return set;
}

// Never destroyed: a signal that comes while the program exits still finds
// them.
struct EndActions {
  std::mutex lock;
  std::vector<void (*)()> actions;
};
EndActions& TheEndActions() {
  static EndActions* const actions = new EndActions;
  return *actions;
}

[[noreturn]] void EndBy(int sig) {
  if (sig == SIGQUIT) {
    // No core file, whatever the system's core pattern (a pipe to a
    // collector included): the process is no longer dumpable.
    prctl(PR_SET_DUMPABLE, 0);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);  // the default action: the whole process ends here
  _exit(128 + sig);
}

sigset_t g_taken;

void* TakeEndSignals(void*) {
  int sig = 0;
  while (sigwait(&g_taken, &sig) != 0) {
  }
  std::vector<void (*)()> actions;
  {
    EndActions& end = TheEndActions();
    std::lock_guard hold(end.lock);
    actions = end.actions;
  }
  for (void (*action)() : actions) action();
  EndBy(sig);
}

// The child of ForkPassingEndSignals, once it is known; a lock-free atomic,
// which a handler may read.
std::atomic<pid_t> g_child{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

extern "C" void PassOn(int sig) {
  const pid_t child = g_child.load(std::memory_order_relaxed);
  if (child > 0) kill(child, sig);
}

}  // namespace

void InstallEndSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_taken = TakenSignals();
  bool any = false;
  for (const int sig : kEndSignals) any = any || sigismember(&g_taken, sig) == 1;
  if (!any) return;  // all three ignored: nothing to take
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &g_taken, &before);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, TakeEndSignals, nullptr) != 0) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);  // no thread: the signals act as they would
    return;
  }
  pthread_detach(thread);
}

void AtEndSignal(void (*action)()) {
  EndActions& end = TheEndActions();
  std::lock_guard hold(end.lock);
  end.actions.push_back(action);
}

pid_t ForkPassingEndSignals() {
  const sigset_t taken = TakenSignals();
  sigset_t before;
  // Held back until the handler knows the child, so that none comes between
  // the fork and then and ends the parent alone.
  pthread_sigmask(SIG_BLOCK, &taken, &before);
  const pid_t child = fork();
  if (child > 0) {
    g_child.store(child, std::memory_order_relaxed);
    struct sigaction pass = {};
    pass.sa_handler = PassOn;
    sigemptyset(&pass.sa_mask);
    pass.sa_flags = SA_RESTART;
    for (const int sig : kEndSignals) {
      if (sigismember(&taken, sig)) sigaction(sig, &pass, nullptr);
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return child;
}

}  // namespace fx
