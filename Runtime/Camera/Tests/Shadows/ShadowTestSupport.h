/*
 * Sets up a scene with one shadowed light on top of the deferred fixture and runs the shadow-map
 * job on it. A test adds its boxes with AddCaster, then calls Cull, which makes the light, fills
 * the camera's shadow record and schedules caster culling over those boxes; Begin then starts the
 * map from the results. The order matters, because Cull hands the culling raw pointers into the
 * box lists. All of it lives in the fixture's members until TearDown releases the culling results.
 */
#pragma once
// The shadow-map tests' fixture: the deferred fixture's camera (origin,
// looking along +z, 0.3..100) with box casters drawn with a material that
// has a shadow-caster pass (or one that has none) in the dynamic node
// list, one shadowed light and its caster culling.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Tests/DeferredTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"

// A renderer of one world box drawn with one material.
// A renderer of one world box drawn with one material; each draw logs its
// name and the device's forced cull mode then.
class MaterialBoxRenderer : public BaseRenderer
{
public:
    // The log is kept by reference and must outlive the renderer.
    MaterialBoxRenderer(const AABB& box, int material, std::vector<std::string>& log, std::string name)
        : BaseRenderer(kRendererMesh), m_Material(material), m_Log(log), m_Name(std::move(name))
    {
        m_TransformInfo.worldAABB = m_TransformInfo.localAABB = box;
        // No transform stands behind the box: the flags are cleared and UpdateTransformInfo does
        // nothing, so the bounds given here stay.
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(GfxDevice& device, int, const VertexChannelBindings&) override
    {
        // With the name "caster" and a forced cull mode of 1 the entry reads "caster cull 1".
        m_Log.push_back(m_Name + " cull " + std::to_string(device.GetForceCullMode()));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int GetMaterial(int) const override { return m_Material; }
    void UpdateTransformInfo() override {}
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }

private:
    int m_Material;
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

class ShadowMapJobTest : public DeferredLights
{
protected:
    void SetUp() override
    {
        DeferredLights::SetUp();
        // The shadow-caster pass is the second one, so it has to be found by its LightMode tag and
        // not taken as the first pass.
        Shader& caster = NewShader("Shader \"Test/Caster\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } " +
                                   Pass("Tags { \"LightMode\" = \"ForwardBase\" }") +
                                   Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }");
        Shader& plain = NewShader("Shader \"Test/NoCaster\" { SubShader { " + Pass("") + "} }");
        casterMaterial = Kyvex::Material::CreateMaterial(caster, 0);
        plainMaterial = Kyvex::Material::CreateMaterial(plain, 0);
        Track(*casterMaterial);
        Track(*plainMaterial);
        // Fixed limits, so that what is derived from them does not depend on the machine running
        // the tests.
        settings.device.videoMemoryMB = 512.0f;
        settings.device.maxRenderBufferSize = settings.device.maxCubeMapSize = 4096;
        // Cull copies this flag into the camera's record and Begin passes the settings on, so a
        // test that wants the stable fit sets it before Cull.
        settings.stableFit = false;
    }
    void TearDown() override
    {
        // The results are released one by one before the list is cleared and before the base
        // fixture goes down.
        for (ShadowCasterCullResult& result : results.shadowCasterResults)
            ReleaseShadowCasterCullResult(result);
        results.shadowCasterResults.clear();
        DeferredLights::TearDown();
    }

    // Entry i of renderers, nodes and bounds is the same box. The bounds are copied here, so a
    // later change to the renderer's box does not reach the culling. The returned reference
    // survives further calls, since the list owns the renderers by pointer.
    MaterialBoxRenderer& AddCaster(const Vector3f& centre, Kyvex::Material* drawnWith, const char* name = "caster")
    {
        renderers.push_back(std::make_unique<MaterialBoxRenderer>(AABB(centre, Vector3f(1, 1, 1)),
                                                                 drawnWith->GetInstanceID(), drawLog, name));
        SceneNode node;
        node.renderer = renderers.back().get();
        nodes.push_back(node);
        bounds.push_back(renderers.back()->GetTransformInfo().worldAABB);
        return *renderers.back();
    }

    // The camera's shadow record, the light's caster culling and its culled-light record.
    CulledLight& Cull(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        // Meant for one call per test: the result slot and the light index below are fixed at 0,
        // while the light is appended to the list.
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
        // Refreshed after position, rotation, range and angle are set, because the culled record
        // below reads the light's world position.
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
        // These are raw pointers and a size taken now: with three boxes the list covers three. A
        // box added after this is not in it and may move the arrays it points to.
        parameters.nodeLists[kDynamicRenderers] = SceneNodeList{bounds.data(), nodes.data(), nodes.size()};

        CulledLight& culled = lights.lights.emplace_back();
        culled.light = &light;
        culled.lightType = type;
        culled.position = light.GetWorldPosition();
        culled.range = light.GetRange();
        // A fixed rectangle, not computed from the light, so it stays the same wherever a test
        // places the light.
        culled.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        // The links run both ways: the light names result slot 0, and slot 0 names light 0.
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

    // The default visible box reaches z = 40, the shadow distance set in Cull. The caller must
    // release the returned header, for which HeaderPtr serves; null is passed on when no map was
    // begun.
    ShadowMapJobHeader* Begin(const CulledLight& light, const MinMaxAABB& visible = MinMaxAABB(Vector3f(-30, -2, 0),
                                                                                              Vector3f(30, 2, 40)))
    {
        ShadowMapJobHeader* header = BeginShadowMap(results, light, visible, settings);
        // Waits for the job so that the caller can read what it wrote; a header without a job
        // group has nothing to wait for.
        if (header != nullptr && header->jobFence.HasGroup())
            SyncJobFence(header->jobFence);
        return header;
    }

    // Gives the header back through Release instead of delete. A unique_ptr does not call its
    // deleter on null, so a null from Begin can be wrapped too.
    struct Released
    {
        void operator()(ShadowMapJobHeader* header) const { header->Release(); }
    };
    using HeaderPtr = std::unique_ptr<ShadowMapJobHeader, Released>;

    Kyvex::Material* casterMaterial = nullptr;
    Kyvex::Material* plainMaterial = nullptr;
    // Declared before the renderers, which refer to it, so it is destroyed after them.
    std::vector<std::string> drawLog;
    std::vector<std::unique_ptr<MaterialBoxRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CulledLightSet lights;
    CullResults results;
    ShadowMapSettings settings;
};

// Shines down and forward (+z).
inline const Quaternionf kShadowTestSunRotation = EulerToQuaternion(Vector3f(1.2f, 0.0f, 0.0f));
