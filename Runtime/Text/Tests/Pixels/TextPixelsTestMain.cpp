// The font texture on the OpenGL ES 3 device over Mesa (llvmpipe): glyphs
// uploaded as sub-rectangles, read back by drawing the texture into a
// render texture.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RunDeviceTests(argc, argv, 3, 64);
    StopTestRuntime();
    return result;
}
