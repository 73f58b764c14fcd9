// The generator's file services on the system's files, through the file
// streams of whichever system the build is for.
#include <vector>

#include "platform/platform.h"

namespace skivora {
namespace {

class SystemDiskInterface final : public DiskInterface {
 public:
  std::unique_ptr<TStream> OpenRead(const std::string& path) override {
    return std::make_unique<TFileStream>(TFileStream::OpenRead(path));
  }
  std::unique_ptr<TStream> CreateReplacing(const std::string& path) override {
    return std::make_unique<TFileStream>(TFileStream::CreateReplacing(path));
  }
  // Every output stream of this disk is a file stream it made.
  void CommitAll(std::span<TStream* const> outputs) override {
    std::vector<TFileStream*> files;
    files.reserve(outputs.size());
    for (TStream* output : outputs) files.push_back(static_cast<TFileStream*>(output));
    TFileStream::CommitAll(files);
  }
};

}  // namespace

DiskInterface& SystemDisk() {
  static SystemDiskInterface disk;
  return disk;
}

}  // namespace skivora
