#include "platform/qt/qt_main.h"

#include <QApplication>
#include <clocale>

#include "platform/qt/qt_program.h"
#include "view/opengl_shading.h"

int RunQtProgram(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The toolkit takes the user's locale for the C library too; numbers in dialogs and in the files we
  // write must keep the decimal point ("0.5", never "0,5"), whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(kApplicationName);

  const QString file = FileArgument(argc, argv);
  if (!file.isEmpty() && HandToRunningProgram(file)) return 0;

  QtProgram program;
  COrvaApp& app = program.app;
  // A machine without OpenGL tells the user once; fast-shaded views then show wire frames.
  InstallOpenGLFailureMessage();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  int code = 1;
  if (app.InitInstance(args)) {
    app.Run();
    code = app.ExitInstance();
  }
  app.DestroyMainFrame();
  return code;
}
