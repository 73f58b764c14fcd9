#include <gtest/gtest.h>

#include "main/command_line.h"
#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

using testing::kHyo;
using testing::kNo;
using testing::kSo;
using testing::WinTempDir;
using testing::WriteBytes;

TEST(Win32DirectorySearch, ResolvesNamesAsStoredWithDoubleByteNames) {
  WinTempDir dir;
  const std::string folder = dir / (std::string(kHyo) + " " + kSo);  // 表 ソ
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string name = std::string(kNo) + "Photo.JPG";  // 能Photo.JPG
  ASSERT_TRUE(WriteBytes(folder + "\\" + name, ""));
  ASSERT_TRUE(WriteBytes(folder + "\\b.png", ""));
  SetFileAttributesA((folder + "\\b.png").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  const std::string in = folder + "\\";
  const struct {
    std::string argument;
    std::string want;
  } cases[] = {
      {in + kNo + "photo.jpg", in + name},  // letter case as stored
      {in + kNo + "*.jpg", in + name},      // a wildcard after a double-byte byte
      {in + "*.PNG", in + "b.png"},         // hidden and system entries match
      {in + kNo + "?????.jpg", in + name},
      {in + "none*.jpg", in + "none*.jpg"},     // no match: as typed
      {folder, dir.Path() + kHyo + " " + kSo},  // a folder is an entry
  };
  TDirectorySearch search;
  for (const auto& c : cases) EXPECT_EQ(ResolveFileName(c.argument, search), c.want) << c.argument;
  // The first entry a plain "*" returns, as the file system orders it.
  const std::string first = ResolveFileName(in + "*", search);
  EXPECT_TRUE(first == in + "." || first == in + ".." || first == in + name ||
              first == in + "b.png")
      << first;
}

}  // namespace
}  // namespace skivora
