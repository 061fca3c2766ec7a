// Conversions between the program's own types and Qt's, shared by the window and dialog backends.
#pragma once

#include <QImage>
#include <QString>
#include <string>

class Canvas;

namespace qt_convert {

// UTF-8 text to and from Qt strings.
QString ToQt(const std::string& s);
std::string FromQt(const QString& s);

// A canvas as an image (the canvas's byte order is that of RGBX); a null image for an empty canvas.
QImage CanvasImage(const Canvas& canvas);

}  // namespace qt_convert
