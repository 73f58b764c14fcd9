/*
 * Checks ProgramFilePath against the running test program itself: the path must end in its file
 * name and name an existing file.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

TEST(Win32System, ProgramFilePathIsTheRunningProgram) {
  const std::string path = ProgramFilePath();
  EXPECT_EQ(NamePart(path, SystemPathRules()), "skivora_win_tests.exe");
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace skivora
