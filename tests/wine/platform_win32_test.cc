// The Win32 platform layer, run under Wine with the ANSI code page 932.
#include <gtest/gtest.h>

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
    const auto names = Names(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    const std::string temp = dir / *std::find_if(names.begin(), names.end(),
                                                 [](const std::string& n) { return n != "ss.js"; });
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
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"ss.js"});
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
