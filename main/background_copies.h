// A window's small copies: one SmallCopyWork at a time, started after each
// slideshow the window makes, with its progress and failures kept for the
// window's own thread to read.
//
// The work's threads only call `notify`, with the number of the run: the
// window posts itself a note (a queued signal, a posted message), and on its
// own thread drops a note of another run, reads Progress(), and at the run's
// end (TakeEnd) its Failures().
#ifndef SKIVORA_MAIN_BACKGROUND_COPIES_H_
#define SKIVORA_MAIN_BACKGROUND_COPIES_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "base/errors.h"
#include "main/small_copy_work.h"

namespace skivora {

// A failure heard from the work.  Exceptions are kept as the base class, so
// what their class told is taken when they are heard.
struct CopyFailure {
  Exception error;
  // An error of the disk the copies go to (one that ends the work), not of
  // one picture.
  bool disk = false;
};

class BackgroundCopies final : private SmallCopyListener {
 public:
  using Notify = std::function<void(int run)>;
  explicit BackgroundCopies(Notify notify) : notify_(std::move(notify)) {}
  ~BackgroundCopies() override { Stop(); }
  BackgroundCopies(const BackgroundCopies&) = delete;
  BackgroundCopies& operator=(const BackgroundCopies&) = delete;

  // Stops a run in progress, then starts making the copies of the pictures
  // of `files` that `template_folder` asks for.  False when it asks for none:
  // nothing was started then, and nothing is notified.
  bool Start(const TStringList& files, const std::string& template_folder);
  // Ends the run in progress and waits for it: the pictures being made end
  // whole or not at all.  Its failures are dropped and its notes become
  // another run's.
  void Stop();

  // The number of the current run: notes of any other number are stale.
  int Run() const { return run_; }
  // True while a run was started and its end was not yet taken.
  bool Active() const { return active_; }
  struct Count {
    int done = 0;
    int total = 0;
  };
  // How far the current run is: `total` is 0 until it knows what to make.
  Count Progress() const { return {done_.load(), total_.load()}; }
  // True once, when the current run has ended: the window then shows its
  // failures and hides the progress.
  bool TakeEnd();
  // What failed in the run, in the order it was heard.
  std::vector<CopyFailure> Failures();

 private:
  void Progress(int done, int total) override;
  void Failed(const Exception& error) override;

  Notify notify_;
  SmallCopyWork work_;
  std::thread watcher_;  // waits for the work, then notifies its end
  int run_ = 0;
  bool active_ = false;
  std::atomic<int> done_{0}, total_{0};
  std::atomic<bool> ended_{false};
  std::mutex failures_lock_;
  std::vector<CopyFailure> failures_;
};

// What the box at a run's end says of its failures: the errors it names in
// full — the first, and the one that ended the work (a disk's) when that is
// another — and how many more pictures failed.
struct FailureSummary {
  std::vector<Exception> named;
  int others = 0;
};
FailureSummary SummarizeFailures(const std::vector<CopyFailure>& failures);

}  // namespace skivora

#endif  // SKIVORA_MAIN_BACKGROUND_COPIES_H_
