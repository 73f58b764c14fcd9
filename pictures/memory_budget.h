// The memory that the pictures being made at one time may take together.
#ifndef SKIVORA_PICTURES_MEMORY_BUDGET_H_
#define SKIVORA_PICTURES_MEMORY_BUDGET_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace skivora {

// What the small copies of one slideshow may hold at once, for all the
// threads making them: the largest share of the program's memory that does
// not grow with the pictures' number or size.
inline constexpr size_t kPictureMemory = size_t{48} << 20;

class MemoryBudget {
 public:
  explicit MemoryBudget(size_t total) : total_(total) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  size_t Total() const { return total_; }
  // Takes `bytes`, waiting while other pictures hold too much of the budget;
  // false at once when `bytes` is more than the whole budget.
  bool Take(size_t bytes);
  void Give(size_t bytes);

 private:
  const size_t total_;
  size_t taken_ = 0;
  std::mutex mutex_;
  std::condition_variable given_;
};

// A share of a budget, given back when destroyed.
class MemoryShare {
 public:
  MemoryShare(MemoryBudget& budget, size_t bytes) : budget_(budget), bytes_(bytes) {}
  ~MemoryShare() { budget_.Give(bytes_); }
  MemoryShare(const MemoryShare&) = delete;
  MemoryShare& operator=(const MemoryShare&) = delete;

 private:
  MemoryBudget& budget_;
  size_t bytes_;
};

}  // namespace skivora

#endif  // SKIVORA_PICTURES_MEMORY_BUDGET_H_
