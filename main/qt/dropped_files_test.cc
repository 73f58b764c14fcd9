#include "main/qt/dropped_files.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(LocalFilePath, TakesThePathBytesFromTheEncodedUrl) {
  const struct {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///pics/a%20b.jpg", "/pics/a b.jpg"},
      {"file:///pics/%E8%A1%A8.jpg", "/pics/\xE8\xA1\xA8.jpg"},       // UTF-8
      {"file:///pics/%95%5C%83e.jpg", "/pics/\x95\x5C\x83\x65.jpg"},  // Shift-JIS, not UTF-8
      {"file:///pics/100%25%23%3F.jpg", "/pics/100%#?.jpg"},
      {"file:///pics/folder", "/pics/folder"},
      {"file://localhost/pics/a.jpg", "/pics/a.jpg"},
      {"file://elsewhere/pics/a.jpg", std::nullopt},
      {"https://example.com/a.jpg", std::nullopt},
      {"file:", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalFilePath(QUrl::fromEncoded(c.url)), c.path) << c.url;
  }
}

TEST(DroppedFiles, KeepsTheOrderOfAUriListAndLeavesOutOtherEntries) {
  // What a file manager sends: text/uri-list, one URL a line.
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"),
               "file:///b/%83e%83X%83g.jpg\r\n"
               "https://example.com/x.jpg\r\n"
               "file:///a/%E5%86%99%E7%9C%9F%201.jpg\r\n"
               "file:///a/sub\r\n");
  EXPECT_EQ(DroppedFiles(data), (TStringList{"/b/\x83\x65\x83X\x83g.jpg",
                                             "/a/\xE5\x86\x99\xE7\x9C\x9F 1.jpg", "/a/sub"}));
}

}  // namespace
}  // namespace skivora
