/*
 * Runs shell commands and reads their output; the two probes quote their argument with ShellQuote
 * and look for a printed yes, since RunCommand drops the exit status.
 */
#include "support/peer_programs.h"

#include <cstdio>
#include <regex>

namespace testing_support {

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

double Statistic(const std::string& report, const std::string& label) {
  std::smatch match;
  // The label goes in as regular expression text, and the first match counts: "Volume : -12.5"
  // with the label Volume gives -12.5.
  const std::regex pattern(label + R"(\s*:\s*(-?[0-9.]+))");
  if (!std::regex_search(report, match, pattern)) return -1e9;
  return std::stod(match[1]);
}

bool ProgramExists(const std::string& program) {
  return RunCommand("command -v " + ShellQuote(program) + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

std::string PythonWithModule(const std::string& module) {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(python) + " -c " + ShellQuote("import " + module) + " >/dev/null 2>&1 && echo yes";
    if (RunCommand(probe) == "yes\n") return python;
  }
  return std::string();
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace testing_support
