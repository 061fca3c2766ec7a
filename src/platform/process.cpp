/*
 * Starts other programs through posix_spawn and, depending on the caller, waits for them or not.
 * StartProgram leaves the waiting to a detached thread, RunProgram waits itself and can read the
 * child's output through a pipe, and OpenWithDesktop hands its prepared target to StartProgram.
 * Both starting routes share Spawn for the child's setup and WaitFor for its exit status.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

// Spawns the program; `outputPipe` (write end) becomes its standard output when >= 0. The pid, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& workingDirectory, int outputPipe) {
  if (program.empty()) return -1;
  std::vector<std::string> args;
  args.reserve(arguments.size() + 1);
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must therefore stay unchanged until the
  // spawn call returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The child carries these actions out in the order added. The pipe has to be copied to standard
  // output before descriptors from 3 up are closed, or its write end would be gone.
  if (outputPipe >= 0) posix_spawn_file_actions_adddup2(&actions, outputPipe, STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // none of our files leak into the child
  if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling whatever this process changed.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags the two signal sets above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // A path is started exactly as it stands; only a bare name is looked up in $PATH.
  const bool isPath = program.find('/') != std::string::npos;
  int error = isPath ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                     : posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn functions return the error number directly, and the pid counts only when that is 0.
  return error == 0 ? pid : -1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal handled by this process can interrupt the wait, which is then simply repeated.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
  pid_t pid = Spawn(program, arguments, workingDirectory, -1);
  if (pid < 0) return false;
  // Someone must wait for the child, or it would remain as a zombie after it ends. The thread
  // holds its own copy of the pid.
  std::thread([pid] { WaitFor(pid); }).detach();
  return true;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments, std::string* output,
               const std::string& workingDirectory) {
  int fds[2] = {-1, -1};
  if (output) {
    output->clear();
    // Close-on-exec keeps the pipe out of programs started meanwhile by other threads; a write end
    // held there would delay the end of the output.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  }
  pid_t pid = Spawn(program, arguments, workingDirectory, output ? fds[1] : -1);
  if (output) {
    // Our write end must be closed before reading, since read reports the end only once no write
    // end is open.
    close(fds[1]);
    if (pid >= 0) {
      char buffer[4096];
      for (;;) {
        // The output is drained before the wait: a child blocked on a full pipe would never exit.
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
          output->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          break;
        }
      }
    }
    close(fds[0]);
  }
  if (pid < 0) return -1;
  return WaitFor(pid);
}

bool OpenWithDesktop(const std::string& target) {
  if (target.empty()) return false;
  // A web address starts with a scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
  size_t colon = target.find(':');
  // A colon at index 1 doesn't count, so "C:notes" is a file name, while "mailto:" with its colon
  // at 6 passes. The cast matters because isalpha is undefined for negative char values.
  bool address = colon != std::string::npos && colon > 1 && std::isalpha(static_cast<unsigned char>(target[0]));
  for (size_t i = 1; address && i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') address = false;
  }
  std::string argument = target;
  if (!address) {
    std::error_code ec;
    // A file "-x" becomes a path beginning with '/', which the handler can't take for an option.
    std::filesystem::path absolute = std::filesystem::absolute(target, ec);
    if (ec) return false;
    argument = absolute.string();
  }
  return StartProgram("xdg-open", {argument});
}
