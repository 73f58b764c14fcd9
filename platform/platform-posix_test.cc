/*
 * Runs directory search and file streams against real files in a temporary folder that each test
 * makes for itself. The search cases share one set of names and one search object. The stream
 * cases follow a replacement from creation through writing to either destruction or commit, and
 * look at the folder from outside to see what each step left there.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "slideshow/errors.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::Names;
using testing::TempDir;
using testing::WriteFile;

TEST(DirectorySearch, ExactNameWinsThenLetterCaseThenWildcards) {
  TempDir dir;
  for (const char* name : {"b.JPG", "B.jpg", "c.png", "a.jpg", "sub/x"}) WriteFile(dir / name, "");
  TDirectorySearch search;
  const struct {
    std::string pattern;
    std::optional<std::string> want;
  } cases[] = {
      {"B.jpg", "B.jpg"}, {"b.JPG", "b.JPG"}, {"b.jpg", "B.jpg"},  // first in byte order
      {"SUB", "sub"},     {"*.jpg", "B.jpg"}, {"*.JPG", "b.JPG"}, {"*.PNG", "c.png"},
      {"*", "."},         {"?.jpg", "B.jpg"}, {"..", ".."},       {"none.jpg", std::nullopt},
      {"", std::nullopt},
  };
  // With no exact "b.jpg", both "b.JPG" and "B.jpg" match by folded case, and 'B' (0x42) sorts
  // before 'b' (0x62). "*.jpg" gives "B.jpg" ahead of "a.jpg" for the same reason, while "*.PNG"
  // matches "c.png" only once case is ignored.
  for (const auto& c : cases)
    EXPECT_EQ(search.FindFirst(dir.Path(), c.pattern), c.want) << c.pattern;
  EXPECT_EQ(search.FindFirst(dir / "missing/", "a.jpg"), std::nullopt);
}

TEST(FileStream, ReadsWholeFileAndReplacesOnCommitOnly) {
  TempDir dir;
  // The explicit length keeps the zero byte and what follows it; a plain literal would end after
  // "a".
  WriteFile(dir / "in", std::string_view("a\0b", 3));
  TFileStream in = TFileStream::OpenRead(dir / "in");
  EXPECT_EQ(in.Size(), 3);
  char buffer[4] = {};
  // Asking for more than the file holds gives a short count, not an error.
  EXPECT_EQ(in.Read(buffer, 4), 3u);

  WriteFile(dir / "out", "old");
  {
    TFileStream out = TFileStream::CreateReplacing(dir / "out");
    EXPECT_EQ(out.Write("new", 3), 3u);
    EXPECT_EQ(testing::ReadFile(dir / "out"), "old");
  }  // dropped uncommitted
  EXPECT_EQ(testing::ReadFile(dir / "out"), "old");
  // Any temporary file left behind by the dropped stream would show up as an extra name.
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"in", "out"}));

  TFileStream out = TFileStream::CreateReplacing(dir / "out");
  out.Write("new", 3);
  out.Commit();
  EXPECT_EQ(testing::ReadFile(dir / "out"), "new");
  // The stream is still alive here, so the commit itself, not the destructor, must have left no
  // extra name.
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"in", "out"}));
}

TEST(FileStream, ReplacementKeepsTheOutputsPermissions) {
  TempDir dir;
  WriteFile(dir / "out", "old");
  // Set by chmod, the mode does not depend on the umask of whoever runs the test.
  chmod((dir / "out").c_str(), 0640);
  TFileStream out = TFileStream::CreateReplacing(dir / "out");
  out.Commit();
  struct stat st;
  ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace skivora
