// The main() of test executables that need the engine's runtime: the main
// thread is recorded, the memory manager set up and the registered
// initialisers run before the tests; everything is torn down after them in
// the reverse order. Tests that need more (file system, classes) add a
// ::testing::Environment of their own.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"

int main(int argc, char** argv)
{
  StartTestRuntime();
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  StopTestRuntime();
  return result;
}
