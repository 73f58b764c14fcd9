// The generator's file services on the system's files, through the file
// services of whichever system the build is for.
#include "platform/platform.h"
#include "platform/system_files.h"

namespace skivora {
namespace {

class SystemDiskInterface final : public DiskInterface {
 public:
  std::string ReadFile(const std::string& path, size_t limit) override {
    return ReadWholeFile(path, limit);
  }
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override {
    return CreateOutputFile(path);
  }
  void CommitAll(std::span<OutputFile* const> outputs) override { CommitOutputFiles(outputs); }
};

}  // namespace

std::unique_ptr<OutputFile> CreateCopyFile(const std::string& path) {
  return CreateOutputFile(path, false);
}

DiskInterface& SystemDisk() {
  static SystemDiskInterface disk;
  return disk;
}

}  // namespace skivora
