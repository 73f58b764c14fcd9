#include "main/copy_progress_line.h"

#include <cstdio>

#include "base/message_texts.h"
#include "main/error_display.h"

namespace skivora {
namespace {

// The line is drawn again at most this often, and whenever a picture fails.
constexpr auto kRedraw = std::chrono::milliseconds(200);
// Back to the start of the line, and the rest of it erased.
constexpr char kEraseLine[] = "\r\x1b[K";

void WriteError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

std::string TwoDigits(int64_t value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

std::string ProgressText(int done, int total, std::optional<int64_t> seconds_left) {
  std::string count = std::to_string(done) + "/" + std::to_string(total);
  if (seconds_left) {
    const int64_t s = *seconds_left;
    // Appended piece by piece: GCC 12 at -O3 (the Windows builds) takes
    // "a" + b + c here for an overlapping copy and stops a -Werror build.
    std::string time;
    if (s >= 3600) {
      time += std::to_string(s / 3600);
      time += ':';
      time += TwoDigits(s / 60 % 60);
    } else {
      time += std::to_string(s / 60);
    }
    time += ':';
    time += TwoDigits(s % 60);
    count += ", ";
    // TRANSLATORS: %s is the time the small copies still take, such as "1:05".
    count += FillDetail(LocalText(MessageText("%s left")), time);
  }
  // TRANSLATORS: the progress line of the small copies of the pictures (for
  // the slideshow's tiles and screen); %s is such as "120/2000, 1:05 left".
  return FillDetail(LocalText(MessageText("small pictures: %s")), count);
}

void CopyProgressLine::Progress(int done, int total) {
  const Clock::time_point now = Clock::now();
  if (done == 0) start_ = now;
  done_ = done;
  total_ = total;
  if (on_terminal_ && (!shown_ || done == total || now - drawn_ >= kRedraw)) {
    drawn_ = now;
    Draw();
  }
}

void CopyProgressLine::Draw() {
  std::optional<int64_t> left;
  if (done_ > 0 && done_ < total_) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    left = (spent.count() * (total_ - done_) / done_ + 999) / 1000;
  }
  WriteError(kEraseLine + ProgressText(done_, total_, left));
  shown_ = true;
}

void CopyProgressLine::Failed(const Exception& error) {
  const bool was_shown = shown_;
  Clear();
  PrintErrorLine(error);
  if (was_shown) Draw();
}

void CopyProgressLine::Clear() {
  if (!shown_) return;
  WriteError(kEraseLine);
  shown_ = false;
}

}  // namespace skivora
