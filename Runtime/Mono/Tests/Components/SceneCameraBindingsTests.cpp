// The Camera bindings over real cameras and the render manager, driven from
// script code (CameraBindingScripts.cs). The suite registers after the
// MonoBehaviour suite: the fixture registers the engine's message callbacks
// only in the first suite that runs, and that one's tests rely on them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
class SceneCameraBindingsTest : public MonoBehaviourTest
{
};

TEST_F(SceneCameraBindingsTest, SettingsCamerasAndRaisedTexts)
{
    EXPECT_EQ(CallStaticForString("CameraCalls", "Settings"),
              "45,2,1000 rect 0.5 path 3,-1 copy 45 count 2 filled 2 AB short ArgumentException 'Passed in array to "
              "fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the "
              "needed size.' null NullReferenceException '(null)' current none main none on plane 0,0,0");
}

TEST_F(SceneCameraBindingsTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera)
{
    constexpr uint16_t kMainCameraTag = 5;
    Kyvex::GameObject& untagged = NewGameObject(true);
    AddComponentsByName(untagged, "Camera", nullptr);
    Kyvex::GameObject& tagged = NewGameObject(true);
    tagged.SetName("Tagged");
    AddComponentsByName(tagged, "Camera", nullptr);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "none");
    tagged.SetTag(kMainCameraTag);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "Tagged");
    tagged.QueryComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(CallStaticForString("CameraCalls", "MainName"), "none");
}

TEST_F(SceneCameraBindingsTest, ACullRaisesTheScriptsPreCullEvent)
{
    InstallCameraScriptEvents();
    CallStatic("CameraCalls", "ListenPreCull");
    Kyvex::GameObject& gameObject = NewGameObject(true);
    gameObject.SetName("Culled");
    AddComponentsByName(gameObject, "Camera", nullptr);
    CullResults results;
    gameObject.QueryComponent<Camera>()->Cull(results);
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(CallStaticForString("CameraCalls", "PreCulled"), "Culled;");
    GetRenderManagerHooks().fireOnPreCull = nullptr;
}

TEST_F(SceneCameraBindingsTest, CopyFromNullLogsAndCopiesNothing)
{
    LogCapture log;
    CallStatic("CameraCalls", "CopyFromNull");
    std::vector<CapturedLog> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_THAT(entries.front().text, ::testing::StartsWith("Camera to copy from must not be null"));
}
} // namespace
