// The main window in this process: its font and contents, the drop handler
// reached through the window's message dispatch, the error box, and the
// order of events of command-line mode.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "main/command_line.h"
#include "main/win32/application.h"
#include "main/win32/main_form.h"
#include "main/win32/win_text.h"
#include "slideshow/slideshow.h"
#include "tests/wine/win_test_util.h"

// DROPFILES
#include <shlobj.h>

namespace skivora {
namespace {

using testing::ReadBytes;
using testing::WinTempDir;
using testing::WriteBytes;

// An HDROP holding `paths` as the shell builds it: the names after a
// DROPFILES header, each ending in NUL, the list ending in a second NUL;
// ANSI names, or UTF-16 ones (`wide`), as Explorer and Wine's X drops give.
HDROP MakeDrop(const std::vector<std::string>& paths, bool wide = false) {
  std::string names;
  for (const std::string& path : paths) {
    if (wide) {
      const std::wstring name = Widen(path, CP_ACP) + L'\0';
      names.append(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
    } else {
      names += path + '\0';
    }
  }
  names.append(wide ? sizeof(wchar_t) : 1, '\0');
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = wide;
  memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size());
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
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

TEST(ErrorBoxText, FixedTextsAndDetailBytesInCodePage932) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string path = "Z:\\\x95\x5C\\frame.html";  // Z:\表\frame.html
  const struct {
    Exception error;
    std::string want;  // the box's text in code page 932
  } cases[] = {
      {EFOpenError(path),
       "\x83t\x83@\x83"
       "C\x83\x8B Z:\\\x95\x5C\\frame.html \x82\xCD\x8AJ\x82\xAF\x82\xDC\x82\xB9"
       "\x82\xF1."},
      {Exception("%s", "Z:\\\x95\x5C"), "Z:\\\x95\x5C."},  // ends in a double-byte character
      {Exception("%s", "dir\\"), "dir\\."},
      {Exception("%s", "a.jpg"), "a.jpg."},
      {Exception("%s", "a:"), "a:."},
      {Exception("%s", "a."), "a."},
      {Exception("%s", "a "), "a "},
      {Exception("%s", "a!"), "a!"},
      {Exception("%s", "a)"), "a)"},
      {Exception("%s", "a-"), "a-"},
      {Exception("'%s'", "x"), "'x'"},
      {Exception(""), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(ErrorBoxText(c.error), 932), c.want) << c.error.Detail();
    EXPECT_EQ(AnsiErrorText(c.error), c.want) << c.error.Detail();
  }
  // Standard error gets the detail's very bytes, even those no character
  // stands for (a lone lead byte at the end).
  EXPECT_EQ(AnsiErrorText(Exception("%s", "a\\x\x81")), "a\\x\x81.");
}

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
    MakeSlideShow(files);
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
  std::vector<std::string> events;
  TMainForm form(application_, {dir / "photo.jpg", dir / "*.jpg"}, [&](const TStringList& files) {
    events.push_back(IsWindowVisible(application_.Handle()) ? "visible" : "hidden");
    EXPECT_EQ(files, (TStringList{dir / "Photo.JPG", dir / "Photo.JPG"}));
  });
  EXPECT_EQ(events, std::vector<std::string>{"hidden"});
  EXPECT_FALSE(form.GenerationFailed());
  form.Show(SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(form.Handle())) << "the window appears, then the program ends";
  EXPECT_FALSE(application_.ProcessMessages()) << "no quit request was posted";
}

TEST_F(MainFormTest, InteractiveModeStaysUntilClosed) {
  TMainForm form(application_, {});
  form.Show(SW_SHOWNORMAL);
  EXPECT_TRUE(application_.ProcessMessages());
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(application_.ProcessMessages());
}

}  // namespace
}  // namespace skivora
