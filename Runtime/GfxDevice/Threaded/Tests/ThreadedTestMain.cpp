// The threaded device tests: the command stream's format, and the worker
// replaying streams on the OpenGL ES device over Mesa (the device test host
// without a device of its own; each test's worker creates one).
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"

int main(int argc, char** argv)
{
  StartTestRuntime();
  ::testing::InitGoogleTest(&argc, argv);
  StartDeviceTestHost(argc, argv, 3, kBackBufferSize);
  const int result = RUN_ALL_TESTS();
  StopDeviceTestHost();
  StopTestRuntime();
  return result;
}
