/*
 * Checks the choice of pictures to copy and of leftovers to remove, on made-up paths with "/" as
 * the only separator, so no real folder is needed.
 */
#include "pictures/copy_plan.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

PathRules Linux() {
  PathRules rules;
  rules.separators = "/";
  rules.separator = '/';
  return rules;
}

TEST(CopyPlanTest, OnlyPicturesOfTheOutputsFolderOnceEachWithNamesThatFit) {
  // With ".jpg" added this name is exactly 255 bytes and just fits; the one with a further "x"
  // would be 256 and is dropped.
  const std::string longest(kLongestName - 4, 'n');
  const TStringList files = {
      "/p/a.jpg", "/q/b.jpg", "/p/a.jpg", "/p/写真 #1.JPG", "/p/" + longest, "/p/" + longest + "x",
      "/p/"};
  const std::vector<CopyEntry> entries = CopyEntries(files, Linux());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].original, "/p/a.jpg");
  EXPECT_EQ(entries[0].name, "a.jpg.jpg");
  EXPECT_EQ(entries[1].name, "写真 #1.JPG.jpg");
  EXPECT_EQ(entries[2].name, longest + ".jpg");
}

TEST(CopyPlanTest, LeftoversAreCopiesNoEntryNamesAndNothingElse) {
  // "B.png.jpg" is listed below as "b.png.jpg", which must still count as named.
  const std::vector<CopyEntry> entries = {{"/p/a.jpg", "a.jpg.jpg"}, {"/p/B.png", "B.png.jpg"}};
  const std::vector<std::string> listed = {"a.jpg.jpg", "gone.jpg.jpg", "b.png.jpg", "notes.txt",
                                           "x.JPG",     ".jpg",         "c.jpg"};
  EXPECT_EQ(LeftoverCopies(listed, entries), (std::vector<std::string>{"c.jpg", "gone.jpg.jpg"}));
}

}  // namespace
}  // namespace skivora
