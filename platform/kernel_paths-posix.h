// How the kernel reads a path: every "/" separates, whatever the locale's
// lead bytes (the program's own path split leaves a "/" after a lead byte in
// the name, as a double-byte system would).
#ifndef SKIVORA_PLATFORM_KERNEL_PATHS_POSIX_H_
#define SKIVORA_PLATFORM_KERNEL_PATHS_POSIX_H_

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace skivora {

inline const PathRules kKernelPaths{LeadBytes(), "/", '/', true};

// The folder of `path` as the kernel finds it, with its "/" ("" for a bare
// name).
inline std::string KernelFolderOf(std::string_view path) {
  return std::string(DirectoryPart(path, kKernelPaths));
}

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_KERNEL_PATHS_POSIX_H_
