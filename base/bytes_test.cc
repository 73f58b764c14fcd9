#include "base/bytes.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(PathSplit, WindowsRules) {
  const PathRules windows{LeadBytes::CodePage932(), "\\:", '\\'};
  const struct {
    std::string_view path, directory;
  } cases[] = {
      {"C:\\pics\\a.jpg", "C:\\pics\\"},
      {"C:a.jpg", "C:"},
      {"a.jpg", ""},
      {"C:\\pics", "C:\\"},
      {"dir/a.jpg", ""},  // "/" is no separator
      // 表 and ソ end in 0x5C: a second byte, never a separator.
      {"C:\\\x95\x5C.jpg", "C:\\"},
      {"C:\\\x83\x5C\\\x94\x5C.jpg", "C:\\\x83\x5C\\"},
      {"\x95\x5C", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path, windows), c.directory) << c.path;
    EXPECT_EQ(std::string(DirectoryPart(c.path, windows)) + std::string(NamePart(c.path, windows)),
              c.path);
  }
  // Without lead bytes the same 0x5C is a separator.
  const PathRules no_dbcs{LeadBytes(), "\\:", '\\'};
  EXPECT_EQ(NamePart("C:\\\x95\x5C.jpg", no_dbcs), ".jpg");
}

TEST(PathSplit, LinuxRules) {
  const PathRules linux_rules{LeadBytes(), "/", '/'};
  EXPECT_EQ(DirectoryPart("/home/u/a\\b:c.jpg", linux_rules), "/home/u/");
  EXPECT_EQ(NamePart("/home/u/a\\b:c.jpg", linux_rules), "a\\b:c.jpg");
  EXPECT_EQ(DirectoryPart("a.jpg", linux_rules), "");
  EXPECT_EQ(NamePart("/pics/", linux_rules), "");
}

// The last separator is found wherever it lies, whatever separators come
// before it.
TEST(PathSplit, LastSeparatorAtEveryPlace) {
  const PathRules linux_rules{LeadBytes(), "/", '/'};
  for (size_t size = 0; size <= 20; ++size) {
    for (size_t last = 0; last <= size; ++last) {
      std::string path(size, 'a');
      for (size_t i = 0; i < last; i += 3) path[i] = '/';
      if (last > 0) path[last - 1] = '/';
      EXPECT_EQ(NameStart(path, linux_rules), last) << path;
    }
  }
}

TEST(LastCharStart, ReadsFromTheStart) {
  const LeadBytes cp932 = LeadBytes::CodePage932();
  EXPECT_EQ(LastCharStart("", cp932), 0u);
  EXPECT_EQ(LastCharStart("ab", cp932), 1u);
  EXPECT_EQ(LastCharStart("a\x95\x5C", cp932), 1u);
  EXPECT_EQ(LastCharStart("\x95\x95\x5C", cp932), 2u);  // 0x95 0x95 is one character
  EXPECT_EQ(LastCharStart("a\x95", cp932), 1u);         // a lone lead byte at the end
}

}  // namespace
}  // namespace skivora
