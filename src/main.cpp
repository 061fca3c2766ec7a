// Orvanite: starts the application with the Qt backend.
#include "platform/qt/qt_main.h"

int main(int argc, char** argv) { return RunQtProgram(argc, argv); }
