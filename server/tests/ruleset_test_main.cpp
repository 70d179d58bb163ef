// The ruleset tests read their fixture sets and the shipped data through
// the real data path, which a process builds once: set it before any test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ruleset_fixture.h"

int main(int argc, char **argv)
{
  std::string path = ruleset_fixture_root() + ":" + QEL_DATA_DIR;
  setenv("MAROVAN_PATH", path.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(ruleset_fixture_root());
  return status;
}
