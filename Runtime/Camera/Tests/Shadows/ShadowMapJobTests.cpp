#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Tests/DeferredTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"

namespace
{
// A renderer of one world box drawn with one material.
class MaterialBoxRenderer : public BaseRenderer
{
public:
    MaterialBoxRenderer(const AABB& box, int material) : BaseRenderer(kRendererMesh), m_Material(material)
    {
        m_TransformInfo.worldAABB = m_TransformInfo.localAABB = box;
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(GfxDevice&, int, const VertexChannelBindings&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int GetMaterial(int) const override { return m_Material; }
    void UpdateTransformInfo() override {}

private:
    int m_Material;
};

// The deferred fixture's camera (origin, looking along +z, 0.3..100) with
// casters in the dynamic node list, one light and its caster culling.
class ShadowMapJobTest : public DeferredLights
{
protected:
    void SetUp() override
    {
        DeferredLights::SetUp();
        Shader& caster = NewShader("Shader \"Test/Caster\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } " +
                                   Pass("Tags { \"LightMode\" = \"ForwardBase\" }") +
                                   Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }");
        Shader& plain = NewShader("Shader \"Test/NoCaster\" { SubShader { " + Pass("") + "} }");
        casterMaterial = Kyvex::Material::CreateMaterial(caster, 0);
        plainMaterial = Kyvex::Material::CreateMaterial(plain, 0);
        Track(*casterMaterial);
        Track(*plainMaterial);
        settings.device.videoMemoryMB = 512.0f;
        settings.device.maxRenderBufferSize = settings.device.maxCubeMapSize = 4096;
        settings.stableFit = false;
    }
    void TearDown() override
    {
        for (ShadowCasterCullResult& result : results.shadowCasterResults)
            ReleaseShadowCasterCullResult(result);
        results.shadowCasterResults.clear();
        DeferredLights::TearDown();
    }

    void AddCaster(const Vector3f& centre, Kyvex::Material* drawnWith)
    {
        renderers.push_back(std::make_unique<MaterialBoxRenderer>(AABB(centre, Vector3f(1, 1, 1)),
                                                                 drawnWith->GetInstanceID()));
        SceneNode node;
        node.renderer = renderers.back().get();
        nodes.push_back(node);
        bounds.push_back(renderers.back()->GetTransformInfo().worldAABB);
    }

    // The camera's shadow record, the light's caster culling and its culled-light record.
    CulledLight& Cull(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        Kyvex::GameObject& gameObject = NewGameObject("shadowed", "Light");
        Light& light = Get<Light>(gameObject);
        light.SetType(type);
        light.SetRange(30.0f);
        light.SetSpotAngle(60.0f);
        ShadowSettings shadows = light.GetShadows();
        shadows.type = 1;
        light.SetShadows(shadows);
        Get<Transform>(gameObject).SetPosition(position);
        Get<Transform>(gameObject).SetRotation(rotation);
        light.UpdateTransformCache();
        light.UpdateDerivedValues();

        CameraShadowCullSource source;
        source.camera = camera;
        source.cameraToWorld = camera->GetCameraToWorldMatrix();
        source.worldToCamera = camera->GetWorldToCameraMatrix();
        source.projection = camera->GetProjectionMatrix();
        source.fieldOfView = camera->GetFov();
        source.aspect = camera->GetAspect();
        source.nearClip = camera->GetNear();
        source.farClip = camera->GetFar();
        source.eyePos = source.cameraToWorld.GetPosition();
        source.viewWidth = source.viewHeight = 256.0f;
        source.qualityShadowDistance = 40.0f;
        source.stableFit = settings.stableFit;
        source.sceneCullParams = &results.sceneCullParameters;
        PrepareCameraShadowCulling(source, results.shadowCullInfo);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.cullShadowCasters = 1;
        parameters.nodeLists[kDynamicRenderers] = SceneNodeList{bounds.data(), nodes.data(), nodes.size()};

        CulledLight& culled = lights.lights.emplace_back();
        culled.light = &light;
        culled.lightType = type;
        culled.position = light.GetWorldPosition();
        culled.range = light.GetRange();
        culled.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        culled.shadowCullIndex = 0;
        results.shadowCasterResults.resize_initialized(1);
        results.shadowCasterResults[0].lightIndex = 0;
        ShadowCasterCullingSet& set = results.shadowCasterCulling;
        set.info = &results.shadowCullInfo;
        set.lights = &lights;
        set.results = results.shadowCasterResults.data();
        set.count = 1;
        ScheduleShadowCasterCulling(0, 1, parameters, set);
        return culled;
    }

    ShadowMapJobHeader* Begin(const CulledLight& light, const MinMaxAABB& visible = MinMaxAABB(Vector3f(-30, -2, 0),
                                                                                              Vector3f(30, 2, 40)))
    {
        ShadowMapJobHeader* header = BeginShadowMap(results, light, visible, settings);
        if (header != nullptr && header->jobFence.HasGroup())
            SyncJobFence(header->jobFence);
        return header;
    }

    struct Released
    {
        void operator()(ShadowMapJobHeader* header) const { header->Release(); }
    };
    using HeaderPtr = std::unique_ptr<ShadowMapJobHeader, Released>;

    Kyvex::Material* casterMaterial = nullptr;
    Kyvex::Material* plainMaterial = nullptr;
    std::vector<std::unique_ptr<MaterialBoxRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CulledLightSet lights;
    CullResults results;
    ShadowMapSettings settings;
};

const Quaternionf kDown = EulerToQuaternion(Vector3f(1.2f, 0.0f, 0.0f)); // shines down and forward (+z)

TEST_F(ShadowMapJobTest, NothingDrawnOrNoCasterGivesNoMap)
{
    AddCaster(Vector3f(0, 0, 10), plainMaterial); // culled, but casts with no pass
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    EXPECT_EQ(BeginShadowMap(results, sun, MinMaxAABB(), settings), nullptr);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr); // a culled caster: the map is set up ...
    EXPECT_TRUE(header->casters.empty()); // ... and drawn empty
    settings.qualityShadows = 0;
    EXPECT_EQ(Begin(sun), nullptr);
}

TEST_F(ShadowMapJobTest, CastersWithAShadowPassAreGatheredWithTheirPasses)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    AddCaster(Vector3f(2, 0, 12), plainMaterial);
    AddCaster(Vector3f(-2, 0, 14), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->casters.size(), 2u);
    EXPECT_EQ(header->casters[0].sourceIndex, 0);
    EXPECT_EQ(header->casters[1].sourceIndex, 2);
    EXPECT_EQ(header->casters[1].firstPass, 1u);
    EXPECT_EQ(header->passes[0].material, casterMaterial);
    EXPECT_EQ(header->passes[0].shader, casterMaterial->GetShader());
    EXPECT_EQ(header->cascadeCount, 1);
    for (const ShadowCasterEntry& caster : header->casters)
        EXPECT_EQ(caster.cascadeMask, 1); // one cascade, close fit
    EXPECT_TRUE(header->cascades[0].valid);
    EXPECT_EQ(header->casterBounds.m_Min.x, -3.0f);
    EXPECT_EQ(header->casterBounds.m_Max.x, 1.0f);
}

// With a replacement shader, a material casts only through a replacement
// sub-shader whose tag value matches its own.
TEST_F(ShadowMapJobTest, AReplacementWithoutAMatchingTagCastsNothing)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    Shader& replacement = NewShader("Shader \"Test/Replacement\" { SubShader { Tags { \"RenderType\" = \"Other\" } " +
                                    Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }");
    results.shadowCullInfo.replacementShader = &replacement;
    results.shadowCullInfo.replacementTag = Quillform::GetShaderTagID("RenderType");
    HeaderPtr header(Begin(sun));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->casters.empty());
}

TEST_F(ShadowMapJobTest, TwoAndFourCascadesTileTheMap)
{
    AddCaster(Vector3f(0, 0, 1.5f), casterMaterial);
    AddCaster(Vector3f(0, 0, 30), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    settings.screenSpaceShadows = true;
    const struct
    {
        int cascades, columns, rows;
    } cases[] = {{2, 2, 1}, {4, 2, 2}};
    for (const auto& c : cases)
    {
        settings.qualityCascades = c.cascades;
        HeaderPtr header(Begin(sun));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->cascadeCount, c.cascades);
        EXPECT_EQ(header->cascadeColumns, c.columns);
        EXPECT_EQ(header->cascadeRows, c.rows);
        EXPECT_EQ(header->width, header->height * (c.cascades == 2 ? 2 : 1));
        EXPECT_EQ(header->tileWidth, header->width / c.columns);
        // The near caster sits in the first cascade, the far one only in later ones.
        EXPECT_TRUE(header->casters[0].cascadeMask & 1) << c.cascades;
        EXPECT_FALSE(header->casters[1].cascadeMask & 1) << c.cascades;
    }
}

TEST_F(ShadowMapJobTest, SpotAndPointLightsGetTheirMatrices)
{
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& spot = Cull(kLightSpot, Vector3f(0, 5, 5), kDown);
    HeaderPtr header(Begin(spot));
    ASSERT_NE(header, nullptr);
    const SpotShadowMatrices expected = ComputeSpotShadowMatrices(
        spot.light->GetWorldPosition(), header->lightRotation, spot.light->GetSpotAngle(), spot.light->GetRange());
    EXPECT_EQ(std::memcmp(header->worldToShadow[0].m_Data, expected.worldToShadow.m_Data, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(header->format, kShadowMapFormatShadowMap);
    EXPECT_FALSE(header->isCube);

    lights.lights.clear();
    for (ShadowCasterCullResult& result : results.shadowCasterResults)
        ReleaseShadowCasterCullResult(result);
    settings.device.prefersPackedPointShadows = true;
    const CulledLight& point = Cull(kLightPoint, Vector3f(0, 3, 10), Quaternionf::identity());
    HeaderPtr cube(Begin(point));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->isCube);
    EXPECT_EQ(cube->format, kShadowMapFormatARGB32);
    const CubeShadowMatrices faces = ComputeCubeShadowMatrices(point.light->GetWorldPosition(), point.light->GetRange());
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(std::memcmp(cube->cubeViews[f].m_Data, faces.views[f].m_Data, sizeof(Matrix4x4f)), 0) << f;
}

// The job reads the casters' bounds and renderers from its header: a node
// array grown or reordered after BeginShadowMap does not reach it.
TEST_F(ShadowMapJobTest, TheJobReadsBoundsCopiedOnTheMainThread)
{
    CreateJobScheduler(2);
    AddCaster(Vector3f(0, 0, 10), casterMaterial);
    const CulledLight& sun = Cull(kLightDirectional, Vector3f(0, 10, 0), kDown);
    ShadowMapJobHeader* header = BeginShadowMap(results, sun, MinMaxAABB(Vector3f(-30, -2, 0), Vector3f(30, 2, 40)),
                                                settings);
    ASSERT_NE(header, nullptr);
    bounds[0] = AABB(Vector3f(500, 500, 500), Vector3f(1, 1, 1)); // a script moved the scene's arrays
    nodes[0].renderer = nullptr;
    SyncJobFence(header->jobFence);
    ASSERT_EQ(header->casters.size(), 1u);
    EXPECT_EQ(header->casters[0].bounds.m_Center, Vector3f(0, 0, 10));
    EXPECT_EQ(header->casterSources[0].renderer, renderers[0].get());
    header->Release();
    DestroyJobScheduler();
}
} // namespace
