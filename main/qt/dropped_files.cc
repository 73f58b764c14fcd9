#include "main/qt/dropped_files.h"

namespace skivora {

std::optional<std::string> LocalFilePath(const QUrl& url) {
  // QUrl::toLocalFile() would go through a QString, which replaces bytes that
  // are not UTF-8; the encoded path keeps them as %XX.
  if (!url.isLocalFile()) return std::nullopt;
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

TStringList DroppedFiles(const QMimeData& data) {
  TStringList files;
  for (const QUrl& url : data.urls()) {
    if (auto path = LocalFilePath(url)) files.push_back(std::move(*path));
  }
  return files;
}

}  // namespace skivora
