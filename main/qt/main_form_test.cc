#include "main/qt/main_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>

#include "base/message_texts.h"
#include "main/qt/application.h"
#include "main/small_copy_work.h"
#include "platform/platform.h"
#include "slideshow/slideshow.h"
#include "tests/jpeg_fixture.h"
#include "tests/temp_dir.h"

namespace skivora {
namespace {

using testing::Exists;
using testing::Names;
using testing::ReadFile;
using testing::WriteFile;

QUrl FileUrl(const std::string& path) {
  return QUrl::fromEncoded(QByteArray("file://") +
                           QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// Delivers a drop to `window` as the window system does: a drag-enter event
// first, then, if the window accepted it, the drop.  The source offers a move
// and a copy.  Returns the action the window took, IgnoreAction when it
// refused.
Qt::DropAction Drop(QWidget& window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
  QDragEnterEvent enter(QPoint(120, 90), offered, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) return Qt::IgnoreAction;
  QDropEvent drop(QPointF(120, 90), offered, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(enter.dropAction());
  QApplication::sendEvent(&window, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QWidget* FindMainForm() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("MainForm")) return widget;
  }
  return nullptr;
}

// What a test saw of an error box and of the main window while it was up.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString button_text;
  bool has_parent = true;
  bool form_visible = false, form_enabled = false, form_above = false;
  QString x11_state;  // the main window's _NET_WM_STATE, on xcb only
};

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The suite runs these tests once in a Japanese locale (LC_ALL=ja_JP.UTF-8)
// and once in an English one: the message of an output that cannot be
// created in a missing folder, in the language of the run, as standard error
// says it or as the box does, whose sentence starts with a capital.
enum class Said { kLine, kBox };
std::string CreateErrorText(const std::string& path, Said said) {
  const char* const locale = std::getenv("LC_ALL");
  if (locale && std::string_view(locale).starts_with("ja_JP")) {
    return "ファイル " + path + " を作成できません: そのようなファイルやディレクトリはありません.";
  }
  return (said == Said::kBox ? "Cannot" : "cannot") + (" create " + path) +
         ": No such file or directory";
}

// _NET_WM_STATE of the window as the window manager has set it.
QString NetWmState(const QWidget& window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                        QStringLiteral("_NET_WM_STATE")});
  xprop.waitForFinished(5000);
  return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Waits, up to two seconds, for the main window's _NET_WM_STATE to hold
// _NET_WM_STATE_ABOVE or not; returns the last state read.
QString AwaitAbove(const QWidget& window, bool above) {
  QString state;
  (void)QTest::qWaitFor(
      [&] {
        state = NetWmState(window);
        return state.contains(QLatin1String("_NET_WM_STATE_ABOVE")) == above;
      },
      2000);
  return state;
}

// Watches for the next error box while the test goes on; dismisses it with
// its OK button once it has been looked at.
class BoxWatcher {
 public:
  BoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(10);
  }
  // Waits up to five seconds for a box to have been seen and dismissed.
  std::optional<SeenBox> Wait() {
    (void)QTest::qWaitFor([this] { return seen_.has_value(); }, 5000);
    return seen_;
  }

 private:
  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen_) return;
    SeenBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.button_text = box->button(QMessageBox::Ok)->text();
    seen.has_parent = box->parentWidget() != nullptr;
    if (QWidget* form = FindMainForm()) {
      seen.form_visible = form->isVisible();
      seen.form_enabled = form->isEnabled();
      seen.form_above = form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
      if (OnX11() && form->isVisible()) seen.x11_state = AwaitAbove(*form, false);
    }
    seen_ = seen;
    timer_.stop();
    box->button(QMessageBox::Ok)->click();
  }

  QTimer timer_;
  std::optional<SeenBox> seen_;
};

class MainFormTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
};

TEST_F(MainFormTest, WindowHasItsSettings) {
  TErrorBox errors(false);
  TMainForm form({}, errors);
  EXPECT_FALSE(form.isVisible());
  EXPECT_NE(form.windowHandle(), nullptr);  // the system window exists before it is shown
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(form.windowTitle(), "Skivora");
  EXPECT_EQ(form.size(), QSize(240, 180));
  EXPECT_EQ(form.minimumSize(), QSize(240, 180));
  EXPECT_EQ(form.maximumSize(), QSize(240, 180));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(form.acceptDrops());
  EXPECT_TRUE(form.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(form.backgroundRole(), QPalette::Button);
  EXPECT_TRUE(form.autoFillBackground());
  EXPECT_EQ(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(form.font().pixelSize(), 15);
  const QIcon icon = form.windowIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
  if (!OnX11()) {
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(498, 257));
  }
}

TEST_F(MainFormTest, DropBecomesOneFileListInItsOrder) {
  // Names with a space, in UTF-8, in Shift-JIS bytes (not UTF-8), and a
  // folder; the outputs go beside the first.
  const std::string sjis_folder = dir_ / "\x83\x65\x83X\x83g";  // "テスト" in Shift-JIS
  const std::string first = sjis_folder + "/a b.jpg";
  const std::string utf8 = dir_ / "写真.jpg";
  const std::string folder = dir_ / "sub";
  WriteFile(first, "");
  WriteFile(utf8, "");
  WriteFile(folder + "/x.jpg", "");

  TErrorBox errors(false);
  TMainForm form({}, errors);
  form.show();
  const Qt::DropAction action =
      Drop(form, {FileUrl(first), QUrl(QStringLiteral("https://example.com/x.jpg")), FileUrl(utf8),
                  FileUrl(folder)});
  EXPECT_EQ(action, Qt::CopyAction);  // never a move, which would delete the files
  EXPECT_EQ(ReadFile(sjis_folder + "/frame.html"), "first=a b.jpg\n");
  EXPECT_EQ(ReadFile(sjis_folder + "/ss.js"),
            "3\nimages[0] = \"a b.jpg\";\r\nimages[1] = \"写真.jpg\";\r\n"
            "images[2] = \"sub\";\r\n");
  EXPECT_EQ(ReadFile(sjis_folder + "/nav.html"), "nav\n");

  // A drag holding nothing local is refused.
  EXPECT_EQ(Drop(form, {QUrl(QStringLiteral("https://example.com/x.jpg"))}), Qt::IgnoreAction);
}

// The box reads the message in the locale's character set, also where that
// is no UTF-8: Shift-JIS gives its characters, a byte of none gives U+FFFD.
TEST(ErrorBoxText, ReadsTheLocalesCharacterSet) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "ja_JP.SJIS"), nullptr) << "scripts/deps.d/locale.sh makes it";
  const QString sjis = FromLocaleBytes("\x83\x74\x83\x40\x83\x43\x83\x8B /\x95\x5C/\xFF\x81");
  std::setlocale(LC_ALL, "C.UTF-8");
  const QString utf8 = FromLocaleBytes("ファイル /表/\xFF");
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(sjis, QStringLiteral("ファイル /表/\uFFFD\uFFFD"));
  EXPECT_EQ(utf8, QStringLiteral("ファイル /表/\uFFFD"));
}

TEST_F(MainFormTest, FailedDropShowsTheBoxAndTheWindowGoesOnWaiting) {
  WriteFile(dir_ / "a.jpg", "");
  WriteFile(dir_ / "b.jpg", "");
  TErrorBox errors(false);
  TMainForm form({}, errors);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  if (OnX11()) {
    ASSERT_TRUE(AwaitAbove(form, true).contains("_NET_WM_STATE_ABOVE"));
  }

  ::testing::internal::CaptureStderr();
  const std::string missing = dir_ / "missing/a.jpg";
  BoxWatcher watcher;
  EXPECT_EQ(Drop(form, {FileUrl(missing)}), Qt::CopyAction);
  const std::optional<SeenBox> box = watcher.Wait();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the box alone in interactive mode

  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Skivora");
  EXPECT_EQ(box->text.toStdString(), CreateErrorText(dir_ / "missing/frame.html", Said::kBox));
  EXPECT_EQ(box->icon, QMessageBox::Critical);
  EXPECT_EQ(box->buttons, QMessageBox::Ok);
  EXPECT_EQ(box->button_text, "OK");
  EXPECT_FALSE(box->has_parent);
  EXPECT_TRUE(box->form_visible);
  EXPECT_FALSE(box->form_enabled);
  EXPECT_FALSE(box->form_above);
  if (OnX11()) {
    EXPECT_FALSE(box->x11_state.contains("_NET_WM_STATE_ABOVE")) << box->x11_state.toStdString();
  }

  // Both restored; the window takes the next drops, and the second of two
  // drops into one folder replaces the outputs of the first.
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.isEnabled());
  EXPECT_TRUE(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  if (OnX11()) {
    EXPECT_TRUE(AwaitAbove(form, true).contains("_NET_WM_STATE_ABOVE"));
  }
  EXPECT_EQ(Drop(form, {FileUrl(dir_ / "a.jpg"), FileUrl(dir_ / "b.jpg")}), Qt::CopyAction);
  EXPECT_EQ(ReadFile(dir_ / "frame.html"), "first=a.jpg\n");
  EXPECT_EQ(Drop(form, {FileUrl(dir_ / "b.jpg")}), Qt::CopyAction);
  EXPECT_EQ(ReadFile(dir_ / "frame.html"), "first=b.jpg\n");
  EXPECT_EQ(ReadFile(dir_ / "ss.js"), "1\nimages[0] = \"b.jpg\";\r\n");
}

// Counts the main window's show events and notes whether it was visible
// when the event loop first took a turn.
class ShowCounter : public QObject {
 public:
  int shows = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("MainForm")) {
      ++shows;
    }
    return false;
  }
};

TEST_F(MainFormTest, CommandLineModeGeneratesShowsTheWindowAndEnds) {
  WriteFile(dir_ / "pics/a.jpg", "");
  ShowCounter counter;
  qApp->installEventFilter(&counter);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunApplication({dir_ / "pics/A.JPG", dir_ / "pics/*.jpg"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(counter.shows, 1);
  EXPECT_EQ(FindMainForm(), nullptr);
  EXPECT_EQ(ReadFile(dir_ / "pics/ss.js"),
            "2\nimages[0] = \"a.jpg\";\r\nimages[1] = \"a.jpg\";\r\n");
}

TEST_F(MainFormTest, CommandLineFailureShowsTheBoxBeforeTheWindowAndExitsWithOne) {
  const std::string missing = dir_ / "missing/a.jpg";
  ::testing::internal::CaptureStderr();
  BoxWatcher watcher;
  const int code = RunApplication({missing});
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::optional<SeenBox> box = watcher.Wait();
  EXPECT_EQ(code, 1);
  const std::string created = dir_ / "missing/frame.html";
  EXPECT_EQ(err, "skivora: " + CreateErrorText(created, Said::kLine) + "\n");
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text.toStdString(), CreateErrorText(created, Said::kBox));
  EXPECT_FALSE(box->form_visible);  // shown during creation, before the window
}

// Asks for small copies while it lives: a sizes.txt in the tests' template
// folder.
class SizesFile {
 public:
  SizesFile()
      : path_(TemplateFolder(ProgramFilePath(), SystemPathRules()) + std::string(kSizesFile)) {
    WriteFile(path_, "tile 400\nscreen 2048\n");
  }
  ~SizesFile() { std::remove(path_.c_str()); }
  SizesFile(const SizesFile&) = delete;
  SizesFile& operator=(const SizesFile&) = delete;

 private:
  std::string path_;
};

// `count` copies of one large photo in `folder`, then `damaged` files that
// start as JPEGs do and are none; their paths.
std::vector<std::string> Photos(const std::string& folder, int count, int damaged = 0) {
  static const std::string photo = testing::MakeJpeg(3000, 2000, {}, [](int y, unsigned char* row) {
    for (int x = 0; x < 3000 * 3; ++x) row[x] = static_cast<unsigned char>(x ^ y);
  });
  std::vector<std::string> paths;
  for (int i = 0; i < count + damaged; ++i) {
    const std::string path = folder + "/" + std::to_string(i) + (i < count ? ".jpg" : "-bad.jpg");
    WriteFile(path, i < count ? photo : std::string("\xFF\xD8\xFF\xE0 damaged"));
    paths.push_back(path);
  }
  return paths;
}

QList<QUrl> Urls(const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << FileUrl(path);
  return urls;
}

// The window's pixels on screen.
QImage OnScreen(QWidget& form) {
  return form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the window's bottom rows, where the bar is drawn, have
// the colour `colour`, and how many have another colour than the window's.
struct BarPixels {
  int in_colour = 0, not_background = 0;
};
BarPixels BottomPixels(QWidget& form, QColor colour) {
  const QImage image = OnScreen(form);
  BarPixels pixels;
  const QRgb background = form.palette().color(QPalette::Button).rgb();
  for (int y = image.height() - TMainForm::kBarHeight; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y) | 0xFF000000;
      pixels.in_colour += pixel == (colour.rgb() | 0xFF000000);
      pixels.not_background += pixel != (background | 0xFF000000);
    }
  }
  return pixels;
}

// True when every name in the folder is a whole copy: a picture that ends
// in ".jpg.jpg", no temporary.
void ExpectOnlyWholeCopies(const std::string& folder) {
  for (const char* kind : {"/small/tile", "/small/screen"}) {
    if (!Exists(folder + kind)) continue;
    for (const std::string& name : Names(folder + kind)) {
      EXPECT_TRUE(name.ends_with(".jpg.jpg")) << name;
      EXPECT_GT(testing::ReadJpeg(ReadFile(folder + kind + "/" + name)).width, 0) << name;
    }
  }
}

TEST_F(MainFormTest, DropShowsTheCopiesProgressAlongTheBottomEdgeAndOneBoxAtTheEnd) {
  const SizesFile sizes;
  std::vector<std::string> photos = Photos(dir_ / "pics", 24, 1);
  TErrorBox errors(false);
  TMainForm form({}, errors);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QColor highlight = form.palette().color(QPalette::Highlight);
  EXPECT_EQ(BottomPixels(form, highlight).not_background, 0);

  BoxWatcher watcher;
  ASSERT_EQ(Drop(form, Urls(photos)), Qt::CopyAction);
  EXPECT_TRUE(form.MakingCopies());
  int most = 0;
  while (form.MakingCopies()) {
    QTest::qWait(10);
    most = std::max(most, BottomPixels(form, highlight).in_colour);
  }
  // Seen part way: some of the bar, not all of it.
  EXPECT_GT(most, 0);
  const std::optional<SeenBox> box = watcher.Wait();
  QTest::qWait(50);
  EXPECT_EQ(BottomPixels(form, highlight).not_background, 0);  // gone at the end
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(box->text.contains(QString::fromStdString(photos.back()))) << box->text.toStdString();
  EXPECT_FALSE(box->text.contains(QStringLiteral("\n"))) << "one picture failed, no count";
  EXPECT_EQ(Names(dir_ / "pics/small/tile").size(), 24u);
  EXPECT_EQ(Names(dir_ / "pics/small/screen").size(), 24u);
  ExpectOnlyWholeCopies(dir_ / "pics");
}

TEST_F(MainFormTest, ANewDropRestartsTheCopiesAndClosingStopsThemWithWholeFiles) {
  const SizesFile sizes;
  const std::vector<std::string> first = Photos(dir_ / "first", 24);
  const std::vector<std::string> second = Photos(dir_ / "second", 4);
  {
    TErrorBox errors(false);
    TMainForm form({}, errors);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(Drop(form, Urls(first)), Qt::CopyAction);
    ASSERT_EQ(Drop(form, Urls(second)), Qt::CopyAction);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.MakingCopies(); }, 20000));
    EXPECT_EQ(Names(dir_ / "second/small/tile").size(), 4u);
    if (Exists(dir_ / "first/small/tile")) {
      EXPECT_LT(Names(dir_ / "first/small/tile").size(), 24u);
    }

    ASSERT_EQ(Drop(form, Urls(first)), Qt::CopyAction);
    EXPECT_TRUE(form.MakingCopies());
    form.close();
    EXPECT_FALSE(form.MakingCopies());
  }
  ExpectOnlyWholeCopies(dir_ / "first");
  ExpectOnlyWholeCopies(dir_ / "second");
}

TEST_F(MainFormTest, CommandLineModeKeepsTheWindowUntilTheCopiesAreMade) {
  const SizesFile sizes;
  const std::vector<std::string> photos = Photos(dir_ / "pics", 6, 2);
  ::testing::internal::CaptureStderr();
  BoxWatcher watcher;
  const int code = RunApplication(photos);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::optional<SeenBox> box = watcher.Wait();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FindMainForm(), nullptr);
  EXPECT_EQ(Names(dir_ / "pics/small/tile").size(), 6u);
  EXPECT_EQ(Names(dir_ / "pics/small/screen").size(), 6u);
  // Each failure on standard error; one box names one and counts the other.
  const std::string bad[2] = {photos[6], photos[7]};
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find(bad[0]), std::string::npos);
  EXPECT_NE(err.find(bad[1]), std::string::npos);
  ASSERT_TRUE(box.has_value());
  const QString text = box->text;
  EXPECT_EQ(
      text.contains(QString::fromStdString(bad[0])) + text.contains(QString::fromStdString(bad[1])),
      1)
      << text.toStdString();
  EXPECT_TRUE(
      text.endsWith(FromLocaleBytes(FillDetail(LocalText(message::kOtherPicturesFailed), "1"))))
      << text.toStdString();
}

}  // namespace
}  // namespace skivora
