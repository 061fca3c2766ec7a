// The main() of every test program but the Qt one: the program's files go to a folder of the build
// tree that belongs to this process, never to the user's own data folder, and every test starts and
// ends with the program's state as it is at start-up.
#include <gtest/gtest.h>

#include "support/program_state_listener.h"
#include "support/test_paths.h"

int main(int argc, char** argv) {
  testing_support::OwnProgramFolder programFolder;
  ::testing::InitGoogleTest(&argc, argv);
  testing_support::InstallProgramStateListener();
  return RUN_ALL_TESTS();
}
