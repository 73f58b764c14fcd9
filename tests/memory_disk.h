// Files held in memory behind the generator's file-service interface, with
// the failures a test asks for and a log of what was done.
#ifndef SKIVORA_TESTS_MEMORY_DISK_H_
#define SKIVORA_TESTS_MEMORY_DISK_H_

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/disk.h"
#include "base/errors.h"

namespace skivora::testing {

class MemoryDisk final : public DiskInterface {
 public:
  std::map<std::string, std::string> files;
  // "read PATH", "create PATH" and "write PATH" (at the commit), in order.
  std::vector<std::string> log;
  // Paths that cannot be created.
  std::set<std::string> uncreatable;
  // How many bytes an output takes before a write fails.
  std::optional<size_t> write_limit;

  std::string ReadFile(const std::string& path, size_t limit) override {
    const auto it = files.find(path);
    if (it == files.end()) throw EFOpenError(path);
    if (it->second.size() > limit) throw EOutOfMemory();
    log.push_back("read " + path);
    return it->second;
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override {
    if (uncreatable.count(path)) throw EFCreateError(path);
    log.push_back("create " + path);
    return std::make_unique<Output>(*this, path);
  }

  void CommitAll(std::span<OutputFile* const> outputs) override {
    for (OutputFile* output : outputs) {
      const auto& made = static_cast<const Output&>(*output);
      files[made.path] = made.text;
      log.push_back("write " + made.path);
    }
  }

 private:
  struct Output final : OutputFile {
    Output(MemoryDisk& owner, std::string name) : disk(owner), path(std::move(name)) {}
    void Write(std::string_view bytes) override {
      if (text.size() + bytes.size() > disk.write_limit.value_or(SIZE_MAX)) {
        throw EWriteError(path);
      }
      text += bytes;
    }
    void Finish() override {}

    MemoryDisk& disk;
    std::string path, text;
  };
};

}  // namespace skivora::testing

#endif  // SKIVORA_TESTS_MEMORY_DISK_H_
