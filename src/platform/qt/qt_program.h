// The running program on the Qt backend, in the order its parts are made and (in reverse) go: the
// program-wide objects, the backend, the toolkit's dialogs, the application, the shell's host and the
// listener for the files of later starts. Start-up and the message loop are the application's.
#pragma once

#include <QLocalServer>

#include "app/main_frame.h"
#include "app/orva_app.h"
#include "app/program_statics.h"
#include "app/shell_host.h"
#include "app/version.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/single_instance.h"

struct QtProgram {
  QtProgram() {
    // A later start's file opens as the desktop's open request would.
    listening = ListenForLaterStarts(server, [this](const std::string& path) {
      if (CMainFrame* frame = app.Frame()) frame->QueueShellOpenRequest(path);
    });
  }
  ProgramStatics statics;
  QtBackend backend{kMakerName, kApplicationName};
  QtDialogBackend dialogs;
  DialogBackendInstallation dialogsInstalled{dialogs};
  COrvaApp app{backend};
  // Installed until the end, so documents that close with the main frame can still ask the user.
  FrameworkShellHost host{app};
  ShellHostInstallation hostInstalled{host};
  QLocalServer server;
  bool listening = false;
};
