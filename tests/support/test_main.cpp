// The main() of every test program but the Qt one: the program's files go to a folder of the build
// tree, never to the user's own data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string home = std::string(ORVANITE_TEST_BINARY_DIR) + "/home";
  setenv("ORVANITE_HOME", home.c_str(), 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
