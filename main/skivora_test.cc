// The built program, run as a process in command-line mode without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/run_program.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::Exists;
using testing::ProgramResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class ProgramTest : public ::testing::Test {
 protected:
  // A copy of the program with templates of the test's own beside it.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::copy_file(SKIVORA_PROGRAM, dir_ / "bin/skivora-copy",
                               std::filesystem::copy_options::none);
    WriteFile(dir_ / "bin/template/frame.html", "first=%s");
    WriteFile(dir_ / "bin/template/ss.js", "var images = []; var n = %d;\n%s");
    WriteFile(dir_ / "bin/template/nav.html", "nav 100%");
    std::filesystem::create_directories(dir_ / "pics");
  }

  ProgramResult Run(std::vector<std::string> args, const std::string& cwd = "/") {
    args.insert(args.begin(), dir_ / "bin/skivora-copy");
    return testing::RunProgram(args, cwd, {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"});
  }

  // The image lines of the generated ss.js, one name per line.
  std::string Images(const std::string& folder) {
    std::string script = ReadFile(folder + "ss.js");
    std::string names;
    std::istringstream lines(script.substr(script.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
      const size_t open = line.find('"'), close = line.rfind('"');
      names += line.substr(open + 1, close - open - 1) + "|";
    }
    return names;
  }

  TempDir dir_;
};

TEST_F(ProgramTest, WritesTheSlideshowBesideTheFirstFileAndPrintsNothing) {
  WriteFile(dir_ / "pics/a.jpg", "");
  WriteFile(dir_ / "other/b.jpg", "");
  const ProgramResult r = Run({dir_ / "pics/a.jpg", dir_ / "other/b.jpg"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir_ / "pics/frame.html"), "first=a.jpg");
  EXPECT_EQ(ReadFile(dir_ / "pics/ss.js"),
            "var images = []; var n = 2;\nimages[0] = \"a.jpg\";\r\nimages[1] = \"b.jpg\";\r\n");
  EXPECT_EQ(ReadFile(dir_ / "pics/nav.html"), "nav 100%");
}

TEST_F(ProgramTest, NoArgumentsWithoutADisplaySaysSoAndWritesNothing) {
  // Interactive mode needs the window: one line on standard error, exit code 1.
  const ProgramResult r = Run({}, dir_.Path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "skivora: ディスプレイに接続できないため、ウィンドウを開けません.\n");
  EXPECT_FALSE(Exists(dir_ / "frame.html"));
}

TEST_F(ProgramTest, HelpAndVersionPrintAndWriteNothingUnlessAFileGoesByThatName) {
  const ProgramResult help = Run({"--help"}, dir_ / "pics");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: skivora")) << help.out;
  EXPECT_NE(help.out.find(dir_ / "bin/template/"), std::string::npos) << help.out;
  const ProgramResult version = Run({"--version"}, dir_ / "pics");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("skivora ")) << version.out;
  EXPECT_TRUE(testing::Names(dir_ / "pics").empty());

  // A file of that name in the current folder is a file, as it always was.
  WriteFile(dir_ / "pics/--help", "");
  const ProgramResult file = Run({"--help"}, dir_ / "pics");
  EXPECT_EQ(file.exit_code, 0);
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(ReadFile(dir_ / "pics/frame.html"), "first=--help");
}

TEST_F(ProgramTest, ArgumentsResolveAgainstTheFolder) {
  for (const char* name : {"IMG_1.JPG", "img_2.jpg", "notes.txt", "sub/x.jpg"}) {
    WriteFile(dir_ / "pics/" + name, "");
  }
  const ProgramResult r = Run({"img_1.jpg", "*.jpg", "NOTES.TXT", "su?", "*", "missing.jpg",
                               dir_ / "pics/sub", "../pics/sub/X.JPG"},
                              dir_ / "pics");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A relative first argument writes to the current directory; the folder
  // part of each argument stays as typed, the last component as stored.
  EXPECT_EQ(Images(dir_ / "pics/"), "IMG_1.JPG|img_2.jpg|notes.txt|sub|.|missing.jpg|sub|x.jpg|");
  EXPECT_EQ(ReadFile(dir_ / "pics/frame.html"), "first=IMG_1.JPG");
}

TEST_F(ProgramTest, FolderArgumentWritesIntoItsParent) {
  const ProgramResult r = Run({dir_ / "pics"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "frame.html"), "first=pics");
}

TEST_F(ProgramTest, ErrorsGoToStandardErrorAsOneLineWithExitCodeOne) {
  std::filesystem::remove(dir_ / "bin/template/ss.js");
  ProgramResult r = Run({dir_ / "pics/a.jpg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "skivora: ファイル " + dir_ / "bin/template/ss.js" + " は開けません.\n");
  EXPECT_TRUE(Exists(dir_ / "pics/frame.html"));

  r = Run({dir_ / "no/such/folder/a.jpg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "skivora: ファイル " + dir_ / "no/such/folder/frame.html" + " を作成できません.\n");
  WriteFile(dir_ / "bin/template/frame.html", "%s 50% off");
  r = Run({dir_ / "pics/a.jpg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "skivora: 書式文字列 '% ' の引数が見つかりません.\n");
}

// The templates are found beside the program file itself, not beside a link to it.
TEST_F(ProgramTest, TemplateFolderFollowsTheRealProgramFile) {
  std::filesystem::create_symlink(dir_ / "bin/skivora-copy", dir_ / "link");
  WriteFile(dir_ / "pics/a.jpg", "");
  const ProgramResult r = testing::RunProgram({dir_ / "link", dir_ / "pics/a.jpg"}, "/", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "pics/frame.html"), "first=a.jpg");
}

// Any name Linux allows comes out of ss.js as the same bytes, and the script parses.
TEST_F(ProgramTest, HostileNamesCannotBreakTheScript) {
  const std::vector<std::string> names = {
      "a b.jpg",           "100%.jpg",        "%d%s.jpg",       "日本語.jpg",
      "q\"uote.jpg",       "back\\slash.jpg", "new\nline.jpg",  "\";alert(1);x=\".jpg",
      "tab\t\x01\x7F.jpg", "\xE9t\xE9.jpg",   "lt<gt>amp&.jpg", "\xE2\x80\xA8sep.jpg"};
  std::vector<std::string> args;
  std::string want_hex;
  for (const std::string& name : names) {
    WriteFile(dir_ / "pics/" + name, "");
    args.push_back(dir_ / "pics/" + name);
    for (unsigned char c : name) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02x", c);
      want_hex += hex;
    }
    want_hex += "\n";
  }
  const ProgramResult r = Run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::string script = dir_ / "pics/ss.js";
  const ProgramResult check = testing::RunProgram({"/usr/bin/env", "node", "--check", script}, "/",
                                                  {"PATH=/usr/local/bin:/usr/bin:/bin"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  // Read as Latin-1, each JavaScript string holds the name's bytes one by one.
  const ProgramResult eval = testing::RunProgram(
      {"/usr/bin/env", "node", "-e",
       "eval(require('fs').readFileSync(process.argv[1], 'latin1'));"
       "for (const n of images) console.log(Buffer.from(n, 'latin1').toString('hex'));",
       script},
      "/", {"PATH=/usr/local/bin:/usr/bin:/bin"});
  EXPECT_EQ(eval.exit_code, 0) << eval.err;
  EXPECT_EQ(eval.out, want_hex);
}

}  // namespace
}  // namespace skivora
