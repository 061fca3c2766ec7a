#include "platform/qt/qt_main.h"

#include <QApplication>
#include <QLocalServer>
#include <clocale>

#include "app/main_frame.h"
#include "app/orva_app.h"
#include "app/program_statics.h"
#include "app/shell.h"
#include "app/shell_host.h"
#include "app/version.h"
#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/single_instance.h"

int RunQtProgram(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The toolkit takes the user's locale for the C library too; numbers in dialogs and in the files we
  // write must keep the decimal point ("0.5", never "0,5"), whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(kApplicationName);

  const QString file = FileArgument(argc, argv);
  if (!file.isEmpty() && HandToRunningProgram(file)) return 0;

  ProgramStatics statics;
  QtBackend backend(kMakerName, kApplicationName);
  QtDialogBackend dialogs;
  DialogBackendInstallation dialogsInstalled(dialogs);
  COrvaApp app(backend);
  // Installed until the end, so documents that close with the main frame can still ask the user.
  FrameworkShellHost host(app);
  ShellHostInstallation hostInstalled(host);

  QLocalServer server;
  ListenForLaterStarts(server, [&app](const std::string& path) {
    if (CMainFrame* frame = app.Frame()) frame->QueueShellOpenRequest(path);
  });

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
