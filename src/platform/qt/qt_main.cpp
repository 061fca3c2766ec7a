#include "platform/qt/qt_main.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int RunQtProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvanite");
  QMainWindow window;
  window.setWindowTitle("Orvanite");
  auto* area = new QMdiArea(&window);
  window.setCentralWidget(area);
  window.resize(1024, 768);
  window.show();
  return QApplication::exec();
}
