// The main window in this process: its font and contents, the drop handler
// reached through the window's message dispatch, the error box, and the
// order of events of command-line mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "main/command_line.h"
#include "main/win32/application.h"
#include "main/win32/main_form.h"
#include "main/win32/win_text.h"
#include "platform/ansi_names-win32.h"
#include "platform/platform.h"
#include "slideshow/slideshow.h"
#include "tests/jpeg_fixture.h"
#include "tests/wine/win_test_util.h"

// DROPFILES
#include <shlobj.h>

namespace skivora {
namespace {

using testing::ReadBytes;
using testing::WinTempDir;
using testing::WriteBytes;

// An HDROP holding `names` (each ending in NUL, the list ending in a second
// NUL) after a DROPFILES header, as the shell builds it.
HDROP MakeDrop(std::string_view names, bool wide) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = wide;
  memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size());
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// A drop of UTF-16 names, the form Explorer and Wine's X drops give.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  return MakeDrop(
      std::string_view(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t)),
      true);
}

// A drop of ANSI names, or of the same names in UTF-16 (`wide`).
HDROP MakeDrop(const std::vector<std::string>& paths, bool wide = false) {
  if (wide) {
    std::vector<std::wstring> wide_paths;
    for (const std::string& path : paths) wide_paths.push_back(Widen(path, CP_ACP));
    return MakeDrop(wide_paths);
  }
  std::string names;
  for (const std::string& path : paths) names += path + '\0';
  names += '\0';
  return MakeDrop(names, false);
}

// What the error box showed, read while it was up.
struct BoxSeen {
  std::wstring caption;
  std::wstring text;
  HWND owner = nullptr;
  bool main_enabled = true;
  bool main_topmost = true;
  bool stop_icon = false;
};

// Waits on another thread for this process's error box, reads it, and
// presses OK.
class BoxDismisser {
 public:
  explicit BoxDismisser(HWND main_window)
      : thread_([this, main_window] {
          for (int i = 0; i < 500 && !stop_; ++i) {
            HWND box = FindBox();
            if (box) {
              Read(box, main_window);
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              ++boxes_;
              // Wait for it to go before looking for the next one.
              for (int j = 0; j < 500 && IsWindow(box); ++j) Sleep(10);
            }
            Sleep(10);
          }
        }) {}
  ~BoxDismisser() {
    stop_ = true;
    thread_.join();
  }
  int Boxes() const { return boxes_; }
  BoxSeen Seen() const { return seen_; }

 private:
  static HWND FindBox() {
    HWND box = nullptr;
    while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
      DWORD pid = 0;
      GetWindowThreadProcessId(box, &pid);
      if (pid == GetCurrentProcessId() && IsWindowVisible(box)) return box;
    }
    return nullptr;
  }
  void Read(HWND box, HWND main_window) {
    wchar_t text[1024] = {};
    GetWindowTextW(box, text, 1024);
    seen_.caption = text;
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    seen_.text = text;
    seen_.owner = GetWindow(box, GW_OWNER);
    seen_.main_enabled = IsWindowEnabled(main_window);
    seen_.main_topmost = (GetWindowLongW(main_window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // The stop icon is a static control holding an icon.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (SendMessageW(child, STM_GETICON, 0, 0) != 0) seen_.stop_icon = true;
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> boxes_{0};
  BoxSeen seen_;
  std::thread thread_;
};

bool IsTopmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class MainFormTest : public ::testing::Test {
 protected:
  TApplication application_{GetModuleHandleW(nullptr)};
};

// What only this process can read back: class data, menus, fonts.  The
// probe program checks the rest on the running program.
TEST_F(MainFormTest, HiddenTopmostFormWithIconsMenuFontAndNoContents) {
  TMainForm form(application_, {});
  const HWND window = form.Handle();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(IsTopmost(window));
  EXPECT_EQ(GetWindow(window, GW_OWNER), application_.Handle());
  EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "drop target";
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  for (const HWND w : {window, application_.Handle()}) {
    EXPECT_NE(GetClassLongPtrW(w, GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(w, GCLP_HICONSM), 0u);
  }
  wchar_t title[32] = {};
  GetWindowTextW(application_.Handle(), title, 32);
  EXPECT_EQ(std::wstring(title), L"Skivora");

  const HMENU menu = GetSystemMenu(window, FALSE);
  EXPECT_NE(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);

  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  ASSERT_NE(GetObjectW(handle, sizeof font, &font), 0);
  EXPECT_EQ(font.lfHeight, -15);
  EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"ＭＳ Ｐゴシック");
}

TEST_F(MainFormTest, DropsAreGeneratedInTheShellsOrderWithLongPathsWhole) {
  WinTempDir dir;
  std::vector<TStringList> generated;
  TMainForm form(application_, {}, [&](const TStringList& files) {
    generated.push_back(files);
    GenerateFromFiles(files);
  });
  // A path of more than 259 bytes whose name comes after byte 259.
  std::string deep = "Z:\\";
  while (deep.size() < 300) deep += "folder-of-a-long-path\\";
  const std::string long_path = deep + "\x95\x5C-last.jpg";
  ASSERT_GT(long_path.size(), 300u);
  const std::string first = dir / "b.jpg";
  const std::string folder = dir / "sub";
  const HDROP drop = MakeDrop({first, dir / "a.jpg", long_path, folder});
  PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_TRUE(application_.ProcessMessages());

  ASSERT_EQ(generated.size(), 1u);
  EXPECT_EQ(generated[0], (TStringList{first, dir / "a.jpg", long_path, folder}));
  EXPECT_EQ(GlobalSize(drop), 0u) << "the drop was not released";
  const std::string script = ReadBytes(dir / "ss.js");
  EXPECT_NE(script.find("images[0] = \"b.jpg\";\r\nimages[1] = \"a.jpg\";\r\n"
                        "images[2] = \"\x95\x5C-last.jpg\";\r\nimages[3] = \"sub\";\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(ReadBytes(dir / "frame.html").find("b.jpg"), std::string::npos);

  // Two drops in a row into the same folder: both are handled, in order, and
  // the second's outputs replace the first's.
  PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({dir / "c.jpg"})), 0);
  PostMessageW(form.Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({dir / "d.jpg", dir / "e.jpg"})), 0);
  EXPECT_TRUE(application_.ProcessMessages());
  ASSERT_EQ(generated.size(), 3u);
  EXPECT_EQ(generated[1], TStringList{dir / "c.jpg"});
  EXPECT_EQ(generated[2], (TStringList{dir / "d.jpg", dir / "e.jpg"}));
  const std::string second = ReadBytes(dir / "ss.js");
  EXPECT_NE(second.find("images[1] = \"e.jpg\";"), std::string::npos);
  EXPECT_EQ(second.find("c.jpg"), std::string::npos);
}

TEST_F(MainFormTest, WideDropsArriveInTheAnsiCodePageWhole) {
  WinTempDir dir;
  std::vector<TStringList> generated;
  TMainForm form(application_, {}, [&](const TStringList& files) { generated.push_back(files); });
  // Double-byte names take two bytes for each UTF-16 unit: the buffer must
  // be sized for the ANSI form, not for the count of characters.
  const std::string name = "\x95\x5C\x83\x5C\x94\x5C\x8E\xCA\x90\x5E.jpg";  // 表ソ能写真.jpg
  std::string deep = dir.Path();
  while (deep.size() < 300) deep += "\x8E\xCA\x90\x5E\\";  // 写真, then a separator
  const TStringList paths{dir / name, deep + name};
  const HDROP drop = MakeDrop(paths, true);
  PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_TRUE(application_.ProcessMessages());
  ASSERT_EQ(generated.size(), 1u);
  EXPECT_EQ(generated[0], paths);
}

TEST_F(MainFormTest, DroppedNamesOutsideTheCodePageReachTheSamePictures) {
  WinTempDir dir;
  std::vector<TStringList> generated;
  TMainForm form(application_, {}, [&](const TStringList& files) { generated.push_back(files); });
  // Each file holds its own name; Cafe.jpg is the look-alike of Café.jpg.
  const std::vector<std::wstring> paths = {dir / L"😀.jpg", dir / L"한국.jpg", dir / L"Café.jpg",
                                           dir / L"𠮷野家.jpg", dir / L"表示.jpg"};
  for (const std::wstring& path : paths) ASSERT_TRUE(WriteBytes(path, Narrow(path, CP_UTF8)));
  ASSERT_TRUE(WriteBytes(dir / L"Cafe.jpg", "the other picture"));

  PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  EXPECT_TRUE(application_.ProcessMessages());
  ASSERT_EQ(generated.size(), 1u);
  ASSERT_EQ(generated[0].size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(ReadBytes(generated[0][i]), Narrow(paths[i], CP_UTF8)) << generated[0][i];
    EXPECT_EQ(generated[0][i].find('?'), std::string::npos) << generated[0][i];
  }
  EXPECT_EQ(generated[0][4], dir / "\x95\x5C\x8E\xA6.jpg") << "a name the code page holds is kept";

  // A name that reaches no file: the box names it as it is; nothing is made.
  const std::wstring missing = dir / L"😀-gone.jpg";
  {
    BoxDismisser dismisser(form.Handle());
    PostMessageW(form.Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({paths[4], missing})), 0);
    EXPECT_TRUE(application_.ProcessMessages());
    EXPECT_EQ(dismisser.Boxes(), 1);
    EXPECT_EQ(dismisser.Seen().text, L"ファイル " + missing + L" は開けません.");
  }
  EXPECT_EQ(generated.size(), 1u);
}

TEST_F(MainFormTest, FailedDropShowsOneBoxWithTheMainWindowLoweredThenGoesOn) {
  WinTempDir dir;
  const std::string templates = dir / "none\\";
  TMainForm form(application_, {}, [&](const TStringList& files) {
    MakeSlideShow(files, templates, SystemPathRules(), SystemDisk());
  });
  form.Show(SW_SHOWNORMAL);
  const HDROP drop = MakeDrop({dir / "a.jpg"});
  {
    BoxDismisser dismisser(form.Handle());
    PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_TRUE(application_.ProcessMessages());
    EXPECT_EQ(dismisser.Boxes(), 1);
    const BoxSeen seen = dismisser.Seen();
    EXPECT_EQ(seen.caption, L"Skivora");
    EXPECT_EQ(seen.text, L"ファイル " + Widen(templates, CP_ACP) + L"frame.html は開けません.");
    EXPECT_EQ(seen.owner, application_.Handle());
    EXPECT_FALSE(seen.main_enabled);
    EXPECT_FALSE(seen.main_topmost);
    EXPECT_TRUE(seen.stop_icon);
  }
  EXPECT_EQ(GlobalSize(drop), 0u) << "the drop was not released";
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_TRUE(IsTopmost(form.Handle()));
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(testing::Names(dir.Path()), std::set<std::string>{});
}

TEST_F(MainFormTest, CommandLineModeGeneratesOnCreationAndEndsWhenShown) {
  WinTempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "Photo.JPG", ""));
  ASSERT_TRUE(CreateDirectoryW((dir / L"u").c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(dir / L"u\\😀.jpg", "smile"));
  // The arguments as typed, in UTF-16; the templates beside this program.
  TMainForm form(application_, {dir / L"photo.jpg", dir / L"*.JPG", dir / L"u\\😀.jpg"});
  EXPECT_FALSE(form.GenerationFailed());
  EXPECT_FALSE(IsWindowVisible(application_.Handle())) << "generated before anything is shown";
  const std::string script = ReadBytes(dir / "ss.js");
  const std::string smile(NamePart(AnsiPath(dir / L"u\\😀.jpg"), SystemPathRules()));
  EXPECT_NE(script.find("images[0] = \"Photo.JPG\";\r\nimages[1] = \"Photo.JPG\";\r\n"
                        "images[2] = \"" +
                        smile + "\";"),
            std::string::npos)
      << script;
  EXPECT_EQ(ReadBytes(dir / ("u\\" + smile)), "smile");

  form.Show(SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(form.Handle())) << "the window appears, then the program ends";
  // The templates ask for small copies: the program ends once they are made
  // (none here, as no picture is a JPEG).
  bool running = true;
  for (int waited = 0; running && waited < 10000; waited += 10) {
    running = application_.ProcessMessages();
    if (running) Sleep(10);
  }
  EXPECT_FALSE(running) << "no quit request was posted";
  EXPECT_FALSE(form.MakingCopies());
}

// How many pixels of the bottom row of the window's client area have the
// colour `colour`, or (`other`) another colour, as the window painted them.
int BottomRow(HWND window, COLORREF colour, bool other) {
  RECT client;
  GetClientRect(window, &client);
  const HDC dc = GetDC(window);
  int count = 0;
  for (int x = 0; x < client.right; ++x) {
    count += (GetPixel(dc, x, client.bottom - 1) == colour) != other;
  }
  ReleaseDC(window, dc);
  return count;
}

TEST_F(MainFormTest, CopiesShowABarAlongTheBottomEdgeUntilTheyAreMade) {
  WinTempDir dir;
  // One large photo many times over: the copies take long enough to be seen.
  const std::string photo = testing::MakeJpeg(3000, 2000, {}, [](int y, unsigned char* row) {
    for (int x = 0; x < 3000 * 3; ++x) row[x] = static_cast<unsigned char>(x ^ y);
  });
  std::vector<std::string> paths;
  for (int i = 0; i < 16; ++i) {
    paths.push_back(dir / (std::to_string(i) + ".jpg"));
    ASSERT_TRUE(WriteBytes(paths.back(), photo));
  }
  TMainForm form(application_, {});
  form.Show(SW_SHOWNORMAL);
  application_.ProcessMessages();
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(BottomRow(form.Handle(), GetSysColor(COLOR_BTNFACE), true), 0);

  PostMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  application_.ProcessMessages();
  EXPECT_TRUE(form.MakingCopies());
  int most = 0;
  for (int waited = 0; form.MakingCopies() && waited < 60000; waited += 10) {
    application_.ProcessMessages();
    UpdateWindow(form.Handle());
    most = std::max(most, BottomRow(form.Handle(), highlight, false));
    Sleep(10);
  }
  EXPECT_FALSE(form.MakingCopies());
  EXPECT_GT(most, 0) << "no bar seen while the copies were made";
  application_.ProcessMessages();
  UpdateWindow(form.Handle());
  EXPECT_EQ(BottomRow(form.Handle(), GetSysColor(COLOR_BTNFACE), true), 0) << "the bar stayed";
  EXPECT_EQ(testing::Names(dir / "small\\tile\\").size(), 16u);
}

TEST_F(MainFormTest, InteractiveModeStaysUntilClosed) {
  TMainForm form(application_, {});
  form.Show(SW_SHOWNORMAL);
  EXPECT_TRUE(application_.ProcessMessages());
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(application_.ProcessMessages());
}

TEST_F(MainFormTest, KeepsItsClientSizeOnAScreenOfAnotherResolution) {
  TMainForm form(application_, {});
  // What the system suggests at 150 %: the frame scaled, somewhere else.
  RECT suggested{100, 120, 100 + 372, 120 + 300};
  SendMessageW(form.Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT frame;
  RECT client;
  GetWindowRect(form.Handle(), &frame);
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 120);
  EXPECT_EQ(client.right, 240);
  EXPECT_EQ(client.bottom, 180);
}

}  // namespace
}  // namespace skivora
