#include "support/program_state_listener.h"

#include <gtest/gtest.h>

#include "app/shell.h"
#include "platform/program_state.h"

namespace testing_support {
namespace {
class ProgramStateListener : public ::testing::EmptyTestEventListener {
 public:
  // Runs before the fixture is made and after it is gone, so a fixture's own resets still run in
  // between, as they always did.
  void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { ResetProgramState(); }
};
}  // namespace

void InstallProgramStateListener() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetMissingShellHostHandler([](const std::string& what) { ADD_FAILURE() << what; });
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateListener);
}
}  // namespace testing_support
