/*
 * Runs real programs through RunProgram, StartProgram and OpenWithDesktop and checks what reaches
 * them and what comes back. Waited runs are judged by exit status and captured output, while
 * started ones are judged by a file they leave in a scratch folder. The desktop test puts its own
 * handler first on PATH and tells it through the environment where to write.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/test_paths.h"

namespace fs = std::filesystem;
using testing_support::WaitForFile;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Process, ArgumentsReachTheProgramAsTheyStand) {
  const fs::path dir = testing_support::ScratchDirectory();
  std::string out;
  // Nothing of these texts may be interpreted: no shell stands between.
  ASSERT_EQ(RunProgram("printf", {"%s|", "a b", "$(touch hacked)", "'q'; rm -rf x", "*"}, &out, dir.string()), 0);
  // printf repeats its format for each argument, so every bar marks one argument's end; splitting
  // "a b" would give "a|b|" instead of "a b|".
  EXPECT_EQ(out, "a b|$(touch hacked)|'q'; rm -rf x|*|");
  EXPECT_FALSE(fs::exists(dir / "hacked"));

  ASSERT_EQ(RunProgram("pwd", {}, &out, dir.string()), 0);
  EXPECT_EQ(out, fs::canonical(dir).string() + "\n");
}

TEST(Process, ExitStatusAndFailureToStart) {
  EXPECT_EQ(RunProgram("true", {}), 0);
  EXPECT_EQ(RunProgram("false", {}), 1);
  // Filled beforehand so the check below shows that a failed start empties the output.
  std::string out = "stale";
  EXPECT_EQ(RunProgram("no-such-program-orvanite", {}, &out), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(RunProgram("", {}), -1);
  EXPECT_FALSE(StartProgram("no-such-program-orvanite", {}));
  EXPECT_EQ(RunProgram("true", {}, nullptr, "/no/such/folder"), -1);
}

TEST(Process, StartedProgramRunsWithoutWaiting) {
  const fs::path dir = testing_support::ScratchDirectory();
  ASSERT_TRUE(StartProgram("cp", {"/proc/self/cmdline", (dir / "copied").string()}));
  EXPECT_TRUE(WaitForFile(dir / "copied"));
}

TEST(Process, DesktopHandlerGetsOneAbsoluteArgument) {
  const fs::path dir = testing_support::ScratchDirectory();
  // A stand-in for the desktop's handler that notes its arguments, one per line.
  const fs::path handler = dir / "xdg-open";
  {
    // The inner scope closes the script before it is run; Linux refuses to execute a file still
    // open for writing.
    std::ofstream script(handler);
    // The rename at the end means the awaited name appears only with its full contents.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ORVANITE_TEST_OUT.part\"\n"
              "mv \"$ORVANITE_TEST_OUT.part\" \"$ORVANITE_TEST_OUT\"\n";
  }
  fs::permissions(handler, fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The old PATH stays behind the scratch folder because the script itself needs mv.
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  struct Case {
    std::string target;
    std::string expected;
  } cases[] = {
      {"https://example.com/a?b=1&c=$(x)", "https://example.com/a?b=1&c=$(x)"},
      {"-ring design.ozd", (fs::current_path() / "-ring design.ozd").string()},
      {"/tmp/a;b.ozd", "/tmp/a;b.ozd"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new name per case, out0 to out2, keeps an earlier case's file from ending the wait.
    const fs::path out = dir / ("out" + std::to_string(n++));
    setenv("ORVANITE_TEST_OUT", out.c_str(), 1);
    ASSERT_TRUE(OpenWithDesktop(c.target));
    ASSERT_TRUE(WaitForFile(out)) << c.target;
    EXPECT_EQ(ReadFile(out), c.expected + "\n");
  }
  EXPECT_FALSE(OpenWithDesktop(""));
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("ORVANITE_TEST_OUT");
}

}  // namespace
