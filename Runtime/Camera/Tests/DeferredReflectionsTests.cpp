// The deferred reflections pass on the recording device: the default
// reflection first, then each probe's box grown by its blend distance,
// marked and drawn like a light volume by where it lies against the clip
// planes, in importance and size order, with its values (a blend distance
// of 0 still passes 0.001); its failures; and the deferred shading loop of
// an HDR camera, which lights into the camera target and has no final pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/Tests/DeferredTestSupport.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"

namespace
{
// The graphics settings name the test light shader for deferred shading
// and `reflections` (none: no shader) for deferred reflections; a frame's
// temporary pool and current camera; all undone at the end.
class DeferredFrame
{
public:
    DeferredFrame(Camera& camera, Shader* lighting, Shader* reflections) : m_Camera(camera)
    {
        m_Settings = static_cast<GraphicsSettings*>(Object::CreateByClassID(GraphicsSettings::kClassID, 0, kMemBaseObject));
        m_Saved = GetManagerContext().GetManager(kGraphicsSettingsSlot);
        GetManagerContext().SetManager(kGraphicsSettingsSlot, m_Settings);
        m_Settings->GetDeferred().m_Shader.SetInstanceID(lighting != nullptr ? lighting->GetInstanceID() : 0);
        m_Settings->GetDeferredReflections().m_Shader.SetInstanceID(reflections != nullptr ? reflections->GetInstanceID()
                                                                                           : 0);
        CreateRenderTexturePool();
        GetRenderManager().SetCurrentCamera(&camera);
    }
    ~DeferredFrame()
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        m_Camera.GetRenderLoop().ReleaseTempTextures();
        GetRenderManager().SetCurrentCamera(nullptr);
        GetRenderTexturePool()->Cleanup();
        DestroyRenderTexturePool();
        DestroyDeferredShadingMaterials();
        GetManagerContext().SetManager(kGraphicsSettingsSlot, m_Saved);
        DeleteSingleObject(m_Settings);
    }

private:
    Camera& m_Camera;
    GraphicsSettings* m_Settings = nullptr;
    Object* m_Saved = nullptr;
};

class DeferredReflections : public DeferredLights
{
protected:
    // An enabled probe (in the manager's list) whose box of `size` is centred at `position`.
    ReflectionProbe& NewProbe(const Vector3f& position, float size, float blendDistance, int importance = 1)
    {
        Kyvex::GameObject& gameObject = NewGameObject("probe", "ReflectionProbe");
        Get<Transform>(gameObject).SetPosition(position);
        ReflectionProbe& probe = Get<ReflectionProbe>(gameObject);
        probe.SetBoxSize(Vector3f(size, size, size));
        probe.SetBlendDistance(blendDistance);
        probe.SetImportance(importance);
        return probe;
    }
    // Runs the pass with the test light shader as the reflections shader;
    // the draws after the default reflection's.
    std::vector<Draw> RenderProbes()
    {
        DeferredFrame frame(*camera, nullptr, material->GetShader());
        device.draws.clear();
        EXPECT_NE(RenderDeferredReflections(camera->GetRenderLoop(), false, nullptr), nullptr);
        EXPECT_FALSE(device.draws.empty());
        return device.draws.empty() ? device.draws
                                    : std::vector<Draw>(device.draws.begin() + 1, device.draws.end());
    }
};

void ExpectVector(const BuiltinVector& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

// The default reflection: unbounded, over the whole viewport, stencil off.
TEST_F(DeferredReflections, TheDefaultReflectionComesFirstUnboundedAndEverywhere)
{
    DeferredFrame frame(*camera, nullptr, material->GetShader());
    RenderTexture* buffer = RenderDeferredReflections(camera->GetRenderLoop(), false, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(buffer->GetName()), "Deferred Reflections");
    EXPECT_EQ(camera->GetRenderLoop().GetTempTexture(14), buffer);
    ASSERT_EQ(device.draws.size(), 1u);
    const Draw& sky = device.draws[0];
    EXPECT_EQ(sky.indexCount, 0);
    EXPECT_FALSE(sky.stencil.stencilEnable);
    EXPECT_EQ(sky.depth.depthFunc, kCompareAlways);
    EXPECT_EQ(sky.asQuad, 1.0f);
    const float infinity = INFINITY;
    ExpectVector(sky.boxMin, -infinity, -infinity, -infinity, 1, "box min");
    ExpectVector(sky.boxMax, infinity, infinity, infinity, 1, "box max");
    ExpectVector(sky.position, 0, 0, 0, 0, "position");
    ExpectVector(sky.blend, 0, 0, 0, 1, "blend");
    // No default texture resolves: the black cube.
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    EXPECT_EQ(sky.cube, black != nullptr ? black->GetTextureID() : 0u);
    ExpectVector(sky.hdr, 1, 0.01f, 0, 0, "decode");

    // The render settings' default reflection with its intensity.
    auto* cubemap = static_cast<Cubemap*>(Object::CreateByClassID(Cubemap::kClassID, 0, kMemBaseObject));
    Track(*cubemap);
    GetReflectionProbes().SetDefaultReflection(cubemap->GetInstanceID(), 0.5f);
    device.draws.clear();
    RenderDeferredReflections(camera->GetRenderLoop(), false, nullptr);
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].cube, cubemap->GetTextureID());
    ExpectVector(device.draws[0].hdr, 0.5f, 0.01f, 0, 0, "decode with intensity");
}

// The light pre-pass draws each object's normals and specular power with
// the object's reflection probes set: here the scene's default reflection.
TEST_F(DeferredReflections, ThePrePassNormalsPassSetsEachObjectsReflectionProbes)
{
    Shader& shader = NewShader("Shader \"Test/PrePassObject\" { SubShader { " +
                               Pass("Tags { \"LightMode\" = \"PrePassBase\" }") +
                               Pass("Tags { \"LightMode\" = \"PrePassFinal\" }") + "} }");
    Kyvex::Material* object = Kyvex::Material::CreateMaterial(shader, 0);
    Track(*object);
    auto* cubemap = static_cast<Cubemap*>(Object::CreateByClassID(Cubemap::kClassID, 0, kMemBaseObject));
    Track(*cubemap);
    GetReflectionProbes().SetDefaultReflection(cubemap->GetInstanceID(), 1.0f);
    std::vector<std::string> log;
    StateRecordingRenderer renderer(log, "a", device);
    VisibleNode nodes[1];
    nodes[0].renderer = &renderer;
    RenderObjectData record;
    record.material = object;
    record.shader = &shader;
    record.lightmapIndices = 0xFFFFFFFF;
    RenderObjectDataList objects = RecordsFor(nodes, record);
    {
        DeferredFrame frame(*camera, nullptr, nullptr);
        device.draws.clear();
        DeferredOutputs out;
        LightPrePassLoop(camera->GetRenderLoop(), objects, out);
    }
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws[0].cube, cubemap->GetTextureID());
}

// A box between the clip planes is marked then drawn where bit 4 is set; one
// around the camera draws its back faces behind the geometry; one reaching
// past the far plane only is drawn over the geometry pixels; one crossing
// both is a screen quad.
TEST_F(DeferredReflections, EachBoxIsDrawnByWhereItLiesAgainstTheClipPlanes)
{
    const struct
    {
        float z, size;
        const char* where;
        size_t drawCount;
    } cases[] = {{20, 2, "between", 2}, {1, 2, "around the camera", 1}, {99, 2, "past far", 1}, {50, 200, "both", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        ReflectionProbe& probe = NewProbe(Vector3f(0, 0, c.z), c.size, 1.0f);
        const std::vector<Draw> draws = RenderProbes();
        ASSERT_EQ(draws.size(), c.drawCount);
        const Draw& lit = draws.back();
        EXPECT_TRUE(lit.colorWrites);
        ExpectVector(lit.blend, 0, 0, 0, 1, "blend distance");
        const std::string where = c.where;
        EXPECT_EQ(lit.asQuad, where == "both" ? 1.0f : 0.0f);
        if (where == "between")
        {
            const Draw& mark = draws[0];
            EXPECT_EQ(mark.indexCount, 12);
            EXPECT_FALSE(mark.colorWrites);
            ExpectStencil(mark, kCompareAlways, kStencilKeep, kStencilInvert, 255, 16, 128);
            ExpectStencil(lit, kCompareEqual, kStencilZero, kStencilZero, 144, 16, 144);
            // The unit cube grown to twice the box extents plus the blend distance.
            EXPECT_FLOAT_EQ(lit.world.Get(0, 0), 4.0f);
            EXPECT_FLOAT_EQ(lit.world.Get(2, 2), 4.0f);
            EXPECT_FLOAT_EQ(lit.world.Get(2, 3), 20.0f);
        }
        else
            ExpectStencil(lit, kCompareEqual, kStencilKeep, kStencilKeep, 128, 255, 128);
        EXPECT_EQ(lit.indexCount, where == "both" ? 0 : 12);
        EXPECT_EQ(lit.cull, where == "around the camera" ? kCullFront : kCullBack);
        EXPECT_EQ(lit.depth.depthFunc, where == "around the camera" ? kCompareGreater : kCompareLessEqual);
        probe.SetEnabled(false);
    }
}

// The probe's own values; a blend distance of 0 still passes 0.001.
TEST_F(DeferredReflections, AProbePassesItsTextureBoxPositionAndAtLeastAThousandthAsBlendDistance)
{
    auto* cubemap = static_cast<Cubemap*>(Object::CreateByClassID(Cubemap::kClassID, 0, kMemBaseObject));
    Track(*cubemap);
    ReflectionProbe& probe = NewProbe(Vector3f(1, 2, 30), 2.0f, 0.0f);
    probe.SetBoxSize(Vector3f(2, 4, -6)); // a negative size is a positive extent
    probe.SetBoxOffset(Vector3f(0, 0, 1));
    probe.SetBoxProjection(true);
    probe.SetIntensityMultiplier(0.5f);
    probe.SetMode(kReflectionProbeCustom);
    probe.SetCustomTexture(cubemap);
    const std::vector<Draw> draws = RenderProbes();
    ASSERT_EQ(draws.size(), 2u);
    const Draw& lit = draws[1];
    EXPECT_EQ(lit.cube, cubemap->GetTextureID());
    ExpectVector(lit.hdr, 0.5f, 0.01f, 0, 0, "decode with intensity");
    ExpectVector(lit.boxMin, 0, 0, 28, 1, "box min");
    ExpectVector(lit.boxMax, 2, 4, 34, 1, "box max");
    ExpectVector(lit.position, 1, 2, 30, 1, "position with box projection");
    ExpectVector(lit.blend, 0, 0, 0, 0.001f, "blend distance");
    // The box itself, not grown.
    EXPECT_FLOAT_EQ(lit.world.Get(1, 1), 4.0f);
    EXPECT_FLOAT_EQ(lit.world.Get(2, 3), 31.0f);
}

// Less important probes first, then the larger box first, so that the
// more important and the smaller ones blend over them.
TEST_F(DeferredReflections, ProbesAreDrawnByImportanceThenLargerBoxesFirst)
{
    NewProbe(Vector3f(0, 0, 20), 2, 1, 2);
    NewProbe(Vector3f(0, 0, 30), 2, 1, 1);
    NewProbe(Vector3f(0, 0, 40), 6, 1, 1);
    NewProbe(Vector3f(0, 0, 50), 2, 1, 0);
    std::vector<float> order;
    for (const Draw& draw : RenderProbes())
        if (draw.colorWrites)
            order.push_back(draw.world.Get(2, 3));
    EXPECT_EQ(order, (std::vector<float>{50, 40, 30, 20}));
}

// No reflections shader, or no buffer: nothing drawn, the error logged.
TEST_F(DeferredReflections, FailuresLogAndDrawNothing)
{
    GpuCaps& caps = GetGpuCaps();
    const bool savedHalf = caps.supportsRenderTextureFormat[2], saved10 = caps.supportsRenderTextureFormat[8];
    {
        DeferredFrame frame(*camera, nullptr, nullptr);
        ClearLogMessageOnce();
        ConsoleCapture console;
        EXPECT_EQ(RenderDeferredReflections(camera->GetRenderLoop(), false, nullptr), nullptr);
        EXPECT_NE(console.Text().find("Failed to create deferred reflections materials"), std::string::npos);
    }
    // No temporary pool: the buffer cannot be made, its format named.
    const struct
    {
        bool hdr, half, wide;
        const char* message;
    } cases[] = {{true, true, true, "format 2"}, {false, true, true, "format 8"}, {true, false, false, "format 0"}};
    for (const auto& c : cases)
    {
        DeferredFrame frame(*camera, nullptr, material->GetShader());
        GetRenderTexturePool()->Cleanup();
        DestroyRenderTexturePool();
        caps.supportsRenderTextureFormat[2] = c.half;
        caps.supportsRenderTextureFormat[8] = c.wide;
        ClearLogMessageOnce();
        ConsoleCapture console;
        EXPECT_EQ(RenderDeferredReflections(camera->GetRenderLoop(), c.hdr, nullptr), nullptr);
        const std::string expected = std::string("Failed to create RenderTexture with ") + c.message;
        EXPECT_NE(console.Text().find(expected), std::string::npos) << c.message << console.Text();
        CreateRenderTexturePool();
    }
    EXPECT_TRUE(device.draws.empty());
    caps.supportsRenderTextureFormat[2] = savedHalf;
    caps.supportsRenderTextureFormat[8] = saved10;
}

// Which camera event ran after how many draws.
std::vector<std::pair<int, size_t>> gEvents;
StateRecordingDevice* gEventDevice = nullptr;

// An HDR camera's G-buffer has three targets of its own and the camera
// target as the fourth, which the lights add into; events 8 and 9 follow
// each other with no final pass between them. Without HDR the fourth is a
// G-buffer target and the final pass draws between the two events.
TEST_F(DeferredReflections, AnHDRCameraLightsIntoItsTargetWithoutAFinalPass)
{
    GpuCaps& caps = GetGpuCaps();
    const bool saved[3] = {caps.supportsDeferredShading, caps.hasRenderToTexture, caps.supportsHDRDeferredShading};
    bool savedFormats[kRTFormatCount];
    std::copy(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), savedFormats);
    caps.supportsDeferredShading = caps.hasRenderToTexture = true;
    // Colour, depth texture and half-float targets.
    for (int format : {0, 1, 2})
        caps.supportsRenderTextureFormat[format] = true;
    camera->SetRenderingPath(3);
    camera->SetHDR(true);
    gEventDevice = &device;
    GetCameraRenderServices().executeCommandBuffers = [](Camera&, int event) {
        if (event == 8 || event == 9)
            gEvents.emplace_back(event, gEventDevice->draws.size());
    };
    for (const bool hdr : {true, false})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        caps.supportsHDRDeferredShading = hdr;
        EXPECT_EQ(camera->GetUsingHDR(), hdr);
        DeferredFrame frame(*camera, material->GetShader(), material->GetShader());
        device.draws.clear();
        device.targets.clear();
        gEvents.clear();
        RenderObjectDataList objects;
        DeferredOutputs out;
        DeferredShadingLoop(camera->GetRenderLoop(), objects, out);
        const size_t before = gEvents.empty() ? 0 : gEvents[0].second;
        const std::vector<std::pair<int, size_t>> expected = {{8, before}, {9, before + (hdr ? 0 : 1)}};
        EXPECT_EQ(gEvents, expected);
        RenderLoop& loop = camera->GetRenderLoop();
        EXPECT_NE(loop.GetTempTexture(12), nullptr);
        EXPECT_EQ(loop.GetTempTexture(13) == nullptr, hdr);
        bool gbuffer = false;
        for (const RenderTargetSetup& setup : device.targets)
            if (setup.colorCount == 4)
            {
                gbuffer = true;
                EXPECT_EQ(setup.color[3] == device.GetBackBufferColorSurface(), hdr);
            }
        EXPECT_TRUE(gbuffer);
    }
    GetCameraRenderServices().executeCommandBuffers = nullptr;
    camera->SetHDR(false);
    camera->SetRenderingPath(0);
    caps.supportsDeferredShading = saved[0];
    caps.hasRenderToTexture = saved[1];
    caps.supportsHDRDeferredShading = saved[2];
    std::copy(std::begin(savedFormats), std::end(savedFormats), caps.supportsRenderTextureFormat);
}
} // namespace
