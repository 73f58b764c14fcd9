/*
 * Makes callers wait until their bytes fit under a fixed total.
 */
#include "pictures/memory_budget.h"

namespace skivora {

bool MemoryBudget::Take(size_t bytes) {
  if (bytes > total_) return false;
  std::unique_lock lock(mutex_);
  given_.wait(lock, [&] { return bytes <= total_ - taken_; });
  taken_ += bytes;
  return true;
}

void MemoryBudget::Give(size_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    taken_ -= bytes;
  }
  // Waiters want different amounts, so all are woken to test again; a single one might still not
  // fit.
  given_.notify_all();
}

}  // namespace skivora
