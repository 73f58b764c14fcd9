// Build tool: writes the icon pictures as PNG files for installation.
// Usage: skivora_icon_png <output folder>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {
#include "main/qt/icons/skivora-16.xpm"
#include "main/qt/icons/skivora-32.xpm"
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const bool ok = QImage(skivora_16_xpm).save(out.filePath(QStringLiteral("skivora-16.png"))) &&
                  QImage(skivora_32_xpm).save(out.filePath(QStringLiteral("skivora-32.png")));
  if (!ok) std::fputs("skivora_icon_png: cannot write the icons\n", stderr);
  return ok ? 0 : 1;
}
