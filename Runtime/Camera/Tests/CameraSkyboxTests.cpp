// Which sky a camera draws: its own enabled skybox with a material before
// the scene's, both for the camera's sky clear and for the script clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The recording device, also noting the clear masks.
class ClearRecordingDevice : public TestGfxDevice
{
public:
    // Only the flags are kept; the colour, depth and stencil values are dropped and nothing is
    // passed on to the base device.
    void Clear(uint32_t flags, const float[4], float, int) override { clears.push_back(flags); }
    std::vector<uint32_t> clears;
};

// At namespace scope because the service lambdas capture nothing. The lambda reads gScene at each
// call, so a test can change the scene's sky midway; null means the scene has none.
Kyvex::Material* gScene = nullptr;
std::vector<Kyvex::Material*> gDrawn;

class CameraSkybox : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // Copied before the two hooks below are replaced, so TearDown can put the whole set back.
        previousServices = GetCameraRenderServices();
        GetCameraRenderServices().sceneSkyboxMaterial = [] { return gScene; };
        GetCameraRenderServices().drawSkybox = [](Kyvex::Material& material, Camera&) { gDrawn.push_back(&material); };
        // There may be no device yet; the null kept then is what TearDown passes back to
        // SetGfxDevice.
        previousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        Kyvex::GameObject& gameObject = NewGameObject("Sky camera", "Camera", "Skybox");
        camera = &Get<Camera>(gameObject);
        skybox = &Get<Skybox>(gameObject);
        scene = &NewMaterial();
        own = &NewMaterial();
        gScene = scene;
        gDrawn.clear();
    }
    void TearDown() override
    {
        // The base teardown goes first, while the recording device and the replaced hooks are
        // still installed.
        CameraSceneTest::TearDown();
        SetGfxDevice(previousDevice);
        GetCameraRenderServices() = previousServices;
        gScene = nullptr;
    }
    Kyvex::Material& NewMaterial()
    {
        auto& material = *static_cast<Kyvex::Material*>(
            Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
        Track(material);
        return material;
    }

    ClearRecordingDevice device;
    GfxDevice* previousDevice = nullptr;
    CameraRenderServices previousServices;
    Camera* camera = nullptr;
    Skybox* skybox = nullptr;
    Kyvex::Material* scene = nullptr;
    Kyvex::Material* own = nullptr;
};

TEST_F(CameraSkybox, TheCamerasOwnEnabledSkyboxWithAMaterialWins)
{
    EXPECT_TRUE(skybox->GetEnabled()); // a new skybox starts enabled, without material
    EXPECT_EQ(skybox->GetMaterial(), nullptr);
    // Only the middle row, with both a material and the enabled state, picks the skybox's own
    // material; lacking either one falls back to the scene's.
    const struct
    {
        bool withMaterial, enabled, ownWins;
    } cases[] = {
        {false, true, false},
        {true, true, true},
        {true, false, false},
    };
    for (const auto& c : cases)
    {
        skybox->SetMaterial(c.withMaterial ? own : nullptr);
        skybox->SetEnabled(c.enabled);
        EXPECT_EQ(camera->GetSkyboxMaterial(), c.ownWins ? own : scene) << c.withMaterial << c.enabled;
    }
}

// An enabled skybox without material gives way to the scene's sky, and
// says so once, naming its game object.
TEST_F(CameraSkybox, ASkyboxWithoutMaterialIsSaidOnce)
{
    ConsoleCapture capture;
    camera->RenderSkybox();
    camera->RenderSkybox();
    EXPECT_EQ(gDrawn, (std::vector<Kyvex::Material*>{scene, scene}));
    const std::string text = capture.Text();
    const std::string message = "The skybox of 'Sky camera' has no material";
    EXPECT_NE(text.find(message), std::string::npos) << text;
    // The first and last match share one position only if the message occurs exactly once,
    // although two renders ran.
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
}

TEST_F(CameraSkybox, TheSkyClearDrawsTheChosenMaterialOnlyForSkyClearFlags)
{
    skybox->SetMaterial(own);
    camera->RenderSkybox();
    // Any value other than kCameraClearSkybox serves here; the second render must then add nothing
    // to gDrawn.
    camera->SetClearFlags(kCameraClearSkybox + 1);
    camera->RenderSkybox();
    EXPECT_EQ(gDrawn, std::vector<Kyvex::Material*>{own});
}

TEST_F(CameraSkybox, ScriptClearSetsTheMatricesClearsDepthWhenAskedAndDraws)
{
    skybox->SetMaterial(own);
    Camera::ClearWithSkybox(true, camera);
    // The mask is 7 (colour, depth and stencil) without the colour bit 1, so 6 clears depth and
    // stencil and leaves colour to the sky.
    EXPECT_EQ(device.clears, std::vector<uint32_t>{6});
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    EXPECT_TRUE(std::equal(view.m_Data, view.m_Data + 16, device.GetViewMatrix().m_Data));
    Camera::ClearWithSkybox(false, camera);
    // Passing false skips the clear, so the count stays at 1, but the sky is still drawn a second
    // time.
    EXPECT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(gDrawn, (std::vector<Kyvex::Material*>{own, own}));

    // Without a camera or any sky material nothing happens.
    Camera::ClearWithSkybox(true, nullptr);
    // Both sources must be empty: with gScene still set, the camera would fall back to the scene's
    // material and draw.
    skybox->SetMaterial(nullptr);
    gScene = nullptr;
    Camera::ClearWithSkybox(true, camera);
    // A depth clear was asked for in both calls, so an unchanged count shows that the missing
    // camera or material stops the call before it clears.
    EXPECT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(gDrawn.size(), 2u);
}
} // namespace
