#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/errors.h"
#include "platform/platform.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr size_t kNoLimit = SIZE_MAX;

// Every byte as it is, NUL included; an empty file is an empty text.
TEST(ReadFile, ReadsTheWholeFile) {
  TempDir dir;
  WriteFile(dir / "in", std::string_view("a\0b\xFF", 4));
  WriteFile(dir / "empty", "");
  EXPECT_EQ(SystemDisk().ReadFile(dir / "in", kNoLimit), std::string_view("a\0b\xFF", 4));
  EXPECT_EQ(SystemDisk().ReadFile(dir / "empty", kNoLimit), "");
}

// A file larger than the limit is refused before a byte is read: a sparse
// file of 1 TiB costs nothing to refuse.
TEST(ReadFile, FileOverTheLimitIsRefusedUnread) {
  TempDir dir;
  WriteFile(dir / "big", "");
  ASSERT_EQ(truncate((dir / "big").c_str(), off_t{1} << 40), 0);
  WriteFile(dir / "limit", "12345");
  EXPECT_THROW(SystemDisk().ReadFile(dir / "big", size_t{1} << 28), EOutOfMemory);
  EXPECT_THROW(SystemDisk().ReadFile(dir / "limit", 4), EOutOfMemory);
  EXPECT_EQ(SystemDisk().ReadFile(dir / "limit", 5), "12345");
}

// A template that is no regular file fails at once, without waiting for a
// FIFO's writer or reading a device.
TEST(ReadFile, OnlyRegularFilesAreRead) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0666), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = dir / "socket";
  std::strncpy(address.sun_path, sock_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_directory(dir / "folder");
  for (const std::string& path :
       {dir / "fifo", sock_path, std::string("/dev/zero"), dir / "folder", dir / "missing"}) {
    try {
      SystemDisk().ReadFile(path, kNoLimit);
      ADD_FAILURE() << path << " read";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Detail(), path);
    }
  }
  close(sock);
}

}  // namespace
}  // namespace skivora
