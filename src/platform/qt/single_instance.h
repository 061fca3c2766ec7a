// One running program takes the files that later starts of it are given, as the desktop's open
// request: a later start with a file hands the file over a local socket and ends. The socket's name
// follows the user data folder, so programs with separate folders (tests) never meet.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QLocalServer;

QString HandOverName();
// The first file argument, its bytes as given (whatever their encoding), made absolute against this
// start's folder; empty when there is none.
std::string FileArgument(int argc, char** argv);
// Hands the file to a running program, its name's bytes as they are; true when one took it. A name
// that cannot travel whole (HandOverMessage) is never sent.
bool HandToRunningProgram(const std::string& file);
// Whether a program runs that takes the files of later starts.
bool RunningProgramListens();
// Listens for the files of later starts; `open` gets each file that arrives. False when the name
// could not be taken.
bool ListenForLaterStarts(QLocalServer& server, const std::function<void(const std::string&)>& open);
