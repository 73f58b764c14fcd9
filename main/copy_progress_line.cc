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

}  // namespace

std::string ProgressText(int done, int total, std::optional<int64_t> seconds_left) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d", done, total);
  std::string count = text;
  if (seconds_left) {
    const long long s = *seconds_left;
    if (s >= 3600) {
      std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
      std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    }
    count += ", ";
    // TRANSLATORS: %s is the time the small copies still take, such as "1:05".
    count += FillDetail(LocalText(MessageText("%s left")), text);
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
