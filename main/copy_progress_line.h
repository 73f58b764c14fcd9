// What command-line mode says while it makes a slideshow's small copies: a
// picture that fails, as an error line, and on a terminal one progress line,
// "small pictures: 120/2000, 1:05 left", written over as it goes and cleared
// at the end.
#ifndef SKIVORA_MAIN_COPY_PROGRESS_LINE_H_
#define SKIVORA_MAIN_COPY_PROGRESS_LINE_H_

#include <chrono>
#include <optional>
#include <string>

#include "main/small_copy_work.h"

namespace skivora {

// The progress line's text, in the user's language: `done` of `total`, and
// the time left in minutes and seconds (hours too, from an hour on) when it
// is known.
std::string ProgressText(int done, int total, std::optional<int64_t> seconds_left);

class CopyProgressLine final : public SmallCopyListener {
 public:
  // `on_terminal`: standard error is a terminal, which then shows the line.
  explicit CopyProgressLine(bool on_terminal) : on_terminal_(on_terminal) {}
  ~CopyProgressLine() override { Clear(); }

  void Progress(int done, int total) override;
  void Failed(const Exception& error) override;
  // Removes the line from the terminal.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw();

  bool on_terminal_;
  bool shown_ = false;
  int done_ = 0, total_ = 0;
  Clock::time_point start_{};
  Clock::time_point drawn_{};
};

}  // namespace skivora

#endif  // SKIVORA_MAIN_COPY_PROGRESS_LINE_H_
