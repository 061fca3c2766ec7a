#include "platform/qt/qt_main.h"

#include <QApplication>
#include <QMessageBox>
#include <clocale>

#include "platform/hand_over.h"
#include "platform/qt/qt_program.h"
#include "view/opengl_shading.h"

int RunQtProgram(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The toolkit takes the user's locale for the C library too; numbers in dialogs and in the files we
  // write must keep the decimal point ("0.5", never "0,5"), whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(kApplicationName);

  const std::string file = FileArgument(argc, argv);
  if (!file.empty()) {
    if (HandToRunningProgram(file)) return 0;
    // A running program cannot be handed this name whole (it holds a line break); a second program on
    // the same files would be worse than telling the user.
    if (HandOverMessage(file).empty() && RunningProgramListens()) {
      QMessageBox::warning(nullptr, kApplicationName,
                           "The file cannot be handed to the running program, as its name holds a line break. "
                           "Open it there with File > Open.\n\n" + QString::fromLocal8Bit(file.c_str()));
      return 1;
    }
  }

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
