/*
 * Checks the exact English progress text, with and without a time left.
 */
#include "main/copy_progress_line.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(CopyProgressLineTest, SaysDoneOfTotalAndTheTimeLeft) {
  EXPECT_EQ(ProgressText(0, 2000, std::nullopt), "small pictures: 0/2000");
  EXPECT_EQ(ProgressText(120, 2000, 65), "small pictures: 120/2000, 1:05 left");
  // Zero seconds is still a known time, so it is shown, unlike nullopt.
  EXPECT_EQ(ProgressText(1, 3, 0), "small pictures: 1/3, 0:00 left");
  EXPECT_EQ(ProgressText(1, 9000, 3 * 3600 + 7 * 60 + 9), "small pictures: 1/9000, 3:07:09 left");
}

}  // namespace
}  // namespace skivora
