/*
 * Checks how the render manager orders its cameras, when changes to them take effect, and how it
 * keeps target textures and renderables. Cameras come from the scene fixture, the render hook
 * appends the name of each camera it is called for to Drawn(), and the tests compare that record
 * with the on-screen and off-screen lists. A test that installs its own renderCamera hook has to
 * append the name itself. The hook lambdas capture nothing, so the cameras they change are reached
 * through static pointers.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// A device that makes plain surfaces, so render textures can be created
// and released.
class SurfaceDevice : public TestGfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override
    {
        return NewSurface(true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override
    {
        return NewSurface(false);
    }

private:
    RenderSurfaceHandle NewSurface(bool color)
    {
        // The device owns the surfaces and returns raw pointers to them. Each surface has its own
        // allocation, so a handle stays valid when the vector grows, up to the end of the device.
        m_Surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        m_Surfaces.back()->colorSurface = color;
        return m_Surfaces.back().get();
    }
    std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
};
} // namespace

using RenderManagerTest = CameraSceneTest;
using Names = std::vector<std::string>;

// Under (-1) comes before A and B, which tie at 0 and keep the order in which they were made, and
// Over (2) comes last.
TEST_F(RenderManagerTest, EqualDepthsRenderInEnableOrderAndLowerDepthsFirst)
{
    NewCamera("A", 0.0f);
    NewCamera("B", 0.0f);
    NewCamera("Under", -1.0f);
    NewCamera("Over", 2.0f);
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Drawn(), (Names{"Under", "A", "B", "Over"}));
}

namespace
{
Camera* gB = nullptr;
Camera* gC = nullptr;
Camera* gD = nullptr;
} // namespace

TEST_F(RenderManagerTest, EditsDuringRenderingApplyAfterwards)
{
    NewCamera("A", 0.0f);
    gB = &NewCamera("B", 1.0f);
    gC = &NewCamera("C", 2.0f);
    gD = &NewCamera("D", 3.0f);
    // D starts out disabled, so the render begins with A, B and C on the list; that is the 3 the
    // hook expects.
    gD->SetEnabled(false);
    GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults&, int) {
        Drawn().push_back(camera.GetName());
        // Only the call for A makes the edits. When C is drawn, Drawn() already holds two names
        // and the hook returns early.
        if (Drawn().size() > 1)
            return;
        // B leaves; C leaves and comes back; D joins and leaves again.
        gB->SetEnabled(false);
        // Off and on again within one render has to cancel out for C, just as on and off does for
        // D below. C must still be drawn in this render and be on the list afterwards.
        gC->SetEnabled(false);
        gC->SetEnabled(true);
        gD->SetEnabled(true);
        gD->SetEnabled(false);
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 3u); // nothing moves yet
    };
    GetRenderManager().RenderCameras();
    // B is still listed during the walk, but disabled: neither culled nor drawn.
    EXPECT_EQ(Drawn(), (Names{"A", "C"}));
    // The pending edits have been applied by now: B is gone, C is listed once, and D never shows
    // up.
    EXPECT_EQ(NamesOf(GetRenderManager().GetOnscreenCameras()), (Names{"A", "C"}));
}

// A's draw destroys B, the next camera in line. The walk must pass over the destroyed camera
// instead of using a stale pointer.
TEST_F(RenderManagerTest, ACameraDestroyedWhileRenderingIsSkippedAndLeavesTheList)
{
    NewCamera("A", 0.0f);
    gB = &NewCamera("B", 1.0f);
    GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults&, int) {
        Drawn().push_back(camera.GetName());
        if (gB != nullptr)
            DestroyGameObjectHierarchy(*gB->GetGameObject());
        // Cleared so that a further call of the hook would not destroy B a second time through a
        // dangling pointer.
        gB = nullptr;
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Drawn(), (Names{"A"}));
    EXPECT_EQ(NamesOf(GetRenderManager().GetOnscreenCameras()), (Names{"A"}));
}

// Late has depth -5 and would sort ahead of First, but it is enabled only while First is being
// drawn. It misses this render and then takes its sorted place at the front of the list.
TEST_F(RenderManagerTest, ACameraEnabledWhileRenderingJoinsAfterTheRender)
{
    Camera& first = NewCamera("First", 0.0f);
    Camera& late = NewCamera("Late", -5.0f);
    late.SetEnabled(false);
    static Camera* gLate = nullptr;
    gLate = &late;
    GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults&, int) {
        Drawn().push_back(camera.GetName());
        gLate->SetEnabled(true);
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Drawn(), (Names{"First"}));
    EXPECT_EQ(NamesOf(GetRenderManager().GetOnscreenCameras()), (Names{"Late", "First"}));
    (void)first;
}

TEST_F(RenderManagerTest, ATargetTextureMovesTheCameraOffScreen)
{
    Camera& screen = NewCamera("Screen", 0.0f);
    Camera& mirror = NewCamera("Mirror", 5.0f);
    auto& texture = *static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    Track(texture);
    // Outside a render the move happens at once, so both lists can be checked right after the
    // call.
    mirror.SetTargetTexture(&texture);
    RenderManager& manager = GetRenderManager();
    EXPECT_EQ(NamesOf(manager.GetOnscreenCameras()), (Names{"Screen"}));
    EXPECT_EQ(NamesOf(manager.GetOffscreenCameras()), (Names{"Mirror"}));
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    // Mirror is drawn first because the off-screen pass was called first; its depth of 5 would put
    // it after Screen if the two shared a list.
    EXPECT_EQ(Drawn(), (Names{"Mirror", "Screen"}));
    mirror.SetTargetTexture(nullptr);
    EXPECT_EQ(NamesOf(manager.GetOnscreenCameras()), (Names{"Screen", "Mirror"}));
    (void)screen;
}

TEST_F(RenderManagerTest, GetAllCamerasNeedsRoomForEveryCamera)
{
    NewCamera("Screen", 0.0f);
    Camera& mirror = NewCamera("Mirror", -1.0f);
    auto& texture = *static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    Track(texture);
    mirror.SetTargetTexture(&texture);
    RenderManager& manager = GetRenderManager();
    ASSERT_EQ(manager.GetAllCamerasCount(), 2);

    Camera* exact[2] = {};
    std::string error;
    EXPECT_EQ(manager.GetAllCameras(exact, 2, &error), 2);
    EXPECT_EQ(error, "");
    // On-screen cameras are returned ahead of off-screen ones. Mirror's depth of -1 would place it
    // first if all cameras were sorted together.
    EXPECT_STREQ(exact[0]->GetName(), "Screen");
    EXPECT_STREQ(exact[1]->GetName(), "Mirror");

    // The last two slots start out non-null, so finding null there shows that the call clears the
    // slots it does not fill.
    Camera* roomy[4] = {nullptr, nullptr, &mirror, &mirror};
    EXPECT_EQ(manager.GetAllCameras(roomy, 4, &error), 2);
    EXPECT_EQ(roomy[2], nullptr);
    EXPECT_EQ(roomy[3], nullptr);

    // An array that is too short still gets the needed count, 2, as the result. The error text is
    // set and the array is left as it was, so the one slot keeps its pointer.
    Camera* shortArray[1] = {&mirror};
    EXPECT_EQ(manager.GetAllCameras(shortArray, 1, &error), 2);
    EXPECT_EQ(error, "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                     "Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(shortArray[0], &mirror);
}

// Disabling the current camera hands the role to the first camera left on screen. When the last
// one is disabled too, there is none to take over and the current camera becomes null.
TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    Camera& first = NewCamera("First", 0.0f);
    Camera& second = NewCamera("Second", 1.0f);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&second);
    second.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

// Whether the texture is released or destroyed (by a script, or by the
// temporary pool once it is unused), its cameras say so and draw on the
// screen again; a destroyed texture no longer resolves by the time its
// surfaces go, so the cameras know it by its ID.
TEST_F(RenderManagerTest, ReleasingOrDestroyingATargetTextureSendsItsCamerasBackToTheScreen)
{
    SurfaceDevice device;
    GfxDevice* previous = GetGfxDeviceNoCheck();
    SetGfxDevice(&device);
    GpuCaps& caps = GetGpuCaps();
    // The caps are shared by the whole process, so the four values changed below are saved here
    // and written back, along with the previous device, after the loop.
    const bool savedRenderToTexture = caps.hasRenderToTexture;
    const auto savedMaxSize = caps.maxRenderTextureSize;
    const auto savedNpot = caps.npotRenderTextureSupport;
    const bool savedFormat = caps.supportsRenderTextureFormat[kRTFormatARGB32];
    caps.hasRenderToTexture = true;
    caps.maxRenderTextureSize = 4096;
    caps.npotRenderTextureSupport = 2;
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;

    for (const bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "released");
        auto& texture = *static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
        Track(texture);
        texture.SetWidth(64);
        texture.SetHeight(32);
        ASSERT_TRUE(texture.Create());
        Camera& left = NewCamera("Left", 0.0f);
        Camera& right = NewCamera("Right", 1.0f);
        Camera& screen = NewCamera("Screen", 2.0f);
        left.SetTargetTexture(&texture);
        right.SetTargetTexture(&texture);
        // With a target set, the camera's pixel rectangle takes the size of the 64 by 32 texture.
        EXPECT_EQ(left.GetPixelRect().width, 64.0f);
        EXPECT_EQ(NamesOf(GetRenderManager().GetOffscreenCameras()), (Names{"Left", "Right"}));

        // Capturing starts after the setup, so the text holds only what the release or destruction
        // logs.
        ConsoleCapture capture;
        if (destroy)
            DeleteSingleObject(&texture);
        else
            texture.Release();
        const std::string text = capture.Text();
        const std::string message = "Releasing render texture that is set as Camera.targetTexture!";
        size_t count = 0;
        // Counts the occurrences by searching again one character past each hit. Left and Right
        // used the texture and give two; Screen adds none.
        for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
            ++count;
        EXPECT_EQ(count, 2u); // once per camera, though colour and depth both go
        EXPECT_EQ(left.GetTargetTextureInstanceID(), 0);
        EXPECT_EQ(right.GetTargetTextureInstanceID(), 0);
        EXPECT_TRUE(GetRenderManager().GetOffscreenCameras().empty());
        EXPECT_EQ(NamesOf(GetRenderManager().GetOnscreenCameras()), (Names{"Left", "Right", "Screen"}));
        // The cameras go at the end of each pass. Otherwise the second pass would find the first
        // one's cameras in the lists and the expected names would not match.
        for (Camera* camera : {&left, &right, &screen})
            DestroyGameObjectHierarchy(*camera->GetGameObject());
    }

    caps.hasRenderToTexture = savedRenderToTexture;
    caps.maxRenderTextureSize = savedMaxSize;
    caps.npotRenderTextureSupport = savedNpot;
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = savedFormat;
    SetGfxDevice(previous);
}

namespace
{
// Draws nothing; the name only lets the walk below tell the entries apart.
struct NamedRenderable : Renderable
{
    explicit NamedRenderable(const char* n) : name(n) {}
    void RenderRenderable(const CullResults&, GlobalShaderState&) override {}
    std::string name;
};
} // namespace

TEST(RenderManagerRenderables, QueueOrderThenAddedOrderAndRemovalOfEveryEntry)
{
    RenderManager& manager = GetRenderManager();
    NamedRenderable halos("halos"), first("first"), second("second");
    manager.AddRenderable(halos, 3000);
    manager.AddRenderable(first, 2501);
    manager.AddRenderable(second, 2501);
    manager.AddRenderable(halos, 2000);
    // Lists the entries as queue and name. The halo manager has to be skipped before the cast,
    // which is valid only for NamedRenderable objects.
    auto walk = [&] {
        Names names;
        // The halo manager is registered for the whole run.
        for (const auto& [queue, renderable] : manager.GetRenderables())
            if (renderable != GetHaloManagerPtr())
                names.push_back(std::to_string(queue) + " " + static_cast<NamedRenderable*>(renderable)->name);
        return names;
    };
    // The entry for queue 2000 was added last but sorts first, while the two at 2501 keep the
    // order in which they were added.
    EXPECT_EQ(walk(), (Names{"2000 halos", "2501 first", "2501 second", "3000 halos"}));
    // One call takes out both entries of halos, at 2000 and at 3000.
    manager.RemoveRenderable(halos);
    EXPECT_EQ(walk(), (Names{"2501 first", "2501 second"}));
    // The manager's entries point to these local objects, so they have to be removed before the
    // test returns.
    manager.RemoveRenderable(first);
    manager.RemoveRenderable(second);
    EXPECT_TRUE(walk().empty());
}
