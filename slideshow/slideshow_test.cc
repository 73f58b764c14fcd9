#include "slideshow/slideshow.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/errors.h"
#include "slideshow/fill_template.h"
#include "tests/memory_disk.h"

namespace skivora {
namespace {

using testing::MemoryDisk;
using Log = std::vector<std::string>;

const PathRules kLinux{LeadBytes(), "/", '/', true};
const PathRules kWindows932{LeadBytes::CodePage932(), "\\:", '\\', false};
const PathRules kWindowsSingleByte{LeadBytes(), "\\:", '\\', false};
const PathRules kLinuxShiftJis{LeadBytes::CodePage932(), "/", '/', true};

class MakeSlideShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.files["/t/frame.html"] = "<title>%s</title>";
    disk_.files["/t/ss.js"] = "n=%d;\n%s// 100%%";
    disk_.files["/t/nav.html"] = "<p>100% %d %s</p>";
  }

  void Make(const TStringList& files) { MakeSlideShow(files, "/t/", kLinux, disk_); }

  // The message of the error Make raises, or "" when it succeeds.
  std::string ErrorOf(const TStringList& files) {
    try {
      Make(files);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }

  MemoryDisk disk_;
};

TEST_F(MakeSlideShowTest, WritesThreeOutputsBesideTheFirstFileInOrder) {
  disk_.files["/out/ss.js"] = "old old old old old old old old";
  disk_.files["/out/other.txt"] = "keep";
  Make({"/out/a.jpg", "/elsewhere/b b.jpg", "/out/a.jpg"});
  EXPECT_EQ(disk_.files["/out/frame.html"], "<title>a.jpg</title>");
  EXPECT_EQ(disk_.files["/out/ss.js"],
            "n=3;\n"
            "images[0] = \"a.jpg\";\r\n"
            "images[1] = \"b b.jpg\";\r\n"
            "images[2] = \"a.jpg\";\r\n"
            "// 100%");
  EXPECT_EQ(disk_.files["/out/nav.html"], "<p>100% %d %s</p>");
  EXPECT_EQ(disk_.files["/out/other.txt"], "keep");
  // Each new content is written before the next template is read; the three
  // replace the outputs together at the end.
  EXPECT_EQ(disk_.log, (Log{"read /t/frame.html", "create /out/frame.html", "read /t/ss.js",
                            "create /out/ss.js", "read /t/nav.html", "create /out/nav.html",
                            "write /out/frame.html", "write /out/ss.js", "write /out/nav.html"}));
}

TEST_F(MakeSlideShowTest, EmptyListTouchesNothing) {
  Make({});
  EXPECT_TRUE(disk_.log.empty());
}

// The first failure ends the call at its step, with that step's error, and
// a failure at any step leaves the slideshow that was there whole.
TEST_F(MakeSlideShowTest, FailureAtAnyStepReplacesNoOutput) {
  const struct {
    const char* what;
    std::function<void(MemoryDisk&)> spoil;
    std::string error;
    Log log;
  } cases[] = {
      {"no script template",
       [](MemoryDisk& d) { d.files.erase("/t/ss.js"); },
       "cannot open /t/ss.js",
       {"read /t/frame.html", "create /out/frame.html"}},
      {"a substitution error",
       [](MemoryDisk& d) { d.files["/t/ss.js"] = "%s"; },
       "the directive '%s' is invalid or does not fit its argument's type",
       {"read /t/frame.html", "create /out/frame.html", "read /t/ss.js"}},
      {"the last output cannot be created",
       [](MemoryDisk& d) { d.uncreatable.insert("/out/nav.html"); },
       "cannot create /out/nav.html",
       {"read /t/frame.html", "create /out/frame.html", "read /t/ss.js", "create /out/ss.js",
        "read /t/nav.html"}},
      {"a full disk",
       [](MemoryDisk& d) { d.write_limit = 40; },
       "error writing /out/ss.js",
       {"read /t/frame.html", "create /out/frame.html", "read /t/ss.js", "create /out/ss.js"}},
  };
  for (const auto& c : cases) {
    MemoryDisk disk;
    disk.files = disk_.files;
    for (const char* name : {"frame.html", "ss.js", "nav.html"}) {
      disk.files[std::string("/out/") + name] = std::string("old ") + name;
    }
    const auto before = disk.files;
    c.spoil(disk);
    std::string error;
    try {
      MakeSlideShow(TStringList(10, "/out/a.jpg"), "/t/", kLinux, disk);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(disk.log, c.log) << c.what;
    for (const char* name : {"frame.html", "ss.js", "nav.html"}) {
      const std::string path = std::string("/out/") + name;
      EXPECT_EQ(disk.files[path], before.at(path)) << c.what << ": " << name;
    }
  }

  disk_.uncreatable.insert("/missing/frame.html");
  EXPECT_EQ(ErrorOf({"/missing/a.jpg"}), "cannot create /missing/frame.html");
}

// The script is made as it is written, the image table a chunk at a time:
// it is the same text as the fill of the whole table, whatever the
// directives do with the table.
TEST_F(MakeSlideShowTest, ScriptIsTheFillOfTheWholeTable) {
  TStringList files;
  std::string table;
  for (int i = 0; i < 6000; ++i) {
    files.push_back("/out/" + std::string(i % 40, 'x') + std::to_string(i) + "\".jpg");
    AppendImageLine(table, i, NamePart(files.back(), kLinux), kLinux);
  }
  ASSERT_GT(table.size(), 3u * 64 * 1024);
  const std::string tmpl = "%d[%1:.70000s][%1:-300000s][%0:d%1:s]%%";
  disk_.files["/t/ss.js"] = tmpl;
  Make(files);
  const Argument args[] = {6000, std::string_view(table)};
  EXPECT_EQ(disk_.files["/out/ss.js"], FillTemplate(tmpl, args, kLinux.lead_bytes));

  // Checked whole before the output is created.
  disk_.files.erase("/out/ss.js");
  disk_.files["/t/ss.js"] = "%1:s%1:268435456s";
  EXPECT_EQ(ErrorOf(files), "out of memory");
  EXPECT_EQ(disk_.files.count("/out/ss.js"), 0u);
}

// A full disk: the write falls short, the stream is not committed and the
// previous output stays.
TEST_F(MakeSlideShowTest, ShortWriteRaisesWriteErrorWithoutReplacing) {
  disk_.files["/out/ss.js"] = "previous";
  disk_.write_limit = 40;
  EXPECT_EQ(ErrorOf(TStringList(10, "/out/a.jpg")), "error writing /out/ss.js");
  EXPECT_EQ(disk_.files["/out/ss.js"], "previous");
}

// The name part of each entry as a script string, for the three kinds of
// system: double-byte code page, UTF-8 names, single-byte code page.
TEST(ImageLine, NameIsAScriptStringNoByteCanBreak) {
  const struct {
    const PathRules& rules;
    std::string_view name, want;
  } cases[] = {
      // Every system: ", \ and control bytes escaped; 0x7F raw.
      {kLinux, "100%.jpg", "100%.jpg"},
      {kLinux, "a\"b\\c.jpg", "a\\\"b\\\\c.jpg"},
      {kLinux, "a\nb\x7F\x01.jpg", "a\\x0Ab\x7F\\x01.jpg"},
      {kLinux, "\";alert(1);//", "\\\";alert(1);//"},
      {kWindowsSingleByte, "\";\x1F\x7F", "\\\";\\x1F\x7F"},
      // Code page 932: a lead byte pairs with a byte of 0x40 or above.
      {kWindows932, "\x95\x5C.jpg", "\x95\x5C.jpg"},                  // 表: its 0x5C stays
      {kWindows932, "\x83\x5C\x94\x5C", "\x83\x5C\x94\x5C"},          // ソ能
      {kWindows932, "\x82\xA0\x7F\xDF.jpg", "\x82\xA0\x7F\xDF.jpg"},  // あ, DEL, half-width ｯ
      // A lead byte before ", \ or a control byte pairs with none of them.
      {kWindows932, "\x81\";alert(1);x=\".jpg", "\\x81\\\";alert(1);x=\\\".jpg"},
      {kWindows932, "\x81\n.jpg", "\\x81\\x0A.jpg"},
      {kWindows932, "a\x81", "a\\x81"},  // cut at the end
      {kLinuxShiftJis, "\x81\";x", "\\x81\\\";x"},
      // A byte above 0x7F before an escape is escaped too: some decoder may
      // take it for a lead byte.
      {kWindows932, "\xA1\"\xDF\\\xF0", "\\xA1\\\"\\xDF\\\\\\xF0"},
      // A pair ending in 0x5C is split before an escape (read as UTF-8 its
      // 0x5C would take the escape's backslash), also through a run of them.
      {kWindows932, "\x95\x5C\";x=1//", "\\x95\\\\\\\";x=1//"},
      {kWindows932, "\x95\x5C\x95\x5C\x81", "\\x95\\\\\\x95\\\\\\x81"},
      {kWindows932, "\x95\x5C\x95\x5Cz\x95\x5C", "\x95\x5C\x95\x5Cz\x95\x5C"},
      // On Linux also at the end, where the closing quote follows.
      {kLinuxShiftJis, "\x81\\", "\\x81\\\\"},
      {kLinuxShiftJis, "\x95\x5C\x82\xA0\x95\x5C", "\x95\x5C\x82\xA0\\x95\\\\"},
      // Without lead bytes on Windows every byte of 0x80 and above is raw.
      {kWindowsSingleByte, "\x81\xE9t\xFF.jpg", "\x81\xE9t\xFF.jpg"},
      // UTF-8 names: valid sequences raw, each byte of an invalid one \uDCXX.
      {kLinux, "日本.jpg", "日本.jpg"},
      {kLinux, "\xF0\x9F\x93\xB7\xE2\x80\xA8", "\xF0\x9F\x93\xB7\xE2\x80\xA8"},  // 📷, U+2028
      {kLinux, "caf\xE9.jpg", "caf\\uDCE9.jpg"},
      {kLinux, "\x81\";x", "\\uDC81\\\";x"},     // a lone continuation byte
      {kLinux, "a\xE6\x97", "a\\uDCE6\\uDC97"},  // cut at the end
      {kLinux, "\xC0\xAF\xE0\x80\xAF", "\\uDCC0\\uDCAF\\uDCE0\\uDC80\\uDCAF"},  // overlong
      {kLinux, "\xED\xA0\x80", "\\uDCED\\uDCA0\\uDC80"},                        // a surrogate
      {kLinux, "\xF4\x90\x80\x80", "\\uDCF4\\uDC90\\uDC80\\uDC80"},             // above U+10FFFF
      {kLinux, "\xE6\x97\"", "\\uDCE6\\uDC97\\\""},
  };
  for (const auto& c : cases) {
    std::string line;
    AppendImageLine(line, 10, c.name, c.rules);
    EXPECT_EQ(line, "images[10] = \"" + std::string(c.want) + "\";\r\n") << c.name;
  }
}

// A name goes in as it is only when no byte of it needs an escape, wherever
// in the name that byte lies.
TEST(ImageLine, EveryByteThatNeedsAnEscapeIsSeenAnywhere) {
  const struct {
    char byte;
    std::string_view written;
  } bytes[] = {{'"', "\\\""},       {'\\', "\\\\"}, {'\n', "\\x0A"}, {'\x1F', "\\x1F"},
               {'\x80', "\\uDC80"}, {' ', " "},     {'\x7F', "\x7F"}};
  for (const auto& b : bytes) {
    for (size_t at = 0; at < 17; ++at) {
      std::string name(17, 'a'), want = name;
      name[at] = b.byte;
      want.replace(at, 1, b.written);
      std::string out;
      AppendScriptString(out, name, kLinux);
      EXPECT_EQ(out, want) << static_cast<int>(b.byte) << " at " << at;
    }
  }
}

// The image line is written piece by piece, as the fill of its format.
TEST(ImageLine, IsTheFillOfItsFormat) {
  const int32_t positions[] = {0, 9, 10, 99, 12345, INT32_MAX, -1, -10, INT32_MIN};
  const std::string_view names[] = {
      "a.jpg",        "",
      "x\"y\\z\n",    "\x95\x5C\";\x81",
      "100%d %s.jpg", "\xE6\x97\xA5\xE6\x9C\xAC-long-enough-for-words.jpeg"};
  for (const PathRules* rules : {&kLinux, &kWindows932}) {
    for (const int32_t position : positions) {
      for (const std::string_view name : names) {
        std::string line = "kept";
        AppendImageLine(line, position, name, *rules);
        std::string escaped;
        AppendScriptString(escaped, name, *rules);
        const Argument args[] = {position, std::string_view(escaped)};
        EXPECT_EQ(line, "kept" + FillTemplate("images[%d] = \"%s\";\r\n", args, rules->lead_bytes))
            << position << " " << name;
      }
    }
  }
}

TEST(TemplateFolder, BesideTheProgramFile) {
  EXPECT_EQ(TemplateFolder("/opt/skivora/skivora", kLinux), "/opt/skivora/template/");
  EXPECT_EQ(TemplateFolder("C:\\\x95\x5C\\skivora.exe", kWindows932), "C:\\\x95\x5C\\template\\");
}

}  // namespace
}  // namespace skivora
