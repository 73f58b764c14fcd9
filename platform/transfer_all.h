// The loop that moves a whole buffer through a system call that may move
// less than it was asked to, shared by the systems' file streams.
#ifndef SKIVORA_PLATFORM_TRANSFER_ALL_H_
#define SKIVORA_PLATFORM_TRANSFER_ALL_H_

#include <algorithm>
#include <climits>
#include <cstddef>

namespace skivora {

// Calls `transfer(offset, request)` for the bytes from `offset` on, at most
// INT_MAX of them at a time, until `count` bytes have gone or a call moves
// nothing; `transfer` returns the count it moved, 0 at the end of the file or
// on an error.  Returns the count that went.
template <typename Transfer>
size_t TransferAll(size_t count, Transfer transfer) {
  size_t done = 0;
  while (done < count) {
    const size_t moved = transfer(done, std::min<size_t>(count - done, INT_MAX));
    if (moved == 0) break;
    done += moved;
  }
  return done;
}

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_TRANSFER_ALL_H_
