// The camera rendering tests on the OpenGL ES 3 device over Mesa, with a
// 256x256 back buffer and the device tests' helpers.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Tests/Pixels/CameraPixelsTestSupport.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// The player frees every object at clean-up; this process frees the
// engine's hidden textures (the built-in fallbacks the deferred paths ask
// for) after the last test, while the device still lives.
class HiddenTexturesEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        std::vector<Object*> textures;
        Object::FindObjectsOfType(Texture::kClassID, textures, false);
        for (Object* texture : textures)
            if (texture->GetHideFlags() == 61)
                DestroyObjectByInstanceID(texture->GetInstanceID());
    }
};
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HiddenTexturesEnvironment);
    const int result = RunDeviceTests(argc, argv, 3, kCameraPixelsSize);
    StopTestRuntime();
    return result;
}
