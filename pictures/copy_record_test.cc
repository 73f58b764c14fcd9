#include "pictures/copy_record.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(CopyRecordTest, ReadsBackWhatItWroteExceptNamesWithLineBreaks) {
  const std::vector<MadeCopy> made = {{"a.jpg.jpg", 1734480000123456789},
                                      {"写真 #1 100%.JPG.jpg", -5},
                                      {"two words .jpg", 0},
                                      {"line\nbreak.jpg", 7}};
  const std::string text = FormatCopyRecord(made);
  const CopyRecord record = ParseCopyRecord(text);
  EXPECT_EQ(record, (CopyRecord{{"a.jpg.jpg", 1734480000123456789},
                                {"写真 #1 100%.JPG.jpg", -5},
                                {"two words .jpg", 0}}));
}

// Anything else is no record at all: its copies are judged by their times.
TEST(CopyRecordTest, TextOfAnotherShapeIsNoRecord) {
  const std::string good = FormatCopyRecord({{"a.jpg.jpg", 12}});
  const std::string_view first_line = std::string_view(good).substr(0, good.find('\n') + 1);
  const std::string texts[] = {
      "",
      "12 a.jpg.jpg\n",                                              // no first line
      "skivora small copies 2\n12 a.jpg.jpg\n",                      // another kind of record
      good.substr(0, good.size() - 1),                               // cut in the last line
      std::string(first_line) + "12a.jpg.jpg\n",                     // no space
      std::string(first_line) + "12 \n",                             // no name
      std::string(first_line) + "x a.jpg.jpg\n",                     // no time
      std::string(first_line) + "99999999999999999999 a.jpg.jpg\n",  // too large
  };
  for (const std::string& text : texts) EXPECT_TRUE(ParseCopyRecord(text).empty()) << text;
  EXPECT_EQ(ParseCopyRecord(good).size(), 1u);
}

}  // namespace
}  // namespace skivora
