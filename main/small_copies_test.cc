// The small copies of the pictures, made by the built program after the
// outputs, as a process in command-line mode without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/jpeg_fixture.h"
#include "tests/program_test.h"

namespace skivora {
namespace {

using testing::Exists;
using testing::JpegOptions;
using testing::MakeJpeg;
using testing::Names;
using testing::ProgramResult;
using testing::ReadFile;
using testing::ReadJpeg;
using testing::WriteFile;

// A photo-like picture: smooth colours with some detail.
std::string Photo(int width, int height, const JpegOptions& options = {}) {
  return MakeJpeg(width, height, options, [width](int y, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(x * 255 / width);
      row[3 * x + 1] = static_cast<unsigned char>((y * 7 + x * 3) & 255);
      row[3 * x + 2] = static_cast<unsigned char>(y * 200 / 1000 + ((x ^ y) & 15));
    }
  });
}

struct stat Status(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

bool SameTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class SmallCopiesTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteFile(dir_ / "bin/template/sizes.txt", "# test sizes\ntile 40\nscreen 80\n");
  }
  std::string Pics(std::string_view name) { return dir_ / "pics/" + std::string(name); }
  std::string Tile(std::string_view name) { return Pics("small/tile/") + std::string(name); }
  std::string Screen(std::string_view name) { return Pics("small/screen/") + std::string(name); }
};

TEST_F(SmallCopiesTest, EachPictureGetsItsCopiesUnderItsOwnNameWithItsTime) {
  const std::string names[] = {"写真 1.JPG", "😀 emoji.jpg", "a #1 100%.jpeg", "x"};
  for (const std::string& name : names) WriteFile(Pics(name), Photo(160, 120));
  WriteFile(dir_ / "other/elsewhere.jpg", Photo(160, 120));
  std::vector<std::string> args;
  for (const std::string& name : names) args.push_back(Pics(name));
  args.push_back(dir_ / "other/elsewhere.jpg");
  const ProgramResult r = Run(args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");  // no terminal: nothing on success
  EXPECT_EQ(ReadFile(Pics("frame.html")), "first=写真 1.JPG");
  for (const std::string& name : names) {
    const testing::Pixels tile = ReadJpeg(ReadFile(Tile(name + ".jpg")));
    const testing::Pixels screen = ReadJpeg(ReadFile(Screen(name + ".jpg")));
    EXPECT_EQ(tile.width, 40) << name;
    EXPECT_EQ(tile.height, 30) << name;
    EXPECT_EQ(screen.width, 80) << name;
    EXPECT_TRUE(SameTime(Status(Tile(name + ".jpg")), Status(Pics(name)))) << name;
    EXPECT_TRUE(SameTime(Status(Screen(name + ".jpg")), Status(Pics(name)))) << name;
  }
  // A picture of another folder is known to the page by its bare name only.
  EXPECT_EQ(Names(Pics("small/tile")).size(), 4u);
  EXPECT_FALSE(Exists(dir_ / "other/small"));
}

TEST_F(SmallCopiesTest, ARunMakesOnlyWhatIsMissingOrStaleAndRemovesOnlyItsOwnLeftovers) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteFile(Pics(name), Photo(200, 100));
  ASSERT_EQ(Run({Pics("a.jpg"), Pics("b.jpg"), Pics("c.jpg")}).exit_code, 0);
  const struct stat a_tile = Status(Tile("a.jpg.jpg")), b_tile = Status(Tile("b.jpg.jpg"));

  // b changes (a new time), c leaves the slideshow; look-alikes of copies
  // that are no regular files or not of a copy's shape stay, as does all
  // beside the copies' folders.
  WriteFile(Pics("b.jpg"), Photo(100, 200));
  struct timespec later[2] = {{0, UTIME_OMIT}, {b_tile.st_mtim.tv_sec + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Pics("b.jpg").c_str(), later, 0), 0);
  const std::string kept[] = {Tile("notes.txt"), Tile("c.JPG"), Pics("small/c.jpg.jpg"),
                              Pics("small/other/c.jpg.jpg")};
  for (const std::string& path : kept) WriteFile(path, "mine");
  std::filesystem::create_directories(Screen("folder.jpg"));
  std::filesystem::create_symlink(Pics("a.jpg"), Screen("link.jpg"));
  const ProgramResult r = Run({Pics("a.jpg"), Pics("b.jpg")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");

  const struct stat a_again = Status(Tile("a.jpg.jpg")), b_again = Status(Tile("b.jpg.jpg"));
  EXPECT_EQ(a_again.st_ino, a_tile.st_ino);
  EXPECT_TRUE(SameTime(a_again, a_tile));
  EXPECT_NE(b_again.st_ino, b_tile.st_ino);
  EXPECT_TRUE(SameTime(b_again, Status(Pics("b.jpg"))));
  EXPECT_EQ(ReadJpeg(ReadFile(Tile("b.jpg.jpg"))).height, 40);
  EXPECT_FALSE(Exists(Tile("c.jpg.jpg")));
  EXPECT_FALSE(Exists(Screen("c.jpg.jpg")));
  for (const std::string& path : kept) EXPECT_EQ(ReadFile(path), "mine") << path;
  EXPECT_TRUE(std::filesystem::is_directory(Screen("folder.jpg")));
  EXPECT_TRUE(std::filesystem::is_symlink(Screen("link.jpg")));
}

// The record of made copies (small/times.txt) spares an up-to-date run the
// copies' times; without it, or when it cannot be read, the copies' own
// times tell, as they do for a picture the record names with another time.
TEST_F(SmallCopiesTest, TheRecordOrElseTheCopysTimeSaysWhatIsCurrent) {
  for (const char* name : {"a.jpg", "b.jpg"}) WriteFile(Pics(name), Photo(200, 100));
  ASSERT_EQ(Run({Pics("a.jpg"), Pics("b.jpg")}).exit_code, 0);
  const std::string record = ReadFile(Pics("small/times.txt"));
  EXPECT_NE(record.find(" a.jpg.jpg\n"), std::string::npos) << record;

  // A tile given another time is still current while the record vouches for
  // it; without the record its time says it is not.
  const struct timespec other[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Tile("a.jpg.jpg").c_str(), other, 0), 0);
  const ino_t a_tile = Status(Tile("a.jpg.jpg")).st_ino, b_tile = Status(Tile("b.jpg.jpg")).st_ino;
  ASSERT_EQ(Run({Pics("a.jpg"), Pics("b.jpg")}).exit_code, 0);
  EXPECT_EQ(Status(Tile("a.jpg.jpg")).st_ino, a_tile);
  EXPECT_EQ(ReadFile(Pics("small/times.txt")), record);
  for (const char* unreadable : {"", "not a record\n"}) {
    WriteFile(Pics("small/times.txt"), unreadable);
    ASSERT_EQ(Run({Pics("a.jpg"), Pics("b.jpg")}).exit_code, 0);
    EXPECT_TRUE(SameTime(Status(Tile("a.jpg.jpg")), Status(Pics("a.jpg")))) << unreadable;
    EXPECT_EQ(Status(Tile("b.jpg.jpg")).st_ino, b_tile) << unreadable;
    EXPECT_EQ(ReadFile(Pics("small/times.txt")), record) << unreadable;
  }
}

TEST_F(SmallCopiesTest, ADamagedPictureIsNamedOnceAndTheRunSucceeds) {
  const std::string whole = Photo(400, 300);
  WriteFile(Pics("good.jpg"), whole);
  WriteFile(Pics("cut.jpg"), whole.substr(0, whole.size() / 2));
  WriteFile(Pics("text.jpg"), "no picture");
  const ProgramResult r = Run({Pics("good.jpg"), Pics("cut.jpg"), Pics("text.jpg")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "skivora: cannot make small copies of " + Pics("cut.jpg") +
                       ": Premature end of JPEG file\n");
  EXPECT_EQ(Names(Pics("small/tile")), (std::set<std::string>{"good.jpg.jpg"}));
  EXPECT_EQ(Names(Pics("small/screen")), (std::set<std::string>{"good.jpg.jpg"}));
  EXPECT_TRUE(Exists(Pics("ss.js")));
}

TEST_F(SmallCopiesTest, ATemplateFolderWithoutSizesMakesNone) {
  std::filesystem::remove(dir_ / "bin/template/sizes.txt");
  WriteFile(Pics("a.jpg"), Photo(100, 100));
  const ProgramResult r = Run({Pics("a.jpg")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Names(Pics("")), (std::set<std::string>{"a.jpg", "frame.html", "nav.html", "ss.js"}));
}

// A 100-megapixel picture streams through the decoder: the whole program
// stays within 64 MB (not measured where the sanitizers' own bookkeeping
// takes memory).
TEST_F(SmallCopiesTest, AHundredMegapixelPictureStaysWithinTheMemoryBound) {
  WriteFile(dir_ / "bin/template/sizes.txt", "tile 400\nscreen 2048\n");
  JpegOptions options;
  options.quality = 60;
  WriteFile(Pics("huge.jpg"), Photo(10000, 10000, options));
  const ProgramResult r = Run({Pics("huge.jpg")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadJpeg(ReadFile(Screen("huge.jpg.jpg"))).width, 2048);
  if (!SKIVORA_SANITIZED) {
    EXPECT_LE(r.max_rss_kb, 64 * 1024);
  }
}

// A stop signal in the middle leaves whole copies only, and no temporary
// file; the next run makes the rest.
TEST_F(SmallCopiesTest, AStopSignalLeavesOnlyWholeCopies) {
  WriteFile(dir_ / "bin/template/sizes.txt", "tile 400\nscreen 2048\n");
  const std::string photo = Photo(2400, 1600);
  std::vector<std::string> args = {dir_ / "bin/skivora-copy"};
  for (int i = 0; i < 24; ++i) {
    args.push_back(Pics("p" + std::to_string(i) + ".jpg"));
    WriteFile(args.back(), photo);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(Exists(Pics("small/screen")) && Names(Pics("small/screen")).size() >= 2) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal";
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  size_t made = 0;
  for (const char* kind : {"small/tile", "small/screen"}) {
    for (const std::string& name : Names(Pics(kind))) {
      EXPECT_TRUE(name.ends_with(".jpg.jpg")) << name;
      EXPECT_GT(ReadJpeg(ReadFile(Pics(kind) + "/" + name)).width, 0) << name;
      ++made;
    }
  }
  EXPECT_LT(made, 48u);
  // No record vouches for copies while they are being made.
  EXPECT_FALSE(Exists(Pics("small/times.txt")));
  const ProgramResult again = Run(std::vector<std::string>(args.begin() + 1, args.end()));
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(Names(Pics("small/screen")).size(), 24u);
  EXPECT_EQ(Names(Pics("small/tile")).size(), 24u);
  EXPECT_TRUE(Exists(Pics("small/times.txt")));
}

}  // namespace
}  // namespace skivora
