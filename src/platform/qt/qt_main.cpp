#include "platform/qt/qt_main.h"

#include <QApplication>
#include <clocale>

#include "app/menus.h"
#include "app/orva_doc.h"
#include "app/shell.h"
#include "app/shell_host.h"
#include "model/type_registry.h"
#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/orva_view.h"

namespace {

// Simple toolbar pictures drawn on pixels.
Canvas ButtonImage(int kind) {
  Canvas c(17, 17, MakeColour(192, 192, 192));
  uint32_t ink = MakeColour(0, 0, 128);
  for (int i = 3; i < 14; ++i) {
    switch (kind) {
      case 0:  // a sheet
        c.SetPixel(4, i, ink);
        c.SetPixel(12, i, ink);
        c.SetPixel(i * 8 / 13 + 4, 3, ink);
        c.SetPixel(i * 8 / 13 + 4, 13, ink);
        break;
      case 1:  // a folder
        c.SetPixel(i, 6, ink);
        c.SetPixel(i, 13, ink);
        c.SetPixel(3, i / 2 + 6, ink);
        c.SetPixel(13, i / 2 + 6, ink);
        break;
      case 2:  // a disk
        for (int j = 3; j < 14; ++j) c.SetPixel(i, j, (j < 7 && i > 5 && i < 11) ? MakeColour(255, 255, 255) : ink);
        break;
      default:  // a question mark's dot and stroke
        c.SetPixel(8, i < 11 ? i : 13, ink);
        break;
    }
  }
  return c;
}

}  // namespace

int RunQtProgram(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The toolkit takes the user's locale for the C library too; numbers in dialogs and in the files we
  // write must keep the decimal point ("0.5", never "0,5"), whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  const char* kAppName = "Orvanite";
  QApplication::setApplicationName(kAppName);
  QtBackend backend("Tamsford", kAppName);
  QtDialogBackend dialogs;
  DialogBackendInstallation dialogsInstalled(dialogs);
  Application app(backend, kAppName);
  app.SetRegistryKey("Tamsford");
  // Installed until the end, so documents that close with the main frame can still ask the user.
  FrameworkShellHost host(app);
  ShellHostInstallation hostInstalled(host);
  // Before any file is read: the object types the reader knows and the draw layer's start values.
  RegisterObjectFactories();
  ResetDrawContext();
  // A machine without OpenGL tells the user once; fast-shaded views then show wire frames.
  InstallOpenGLFailureMessage();

  DocStrings strings;
  strings.docName = "Orva";
  strings.fileNewName = "Orva";
  strings.filterName = "Orvanite Files (*.ozd)";
  strings.filterExt = ".ozd";
  strings.regFileTypeId = "Orvanite.Document";
  strings.regFileTypeName = "Orva Document";
  app.AddDocTemplate(std::make_unique<DocTemplate>(
      129, strings, [] { return std::make_unique<COrvaDoc>(); }, [] { return std::make_unique<CChildFrame>(); },
      [] { return std::make_unique<COrvaView>(); }));

  app.SetMainFrame(std::make_unique<MainFrame>());
  MainFrame* frame = app.GetMainFrame();
  if (!frame->CreateFrame(Rect{0, 0, 1024, 768}, kAppName)) return 1;
  // Built-in English menus until the application's start-up reads the language setting.
  BuildFrameMenus(*frame, MenuBuildInput{});
  ToolBar* bar = frame->AddToolBar(std::make_unique<ToolBar>(), 130, "File Toolbar", DockSide::kTop);
  bar->SetButtons({kCmdFileNew, kCmdFileOpen, kCmdFileSave, 0, kCmdContextHelp},
                  {ButtonImage(0), ButtonImage(1), ButtonImage(2), ButtonImage(3)});
  frame->SetAccelerators(AcceleratorTable({{kAccelVirtualKey | kAccelControl, 'N', kCmdFileNew},
                                           {kAccelVirtualKey | kAccelControl, 'O', kCmdFileOpen},
                                           {kAccelVirtualKey | kAccelControl, 'S', kCmdFileSave}}));
  app.LoadRecentFiles();
  frame->LoadBarState(kAppName);

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (!app.ProcessShellCommand(args)) app.OnFileNew();
  frame->OnUpdateFrameTitle();
  frame->Show(true);
  backend.MainWindow()->showMaximized();
  if (ChildFrame* child = frame->MDIGetActive()) frame->MDIMaximize(child);

  int code = app.Run();
  app.SaveRecentFiles();
  app.GetProfile().Flush();
  app.DestroyMainFrame();
  return code;
}
