// Running the independent programs that read what we write (admesh, numpy-stl, ezdxf).
#pragma once

#include <string>

namespace testing_support {
// Runs a shell command line and returns what it printed on standard output.
std::string RunCommand(const std::string& command);
// The number after "label :" in a program's report; -1e9 when the label is missing.
double Statistic(const std::string& report, const std::string& label);
// Whether the program is found on the search path.
bool ProgramExists(const std::string& program);
// A Python interpreter that imports the module: "python3" first, then the distribution's
// "/usr/bin/python3"; empty when neither does.
std::string PythonWithModule(const std::string& module);
// A path quoted for the shell.
std::string ShellQuote(const std::string& text);
}  // namespace testing_support
