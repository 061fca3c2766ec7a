// One running program takes the files that later starts of it are given, as the desktop's open
// request: a later start with a file hands the file over a local socket and ends. The socket's name
// follows the user data folder, so programs with separate folders (tests) never meet.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QLocalServer;

QString HandOverName();
// The first file argument, made absolute against this start's folder; empty when there is none.
QString FileArgument(int argc, char** argv);
// Hands the file to a running program; true when one took it.
bool HandToRunningProgram(const QString& file);
// Listens for the files of later starts; `open` gets each file that arrives. False when the name
// could not be taken.
bool ListenForLaterStarts(QLocalServer& server, const std::function<void(const std::string&)>& open);
