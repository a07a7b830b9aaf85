// The terrain drawn through a camera's render loop on the OpenGL ES 3
// device over Mesa, with the camera pixel tests' scene, shaders and 256x256
// back buffer.
#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsTestSupport.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/Terrain/TerrainModule.h"

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HiddenTexturesEnvironment);
    RegisterTerrainClasses(); // before the scene's environment builds the class registry
    const int result = RunDeviceTests(argc, argv, 3, kCameraPixelsSize);
    StopTestRuntime();
    return result;
}
