#include "main/background_copies.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "tests/jpeg_fixture.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::Exists;
using testing::MakeJpeg;
using testing::Names;
using testing::TempDir;
using testing::WriteFile;

// Notes as a window would get them, on the test's thread.
class Notes {
 public:
  BackgroundCopies::Notify Notify() {
    return [this](int run) {
      const std::lock_guard lock(lock_);
      runs_.insert(run);
      ++count_;
      heard_.notify_all();
    };
  }
  // Waits until `copies` took its run's end.
  void WaitForEnd(BackgroundCopies& copies) {
    std::unique_lock lock(lock_);
    heard_.wait(lock, [&] { return copies.TakeEnd(); });
  }
  int Count() {
    const std::lock_guard lock(lock_);
    return count_;
  }
  std::set<int> Runs() {
    const std::lock_guard lock(lock_);
    return runs_;
  }

 private:
  std::mutex lock_;
  std::condition_variable heard_;
  std::set<int> runs_;
  int count_ = 0;
};

std::string Photo(int width, int height) {
  return MakeJpeg(width, height, {}, [width](int y, unsigned char* row) {
    for (int x = 0; x < width * 3; ++x) row[x] = static_cast<unsigned char>(x + y);
  });
}

struct Folders {
  TempDir dir;
  std::string templates = dir / "template/";
  std::string pictures = dir / "pics/";
  Folders(bool with_sizes) {
    std::filesystem::create_directories(templates);
    std::filesystem::create_directories(pictures);
    if (with_sizes) WriteFile(templates + "sizes.txt", "tile 40\nscreen 100\n");
  }
};

TEST(BackgroundCopiesTest, MakesTheCopiesTellsTheProgressAndKeepsThePicturesThatFailed) {
  Folders folders(true);
  TStringList files;
  for (const char* name : {"a.jpg", "b.jpg", "bad.jpg", "c.jpg"}) {
    WriteFile(folders.pictures + name, std::string(name) == "bad.jpg"
                                           ? std::string("\xFF\xD8\xFF\xE0 not a picture")
                                           : Photo(320, 200));
    files.push_back(folders.pictures + name);
  }
  Notes notes;
  BackgroundCopies copies(notes.Notify());
  ASSERT_TRUE(copies.Start(files, folders.templates));
  EXPECT_TRUE(copies.Active());
  notes.WaitForEnd(copies);
  EXPECT_FALSE(copies.Active());
  EXPECT_FALSE(copies.TakeEnd());  // once only
  EXPECT_EQ(copies.Progress().done, 4);
  EXPECT_EQ(copies.Progress().total, 4);
  EXPECT_EQ(notes.Runs(), std::set<int>{copies.Run()});
  const std::set<std::string> made = {"a.jpg.jpg", "b.jpg.jpg", "c.jpg.jpg"};
  EXPECT_EQ(Names(folders.pictures + "small/tile"), made);
  EXPECT_EQ(Names(folders.pictures + "small/screen"), made);
  const std::vector<CopyFailure> failures = copies.Failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].error.Detail(), folders.pictures + "bad.jpg");
  EXPECT_FALSE(failures[0].disk);

  // A second start over fresh copies makes nothing and still ends.
  ASSERT_TRUE(copies.Start(files, folders.templates));
  notes.WaitForEnd(copies);
  EXPECT_EQ(copies.Progress().done, 1);  // the damaged picture, tried again
}

TEST(BackgroundCopiesTest, WithoutSizesNothingStartsAndNothingIsHeard) {
  Folders folders(false);
  WriteFile(folders.pictures + "a.jpg", Photo(64, 64));
  Notes notes;
  {
    BackgroundCopies copies(notes.Notify());
    EXPECT_FALSE(copies.Start({folders.pictures + "a.jpg"}, folders.templates));
    EXPECT_FALSE(copies.Active());
  }
  EXPECT_EQ(notes.Count(), 0);
  EXPECT_FALSE(Exists(folders.pictures + "small"));
}

TEST(BackgroundCopiesTest, StopEndsTheRunWithWholeFilesAndMakesItsNotesStale) {
  Folders folders(true);
  TStringList files;
  for (int i = 0; i < 40; ++i) {
    const std::string path = folders.pictures + std::to_string(i) + ".jpg";
    WriteFile(path, Photo(800, 600));
    files.push_back(path);
  }
  Notes notes;
  BackgroundCopies copies(notes.Notify());
  ASSERT_TRUE(copies.Start(files, folders.templates));
  const int run = copies.Run();
  copies.Stop();
  EXPECT_FALSE(copies.Active());
  EXPECT_FALSE(copies.TakeEnd());
  EXPECT_NE(copies.Run(), run);
  EXPECT_EQ(notes.Runs().count(copies.Run()), 0u);
  // Every file left is a whole copy: no temporary beside them.
  for (const char* kind : {"small/tile", "small/screen"}) {
    if (!Exists(folders.pictures + kind)) continue;
    for (const std::string& name : Names(folders.pictures + kind)) {
      EXPECT_TRUE(name.ends_with(".jpg.jpg")) << name;
    }
  }
}

TEST(BackgroundCopiesTest, TheSummaryNamesTheFirstFailureAndTheDisksAndCountsTheRest) {
  const CopyFailure picture{EPictureError("a.jpg", "broken"), false};
  const CopyFailure disk{EWriteError("small/tile/b.jpg.jpg", 28), true};
  struct Case {
    std::vector<CopyFailure> heard;
    std::vector<std::string> named;
    int others;
  } cases[] = {
      {{}, {}, 0},
      {{picture}, {"a.jpg"}, 0},
      {{picture, picture, picture}, {"a.jpg"}, 2},
      {{picture, picture, disk}, {"a.jpg", "small/tile/b.jpg.jpg"}, 1},
      {{disk, picture}, {"small/tile/b.jpg.jpg"}, 1},
  };
  for (const Case& c : cases) {
    const FailureSummary summary = SummarizeFailures(c.heard);
    std::vector<std::string> named;
    for (const Exception& error : summary.named) named.push_back(error.Detail());
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(summary.others, c.others);
  }
}

}  // namespace
}  // namespace skivora
