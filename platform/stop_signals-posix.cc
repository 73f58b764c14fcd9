#include "platform/stop_signals-posix.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace skivora {

// The handler may run on any thread, so each entry is published whole, by its
// state, and withdrawn before what it names is let go.
struct Undo {
  enum State : int { kFree, kFilling, kRemove, kCutBack };
  std::atomic<int> state{kFree};
  int folder = -1;     // kRemove: the folder of the file `name`
  char name[32] = {};  // kRemove: a temporary file's name
  int file = -1;       // kCutBack: the output
  off_t size = 0;      // kCutBack: its size before
};
static_assert(std::atomic<int>::is_always_lock_free);

namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGTERM};

constexpr int kUndoSlots = 64;
Undo g_undo[kUndoSlots];

extern "C" void UndoAndStop(int signal_number) {
  for (Undo& undo : g_undo) {
    switch (undo.state.load(std::memory_order_acquire)) {
      case Undo::kRemove:
        unlinkat(undo.folder, undo.name, 0);
        break;
      case Undo::kCutBack:
        (void)!ftruncate(undo.file, undo.size);
        break;
    }
  }
  // The handler was reset to the default on entry, and the signal is not
  // held while it runs: raised again, it ends the program.
  raise(signal_number);
}

// Takes the stop signals where they would end the program anyway; those a
// caller set to be ignored or handled stay so.
void CatchStopSignals() {
  static const bool caught = [] {
    for (const int signal_number : kStopSignals) {
      struct sigaction old {};
      if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = UndoAndStop;
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      sigemptyset(&action.sa_mask);
      for (const int other : kStopSignals) {
        if (other != signal_number) sigaddset(&action.sa_mask, other);
      }
      sigaction(signal_number, &action, nullptr);
    }
    return true;
  }();
  (void)caught;
}

}  // namespace

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stop;
  sigemptyset(&stop);
  for (const int signal_number : kStopSignals) sigaddset(&stop, signal_number);
  pthread_sigmask(SIG_BLOCK, &stop, &old_);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

void UndoEntry::Remove(int folder, const char* name) {
  Publish(
      [&](Undo& undo) {
        undo.folder = folder;
        std::snprintf(undo.name, sizeof undo.name, "%s", name);
      },
      Undo::kRemove);
}

void UndoEntry::CutBack(int file, off_t size) {
  Publish(
      [&](Undo& undo) {
        undo.file = file;
        undo.size = size;
      },
      Undo::kCutBack);
}

void UndoEntry::Withdraw() {
  if (undo_) undo_->state.store(Undo::kFree, std::memory_order_release);
  undo_ = nullptr;
}

template <typename Fill>
void UndoEntry::Publish(Fill fill, int state) {
  Withdraw();
  CatchStopSignals();
  for (Undo& undo : g_undo) {
    // Taken while it is filled in, in a state the handler passes over.
    int expected = Undo::kFree;
    if (!undo.state.compare_exchange_strong(expected, Undo::kFilling, std::memory_order_acquire)) {
      continue;
    }
    fill(undo);
    undo.state.store(state, std::memory_order_release);
    undo_ = &undo;
    return;
  }
}

}  // namespace skivora
