// The device tests at one level per process: "ES2", "ES3" or "ES31".
#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"

int main(int argc, char** argv)
{
  StartTestRuntime();
  ::testing::InitGoogleTest(&argc, argv);
  const int api = DeviceTestApiFromArgument(argc > 1 ? argv[1] : nullptr);
  if (!api)
  {
    std::fprintf(stderr, "usage: %s ES2|ES3|ES31\n", argv[0]);
    return 2;
  }
  const int result = RunDeviceTests(argc, argv, api, kBackBufferSize);
  StopTestRuntime();
  return result;
}
