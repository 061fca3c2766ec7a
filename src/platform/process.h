// Starting other programs: always with an argument list handed to the program as it stands, never
// through a shell, so that no name or text of the user's can turn into a command.
#pragma once

#include <string>
#include <vector>

// Starts `program` (a path, started exactly as it stands, or a name without '/' looked up in $PATH) with `arguments` as its argv[1..], standard
// input from /dev/null, in `workingDirectory` when given. Does not wait; the finished process is
// collected in the background. True when the program was started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory = std::string());

// Runs the program the same way and waits for it. Returns its exit status (0 to 255), or -1 when it
// could not be started or ended by a signal. With `output`, its standard output is collected there.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               std::string* output = nullptr, const std::string& workingDirectory = std::string());

// Opens a document or a web address with the desktop's handler (xdg-open). A relative file name is made
// absolute first, so it can never be read as an option. True when the handler was started.
bool OpenWithDesktop(const std::string& target);
