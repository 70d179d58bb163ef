// The client's tests read the shipped tile set, and tests that write their
// own files put them in the current folder: both are on the data path,
// which a process builds once, so it is set before any test runs. Client
// programs started by the tests inherit it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
  std::string path = std::string(".:") + QEL_DATA_DIR;
  setenv("MAROVAN_PATH", path.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
