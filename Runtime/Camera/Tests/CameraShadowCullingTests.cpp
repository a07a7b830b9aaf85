#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"

namespace
{
// A camera at the origin looking down +z (near 0.3, far 100) on a
// scheduler of three workers, with shadows on (distance 40) and a device
// that can draw them.
class CameraShadowCulling : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        CreateJobScheduler(3);
        camera = &NewCamera("Main", 0.0f);
        camera->SetNearClipPlane(0.3f);
        camera->SetFarClipPlane(100.0f);
        QualitySetting level;
        level.shadows = 2;
        level.shadowDistance = 40.0f;
        quality.SetLevels({level}, 0);
        m_SavedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
        GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
        GpuCaps& caps = GetGpuCaps();
        m_SavedCaps = {caps.hasNativeShadowMap, caps.hasRenderToTexture, caps.hasRenderToCubemap,
                       caps.npotRenderTextureSupport};
        caps.hasNativeShadowMap = caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
        caps.npotRenderTextureSupport = 2;
    }
    void TearDown() override
    {
        CameraSceneTest::TearDown();
        GetManagerContext().SetManager(kQualitySettingsSlot, m_SavedQuality);
        GpuCaps& caps = GetGpuCaps();
        caps.hasNativeShadowMap = m_SavedCaps.nativeShadowMap;
        caps.hasRenderToTexture = m_SavedCaps.renderToTexture;
        caps.hasRenderToCubemap = m_SavedCaps.renderToCubemap;
        caps.npotRenderTextureSupport = m_SavedCaps.npotRenderTextures;
        DestroyJobScheduler();
    }
    MeshRenderer& NewRenderer(const char* name, const Vector3f& position)
    {
        Kyvex::GameObject& gameObject = NewGameObject(name, "MeshRenderer");
        Get<Transform>(gameObject).SetPosition(position);
        return Get<MeshRenderer>(gameObject);
    }
    Light& NewShadowedLight(int type, const Vector3f& position, const Quaternionf& rotation, int shadows)
    {
        Kyvex::GameObject& gameObject = NewGameObject("light", "Light");
        Get<Transform>(gameObject).SetPosition(position);
        Get<Transform>(gameObject).SetRotation(rotation);
        Light& light = Get<Light>(gameObject);
        light.SetType(type);
        light.SetRange(20.0f);
        ShadowSettings settings = light.GetShadows();
        settings.type = shadows;
        light.SetShadows(settings);
        return light;
    }
    std::vector<std::string> CasterNames(const CullResults& results, const Light& light) const
    {
        std::vector<std::string> names;
        for (const CulledLight& culled : results.lights.lights)
        {
            if (culled.light != &light || culled.shadowCullIndex < 0)
                continue;
            const ShadowCasterCullResult& casters = results.shadowCasterResults[size_t(culled.shadowCullIndex)];
            EXPECT_EQ(casters.lightIndex, &culled - results.lights.lights.data());
            for (int l = 0; l < kCullingNodeGroupCount; ++l)
                for (int32_t k = 0; k < casters.lists[l].size; ++k)
                {
                    const SceneNode& node = results.sceneCullParameters.nodeLists[l].nodes[casters.lists[l].indices[k]];
                    names.push_back(static_cast<MeshRenderer*>(static_cast<Renderer*>(node.renderer))->GetName());
                }
        }
        return names;
    }

    Camera* camera = nullptr;
    QualitySettings quality{kMemBaseObject, kCreateObjectDefault};

private:
    Object* m_SavedQuality = nullptr;
    struct
    {
        bool nativeShadowMap, renderToTexture, renderToCubemap;
        int npotRenderTextures;
    } m_SavedCaps{};
};

// Two shadowed lights (a sun shining down and forward, a point light) and
// one without shadows: each shadowed light gets its caster record, culled
// on the workers; the unshadowed one none.
TEST_F(CameraShadowCulling, EachShadowedLightCullsItsCasters)
{
    NewRenderer("Near", Vector3f(0, 0, 10));
    NewRenderer("Far", Vector3f(0, 0, 80));       // beyond the shadow distance
    NewRenderer("Above", Vector3f(0, 8, 12));     // out of view: only the sun throws its shadow into it
    NewRenderer("Beside", Vector3f(300, 0, 10));  // nowhere near
    const Light& sun = NewShadowedLight(kLightDirectional, Vector3f(), EulerToQuaternion(Vector3f(1.0f, 0, 0)), 1);
    const Light& point = NewShadowedLight(kLightPoint, Vector3f(0, 2, 9), Quaternionf::identity(), 2);
    const Light& plain = NewShadowedLight(kLightPoint, Vector3f(1, 1, 12), Quaternionf::identity(), 0);
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_TRUE(results.sceneCullParameters.cullShadowCasters);
    ASSERT_EQ(results.shadowCasterResults.size(), 2u);
    for (ShadowCasterCullResult& casters : results.shadowCasterResults)
        FinishShadowCasterCulling(casters, results.sceneCullParameters.nodeLists);
    EXPECT_EQ(CasterNames(results, sun), (std::vector<std::string>{"Above", "Near"})); // in node order
    // A light inside the view throws nothing from outside it into the view.
    EXPECT_EQ(CasterNames(results, point), (std::vector<std::string>{"Near"}));
    EXPECT_TRUE(CasterNames(results, plain).empty());
    // The sun, and both point lights on screen.
    EXPECT_EQ(1, results.lightCategoryCounts[0]);
    EXPECT_EQ(2, results.lightCategoryCounts[1]);
    EXPECT_EQ(0, results.lightCategoryCounts[2]);
}

// The vertex-lit path draws no shadows: the shadowed sun keeps its record,
// but nothing is culled for it, and the shadowed point light gets none.
TEST_F(CameraShadowCulling, TheVertexLitPathCullsNoCasters)
{
    NewRenderer("Near", Vector3f(0, 0, 10));
    const Light& sun = NewShadowedLight(kLightDirectional, Vector3f(), EulerToQuaternion(Vector3f(1.0f, 0, 0)), 1);
    NewShadowedLight(kLightPoint, Vector3f(0, 2, 9), Quaternionf::identity(), 2);
    camera->SetRenderingPath(0);
    CullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_EQ(results.shadowCasterResults.size(), 1u);
    const ShadowCasterCullResult& casters = results.shadowCasterResults[0];
    EXPECT_EQ(&sun, results.lights.lights[size_t(casters.lightIndex)].light);
    EXPECT_FALSE(casters.fence.HasGroup());
    EXPECT_TRUE(CasterNames(results, sun).empty());
}

// Without shadows in the quality level nothing is culled for shadows.
TEST_F(CameraShadowCulling, NoShadowsInTheQualityLevelCullsNoCasters)
{
    NewRenderer("Near", Vector3f(0, 0, 10));
    NewShadowedLight(kLightDirectional, Vector3f(), EulerToQuaternion(Vector3f(1.0f, 0, 0)), 1);
    QualitySetting level;
    level.shadows = 0;
    quality.SetLevels({level}, 0);
    CullResults results;
    camera->Cull(results);
    EXPECT_FALSE(results.sceneCullParameters.cullShadowCasters);
    EXPECT_TRUE(results.shadowCasterResults.empty());
}

// A shadow service that only answers whether it collects screen-space masks.
struct MaskCapabilityService : ShadowMapService
{
    bool screenSpace = false;
    ShadowMapJobHeader* BeginShadowMap(CullResults&, const CulledLight&, const MinMaxAABB&) override { return nullptr; }
    bool RenderShadowMap(ShadowMapJobHeader&, CachedShadowMap&) override { return false; }
    RenderTexture* CollectScreenSpaceShadows(const CulledLight&, const CachedShadowMap&) override { return nullptr; }
    void SetCascadeShaderState(const CachedShadowMap&) override {}
    void ReleaseJob(ShadowMapJobHeader*) override {}
    bool SupportsScreenSpaceShadows() const override { return screenSpace; }
};

// With masks the forward pass takes shadows exactly when a directional
// shadow can be collected; without them (OpenGL ES) any shadowed light will
// do, but an oblique projection or no shadow distance still turns them off.
TEST_F(CameraShadowCulling, ForwardShadowsWithAndWithoutScreenSpaceMasks)
{
    struct Case
    {
        bool screenSpace;
        uint8_t directionalShadows;
        bool oblique;
        float shadowDistance;
        bool collects, forward;
    };
    const Case cases[] = {
        {true, 1, false, 40.0f, true, true},   {true, 0, false, 40.0f, false, false},
        {false, 1, false, 40.0f, false, true}, {false, 0, false, 40.0f, false, true},
        {false, 1, true, 40.0f, false, false}, {false, 1, false, 0.0f, false, false},
    };
    ShadowMapService* saved = GetShadowMapService();
    MaskCapabilityService service;
    SetShadowMapService(&service);
    for (const Case& c : cases)
    {
        service.screenSpace = c.screenSpace;
        QualitySetting level;
        level.shadows = 2;
        level.shadowDistance = c.shadowDistance;
        quality.SetLevels({level}, 0);
        camera->ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera->GetProjectionMatrix();
            projection[2] = 0.25f;
            camera->SetProjectionMatrix(projection);
        }
        CullResults results;
        results.hasDirectionalShadows = c.directionalShadows;
        EXPECT_EQ(camera->CanCollectScreenSpaceShadows(results), c.collects)
            << c.screenSpace << int(c.directionalShadows) << c.oblique << c.shadowDistance;
        EXPECT_EQ(camera->ConsidersForwardShadows(results), c.forward)
            << c.screenSpace << int(c.directionalShadows) << c.oblique << c.shadowDistance;
    }
    SetShadowMapService(saved);
}
} // namespace
