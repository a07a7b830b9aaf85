// The terrain pixel tests on the OpenGL ES 3 device over Mesa, with a 64x64
// back buffer and the device tests' helpers for programs and pixels.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/Terrain/Tests/Pixels/TerrainPixelsSupport.h"

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RunDeviceTests(argc, argv, 3, kTerrainPixelTargetSize);
    StopTestRuntime();
    return result;
}
