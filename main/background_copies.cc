#include "main/background_copies.h"

namespace skivora {

bool BackgroundCopies::Start(const TStringList& files, const std::string& template_folder) {
  Stop();
  done_ = 0;
  total_ = 0;
  ended_ = false;
  {
    const std::lock_guard lock(failures_lock_);
    failures_.clear();
  }
  if (!work_.Start(files, template_folder, *this)) return false;
  active_ = true;
  watcher_ = std::thread([this, run = run_] {
    work_.Wait();
    ended_ = true;
    notify_(run);
  });
  return true;
}

void BackgroundCopies::Stop() {
  work_.Stop();
  if (watcher_.joinable()) watcher_.join();
  // Notes still on their way belong to no run now.
  ++run_;
  active_ = false;
}

bool BackgroundCopies::TakeEnd() {
  if (!active_ || !ended_) return false;
  active_ = false;
  return true;
}

std::vector<CopyFailure> BackgroundCopies::Failures() {
  const std::lock_guard lock(failures_lock_);
  return failures_;
}

void BackgroundCopies::Progress(int done, int total) {
  total_ = total;
  done_ = done;
  notify_(run_);
}

void BackgroundCopies::Failed(const Exception& error) {
  const std::lock_guard lock(failures_lock_);
  const bool disk =
      dynamic_cast<const EFCreateError*>(&error) || dynamic_cast<const EWriteError*>(&error);
  failures_.push_back({error, disk});
}

FailureSummary SummarizeFailures(const std::vector<CopyFailure>& failures) {
  FailureSummary summary;
  if (failures.empty()) return summary;
  summary.named.push_back(failures.front().error);
  for (size_t i = 1; i < failures.size(); ++i) {
    if (summary.named.size() == 1 && failures[i].disk && !failures.front().disk) {
      summary.named.push_back(failures[i].error);
    } else {
      ++summary.others;
    }
  }
  return summary;
}

}  // namespace skivora
