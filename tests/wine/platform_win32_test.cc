// The Win32 platform layer, run under Wine with the ANSI code page 932.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/errors.h"
#include "main/command_line.h"
#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

using testing::Names;
using testing::ReadBytes;
using testing::WinTempDir;
using testing::WriteBytes;

// Shift-JIS names whose second byte is 0x5C, the byte of "\".
constexpr char kHyo[] = "\x95\x5C";  // 表
constexpr char kSo[] = "\x83\x5C";   // ソ
constexpr char kNo[] = "\x94\x5C";   // 能

// Runs `work` and returns the error it raised, by class.
template <typename Error, typename Work>
std::string DetailOf(Work work) {
  try {
    work();
  } catch (const Error& error) {
    return error.Detail();
  }
  return "<no error>";
}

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

// The temporary a stream for the output `name` in `folder` takes when no
// other file is in its way, learnt from the folder while one is open.
std::string TemporaryNameOf(const std::string& folder, const std::string& name) {
  const std::set<std::string> before = Names(folder);
  const TFileStream stream = TFileStream::CreateReplacing(folder + name);
  const std::set<std::string> added = Others(folder, before);
  return added.size() == 1 ? *added.begin() : "<" + std::to_string(added.size()) + " names>";
}

TEST(Win32System, CodePage932LeadBytesAndSeparators) {
  ASSERT_EQ(GetACP(), 932u) << "run the tests with LC_ALL=ja_JP.UTF-8";
  const PathRules& rules = SystemPathRules();
  EXPECT_EQ(rules.separators, "\\:");
  EXPECT_EQ(rules.separator, '\\');
  for (unsigned b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(rules.lead_bytes.Contains(static_cast<unsigned char>(b)), lead) << b;
  }
  const std::string path = std::string("C:\\") + kHyo + "\\" + kSo + ".jpg";
  EXPECT_EQ(NamePart(path, rules), std::string(kSo) + ".jpg");
}

TEST(Win32System, ProgramFilePathIsTheRunningProgram) {
  const std::string path = ProgramFilePath();
  EXPECT_EQ(NamePart(path, SystemPathRules()), "skivora_win_tests.exe");
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32FileStream, ReadsWholeFilesAndDeniesWritersWhileOpen) {
  WinTempDir dir;
  const std::string path = dir / (std::string(kHyo) + ".txt");
  ASSERT_TRUE(WriteBytes(path, std::string_view("a\0\x95\x5C", 4)));
  {
    TFileStream in = TFileStream::OpenRead(path);
    // Others may read the file, but not write it, while it is open.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

    EXPECT_EQ(in.Size(), 4);
    EXPECT_EQ(in.Position(), 0);
    char buffer[8] = {};
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0\x95\x5C", 4));
  }
  // Closed again: a writer may open it now.
  EXPECT_TRUE(WriteBytes(path, "x"));

  // A missing file, a missing folder and a folder cannot be opened.
  for (const std::string& bad : {dir / "none.html", dir / "none\\frame.html", dir.Path() + "."}) {
    EXPECT_EQ(DetailOf<EFOpenError>([&] { TFileStream::OpenRead(bad); }), bad);
  }
}

TEST(Win32FileStream, ReplacesOutputsOnlyOnCommitAndLeavesNoTemporaryFile) {
  WinTempDir dir;
  const std::string out = dir / "ss.js";
  {
    TFileStream stream = TFileStream::CreateReplacing(out);
    EXPECT_EQ(stream.Write("new", 3), 3u);
    stream.Commit();
  }
  EXPECT_EQ(ReadBytes(out), "new");
  {
    TFileStream stream = TFileStream::CreateReplacing(out);
    EXPECT_EQ(stream.Write("newer", 5), 5u);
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

  TFileStream stream = TFileStream::CreateReplacing(out);
  stream.Write("newer", 5);
  stream.Commit();
  EXPECT_EQ(ReadBytes(out), "newer");
  EXPECT_FALSE(Hidden(out));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});
}

TEST(Win32FileStream, CommitAllPutsTheOutputsInPlaceVisibleAndLeavesNothingElse) {
  WinTempDir dir;
  // A folder whose name ends in a double-byte character whose second byte is "\".
  const std::string folder = dir / (std::string(kSo) + kHyo) + "\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::set<std::string> outputs = {"frame.html", "nav.html", "ss.js"};
  ASSERT_TRUE(WriteBytes(folder + "ss.js", "old"));  // one replaced, two new
  std::vector<TFileStream> streams;
  streams.reserve(outputs.size());
  for (const std::string& name : outputs) {
    streams.push_back(TFileStream::CreateReplacing(folder + name));
    streams.back().Write(name.data(), name.size());
  }
  streams.front().Finish();  // finished ahead, as the generator does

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
  std::vector<TFileStream*> all;
  for (TFileStream& stream : streams) all.push_back(&stream);
  TFileStream::CommitAll(all);
  for (const std::string& name : outputs) {
    EXPECT_EQ(ReadBytes(folder + name), name);
    EXPECT_FALSE(Hidden(folder + name)) << name;
  }
  EXPECT_EQ(Names(folder), outputs);
}

TEST(Win32FileStream, CommitAllReplacesNothingWhenALaterOutputCannotBeReplaced) {
  // The second output becomes one the program may not replace after its
  // stream started; the commit finds it before any rename.  Wine shows this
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
      TFileStream a = TFileStream::CreateReplacing(first);
      TFileStream b = TFileStream::CreateReplacing(second);
      a.Write("new", 3);
      b.Write("new", 3);
      c.spoil(second);
      TFileStream* const both[] = {&a, &b};
      EXPECT_EQ(DetailOf<EFCreateError>([&] { TFileStream::CommitAll(both); }), second);
      EXPECT_EQ(ReadBytes(first), "old");
    }
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    holder = INVALID_HANDLE_VALUE;
    // Dropped, the streams take their temporaries with them.
    EXPECT_EQ(ReadBytes(first), "old");
    EXPECT_FALSE(Hidden(first));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"frame.html", "ss.js"}));
  }
}

TEST(Win32FileStream, StaleTemporariesBesideTheOutputAreRemovedByTheNextStream) {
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
  // What a killed run leaves: hidden files of this output's temporaries.
  const std::string stale[] = {slot('0'), slot('C'), lower + 'e'};
  for (const std::string& name : stale) make(name, FILE_ATTRIBUTE_HIDDEN);
  // The temporary of a live run, open with no sharing.
  const std::string live = slot('1');
  HANDLE holder = CreateFileA((dir / live).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Not ours: a file that is not hidden, a folder, other names.
  make(slot('2'), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(CreateDirectoryA((dir / slot('3')).c_str(), nullptr));
  ASSERT_TRUE(SetFileAttributesA((dir / slot('3')).c_str(), FILE_ATTRIBUTE_HIDDEN));
  for (const std::string& name : {prefix + 'G', prefix + "00", other_output + '0'}) {
    make(name, FILE_ATTRIBUTE_HIDDEN);
  }
  const std::set<std::string> kept = {"ss.js",      live,          slot('2'),         slot('3'),
                                      prefix + 'G', prefix + "00", other_output + '0'};
  {
    TFileStream stream = TFileStream::CreateReplacing(out);
    // The stale ones went; the new temporary took the first free slot.
    std::set<std::string> now = kept;
    now.insert(slot('0'));
    EXPECT_EQ(Names(dir.Path()), now);
    EXPECT_TRUE(Hidden(dir / slot('0')));
    EXPECT_EQ(ReadBytes(dir / slot('0')), "<missing>");  // ours, open with no sharing
    stream.Write("new", 3);
    stream.Commit();
  }
  EXPECT_EQ(ReadBytes(out), "new");
  EXPECT_EQ(Names(dir.Path()), kept);
  EXPECT_EQ(ReadBytes(dir / slot('2')), "left");

  // Once its program has ended, the live run's temporary is stale too.
  CloseHandle(holder);
  { TFileStream dropped = TFileStream::CreateReplacing(out); }
  std::set<std::string> after = kept;
  after.erase(live);
  EXPECT_EQ(Names(dir.Path()), after);
  EXPECT_EQ(ReadBytes(out), "new");
}

TEST(Win32FileStream, TemporaryNamesTakenByOtherFilesAreSkippedUntilNoneIsLeft) {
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
    TFileStream stream = TFileStream::CreateReplacing(out);  // the last name is free
    EXPECT_EQ(Others(dir.Path(), names), std::set<std::string>{prefix + 'F'});
    stream.Write("new", 3);
    stream.Commit();
  }
  names.insert("nav.html");
  EXPECT_EQ(Names(dir.Path()), names);

  ASSERT_TRUE(WriteBytes(dir / (prefix + 'F'), "not ours"));
  names.insert(prefix + 'F');
  EXPECT_EQ(DetailOf<EFCreateError>([&] { TFileStream::CreateReplacing(out); }), out);
  EXPECT_EQ(Names(dir.Path()), names);
  EXPECT_EQ(ReadBytes(out), "new");
}

TEST(Win32FileStream, AnOutputAtThePathLimitIsReplacedToo) {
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
  TFileStream stream = TFileStream::CreateReplacing(out);
  stream.Write("new", 3);
  stream.Commit();
  EXPECT_EQ(ReadBytes(out), "new");
  EXPECT_EQ(Names(folder), std::set<std::string>{"ss.js"});
}

TEST(Win32FileStream, OutputsThatCannotBeReplacedRaiseCreateErrorNamingThem) {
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
  // with normal attributes (Wine does not), and so does the stream.
  const std::string hidden = dir / "hidden.html";
  const std::string system = dir / "system.html";
  ASSERT_TRUE(WriteBytes(hidden, "old"));
  ASSERT_TRUE(WriteBytes(system, "old"));
  SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM);

  for (const std::string& bad :
       {read_only, locked, hidden, system, dir / "folder", dir / "missing\\frame.html"}) {
    EXPECT_EQ(DetailOf<EFCreateError>([&] { TFileStream::CreateReplacing(bad); }), bad);
  }
  // The output is locked only after the stream was started: the commit fails
  // and the temporary file goes.
  const std::string late = dir / "late.html";
  ASSERT_TRUE(WriteBytes(late, "old"));
  {
    TFileStream stream = TFileStream::CreateReplacing(late);
    stream.Write("new", 3);
    HANDLE late_holder = CreateFileA(late.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(DetailOf<EFCreateError>([&] { stream.Commit(); }), late);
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

TEST(Win32DirectorySearch, ResolvesNamesAsStoredWithDoubleByteNames) {
  WinTempDir dir;
  const std::string folder = dir / (std::string(kHyo) + " " + kSo);  // 表 ソ
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string name = std::string(kNo) + "Photo.JPG";  // 能Photo.JPG
  ASSERT_TRUE(WriteBytes(folder + "\\" + name, ""));
  ASSERT_TRUE(WriteBytes(folder + "\\b.png", ""));
  SetFileAttributesA((folder + "\\b.png").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  const std::string in = folder + "\\";
  const struct {
    std::string argument;
    std::string want;
  } cases[] = {
      {in + kNo + "photo.jpg", in + name},  // letter case as stored
      {in + kNo + "*.jpg", in + name},      // a wildcard after a double-byte byte
      {in + "*.PNG", in + "b.png"},         // hidden and system entries match
      {in + kNo + "?????.jpg", in + name},
      {in + "none*.jpg", in + "none*.jpg"},     // no match: as typed
      {folder, dir.Path() + kHyo + " " + kSo},  // a folder is an entry
  };
  TDirectorySearch search;
  for (const auto& c : cases) EXPECT_EQ(ResolveFileName(c.argument, search), c.want) << c.argument;
  // The first entry a plain "*" returns, as the file system orders it.
  const std::string first = ResolveFileName(in + "*", search);
  EXPECT_TRUE(first == in + "." || first == in + ".." || first == in + name ||
              first == in + "b.png")
      << first;
}

}  // namespace
}  // namespace skivora
