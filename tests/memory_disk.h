// Files held in memory behind the generator's file-service interface, with
// the failures a test asks for and a log of what was opened.
#ifndef SKIVORA_TESTS_MEMORY_DISK_H_
#define SKIVORA_TESTS_MEMORY_DISK_H_

#include <algorithm>
#include <cstring>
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
  // Paths that cannot be created, and paths whose Size() or Position() fails.
  std::set<std::string> uncreatable, size_fails, position_fails;
  // A size to report instead of the true one, for every file read.
  std::optional<int64_t> reported_size;
  // How many bytes a write stream takes before it fails.
  std::optional<size_t> write_limit;
  // Bytes read by all streams.
  size_t bytes_read = 0;

  std::unique_ptr<TStream> OpenRead(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) throw EFOpenError(path);
    log.push_back("read " + path);
    return std::make_unique<ReadStream>(*this, path, it->second);
  }

  std::unique_ptr<TStream> CreateReplacing(const std::string& path) override {
    if (uncreatable.count(path)) throw EFCreateError(path);
    log.push_back("create " + path);
    return std::make_unique<WriteStream>(*this, path);
  }

 private:
  class ReadStream final : public TStream {
   public:
    ReadStream(MemoryDisk& disk, std::string path, std::string text)
        : disk_(disk), path_(std::move(path)), text_(std::move(text)) {}
    const std::string& Path() const override { return path_; }
    int64_t Size() const override {
      if (disk_.size_fails.count(path_)) throw EReadError(path_);
      return disk_.reported_size.value_or(static_cast<int64_t>(text_.size()));
    }
    int64_t Position() const override {
      if (disk_.position_fails.count(path_)) throw EReadError(path_);
      return static_cast<int64_t>(position_);
    }
    size_t Read(char* buffer, size_t count) override {
      const size_t n = std::min(count, text_.size() - position_);
      std::memcpy(buffer, text_.data() + position_, n);
      position_ += n;
      disk_.bytes_read += n;
      return n;
    }
    size_t Write(const char*, size_t) override { return 0; }
    void Finish() override {}
    void Commit() override {}

   private:
    MemoryDisk& disk_;
    std::string path_, text_;
    size_t position_ = 0;
  };

  class WriteStream final : public TStream {
   public:
    WriteStream(MemoryDisk& disk, std::string path) : disk_(disk), path_(std::move(path)) {}
    const std::string& Path() const override { return path_; }
    int64_t Size() const override { return static_cast<int64_t>(text_.size()); }
    int64_t Position() const override { return static_cast<int64_t>(text_.size()); }
    size_t Read(char*, size_t) override { return 0; }
    size_t Write(const char* buffer, size_t count) override {
      const size_t room = disk_.write_limit.value_or(SIZE_MAX) - text_.size();
      const size_t n = std::min(count, room);
      text_.append(buffer, n);
      return n;
    }
    void Finish() override {}
    void Commit() override {
      disk_.files[path_] = text_;
      disk_.log.push_back("write " + path_);
    }

   private:
    MemoryDisk& disk_;
    std::string path_, text_;
  };
};

}  // namespace skivora::testing

#endif  // SKIVORA_TESTS_MEMORY_DISK_H_
