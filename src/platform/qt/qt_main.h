// Entry point of the Qt backend: builds the main window and runs the message loop.
#pragma once

int RunQtProgram(int argc, char** argv);
