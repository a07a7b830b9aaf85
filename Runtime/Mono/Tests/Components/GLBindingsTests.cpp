// The GL bindings over a recording graphics device, driven from script code
// (GLBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Graphics/MatrixStack.h"

namespace
{
// Keeps each immediate-mode call and clear as a line of text.
class RecordingImmediateDevice : public TestGfxDevice
{
public:
    void ImmediateBegin(int primitive, const VertexChannelBindings* bindings) override
    {
        // A null binding set is logged as " default", any other as " pass", so a test can tell
        // whether a material pass supplied the channels.
        calls.push_back("begin " + std::to_string(primitive) + (bindings == nullptr ? " default" : " pass"));
    }
    // Coordinates are dropped here and for texture coordinates, so tests can check only the number
    // and order of these calls.
    void ImmediateVertex(float x, float y, float z) override { calls.push_back("vertex"); }
    void ImmediateTexCoordAll(float x, float y, float z) override { calls.push_back("uv"); }
    void ImmediateEnd() override { calls.push_back("end"); }
    void Clear(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        // to_string writes six decimals and three characters are kept: 0.5 becomes "0.500000",
        // then "0.5". Depths that differ only from the second decimal on look alike, and colour
        // and stencil are not logged.
        calls.push_back("clear " + std::to_string(flags) + " depth " + std::to_string(depth).substr(0, 3));
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID) override
    {
        calls.push_back("random write " + std::to_string(index));
    }
    void ClearRandomWriteTargets() override { calls.push_back("clear random writes"); }
    std::vector<std::string> calls;
};

class GLBindingsTest : public MonoBehaviourTest
{
protected:
    // This static function hides the base fixture's one, and GoogleTest calls only this, so the
    // base set-up must be called from here.
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass},
                             {Skybox::kClassID, &Skybox::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        // GoogleTest builds a new fixture for each test, so the call list starts empty.
        SetGfxDevice(&m_Device);
        // The stacks are reached through global getters and outlive a test; pushes left on them
        // would shift the depth at which the overflow test logs.
        for (MatrixStack* stack : {&GetWorldMatrixStack(), &GetViewMatrixStack(), &GetProjectionMatrixStack()})
            stack->Reset();
    }

    void TearDown() override
    {
        // The device is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        SetGfxDevice(nullptr);
        MonoBehaviourTest::TearDown();
    }

    RecordingImmediateDevice m_Device;
};

TEST_F(GLBindingsTest, RegistersEveryMember)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.GL::"), 19u);
}

TEST_F(GLBindingsTest, QuadsAndLinesBecomeDevicePrimitivesAndOtherModesRaise)
{
    // The three refused modes leave no "begin" behind, as the exact list below shows.
    EXPECT_EQ(CallStaticForString("GLCalls", "Quad"),
              "KyvexException 'Invalid mode for GL.Begin' KyvexException 'Invalid mode for GL.Begin' "
              "KyvexException 'Invalid mode for GL.Begin'");
    // No material pass was set: the device's default channel layout.
    EXPECT_THAT(m_Device.calls, ::testing::ElementsAre("begin 2 default", "uv", "vertex", "vertex", "vertex", "vertex", "end",
                                                       "begin 3 default", "end"));
}

TEST_F(GLBindingsTest, GizmoCallsReturnWithoutDrawing)
{
    EXPECT_EQ(CallStaticForString("GLCalls", "Gizmos"), "ok");
    EXPECT_TRUE(m_Device.calls.empty());
}

TEST_F(GLBindingsTest, DepthClearsTakeTheStencilAndColourStaysApart)
{
    CallStatic("GLCalls", "Clears");
    // Flags 6 are bits 2 and 4, depth with stencil; 1 is colour alone; 7 is all three.
    EXPECT_THAT(m_Device.calls, ::testing::ElementsAre("clear 6 depth 1.0", "clear 1 depth 1.0", "clear 7 depth 0.5"));
}

TEST_F(GLBindingsTest, MatrixStacksLogOverflowAndUnderflowPerStackAndRestoreTheSavedMatrices)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("GLCalls", "Stack"), "popped");
    std::vector<std::string> texts;
    // Only the first line of each message is compared; a message without a line break is kept
    // whole, since substr accepts npos as a length.
    for (const CapturedLog& entry : log.Entries())
        texts.push_back(entry.text.substr(0, entry.text.find('\n')));
    // The sixteenth push overflows each of the three stacks; after fifteen
    // pops the sixteenth underflows each.
    EXPECT_THAT(texts, ::testing::ElementsAre("Matrix stack full depth reached", "Matrix stack full depth reached",
                                              "Matrix stack full depth reached", "Matrix stack empty", "Matrix stack empty",
                                              "Matrix stack empty"));
    // Every slot saved the moved world matrix; popping back restores it.
    EXPECT_FLOAT_EQ(m_Device.GetWorldMatrix().Get(0, 3), 7.0f);
}
} // namespace

namespace
{
TEST_F(GLBindingsTest, RandomWriteTargetsNeedALiveComputeBuffer)
{
    // The call that raises never reaches the device: only index 2 and the final clear are
    // recorded.
    EXPECT_EQ(CallStaticForString("GLCalls", "RandomWrite"), "NullReferenceException 'GetRef'");
    EXPECT_THAT(m_Device.calls, ::testing::ElementsAre("random write 2", "clear random writes"));
}
} // namespace

namespace
{
TEST_F(GLBindingsTest, BlitsWithoutAMaterialAreReportedAndDrawNothing)
{
    ConsoleCapture log;
    CallStatic("GLCalls", "BlitsWithoutMaterial");
    EXPECT_NE(log.Text().find("Graphics.Blit: material is null"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Graphics.BlitMultiTap: material is null"), std::string::npos) << log.Text();
    EXPECT_TRUE(m_Device.calls.empty());
}
// Global because the draw callback captures nothing; it outlives the test, which therefore empties
// it before use.
std::vector<Kyvex::Material*> gSkyDraws;

TEST_F(GLBindingsTest, ClearWithSkyboxClearsDepthWhenAskedAndDrawsTheCamerasSky)
{
    // A copy of the global services, put back at the end so that later tests do not draw through
    // this callback.
    const CameraRenderServices previous = GetCameraRenderServices();
    // With no scene sky to fall back on, the first call finds no material at all.
    GetCameraRenderServices().sceneSkyboxMaterial = nullptr;
    GetCameraRenderServices().drawSkybox = [](Kyvex::Material& material, Camera&) { gSkyDraws.push_back(&material); };
    gSkyDraws.clear();
    Kyvex::GameObject& gameObject = NewGameObject(true);
    AddComponentsByName(gameObject, "Camera", "Skybox", nullptr);
    ScriptingObjectPtr camera = ScriptingWrapperFor(gameObject.QueryComponent<Camera>());
    // The runtime takes a value-type argument by address, so changing this variable later changes
    // what the next call receives.
    bool clearDepth = true;
    // Without a sky material nothing is cleared; a null camera does nothing.
    CallStatic("GLCalls", "ClearWithSkybox", {camera, &clearDepth});
    auto& sky = *static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemBaseObject));
    gameObject.QueryComponent<Skybox>()->SetMaterial(&sky);
    CallStatic("GLCalls", "ClearWithSkybox", {nullptr, &clearDepth});
    CallStatic("GLCalls", "ClearWithSkybox", {camera, &clearDepth});
    clearDepth = false;
    CallStatic("GLCalls", "ClearWithSkybox", {camera, &clearDepth});
    // Of four calls, the first two do nothing, the third clears and draws, and the fourth only
    // draws: one clear, two draws.
    EXPECT_THAT(m_Device.calls, ::testing::ElementsAre("clear 6 depth 1.0"));
    EXPECT_EQ(gSkyDraws, (std::vector<Kyvex::Material*>{&sky, &sky}));
    GetCameraRenderServices() = previous;
    DeleteSingleObject(&sky);
}
} // namespace
