// Every test starts from the program's start-up state and leaves it so: a listener puts every
// registered global back (ResetProgramState) before and after each test, and a message box or file
// dialog asked of the shell with no host installed fails the running test.
#pragma once

namespace testing_support {
// Installs the listener in GoogleTest's list (once; later calls do nothing).
void InstallProgramStateListener();
}  // namespace testing_support
