#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

using testing::DetailOf;
using testing::kHyo;
using testing::WinTempDir;
using testing::WriteBytes;

TEST(Win32ReadFile, ReadsWholeFilesAndNothingElse) {
  WinTempDir dir;
  const std::string path = dir / (std::string(kHyo) + ".txt");
  ASSERT_TRUE(WriteBytes(path, std::string_view("a\0\x95\x5C", 4)));
  EXPECT_EQ(SystemDisk().ReadFile(path, 4), std::string_view("a\0\x95\x5C", 4));
  EXPECT_THROW(SystemDisk().ReadFile(path, 3), EOutOfMemory);
  // Closed again: a writer may open it now.
  EXPECT_TRUE(WriteBytes(path, "x"));

  // A missing file, a missing folder and a folder cannot be opened.
  for (const std::string& bad : {dir / "none.html", dir / "none\\frame.html", dir.Path() + "."}) {
    EXPECT_EQ(DetailOf<EFOpenError>([&] { SystemDisk().ReadFile(bad, SIZE_MAX); }), bad);
  }
}

}  // namespace
}  // namespace skivora
