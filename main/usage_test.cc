#include "main/usage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <vector>

#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::TempDir;
using testing::WriteFile;

const char* const kVersionOnly[] = {"--version"};

// Runs the test inside a folder of its own, and goes back afterwards.
class InCurrentFolder {
 public:
  explicit InCurrentFolder(const std::string& folder) : previous_(getcwd(nullptr, 0)) {
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  ~InCurrentFolder() {
    EXPECT_EQ(chdir(previous_), 0);
    free(previous_);
  }
  InCurrentFolder(const InCurrentFolder&) = delete;
  InCurrentFolder& operator=(const InCurrentFolder&) = delete;

 private:
  char* previous_;
};

TEST(InformationRequest, OnlyALoneOptionWithoutAFileOfThatName) {
  using enum InformationRequest;
  TempDir dir;
  WriteFile(dir / "--Version", "");  // a file argument would find it, letter case aside
  const InCurrentFolder here(dir.Path());
  const struct {
    std::vector<const char*> arguments;
    std::optional<InformationRequest> want;
  } cases[] = {
      {{"--help"}, kUsage},
      {{"--version"}, std::nullopt},
      {{}, std::nullopt},
      {{"--help", "a.jpg"}, std::nullopt},
      {{"a.jpg", "--help"}, std::nullopt},
      {{"--HELP"}, std::nullopt},
      {{"-h"}, std::nullopt},
      {{"--help="}, std::nullopt},
      {{"./--help"}, std::nullopt},
  };
  for (const auto& c : cases) {
    TDirectorySearch search;
    EXPECT_EQ(ReadInformationRequest(c.arguments, search), c.want)
        << ::testing::PrintToString(c.arguments);
  }
  std::filesystem::remove(dir / "--Version");
  TDirectorySearch search;
  EXPECT_EQ(ReadInformationRequest(kVersionOnly, search), kVersion);
}

TEST(InformationRequest, PrintsTheTextAndEndsWell) {
  TempDir dir;
  const InCurrentFolder here(dir.Path());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(AnswerInformationRequest(kVersionOnly), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), VersionText());
  EXPECT_TRUE(std::regex_match(VersionText(), std::regex("skivora [0-9]+\\.[0-9]+\\.[0-9]+\n")));
  const char* const file[] = {"a.jpg"};
  EXPECT_EQ(AnswerInformationRequest(file), std::nullopt);
  EXPECT_NE(UsageText("/opt/s/template/").find("\n  /opt/s/template/\n"), std::string::npos);
  EXPECT_TRUE(testing::Names(dir.Path()).empty());
}

}  // namespace
}  // namespace skivora
