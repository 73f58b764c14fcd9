// The built program, run as a process in command-line mode without a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/program_test.h"

namespace skivora {
namespace {

using testing::Exists;
using testing::ProgramResult;
using testing::ProgramTest;
using testing::ReadFile;
using testing::WriteFile;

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
  EXPECT_EQ(r.err, "skivora: cannot open the window: no display to connect to\n");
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
  EXPECT_EQ(r.err, "skivora: cannot open " + dir_ / "bin/template/ss.js" +
                       ": No such file or directory\n");
  // A failed run replaces no output, nor leaves the new ones it made.
  EXPECT_TRUE(testing::Names(dir_ / "pics").empty());

  r = Run({dir_ / "no/such/folder/a.jpg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "skivora: cannot create " + dir_ / "no/such/folder/frame.html" +
                       ": No such file or directory\n");
  WriteFile(dir_ / "bin/template/frame.html", "%s 50% off");
  r = Run({dir_ / "pics/a.jpg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "skivora: no argument for the directive '% '\n");

  // Control bytes of a template or a path cannot make a second line or
  // reach the terminal.
  WriteFile(dir_ / "bin/template/frame.html", "ok %\n");
  r = Run({dir_ / "pics/a.jpg"});
  EXPECT_EQ(r.err,
            "skivora: the directive '%\\x0A' is invalid or does not fit its argument's type\n");
  WriteFile(dir_ / "bin/template/frame.html", "%\x1B[2J");
  r = Run({dir_ / "pics/a.jpg"});
  EXPECT_EQ(r.err,
            "skivora: the directive '%\\x1B' is invalid or does not fit its argument's type\n");
  WriteFile(dir_ / "bin/template/frame.html", "first=%s");
  r = Run({dir_ / "no\nskivora: fake/a.jpg"});
  EXPECT_EQ(r.err, "skivora: cannot create " + dir_ / "no\\x0Askivora: fake/frame.html" +
                       ": No such file or directory\n");
}

// `text` (UTF-8) in the character set `charset`.
std::string Encoded(const std::string& text, const char* charset) {
  const iconv_t convert = iconv_open(charset, "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "(no " + std::string(charset) + ")";
  std::string out(text.size() * 2, '\0');
  char* in = const_cast<char*>(text.data());
  char* at = out.data();
  size_t in_left = text.size(), out_left = out.size();
  const size_t converted = iconv(convert, &in, &in_left, &at, &out_left);
  iconv_close(convert);
  if (converted == static_cast<size_t>(-1)) return "(not in " + std::string(charset) + ")";
  out.resize(out.size() - out_left);
  return out;
}

// Every message in the language the environment chooses, the way gettext
// chooses it (LANGUAGE first, but never in the C locale; then LC_ALL,
// LC_MESSAGES, LANG), in the locale's character set, the system's reason
// for an error in the same language; Japanese messages end with ".".
TEST_F(ProgramTest, MessagesSpeakTheLanguageOfTheLocale) {
  WriteFile(dir_ / "pics/a.jpg", "");
  const std::string missing = dir_ / "no/such/a.jpg";
  const std::string created = dir_ / "no/such/frame.html";
  const std::string folder = dir_ / "bin/template/";
  const struct {
    std::string english, japanese;
  } messages[] = {
      {"skivora: cannot create " + created + ": No such file or directory\n",
       "skivora: ファイル " + created +
           " を作成できません: "
           "そのようなファイルやディレクトリはありません.\n"},
      {"skivora: no argument for the directive '% '\n",
       "skivora: 書式文字列 '% ' の引数が見つかりません.\n"},
      {"skivora: cannot open the window: no display to connect to\n",
       "skivora: ディスプレイに接続できないため、ウィンドウを開けません.\n"},
      {"Usage: skivora FILE...\n       skivora\n       skivora --help | --version\n\n"
       "Makes a browser slideshow of pictures: writes frame.html, ss.js and nav.html\n"
       "into the folder of the first FILE, filled in from the templates in\n  " +
           folder + "\n",
       "使い方: skivora ファイル...\n       skivora\n       skivora --help | --version\n\n"
       "画像からブラウザーで見るスライドショーを作ります: 最初のファイルのフォルダーに\n"
       "frame.html、ss.js、nav.html を書き込みます。中身は次のフォルダーのテンプレート\n"
       "から作ります:\n  " +
           folder + "\n"},
  };
  const struct {
    std::vector<std::string> environment;
    bool japanese;
    const char* charset;
  } locales[] = {
      {{"LC_ALL=C"}, false, "UTF-8"},
      {{"LANG=en_US.UTF-8"}, false, "UTF-8"},
      {{"LANG=ja_JP.UTF-8"}, true, "UTF-8"},
      {{"LC_ALL=ja_JP.SJIS"}, true, "SHIFT_JIS"},
      {{"LANG=en_US.UTF-8", "LANGUAGE=ja"}, true, "UTF-8"},
      {{"LANG=ja_JP.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, false, "UTF-8"},
      {{"LC_ALL=C", "LANGUAGE=ja"}, false, "UTF-8"},
  };
  for (const auto& locale : locales) {
    const std::string name = ::testing::PrintToString(locale.environment);
    WriteFile(dir_ / "bin/template/frame.html", "first=%s");
    const ProgramResult created_run = Run({missing}, "/", locale.environment);
    WriteFile(dir_ / "bin/template/frame.html", "%s 50% off");
    const ProgramResult runs[] = {created_run, Run({dir_ / "pics/a.jpg"}, "/", locale.environment),
                                  Run({}, "/", locale.environment),
                                  Run({"--help"}, "/", locale.environment)};
    for (size_t i = 0; i < std::size(messages); ++i) {
      const std::string& want = locale.japanese ? messages[i].japanese : messages[i].english;
      const ProgramResult& r = runs[i];
      const std::string said =
          i == 3 ? r.out.substr(0, Encoded(want, locale.charset).size()) : r.err;
      EXPECT_EQ(r.exit_code, i == 3 ? 0 : 1) << name << " " << i;
      EXPECT_EQ(said, Encoded(want, locale.charset)) << name << " " << i;
    }
  }
}

// The templates are found beside the program file itself, not beside a link to it.
TEST_F(ProgramTest, TemplateFolderFollowsTheRealProgramFile) {
  std::filesystem::create_symlink(dir_ / "bin/skivora-copy", dir_ / "link");
  WriteFile(dir_ / "pics/a.jpg", "");
  const ProgramResult r = testing::RunProgram({dir_ / "link", dir_ / "pics/a.jpg"}, "/", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "pics/frame.html"), "first=a.jpg");
}

// When the system cannot tell the program's path (here: longer than the
// system reports), that is the error; templates are never taken from a
// template folder of the current directory instead.
TEST_F(ProgramTest, ProgramPathThatCannotBeReadIsAnError) {
  WriteFile(dir_ / "pics/a.jpg", "");
  std::filesystem::create_directories(dir_ / "decoy");
  std::filesystem::copy(dir_ / "bin/template", dir_ / "decoy/template");
  const std::string segment(250, 'd');
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Folders reached one by one: the whole path is too long to name.
    if (chdir(dir_.Path().c_str()) != 0) _exit(3);
    for (int i = 0; i < 20; ++i) {
      if (mkdir(segment.c_str(), 0755) != 0 || chdir(segment.c_str()) != 0) _exit(3);
    }
    std::filesystem::copy_file(dir_ / "bin/skivora-copy", "skivora-copy");
    const int program = open("skivora-copy", O_RDONLY | O_CLOEXEC);
    if (program < 0 || chdir((dir_ / "decoy").c_str()) != 0) _exit(3);
    dup2(err_pipe[1], 2);
    const std::string picture = dir_ / "pics/a.jpg";
    const char* const argv[] = {"skivora-copy", picture.c_str(), nullptr};
    char* const env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    fexecve(program, const_cast<char* const*>(argv), env);
    _exit(4);
  }
  close(err_pipe[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // The last line: a sanitizer build says first that it cannot read the path either.
  EXPECT_EQ(err.substr(err.rfind('\n', err.size() - 2) + 1),
            "skivora: cannot open /proc/self/exe: File name too long\n");
  EXPECT_FALSE(Exists(dir_ / "pics/frame.html"));
  testing::RunProgram({"/bin/rm", "-rf", dir_ / segment}, "/", {});
}

}  // namespace
}  // namespace skivora
