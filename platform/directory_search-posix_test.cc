#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(DirectorySearch, ExactNameWinsThenLetterCaseThenWildcards) {
  TempDir dir;
  for (const char* name : {"b.JPG", "B.jpg", "c.png", "a.jpg", "sub/x", "!x", "B.JPG",
                           "Long_Name_ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{.Jpeg", "\xC1\xC9.jpg"}) {
    WriteFile(dir / name, "");
  }
  TDirectorySearch search;
  const struct {
    std::string pattern;
    std::optional<std::string> want;
  } cases[] = {
      {"B.jpg", "B.jpg"},
      {"b.JPG", "b.JPG"},
      {"b.jpg", "B.JPG"},  // first in byte order
      {"SUB", "sub"},
      {"*.jpg", "B.jpg"},
      {"*.JPG", "B.JPG"},
      {"*.PNG", "c.png"},
      {"*", "."},
      {"?.jpg", "B.jpg"},
      {"..", ".."},
      {"!*", "!x"},
      {"*x", "!x"},
      {"none.jpg", std::nullopt},
      {"", std::nullopt},
      // Every letter is folded, and neither the bytes beside the letters in
      // ASCII nor bytes above ASCII are.
      {"long_name_abcdefghijklmnopqrstuvwxyz@[`{.jpeg",
       "Long_Name_ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{.Jpeg"},
      {"long_name_abcdefghijklmnopqrstuvwxyz`{@[.jpeg", std::nullopt},
      {"\xC1\xC9.JPG", "\xC1\xC9.jpg"},
      {"\xE1\xE9.jpg", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(search.FindFirst(dir.Path(), c.pattern), c.want) << c.pattern;
  EXPECT_EQ(search.FindFirst(dir / "missing/", "a.jpg"), std::nullopt);
  EXPECT_EQ(search.FindFirst(dir / "missing/", "*"), std::nullopt);
}

// A folder's names may take more memory than its size tells (on tmpfs it
// counts entries, not bytes): every entry is still found, the longest names
// the system allows among them.
TEST(DirectorySearch, FolderLargerThanItsSizeTells) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  const std::string folder = "/dev/shm/skivora-test-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directory(folder);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    names.push_back(std::to_string(i) + std::string(i % 3 ? 100 + i % 50 : 255 - 4, 'x'));
    names.back().resize(std::min<size_t>(names.back().size(), 255));
    WriteFile(folder + names.back(), "");
  }
  TDirectorySearch search;
  size_t found = 0;
  for (const std::string& name : names) {
    std::string upper = name;
    upper.back() = 'X';
    found += search.FindFirst(folder, upper) == name;
  }
  EXPECT_EQ(found, names.size());
  EXPECT_EQ(search.FindFirst(folder, "2999*"), names.back());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace skivora
