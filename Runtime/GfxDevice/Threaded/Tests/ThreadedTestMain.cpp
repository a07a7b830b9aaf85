// The threaded device tests: the command stream's format, and the worker
// replaying streams on the OpenGL ES device over Mesa (the device test host
// without a device of its own; each test's worker creates one). An optional
// level argument ("ES2", "ES3", "ES31") picks the host API; ES3 by default.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"

int main(int argc, char** argv)
{
  StartTestRuntime();
  ::testing::InitGoogleTest(&argc, argv);
  const int api = argc > 1 ? DeviceTestApiFromArgument(argv[1]) : 3;
  if (api == 0)
    return 2;
  StartDeviceTestHost(argc, argv, api, kBackBufferSize);
  const int result = RUN_ALL_TESTS();
  StopDeviceTestHost();
  StopTestRuntime();
  return result;
}
