// What the camera module hands the player: the frame step of a host that
// renders itself, and the shader time and colour-space vectors at start-up.
#include <gtest/gtest.h>

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
class CameraModuleTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        m_SavedLoop = GetPlayerLoopServices();
        m_SavedStartup = GetPlayerStartupServices();
        m_SavedQuadClear = GetClearWithQuadHookMetal();
        RegisterCameraModule();
    }
    void TearDown() override
    {
        SetPlayerLoopServices(m_SavedLoop);
        SetPlayerStartupServices(m_SavedStartup);
        SetClearWithQuadHookMetal(m_SavedQuadClear);
        CameraSceneTest::TearDown();
    }
    PlayerLoopServices m_SavedLoop;
    PlayerStartupServices m_SavedStartup;
    ClearWithQuadHook m_SavedQuadClear = nullptr;
};

// A frame the host renders itself still ends the one-frame renderers
// (Graphics.DrawMesh) of every camera, so they do not pile up frame after frame.
TEST_F(CameraModuleTest, AFrameTheHostRendersDropsTheCamerasOneFrameRenderers)
{
    auto mesh = NewTestMesh(2);
    Camera& camera = NewCamera("Main", 0.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    AddMeshIntermediateRenderer(identity, mesh.get(), 0, 0, 1, true, 0, &camera);
    AddMeshIntermediateRenderer(identity, mesh.get(), 0, 0, 1, true, 0, &camera);
    ASSERT_EQ(camera.GetIntermediateRenderers().size(), 2u);

    ASSERT_NE(GetPlayerLoopServices().prepareCameras, nullptr);
    GetPlayerLoopServices().prepareCameras();
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 0u);
}

// A clear the Metal device gets inside an open pass (a second camera on the
// same target) is drawn as the engine's clear quad, not dropped.
TEST_F(CameraModuleTest, TheMetalDeviceDrawsClearsInsideAPassAsTheClearQuad)
{
    EXPECT_EQ(GetClearWithQuadHookMetal(), &ClearWithQuad);
}

// Graphics start-up writes the built-in vectors on the device: without
// player settings, time zero and the gamma constants.
TEST_F(CameraModuleTest, GraphicsStartUpWritesTheShaderTimeAndColourSpaceVectors)
{
    TestGfxDevice device;
    GfxDevice* previous = GetGfxDeviceNoCheck();
    SetGfxDevice(&device);
    ASSERT_NE(GetPlayerStartupServices().updateShaderTimeValues, nullptr);
    GetPlayerStartupServices().updateShaderTimeValues();
    SetGfxDevice(previous);

    auto vectorNamed = [&](const char* name) {
        for (int i = 0; i < kBuiltinVectorCount; ++i)
            if (std::string(GetBuiltinVectorName(i)) == name)
            {
                const BuiltinVector& v = device.GetBuiltinParamValues().Vector(i);
                return std::vector<float>{v.x, v.y, v.z, v.w};
            }
        return std::vector<float>();
    };
    EXPECT_EQ(vectorNamed("_CosTime"), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(vectorNamed("kyvex_ColorSpaceDouble"), (std::vector<float>{2, 2, 2, 2}));
}
} // namespace
