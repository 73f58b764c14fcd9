// What a stop signal (hang-up, interrupt, terminate) undoes before the
// program ends as killed by it: the temporary files that have names, and
// outputs lengthened to make room for a new content.
#ifndef SKIVORA_PLATFORM_STOP_SIGNALS_POSIX_H_
#define SKIVORA_PLATFORM_STOP_SIGNALS_POSIX_H_

#include <signal.h>
#include <sys/types.h>

namespace skivora {

struct Undo;

// Holds the stop signals off this thread for its lifetime.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// One entry of what a stop signal undoes, withdrawn when destroyed.  The
// first entry takes the stop signals where they would end the program anyway
// (those a caller set to be ignored or handled stay so).  With no free entry
// left nothing is undone for it: a temporary file that a later run removes,
// or an output the stop leaves longer.
class UndoEntry {
 public:
  UndoEntry() = default;
  ~UndoEntry() { Withdraw(); }
  UndoEntry(const UndoEntry&) = delete;
  UndoEntry& operator=(const UndoEntry&) = delete;

  // A stop removes the file `name` (at most 31 bytes) in the folder `folder`.
  void Remove(int folder, const char* name);
  // A stop cuts the file `file` back to `size` bytes.
  void CutBack(int file, off_t size);
  void Withdraw();

 private:
  template <typename Fill>
  void Publish(Fill fill, int state);

  Undo* undo_ = nullptr;
};

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_STOP_SIGNALS_POSIX_H_
