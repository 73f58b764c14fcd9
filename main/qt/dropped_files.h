// The file list of one drop.
#ifndef SKIVORA_MAIN_QT_DROPPED_FILES_H_
#define SKIVORA_MAIN_QT_DROPPED_FILES_H_

#include <QMimeData>
#include <QUrl>

#include <optional>
#include <string>

#include "base/bytes.h"

namespace skivora {

// The path of a file:// URL on this machine, byte for byte: the bytes come
// from the percent-encoded path, so a name that is not valid UTF-8 (such as
// Shift-JIS bytes on a Linux disk) arrives unchanged.  Nothing for a URL
// that names no local file.
std::optional<std::string> LocalFilePath(const QUrl& url);

// The local files of a drop, in the order the drop reports them; other
// entries are left out.
TStringList DroppedFiles(const QMimeData& data);

}  // namespace skivora

#endif  // SKIVORA_MAIN_QT_DROPPED_FILES_H_
