#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/temporary_file-posix.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::Names;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 65533;

// Runs `work` in a child process as an ordinary user; true when it returned
// true.
bool AsUser(uid_t user, const std::function<bool()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(user) != 0 || setuid(user) != 0) _exit(2);
    _exit(work() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An error as the tests compare it: its message and the system's reason.
std::string Described(const Exception& e) {
  return e.Message() + " [" + std::to_string(e.Reason()) + "]";
}

std::unique_ptr<OutputFile> Create(const std::string& path) {
  return SystemDisk().CreateOutput(path);
}

void Commit(OutputFile& output) {
  OutputFile* const one[] = {&output};
  SystemDisk().CommitAll(one);
}

// Replaces `path` with `text` through an output; the error, or "".
std::string Replace(const std::string& path, std::string_view text) {
  try {
    const auto out = Create(path);
    out->Write(text);
    Commit(*out);
  } catch (const Exception& e) {
    return Described(e);
  }
  return "";
}

std::string CreateError(const std::string& path, int reason) {
  return Described(EFCreateError(path, reason));
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

TEST(OutputFile, ReplacesOnCommitOnly) {
  TempDir dir;
  WriteFile(dir / "out", "old");
  {
    const auto out = Create(dir / "out");
    out->Write("new");
    out->Finish();
    EXPECT_EQ(ReadFile(dir / "out"), "old");
  }  // dropped uncommitted
  EXPECT_EQ(ReadFile(dir / "out"), "old");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out"});

  EXPECT_EQ(Replace(dir / "out", "new"), "");
  EXPECT_EQ(ReadFile(dir / "out"), "new");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out"});
}

// As a careful editor saves: the file's mode and owner stay; a new file gets
// 0666 less the umask, whatever the umask, with the umask left as it was.
TEST(OutputFile, ReplacementKeepsModeAndOwnerNewFileFollowsTheUmask) {
  TempDir dir;
  WriteFile(dir / "out", "old");
  chmod((dir / "out").c_str(), 0640);
  ASSERT_EQ(chown((dir / "out").c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(Replace(dir / "out", "new"), "");
  const struct stat st = StatOf(dir / "out");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);

  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    EXPECT_EXIT(
        {
          umask(mask);
          const std::string path = dir / ("new" + std::to_string(mask));
          const bool ok =
              Replace(path, "x").empty() && (StatOf(path).st_mode & 0777) == (0666 & ~mask);
          _exit(ok && umask(0) == mask ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << std::oct << mask;
  }
}

// A symbolic link stays and the file it leads to is replaced, keeping that
// file's mode; a link to nothing yet makes the file it names.
TEST(OutputFile, SymbolicLinkStaysItsTargetIsReplaced) {
  TempDir dir;
  WriteFile(dir / "real/ss.js", "old");
  chmod((dir / "real/ss.js").c_str(), 0604);
  std::filesystem::create_directory(dir / "out");
  std::filesystem::create_symlink("../real/ss.js", dir / "out/ss.js");
  std::filesystem::create_symlink(dir / "out/ss.js", dir / "out/chain.js");
  std::filesystem::create_symlink("../real/new.js", dir / "out/dangling.js");

  EXPECT_EQ(Replace(dir / "out/chain.js", "new"), "");
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "out/ss.js").st_mode));
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "out/chain.js").st_mode));
  EXPECT_EQ(ReadFile(dir / "real/ss.js"), "new");
  EXPECT_EQ(StatOf(dir / "real/ss.js").st_mode & 07777, 0604u);

  EXPECT_EQ(Replace(dir / "out/dangling.js", "made"), "");
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "out/dangling.js").st_mode));
  EXPECT_EQ(ReadFile(dir / "real/new.js"), "made");
  EXPECT_EQ(Names(dir / "real"), (std::set<std::string>{"ss.js", "new.js"}));
  EXPECT_EQ(Names(dir / "out"), (std::set<std::string>{"ss.js", "chain.js", "dangling.js"}));
}

// Where a rename would part a hard link, or the user may write the output
// but not create or replace files beside it, the output is written in place.
TEST(OutputFile, WrittenInPlaceWhereARenameCannotKeepTheFile) {
  TempDir dir;
  WriteFile(dir / "out/ss.js", "old old old");
  ASSERT_EQ(link((dir / "out/ss.js").c_str(), (dir / "other.js").c_str()), 0);
  EXPECT_EQ(Replace(dir / "out/ss.js", "new"), "");
  EXPECT_EQ(ReadFile(dir / "other.js"), "new");
  EXPECT_EQ(StatOf(dir / "out/ss.js").st_nlink, 2u);

  // A root-owned folder the user may not write, and a sticky shared folder
  // where the file belongs to someone else.
  for (const mode_t folder_mode : {mode_t{0755}, mode_t{01777}}) {
    const std::string folder = dir / ("shared" + std::to_string(folder_mode));
    WriteFile(folder + "/ss.js", "old old old");
    chmod(folder.c_str(), folder_mode);
    chmod((folder + "/ss.js").c_str(), 0666);
    ASSERT_EQ(chown((folder + "/ss.js").c_str(), kNobody, kNobody), 0);
    EXPECT_TRUE(AsUser(kOtherUser, [&] { return Replace(folder + "/ss.js", "new").empty(); }))
        << std::oct << folder_mode;
    EXPECT_EQ(ReadFile(folder + "/ss.js"), "new");
    EXPECT_EQ(StatOf(folder + "/ss.js").st_uid, kNobody);
    EXPECT_EQ(Names(folder), std::set<std::string>{"ss.js"});
  }
}

TEST(OutputFile, OutputsThatCannotBeReplacedAreLeftAsTheyWere) {
  TempDir dir;
  // Read-only for an ordinary user (root may write anything).
  WriteFile(dir / "out/ro.js", "previous");
  chmod((dir / "out/ro.js").c_str(), 0444);
  chmod((dir / "out").c_str(), 0777);
  EXPECT_TRUE(AsUser(kNobody, [&] {
    return Replace(dir / "out/ro.js", "new") == CreateError(dir / "out/ro.js", EACCES);
  }));
  EXPECT_EQ(ReadFile(dir / "out/ro.js"), "previous");

  // No regular file (the program's own refusal, no reason of the system's
  // but for a folder), no folder to create in, a loop of links.
  ASSERT_EQ(mkfifo((dir / "out/fifo.js").c_str(), 0666), 0);
  std::filesystem::create_directory(dir / "out/folder.js");
  std::filesystem::create_symlink("loop.js", dir / "out/loop.js");
  const struct {
    std::string path;
    int reason;
  } cases[] = {{dir / "out/fifo.js", 0},
               {dir / "out/folder.js", EISDIR},
               {dir / "none/ss.js", ENOENT},
               {dir / "out/loop.js", ELOOP}};
  for (const auto& c : cases) EXPECT_EQ(Replace(c.path, "new"), CreateError(c.path, c.reason));
  EXPECT_EQ(Names(dir / "out"),
            (std::set<std::string>{"ro.js", "fifo.js", "folder.js", "loop.js"}));
}

// A rename that fails at the commit (the output became a folder meanwhile)
// raises the create error and leaves no temporary file.
TEST(OutputFile, FailedRenameRemovesTheTemporaryFile) {
  TempDir dir;
  WriteFile(dir / "ss.js", "old");
  const auto out = Create(dir / "ss.js");
  out->Write("new");
  std::filesystem::remove(dir / "ss.js");
  WriteFile(dir / "ss.js/inside", "");
  try {
    Commit(*out);
    ADD_FAILURE() << "committed";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(Described(e), CreateError(dir / "ss.js", EISDIR));
  }
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});
}

// A full disk, as a file-size limit: the old output survives whole and no
// temporary file is left behind.
TEST(OutputFile, ShortWriteKeepsThePreviousOutput) {
  TempDir dir;
  WriteFile(dir / "ss.js", std::string(100, 'o'));
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 50;
        setrlimit(RLIMIT_FSIZE, &limit);
        bool ok = false;
        try {
          Create(dir / "ss.js")->Write(std::string(80, 'n'));
        } catch (const EWriteError& e) {
          ok = Described(e) == Described(EWriteError(dir / "ss.js", EFBIG));
        }
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir / "ss.js"), std::string(100, 'o'));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});
}

// While the new content is written it has no name, so a killed program
// leaves nothing behind (where the file system allows unnamed files).
TEST(OutputFile, NoTemporaryFileIsVisibleWhileWriting) {
  TempDir dir;
  const int probe = open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
  close(probe);
  WriteFile(dir / "ss.js", "old");
  const auto out = Create(dir / "ss.js");
  const auto made = Create(dir / "new.js");
  out->Write("new");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});
  Commit(*out);
  Commit(*made);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"ss.js", "new.js"}));
}

// A killed run leaves its temporary file behind; the next one beside the
// same output removes it, and only what such a run could have left: a
// regular file of that exact name that no live run holds.
TEST(OutputFile, LeftOverTemporaryFilesOfTheOutputAreRemoved) {
  TempDir dir;
  WriteFile(dir / "ss.js", "old");
  // The names are the ones every earlier run made for an output "ss.js".
  const std::string left = ".skivora-9afd347c-0.tmp", left2 = ".skivora-9afd347c-5.tmp";
  const std::string live = ".skivora-9afd347c-1.tmp";
  const std::set<std::string> kept = {".skivora-9afd347c-8.tmp",   "skivora-9afd347c-2.tmp",
                                      ".skivora-9afd347c-3.tmp.x", ".skivora-00000000-0.tmp",
                                      ".skivora-9afd347c-4.tmp",   ".skivora-9afd347c-6.tmp"};
  for (const std::string& name : {left, left2, live}) WriteFile(dir / name, "partial");
  for (const std::string& name : kept) WriteFile(dir / name, "mine");
  std::filesystem::remove(dir / ".skivora-9afd347c-4.tmp");
  std::filesystem::create_directory(dir / ".skivora-9afd347c-4.tmp");
  std::filesystem::remove(dir / ".skivora-9afd347c-6.tmp");
  std::filesystem::create_symlink("ss.js", dir / ".skivora-9afd347c-6.tmp");
  const int holder = open((dir / live).c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  EXPECT_EQ(Replace(dir / "ss.js", "new"), "");
  close(holder);
  std::set<std::string> want = kept;
  want.insert({"ss.js", live});
  EXPECT_EQ(Names(dir.Path()), want);
  EXPECT_EQ(ReadFile(dir / "ss.js"), "new");
}

// An output written in place is written only once the disk has room for
// the new content: where it has none the old content stays whole, and so
// do the outputs committed with it.
TEST(OutputFile, InPlaceOutputWithoutRoomStaysAsItWas) {
  TempDir dir;
  const std::string old(100, 'o');
  WriteFile(dir / "ss.js", old);
  WriteFile(dir / "frame.html", "old frame");
  ASSERT_EQ(link((dir / "ss.js").c_str(), (dir / "ss-link.js").c_str()), 0);
  // Both made, then committed together under a file-size limit.
  const auto commit_both = [&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 150;  // a disk that takes 150 bytes a file
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto frame = Create(dir / "frame.html");
    const auto script = Create(dir / "ss.js");
    frame->Write("new frame");
    script->Write(std::string(200, 'n'));  // held until the commit
    OutputFile* const both[] = {frame.get(), script.get()};
    try {
      SystemDisk().CommitAll(both);
    } catch (const EWriteError& e) {
      return Described(e) == Described(EWriteError(dir / "ss.js", EFBIG)) ? 0 : 1;
    }
    return 2;
  };
  EXPECT_EXIT(_exit(commit_both()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir / "ss.js"), old);
  EXPECT_EQ(ReadFile(dir / "ss-link.js"), old);
  EXPECT_EQ(ReadFile(dir / "frame.html"), "old frame");
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"ss.js", "ss-link.js", "frame.html"}));

  // With room, the longer content goes in through both names.
  EXPECT_EQ(Replace(dir / "ss.js", std::string(200, 'n')), "");
  EXPECT_EQ(ReadFile(dir / "ss-link.js"), std::string(200, 'n'));
}

// A stop signal while outputs are being made ends the program as that
// signal does, leaving the old outputs and nothing else: also where the
// temporary files have names from the start, which the stop removes.
TEST(OutputFile, StopSignalLeavesTheOldOutputsAndEndsTheProgram) {
  for (const bool named_at_once : {false, true}) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      TempDir dir;
      WriteFile(dir / "ss.js", "old");
      const pid_t pid = fork();
      if (pid == 0) {
        NameTemporariesAtOnce(named_at_once);
        const auto script = Create(dir / "ss.js");
        const auto made = Create(dir / "new.js");
        script->Write("new");
        script->Finish();
        // The named temporaries are there until the stop.
        if (named_at_once && Names(dir.Path()).size() != 3) _exit(3);
        kill(getpid(), signal_number);
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
          << signal_number << (named_at_once ? " named" : "");
      EXPECT_EQ(ReadFile(dir / "ss.js"), "old");
      EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"})
          << signal_number << (named_at_once ? " named" : "");
    }
  }
}

}  // namespace
}  // namespace skivora
