// The camera rendering tests on the OpenGL ES 3 device over Mesa, with a
// 256x256 back buffer and the device tests' helpers.
#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsTestSupport.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HiddenTexturesEnvironment);
    const int result = RunDeviceTests(argc, argv, 3, kCameraPixelsSize);
    StopTestRuntime();
    return result;
}
