/*
 * Converts UTF-8 strings and canvases to Qt's types, and strings back, by copying, so a result
 * does not depend on its source staying alive.
 */
#include "platform/qt/qt_convert.h"

#include "platform/canvas.h"

namespace qt_convert {

QString ToQt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string FromQt(const QString& s) { return s.toUtf8().toStdString(); }

QImage CanvasImage(const Canvas& canvas) {
  if (canvas.Width() <= 0 || canvas.Height() <= 0) return QImage();
  QImage image(canvas.Width(), canvas.Height(), QImage::Format_RGBX8888);
  for (int y = 0; y < canvas.Height(); ++y) {
    const uint32_t* src = canvas.Row(y);
    auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Format_RGBX8888 needs 0xFF in the unused fourth byte, whatever the canvas holds there:
    // 0x00332211 is stored as 0xFF332211.
    for (int x = 0; x < canvas.Width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
  return image;
}

}  // namespace qt_convert
