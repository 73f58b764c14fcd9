#include "slideshow/slideshow.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "slideshow/errors.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::Exists;
using testing::Names;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const PathRules kLinux{LeadBytes(), "/", '/'};

class MakeSlideShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "template/frame.html", "<title>%s</title>");
    WriteFile(dir_ / "template/ss.js", "n=%d;\n%s// 100%%");
    WriteFile(dir_ / "template/nav.html", "<p>100% %d %s</p>");
    std::filesystem::create_directories(dir_ / "out");
  }

  void Make(const TStringList& files) { MakeSlideShow(files, dir_ / "template/", kLinux); }

  // The message of the error Make raises, or "" when it succeeds.
  std::string ErrorOf(const TStringList& files) {
    try {
      Make(files);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }

  TempDir dir_;
};

TEST_F(MakeSlideShowTest, WritesThreeOutputsBesideTheFirstFile) {
  Make({dir_ / "out/a.jpg", "/elsewhere/b b.jpg", dir_ / "out/a.jpg"});
  EXPECT_EQ(ReadFile(dir_ / "out/frame.html"), "<title>a.jpg</title>");
  EXPECT_EQ(ReadFile(dir_ / "out/ss.js"),
            "n=3;\n"
            "images[0] = \"a.jpg\";\r\n"
            "images[1] = \"b b.jpg\";\r\n"
            "images[2] = \"a.jpg\";\r\n"
            "// 100%");
  EXPECT_EQ(ReadFile(dir_ / "out/nav.html"), "<p>100% %d %s</p>");
  EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"frame.html", "ss.js", "nav.html"}));
}

TEST_F(MakeSlideShowTest, EmptyListTouchesNothing) {
  std::filesystem::remove_all(dir_ / "template");
  Make({});
  EXPECT_TRUE(Names(dir_ / "out").empty());
}

TEST_F(MakeSlideShowTest, ReplacesOutputsAndLeavesOtherFiles) {
  WriteFile(dir_ / "out/ss.js", "old old old old old old old old");
  WriteFile(dir_ / "out/other.txt", "keep");
  WriteFile(dir_ / "template/frame.html", "");
  Make({dir_ / "out/a.jpg"});
  EXPECT_EQ(ReadFile(dir_ / "out/frame.html"), "");
  EXPECT_EQ(ReadFile(dir_ / "out/ss.js"), "n=1;\nimages[0] = \"a.jpg\";\r\n// 100%");
  EXPECT_EQ(ReadFile(dir_ / "out/other.txt"), "keep");
}

TEST_F(MakeSlideShowTest, MissingTemplateStopsAtItsStep) {
  std::filesystem::remove(dir_ / "template/ss.js");
  EXPECT_EQ(ErrorOf({dir_ / "out/a.jpg"}), "ファイル " + dir_ / "template/ss.js" + " は開けません");
  EXPECT_TRUE(Exists(dir_ / "out/frame.html"));
  EXPECT_FALSE(Exists(dir_ / "out/ss.js"));
  EXPECT_FALSE(Exists(dir_ / "out/nav.html"));

  // A folder where a template should be cannot be opened either.
  std::filesystem::remove(dir_ / "template/frame.html");
  std::filesystem::create_directory(dir_ / "template/frame.html");
  EXPECT_EQ(ErrorOf({dir_ / "out/a.jpg"}),
            "ファイル " + dir_ / "template/frame.html" + " は開けません");
}

TEST_F(MakeSlideShowTest, SubstitutionErrorLeavesThatOutputAndLaterOnesUntouched) {
  WriteFile(dir_ / "out/ss.js", "previous");
  WriteFile(dir_ / "template/ss.js", "%s");
  EXPECT_EQ(ErrorOf({dir_ / "out/a.jpg"}), "書式文字列 '%s' は正しくないか引数の型と一致しません");
  EXPECT_EQ(ReadFile(dir_ / "out/frame.html"), "<title>a.jpg</title>");
  EXPECT_EQ(ReadFile(dir_ / "out/ss.js"), "previous");
  EXPECT_FALSE(Exists(dir_ / "out/nav.html"));
}

TEST_F(MakeSlideShowTest, OutputThatCannotBeCreated) {
  EXPECT_EQ(ErrorOf({dir_ / "missing/a.jpg"}),
            "ファイル " + dir_ / "missing/frame.html" + " を作成できません");
  std::filesystem::create_directory(dir_ / "out/ss.js");
  EXPECT_EQ(ErrorOf({dir_ / "out/a.jpg"}), "ファイル " + dir_ / "out/ss.js" + " を作成できません");
}

// Root may write anything; the read-only case runs as an ordinary user.
TEST_F(MakeSlideShowTest, ReadOnlyOutputAsUnprivilegedUser) {
  WriteFile(dir_ / "out/ss.js", "previous");
  chmod((dir_ / "out/ss.js").c_str(), 0444);
  chmod((dir_ / "out").c_str(), 0777);
  EXPECT_EXIT(
      {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const std::string want = "ファイル " + dir_ / "out/ss.js" + " を作成できません";
        _exit(ErrorOf({dir_ / "out/a.jpg"}) == want ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir_ / "out/ss.js"), "previous");
  EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"frame.html", "ss.js"}));
}

// A full disk, as a file-size limit: the old output survives whole and no
// temporary file is left behind.
TEST_F(MakeSlideShowTest, ShortWriteKeepsThePreviousOutput) {
  const std::string old_script(100, 'o');
  WriteFile(dir_ / "out/ss.js", old_script);
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 50;
        setrlimit(RLIMIT_FSIZE, &limit);
        TStringList files(10, dir_ / "out/a.jpg");
        _exit(ErrorOf(files) == "ストリームへの書き込みエラー" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir_ / "out/ss.js"), old_script);
  EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"frame.html", "ss.js"}));
}

TEST(ImageLine, EscapesWhatWouldBreakTheScriptString) {
  const LeadBytes cp932 = LeadBytes::CodePage932();
  const struct {
    int32_t position;
    std::string_view name, want;
  } cases[] = {
      {10, "a.jpg", "images[10] = \"a.jpg\";\r\n"},
      {0, "100%.jpg", "images[0] = \"100%.jpg\";\r\n"},
      {0, "a\"b\\c.jpg", "images[0] = \"a\\\"b\\\\c.jpg\";\r\n"},
      {0, "a\nb\x7F\x01.jpg", "images[0] = \"a\\x0Ab\\x7F\\x01.jpg\";\r\n"},
      {0, "\";alert(1);//", "images[0] = \"\\\";alert(1);//\";\r\n"},
      // 表 in code page 932 ends in 0x5C: one character, copied as it is.
      {0, "\x95\x5C.jpg", "images[0] = \"\x95\x5C.jpg\";\r\n"},
      {0, "日本.jpg", "images[0] = \"日本.jpg\";\r\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    AppendImageLine(line, c.position, c.name, cp932);
    EXPECT_EQ(line, c.want) << c.name;
  }
}

TEST(TemplateFolder, BesideTheProgramFile) {
  EXPECT_EQ(TemplateFolder("/opt/skivora/skivora", kLinux), "/opt/skivora/template/");
  const PathRules windows{LeadBytes::CodePage932(), "\\:", '\\'};
  EXPECT_EQ(TemplateFolder("C:\\\x95\x5C\\skivora.exe", windows), "C:\\\x95\x5C\\template\\");
}

}  // namespace
}  // namespace skivora
