// Run under Wine with the ANSI code page 932.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "base/errors.h"
#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

using testing::DetailOf;
using testing::kHyo;
using testing::kSo;
using testing::Names;
using testing::ReadBytes;
using testing::WinTempDir;
using testing::WriteBytes;

bool Hidden(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

// A temporary's name: four ASCII bytes, "~" and three hex digits.
bool TemporaryShape(const std::string& name) {
  return name.size() == 4 && name[0] == '~' &&
         name.find_first_not_of("0123456789ABCDEF", 1) == std::string::npos;
}

// The names in `folder` that are not in `outputs`.
std::set<std::string> Others(const std::string& folder, const std::set<std::string>& outputs) {
  std::set<std::string> others;
  for (const std::string& name : Names(folder)) {
    if (!outputs.count(name)) others.insert(name);
  }
  return others;
}

std::unique_ptr<OutputFile> Create(const std::string& path) {
  return SystemDisk().CreateOutput(path);
}

void Commit(OutputFile& output) {
  OutputFile* const one[] = {&output};
  SystemDisk().CommitAll(one);
}

// The temporary an output `name` in `folder` takes when no
// other file is in its way, learnt from the folder while one is open.
std::string TemporaryNameOf(const std::string& folder, const std::string& name) {
  const std::set<std::string> before = Names(folder);
  const auto output = Create(folder + name);
  const std::set<std::string> added = Others(folder, before);
  return added.size() == 1 ? *added.begin() : "<" + std::to_string(added.size()) + " names>";
}

TEST(Win32Output, ReplacesOutputsOnlyOnCommitAndLeavesNoTemporaryFile) {
  WinTempDir dir;
  const std::string out = dir / "ss.js";
  {
    const auto output = Create(out);
    output->Write("new");
    Commit(*output);
  }
  EXPECT_EQ(ReadBytes(out), "new");
  {
    const auto output = Create(out);
    output->Write("newer");
    EXPECT_EQ(ReadBytes(out), "new");  // untouched until the commit
    // The new content is held with no sharing: nobody else opens it.
    const auto temps = Others(dir.Path(), {"ss.js"});
    ASSERT_EQ(temps.size(), 1u);
    const std::string temp = dir / *temps.begin();
    EXPECT_TRUE(Hidden(temp));
    HANDLE other = CreateFileA(temp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  }  // dropped without a commit
  EXPECT_EQ(ReadBytes(out), "new");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});

  const auto output = Create(out);
  output->Write("newer");
  Commit(*output);
  EXPECT_EQ(ReadBytes(out), "newer");
  EXPECT_FALSE(Hidden(out));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});
}

TEST(Win32Output, CommitAllPutsTheOutputsInPlaceVisibleAndLeavesNothingElse) {
  WinTempDir dir;
  // A folder whose name ends in a double-byte character whose second byte is "\".
  const std::string folder = dir / (std::string(kSo) + kHyo) + "\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::set<std::string> outputs = {"frame.html", "nav.html", "ss.js"};
  ASSERT_TRUE(WriteBytes(folder + "ss.js", "old"));  // one replaced, two new
  std::vector<std::unique_ptr<OutputFile>> made;
  for (const std::string& name : outputs) {
    made.push_back(Create(folder + name));
    made.back()->Write(name);
  }
  made.front()->Finish();  // finished ahead, as the generator does

  // While written, each temporary is hidden, with a short ASCII name.
  const std::set<std::string> temps = Others(folder, outputs);
  EXPECT_EQ(temps.size(), 3u);
  for (const std::string& temp : temps) {
    EXPECT_TRUE(TemporaryShape(temp)) << temp;
    EXPECT_TRUE(Hidden(folder + temp)) << temp;
  }
  EXPECT_EQ(ReadBytes(folder + "ss.js"), "old");

  // Wine shows where the bytes and names end up, not when they reach the
  // disk: that the flush and the write-through rename are on the disk before
  // the calls return needs a real Windows and a power cut.
  std::vector<OutputFile*> all;
  for (const auto& output : made) all.push_back(output.get());
  SystemDisk().CommitAll(all);
  for (const std::string& name : outputs) {
    EXPECT_EQ(ReadBytes(folder + name), name);
    EXPECT_FALSE(Hidden(folder + name)) << name;
  }
  EXPECT_EQ(Names(folder), outputs);
}

TEST(Win32Output, CommitAllReplacesNothingWhenALaterOutputCannotBeReplaced) {
  // The second output becomes one the program may not replace after its new
  // content was started; the commit finds it before any rename.  Wine shows this
  // path; it cannot show a flush that fails on a full or failing disk, which
  // takes it too, nor a program killed between two renames.
  HANDLE holder = INVALID_HANDLE_VALUE;
  const struct {
    const char* what;
    std::function<void(const std::string&)> spoil;
  } cases[] = {
      {"opened in another program",
       [&](const std::string& path) {
         holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
         ASSERT_NE(holder, INVALID_HANDLE_VALUE);
       }},
      {"made read-only",
       [](const std::string& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY); }},
      {"made hidden",
       [](const std::string& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN); }},
      {"replaced by a folder",
       [](const std::string& path) {
         DeleteFileA(path.c_str());
         ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WinTempDir dir;
    const std::string first = dir / "frame.html";
    const std::string second = dir / "ss.js";
    ASSERT_TRUE(WriteBytes(first, "old"));
    ASSERT_TRUE(WriteBytes(second, "old"));
    {
      const auto a = Create(first);
      const auto b = Create(second);
      a->Write("new");
      b->Write("new");
      c.spoil(second);
      OutputFile* const both[] = {a.get(), b.get()};
      EXPECT_EQ(DetailOf<EFCreateError>([&] { SystemDisk().CommitAll(both); }), second);
      EXPECT_EQ(ReadBytes(first), "old");
    }
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    holder = INVALID_HANDLE_VALUE;
    // Dropped, the outputs take their temporaries with them.
    EXPECT_EQ(ReadBytes(first), "old");
    EXPECT_FALSE(Hidden(first));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"frame.html", "ss.js"}));
  }
}

TEST(Win32Output, StaleTemporariesBesideTheOutputAreRemovedByTheNextStream) {
  WinTempDir dir;
  const std::string out = dir / "ss.js";
  ASSERT_TRUE(WriteBytes(out, "old"));
  const std::string own = TemporaryNameOf(dir.Path(), "ss.js");
  ASSERT_TRUE(TemporaryShape(own)) << own;
  const std::string prefix = own.substr(0, 3);
  const auto slot = [&](char digit) { return prefix + digit; };
  std::string lower = prefix;
  for (char& c : lower) c = FoldAscii(c);
  std::string other_output = prefix;
  other_output[2] = prefix[2] == '0' ? '1' : '0';

  const auto make = [&](const std::string& name, DWORD attributes) {
    ASSERT_TRUE(WriteBytes(dir / name, "left"));
    ASSERT_TRUE(SetFileAttributesA((dir / name).c_str(), attributes));
  };
  // What a killed run leaves: hidden files of this output's temporaries, and
  // one killed after it was marked ready and shown, just before its rename.
  const std::string stale[] = {slot('0'), slot('C'), lower + 'e'};
  for (const std::string& name : stale) make(name, FILE_ATTRIBUTE_HIDDEN);
  make(slot('5') + "~", FILE_ATTRIBUTE_NORMAL);
  make(lower + "d~", FILE_ATTRIBUTE_ARCHIVE);
  // The temporary of a live run, open with no sharing.
  const std::string live = slot('1');
  HANDLE holder = CreateFileA((dir / live).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Not ours: a file that is not hidden, a folder, other names, a read-only
  // file of the ready shape.
  make(slot('2'), FILE_ATTRIBUTE_NORMAL);
  make(slot('4') + "~", FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(CreateDirectoryA((dir / slot('3')).c_str(), nullptr));
  ASSERT_TRUE(SetFileAttributesA((dir / slot('3')).c_str(), FILE_ATTRIBUTE_HIDDEN));
  for (const std::string& name : {prefix + 'G', prefix + "00", other_output + '0'}) {
    make(name, FILE_ATTRIBUTE_HIDDEN);
  }
  const std::set<std::string> kept = {
      "ss.js",         live,         slot('2'),     slot('3'),
      slot('4') + "~", prefix + 'G', prefix + "00", other_output + '0'};
  {
    const auto output = Create(out);
    // The stale ones went; the new temporary took the first free slot.
    std::set<std::string> now = kept;
    now.insert(slot('0'));
    EXPECT_EQ(Names(dir.Path()), now);
    EXPECT_TRUE(Hidden(dir / slot('0')));
    EXPECT_EQ(ReadBytes(dir / slot('0')), "<missing>");  // ours, open with no sharing
    output->Write("new");
    Commit(*output);
  }
  EXPECT_EQ(ReadBytes(out), "new");
  EXPECT_EQ(Names(dir.Path()), kept);
  EXPECT_EQ(ReadBytes(dir / slot('2')), "left");

  // Once its program has ended, the live run's temporary is stale too.
  CloseHandle(holder);
  Create(out);  // dropped at once
  std::set<std::string> after = kept;
  after.erase(live);
  EXPECT_EQ(Names(dir.Path()), after);
  EXPECT_EQ(ReadBytes(out), "new");
}

TEST(Win32Output, TemporaryNamesTakenByOtherFilesAreSkippedUntilNoneIsLeft) {
  WinTempDir dir;
  const std::string out = dir / "nav.html";
  const std::string own = TemporaryNameOf(dir.Path(), "nav.html");
  ASSERT_TRUE(TemporaryShape(own)) << own;
  const std::string prefix = own.substr(0, 3);
  std::set<std::string> names;
  for (const char digit : std::string("0123456789ABCDE")) {
    names.insert(prefix + digit);
    ASSERT_TRUE(WriteBytes(dir / (prefix + digit), "not ours"));
  }
  {
    const auto output = Create(out);  // the last name is free
    EXPECT_EQ(Others(dir.Path(), names), std::set<std::string>{prefix + 'F'});
    output->Write("new");
    Commit(*output);
  }
  names.insert("nav.html");
  EXPECT_EQ(Names(dir.Path()), names);

  ASSERT_TRUE(WriteBytes(dir / (prefix + 'F'), "not ours"));
  names.insert(prefix + 'F');
  EXPECT_EQ(DetailOf<EFCreateError>([&] { Create(out); }), out);
  EXPECT_EQ(Names(dir.Path()), names);
  EXPECT_EQ(ReadBytes(out), "new");
}

TEST(Win32Output, AnOutputAtThePathLimitIsReplacedToo) {
  WinTempDir dir;
  // Folders down to 254 bytes, so that "ss.js" makes a path of 259 bytes,
  // the most the ANSI file API takes.
  std::string folder = dir.Path();
  while (folder.size() < 254) {
    folder += std::string(std::min<size_t>(254 - folder.size() - 1, 60), 'f') + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  const std::string out = folder + "ss.js";
  ASSERT_EQ(out.size(), 259u);
  ASSERT_TRUE(WriteBytes(out, "old"));
  const auto output = Create(out);
  output->Write("new");
  Commit(*output);
  EXPECT_EQ(ReadBytes(out), "new");
  EXPECT_EQ(Names(folder), std::set<std::string>{"ss.js"});
}

TEST(Win32Output, OutputsThatCannotBeReplacedRaiseCreateErrorNamingThem) {
  WinTempDir dir;
  const std::string read_only = dir / "read-only.html";
  ASSERT_TRUE(WriteBytes(read_only, "old"));
  SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string locked = dir / "locked.html";
  ASSERT_TRUE(WriteBytes(locked, "old"));
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  CreateDirectoryA((dir / "folder").c_str(), nullptr);
  // Hidden and system files: Windows refuses a create-always open of them
  // with normal attributes (Wine does not), and so does the output.
  const std::string hidden = dir / "hidden.html";
  const std::string system = dir / "system.html";
  ASSERT_TRUE(WriteBytes(hidden, "old"));
  ASSERT_TRUE(WriteBytes(system, "old"));
  SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM);

  for (const std::string& bad :
       {read_only, locked, hidden, system, dir / "folder", dir / "missing\\frame.html"}) {
    EXPECT_EQ(DetailOf<EFCreateError>([&] { Create(bad); }), bad);
  }
  // The output is locked only after its new content was started: the commit fails
  // and the temporary file goes.
  const std::string late = dir / "late.html";
  ASSERT_TRUE(WriteBytes(late, "old"));
  {
    const auto output = Create(late);
    output->Write("new");
    HANDLE late_holder = CreateFileA(late.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(DetailOf<EFCreateError>([&] { Commit(*output); }), late);
    CloseHandle(late_holder);
  }
  CloseHandle(holder);
  EXPECT_EQ(ReadBytes(read_only), "old");
  EXPECT_EQ(ReadBytes(locked), "old");
  EXPECT_EQ(ReadBytes(late), "old");
  EXPECT_EQ(ReadBytes(hidden), "old");
  EXPECT_EQ(ReadBytes(system), "old");
  EXPECT_EQ(Names(dir.Path()),
            (std::set<std::string>{"folder", "hidden.html", "late.html", "locked.html",
                                   "read-only.html", "system.html"}));
}

}  // namespace
}  // namespace skivora
