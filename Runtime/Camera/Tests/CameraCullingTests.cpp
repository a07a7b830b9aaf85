/*
 * Runs whole culls of a test camera over small scenes and checks what ends up in CullResults: the
 * visible nodes, their transforms, the LOD selections, the index lists and the callbacks made on
 * the way. Most tests place renderers along world +z, call Cull and compare the names of the
 * visible nodes; others go through RenderCameras to see whether the camera is drawn. Handlers run
 * in the middle of a cull may disable cameras or move and remove renderers, and the tests fix when
 * such changes take effect. The occlusion tests replace the Umbra interface with a stub, and load
 * it into the scene settings where static slots are needed. Global hooks, managers and callbacks
 * set by a test are shared state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Lighting/SceneSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// A camera at the origin looking down world +z (near 1, far 100) with a
// probe, and the culling run on a scheduler of two workers.
class CameraCulling : public CameraSceneTest
{
protected:
    // The base fixture sets up the scene before the scheduler and the camera are created. The near
    // and far planes are fixed here because many distances below are chosen against 1 and 100.
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        CreateJobScheduler(2);
        camera = &NewCamera("Main", 0.0f);
        camera->SetNearClipPlane(1.0f);
        camera->SetFarClipPlane(100.0f);
        AddComponentsByName(*camera->GetGameObject(), "CameraProbe", nullptr);
        probe = &Get<CameraProbe>(*camera->GetGameObject());
    }
    // The scene goes down first, while the scheduler is still there for any job that has to be
    // waited for.
    void TearDown() override
    {
        CameraSceneTest::TearDown();
        DestroyJobScheduler();
    }
    // Each renderer also gets a CameraProbe, so a test can hang a will-render handler on it. Tests
    // that need a scene without such handlers build their objects themselves.
    MeshRenderer& NewRenderer(const char* name, const Vector3f& position)
    {
        Kyvex::GameObject& gameObject = NewGameObject(name, "MeshRenderer", "CameraProbe");
        Get<Transform>(gameObject).SetPosition(position);
        return Get<MeshRenderer>(gameObject);
    }
    Camera* camera = nullptr;
    CameraProbe* probe = nullptr;
};

// Keeps the order of the visible nodes, so callers sort the names when the order does not matter
// to them. The casts hold only if every visible node is a MeshRenderer, so this must not be used
// on results that contain other kinds.
std::vector<std::string> VisibleNames(const CullResults& results)
{
    std::vector<std::string> names;
    for (const VisibleNode& node : results.visibleNodes)
        names.push_back(static_cast<MeshRenderer*>(static_cast<Renderer*>(node.renderer))->GetName());
    return names;
}
} // namespace

TEST_F(CameraCulling, VisibleRenderersAreThoseInTheFrustumAndMask)
{
    NewRenderer("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    NewRenderer("Behind", Vector3f(0.0f, 0.0f, -10.0f));
    NewRenderer("Beyond", Vector3f(0.0f, 0.0f, 150.0f));
    MeshRenderer& hidden = NewRenderer("OtherLayer", Vector3f(1.0f, 0.0f, 20.0f));
    hidden.GetGameObject()->SetLayer(4);
    // Clears bit 4 alone. The renderer on layer 4 stands at z 20, inside the frustum, so only the
    // mask can hide it.
    camera->SetCullingMask(~(1u << 4));
    CullResults results;
    camera->Cull(results);
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(VisibleNames(results), (std::vector<std::string>{"Ahead"}));
    // A renderer outside any LOD group is not fading.
    EXPECT_EQ(results.visibleNodes[0].lodFade, 0.0f);
    // No lights: nothing counted, no light job started.
    EXPECT_EQ(results.lightCategoryCounts[0] + results.lightCategoryCounts[1] + results.lightCategoryCounts[2], 0);
    EXPECT_FALSE(results.perObjectLightsFence.HasGroup());
    EXPECT_FALSE(results.directionalShadowCastersFence.HasGroup());
    EXPECT_TRUE(results.shadowCasterResults.empty());
}

TEST_F(CameraCulling, CullingFromInsideTheSameCameraIsRefused)
{
    MeshRenderer& renderer = NewRenderer("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    // Starts as true so that the check below also proves that the handler ran.
    bool innerValid = true;
    // This handler runs while the outer cull is in progress, so its Cull call finds the camera
    // already culling. The inner results must stay invalid without spoiling the outer ones.
    Get<CameraProbe>(*renderer.GetGameObject()).onWillRenderObject = [&] {
        CullResults inner;
        camera->Cull(inner);
        innerValid = inner.isValid;
    };
    ConsoleCapture capture;
    CullResults results;
    camera->Cull(results);
    EXPECT_NE(capture.Text().find("Recursive culling with the same camera is not possible."), std::string::npos);
    EXPECT_FALSE(innerValid);
    EXPECT_TRUE(results.isValid);
    // The mark that blocks recursion has to be gone afterwards, or each later cull would be
    // refused as well.
    EXPECT_FALSE(camera->IsCulling());
}

TEST_F(CameraCulling, ACameraDisabledInOnPreCullIsNotDrawnUnlessTheRenderIsManual)
{
    NewRenderer("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    // The handler stays installed for both halves of the test. The render loop must therefore look
    // at the enabled state again after the callback, not only before it.
    probe->onPreCull = [this] { camera->SetEnabled(false); };
    GetRenderManager().RenderCameras();
    EXPECT_TRUE(Drawn().empty());

    // The first half left the camera off, so it is enabled again to let the callback disable it
    // once more during the manual cull.
    camera->SetEnabled(true);
    CullResults manual;
    CameraCullingInputs inputs;
    inputs.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting;
    camera->CustomCull(inputs, manual);
    // Shows that the callback ran in the manual cull too: the results are valid although the
    // camera is off by then.
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_TRUE(manual.isValid);
    EXPECT_EQ(VisibleNames(manual), (std::vector<std::string>{"Ahead"}));
}

TEST_F(CameraCulling, LayerDistancesArePlanarFromTheFarBaseOrSphericalAsGiven)
{
    Get<Transform>(*camera->GetGameObject()).SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    float distances[Camera::kLayerCount] = {};
    // Only layer 3 has a distance of its own. The zero of the other layers means that none is set,
    // and the planar case then falls back to the far clip.
    distances[3] = 50.0f;
    camera->SetLayerCullDistances(distances);
    SceneCullingParameters planar;
    camera->CalculateCullingParameters(planar);
    // The far base is -dot(position, backward axis) = 5 for a camera at z 5.
    EXPECT_EQ(planar.layerCullMode, kLayerCullPlanar);
    EXPECT_FLOAT_EQ(planar.layerCullDistances[0], 5.0f + 100.0f);
    EXPECT_FLOAT_EQ(planar.layerCullDistances[3], 5.0f + 50.0f);
    EXPECT_EQ(planar.cullingPlaneCount, 6);

    camera->SetLayerCullSpherical(true);
    SceneCullingParameters spherical;
    camera->CalculateCullingParameters(spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullSpherical);
    // Spherical distances are measured from the camera itself, so the base of 5 is not added. A
    // layer without a distance stays at 0 here and does not take the far clip.
    EXPECT_EQ(spherical.layerCullDistances[0], 0.0f);
    EXPECT_EQ(spherical.layerCullDistances[3], 50.0f);
}

// A projection of its own with the far plane at 20 on a camera whose far
// clip is 100: with the implicit view culling reaches the camera's far clip;
// with an explicit world-to-camera matrix (the same view) the projection's
// own far plane culls.
TEST_F(CameraCulling, AnExplicitViewCullsWithTheProjectionsOwnNearAndFarPlanes)
{
    NewRenderer("Near", Vector3f(0.0f, 0.0f, 10.0f));
    NewRenderer("Beyond20", Vector3f(0.0f, 0.0f, 30.0f));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 20.0f);
    camera->SetProjectionMatrix(projection);
    // The implicit view has to come first, because the explicit matrix stays on the camera once it
    // is set.
    for (const bool explicitView : {false, true})
    {
        // The matrix is the one the camera already has, so the view does not move. What changes is
        // only that it now counts as explicit, which brings in the projection's far plane at 20
        // and drops the renderer at z 30.
        if (explicitView)
            camera->SetWorldToCameraMatrix(Matrix4x4f(camera->GetWorldToCameraMatrix()));
        CullResults results;
        camera->Cull(results);
        std::vector<std::string> names = VisibleNames(results);
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected =
            explicitView ? std::vector<std::string>{"Near"} : std::vector<std::string>{"Beyond20", "Near"};
        EXPECT_EQ(names, expected) << explicitView;
    }
}

TEST_F(CameraCulling, APlanarLayerDistanceCullsBeyondIt)
{
    NewRenderer("Near", Vector3f(0.0f, 0.0f, 40.0f));
    MeshRenderer& far = NewRenderer("Far", Vector3f(0.0f, 0.0f, 60.0f));
    NewRenderer("FarDefault", Vector3f(0.0f, 0.0f, 70.0f));
    far.GetGameObject()->SetLayer(3);
    MeshRenderer& nearOnLayer = NewRenderer("NearOnLayer", Vector3f(0.0f, 0.0f, 45.0f));
    nearOnLayer.GetGameObject()->SetLayer(3);
    float distances[Camera::kLayerCount] = {};
    // Layer 3 ends at 50, so its renderer at 60 is culled and the one at 45 stays. The renderer at
    // 70 is on the default layer, which has no distance and reaches the far clip of 100.
    distances[3] = 50.0f;
    camera->SetLayerCullDistances(distances);
    CullResults results;
    camera->Cull(results);
    std::vector<std::string> names = VisibleNames(results);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FarDefault", "Near", "NearOnLayer"}));
}

TEST_F(CameraCulling, ARendererMovedInOnWillRenderObjectIsDrawnAtItsNewPlace)
{
    MeshRenderer& renderer = NewRenderer("Mover", Vector3f(0.0f, 0.0f, 10.0f));
    CameraProbe& mover = Get<CameraProbe>(*renderer.GetGameObject());
    int calls = 0;
    mover.onWillRenderObject = [&] {
        ++calls;
        // The move happens after the renderer was found visible at z 10, so the transform data
        // must be copied to the nodes after the handlers have run.
        Get<Transform>(*renderer.GetGameObject()).SetPosition(Vector3f(2.0f, 0.0f, 12.0f));
    };
    // Enough others that the transform data is copied by several jobs.
    for (int i = 0; i < 3000; ++i)
        NewRenderer("Still", Vector3f(float(i % 5), 0.0f, 20.0f + float(i % 50)));
    CullResults results;
    camera->Cull(results);
    EXPECT_EQ(calls, 1);
    // The other renderers stand between z 20 and 69, inside the far clip, so all 3000 of them and
    // the mover are expected.
    ASSERT_EQ(results.visibleNodes.size(), 3001u);
    // The mover is compared with the place set in its handler. The others are compared with their
    // renderer's own transform data, which catches nodes that received another renderer's copy.
    for (const VisibleNode& node : results.visibleNodes)
    {
        const Vector3f expected = node.renderer == &renderer
                                      ? Vector3f(2.0f, 0.0f, 12.0f)
                                      : static_cast<Renderer*>(node.renderer)->GetTransformInfo().worldMatrix.GetPosition();
        EXPECT_EQ(node.transformInfo.worldMatrix.GetPosition(), expected);
        EXPECT_GE(expected.z, 12.0f);
    }
}

// Without OnWillRenderObject handlers the visible-node jobs copy the
// transform data themselves: the nodes still come in scene order, each with
// its renderer's place as of the cull.
TEST_F(CameraCulling, WithoutScriptsTheVisibleNodeJobsCopyTheTransformsInSceneOrder)
{
    std::vector<Transform*> transforms;
    for (int i = 0; i < 3000; ++i)
    {
        // No CameraProbe is added here, because a will-render handler would send the cull down the
        // other path.
        Kyvex::GameObject& gameObject = NewGameObject("Plain", "MeshRenderer");
        transforms.push_back(&Get<Transform>(gameObject));
        transforms.back()->SetPosition(Vector3f(float(i % 5), 0.0f, 20.0f + float(i % 50)));
    }
    // The first cull brings the transform data up to date, so that the second one has to notice
    // the moves made below.
    CullResults warmUp;
    camera->Cull(warmUp);
    // Moves every seventh renderer, 429 of the 3000, which mixes moved and unmoved ones throughout
    // the lists that the jobs work on.
    for (int i = 0; i < 3000; i += 7) // moved since: refreshed before culling
        transforms[size_t(i)]->SetPosition(Vector3f(-1.0f, 1.0f, 30.0f + float(i % 3)));
    CullResults results;
    camera->Cull(results);
    // An empty list confirms that the cull took the path without handlers, which is the one under
    // test.
    EXPECT_TRUE(results.willRenderObjectRenderers.empty());
    ASSERT_EQ(results.visibleNodes.size(), 3000u);
    // Starts below the first valid handle, 0. Strictly rising handles prove both the scene order
    // and that no node appears twice.
    int lastHandle = -1;
    for (const VisibleNode& node : results.visibleNodes)
    {
        auto* renderer = static_cast<MeshRenderer*>(static_cast<Renderer*>(node.renderer));
        EXPECT_GT(renderer->GetSceneHandle(), lastHandle);
        lastHandle = renderer->GetSceneHandle();
        EXPECT_EQ(node.transformInfo.worldMatrix.GetPosition(),
                  Get<Transform>(*renderer->GetGameObject()).GetPosition());
    }
}

TEST_F(CameraCulling, ACameraDisabledInOnWillRenderObjectIsNotDrawnAndItsResultsWaitForTheirJobs)
{
    MeshRenderer& renderer = NewRenderer("Trigger", Vector3f(0.0f, 0.0f, 10.0f));
    // The camera goes off when its visible renderers are already known but before it is drawn, so
    // the render loop has results to drop. The fillers give that cull more nodes to work on.
    Get<CameraProbe>(*renderer.GetGameObject()).onWillRenderObject = [this] { camera->SetEnabled(false); };
    for (int i = 0; i < 50; ++i)
        NewRenderer("Filler", Vector3f(float(i % 7) - 3.0f, 0.0f, 5.0f + float(i)));
    GetRenderManager().RenderCameras();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_FALSE(camera->GetEnabled());
}

namespace
{
// Time is moved by hand. The variable sits at namespace scope so that the lambda given to SetClock
// can read it without a capture.
double gLODClock = 0.0;
}

// Three LODs of heights 0.6, 0.3 and 0.1 of an object of size 1 seen by a
// 60-degree camera switch at 1.443, 2.887 and 8.660 units.
TEST_F(CameraCulling, LODGroupShowsTheLevelOfTheCameraDistance)
{
    CameraLODData::SetClock([] { return gLODClock; });
    camera->SetFov(60.0f);
    // Keeps near clipping out of play at the closest distance, 1.4 units, so that the LOD choice
    // alone decides what is visible.
    camera->SetNearClipPlane(0.1f);
    std::vector<LOD> lods;
    // A level of height h holds up to the distance size / (2 * h * tan 30°). For 0.6 that is 1 /
    // (1.2 * 0.5774) = 1.443.
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer& renderer = NewRenderer(("LOD" + std::to_string(i)).c_str(), Vector3f(0.0f, 0.0f, 0.0f));
        LODRenderer entry;
        entry.renderer.SetInstanceID(renderer.GetInstanceID());
        lods.push_back(LOD{heights[i], 0.0f, {entry}});
    }
    Kyvex::GameObject& groupObject = NewGameObject("Group", "LODGroup", nullptr);
    LODGroup& group = Get<LODGroup>(groupObject);
    group.SetLODs(lods);
    group.AwakeAfterLoad(0);
    // The distances lie just inside the end of each level: 1.4 before 1.443, 2.8 before 2.887 and
    // 8.6 before 8.660. At 9.0 the last level has ended and nothing is shown.
    const struct
    {
        float distance;
        std::vector<std::string> visible;
    } cases[] = {{1.4f, {"LOD0"}}, {2.8f, {"LOD1"}}, {8.6f, {"LOD2"}}, {9.0f, {}}};
    for (const auto& c : cases)
    {
        // Time moves on before each cull, as it would between frames.
        gLODClock += 0.1;
        Get<Transform>(*camera->GetGameObject()).SetPosition(Vector3f(0.0f, 0.0f, -c.distance));
        CullResults results;
        camera->Cull(results);
        EXPECT_EQ(VisibleNames(results), c.visible) << c.distance;
    }
    // The clock is global, so it is given back before other tests run.
    CameraLODData::SetClock(nullptr);
}

namespace
{
// The terrain module: hands out its tree manager for every camera.
class TreeManagers : public ITerrainManager
{
public:
    // Writes only its own slot, and only if the caller's array reaches that far. The count of
    // calls lets the test tell whether the module was asked at all.
    void CollectTreeLODData(Camera&, LODGroupManager** managers, size_t count) override
    {
        ++calls;
        if (size_t(trees.GetManagerIndex()) < count)
            managers[trees.GetManagerIndex()] = &trees;
    }
    LODGroupManager trees{kMemRenderer};
    int calls = 0;
};

TEST_F(CameraCulling, EachLODGroupManagerSelectsForTheCameraAtItsManagerIndex)
{
    TreeManagers terrain;
    LODGroupManager unused(kMemRenderer); // a number handed out without a manager for the camera
    SetITerrainManager(&terrain);
    // The list starts with a wrong entry in slot 0, so the collection has to resize it and
    // overwrite what it held.
    std::vector<LODGroupManager*> managers(1, &terrain.trees);
    CollectLODGroupManagers(*camera, managers, kCollectLODGroupManagersWithoutTerrain);
    EXPECT_EQ(managers.size(), GetLODGroupManagerIndexCount());
    EXPECT_EQ(managers[0], &GetLODGroupManager());
    EXPECT_EQ(terrain.calls, 0);
    // With the terrain left out, even the slot of the existing tree manager must be null.
    for (size_t i = 1; i < managers.size(); ++i)
        EXPECT_EQ(managers[i], nullptr) << i;
    CollectLODGroupManagers(*camera, managers, 0);
    EXPECT_EQ(terrain.calls, 1);
    EXPECT_EQ(managers[size_t(terrain.trees.GetManagerIndex())], &terrain.trees);
    EXPECT_EQ(managers[size_t(unused.GetManagerIndex())], nullptr);

    CullResults results;
    camera->Cull(results);
    // The module is unregistered before the ASSERT below, which can leave the test and so destroy
    // the local terrain object.
    SetITerrainManager(nullptr);
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    ASSERT_EQ(parameters.lodSelectionCount, GetLODGroupManagerIndexCount());
    // The parameters point into storage owned by the results, so they must not be used after the
    // results are gone.
    EXPECT_EQ(parameters.lodSelections, results.lodSelections.data());
    const LODSelection& own = parameters.lodSelections[0];
    const LODSelection& trees = parameters.lodSelections[terrain.trees.GetManagerIndex()];
    const LODSelection& none = parameters.lodSelections[unused.GetManagerIndex()];
    EXPECT_EQ(own.count, GetLODGroupManager().GetRecordCount());
    EXPECT_NE(own.masks, nullptr);
    EXPECT_EQ(trees.count, 1u); // its reserved record only
    EXPECT_NE(trees.masks, nullptr);
    EXPECT_NE(trees.masks, own.masks);
    // An index without a manager still has an entry, an empty one, so that the selections can be
    // indexed by manager number without gaps.
    EXPECT_EQ(none.masks, nullptr);
    EXPECT_EQ(none.count, 0u);
    // Culling left data for this camera in the tree manager, and it is dropped while both still
    // exist.
    terrain.trees.RemoveCamera(camera);
}
} // namespace

namespace
{
// Occlusion data of `userIDs.size()` objects whose user IDs name entries of
// the scene settings' object array; no portals, no queries.
class OcclusionObjects : public IUmbra
{
public:
    explicit OcclusionObjects(std::vector<int> userIDs) : m_UserIDs(std::move(userIDs)) {}
    // Gives out the object's own address as an opaque token. The overrides below ignore their tome
    // argument, so it only has to be non-null.
    const Umbra::Tome* Tome() const { return reinterpret_cast<const Umbra::Tome*>(this); }

    const Umbra::Tome* LoadTome(const uint8_t*, size_t) override { return nullptr; }
    void UnloadTome(const Umbra::Tome*) override {}
    size_t GetTomeSize(const Umbra::Tome*) override { return 0; }
    int GetObjectCount(const Umbra::Tome*) override { return static_cast<int>(m_UserIDs.size()); }
    // The IDs are returned as given, including ones that match no entry of the object array; it is
    // up to the scene rebuild to turn those into empty slots.
    int GetObjectUserID(const Umbra::Tome*, int object) override { return m_UserIDs[size_t(object)]; }
    Umbra::ShadowCasterWorkBuffer* CreateShadowCasterWorkBuffer() override { return nullptr; }
    void DestroyShadowCasterWorkBuffer(Umbra::ShadowCasterWorkBuffer*) override {}
    Umbra::OcclusionBuffer* GetOcclusionBuffer(Umbra::Visibility*) override { return nullptr; }
    Umbra::Visibility* CreateVisibility(const Umbra::Tome*, int32_t*, MemLabelIdentifier) override { return nullptr; }
    void DestroyVisibility(Umbra::Visibility*, int, MemLabelIdentifier) override {}
    void SetPortalState(const Umbra::Tome*, uint32_t*, int, bool) override {}
    uint32_t* CreateGateStates() override { return nullptr; }
    void CullLights(OcclusionLightCullingRecord&, const JobBlockRange&) override {}
    int CullShadowCasters(OcclusionShadowCullingRecord&, JobBlockRange&, int) override { return 0; }
    void MergeVisibility(SceneCullingOutput&, const Umbra::Tome*, Umbra::Visibility* const*, int) override {}
    bool QueryVisibility(Umbra::Visibility*, const SceneCullingParameters&, uint32_t, int, int) override { return true; }
    int QueryShadowCasterRegion(Umbra::ShadowCasterWorkBuffer*, const Umbra::Visibility*, const SceneCullingParameters&,
                                const Vector3f&, const Vector3f*, int) override
    {
        return 0;
    }
    void TestBoxes(const AABB*, const Umbra::OcclusionBuffer*, IndexList&) override {}
    void TestSpheres(const Sphere*, const Umbra::OcclusionBuffer*, int, int, uint8_t*, uint8_t, bool) override {}

private:
    std::vector<int> m_UserIDs;
};

// The scene settings of a scene with occlusion data over the renderers.
class CameraCullingWithOcclusionData : public CameraCulling
{
protected:
    // The order matters: the rebuild reads object counts and user IDs through the Umbra interface
    // and looks up renderers in the settings' array. It therefore comes last, after both are in
    // place and the renderers have been updated.
    void Load(OcclusionObjects& occlusion, const std::vector<Renderer*>& objects)
    {
        SetIUmbra(&occlusion);
        settings.SetUmbraTome(occlusion.Tome());
        for (Renderer* renderer : objects)
            settings.GetPVSObjectsArray().push_back(PPtr<Renderer>(renderer));
        GetManagerContext().SetManager(kSceneSettingsSlot, &settings);
        Renderer::UpdateAllRenderers(true);
        GetRendererScene().RequestRebuild();
        GetRendererScene().RebuildIfNeeded();
    }
    void TearDown() override
    {
        // The settings are a member of the fixture, so the global slot must let go of them before
        // they are destroyed. The Umbra interface stays registered through the rebuild, since the
        // old occlusion data is only dropped there.
        GetManagerContext().SetManager(kSceneSettingsSlot, nullptr);
        GetRendererScene().RequestRebuild(); // drops the occlusion data and the empty slots
        GetRendererScene().RebuildIfNeeded();
        SetIUmbra(nullptr);
        CameraCulling::TearDown();
    }
    // Writes one character for each node as long as the names are single letters, so a position in
    // the string equals a node index. An empty slot shows as a dash.
    std::string Nodes() const
    {
        std::string names;
        const RendererScene& scene = GetRendererScene();
        for (int i = 0; i < scene.GetNodeCount(); ++i)
        {
            const BaseRenderer* renderer = scene.GetNodes()[i].renderer;
            names += renderer == nullptr ? "-" : static_cast<const MeshRenderer*>(renderer)->GetName();
        }
        return names;
    }
    SceneSettings settings{kMemBaseObject, 0};
};
} // namespace

// Objects 0-2 name renderers C, A and none (user ID 5 is past the array):
// the first three nodes are C, A and an empty slot, the rest dynamic. The
// camera culls both; a static renderer that leaves the scene keeps its slot
// empty and comes back as a dynamic node until the next rebuild.
TEST_F(CameraCullingWithOcclusionData, StaticSlotsFollowTheOcclusionData)
{
    std::vector<Renderer*> renderers;
    for (const char* name : {"A", "B", "C", "D"})
        renderers.push_back(&NewRenderer(name, Vector3f(0.0f, 0.0f, 10.0f)));
    // The stub produces no visibility data, so the camera has to cull the static nodes without it.
    camera->SetOcclusionCulling(false);
    // The array below holds A, B and C, so ID 2 names C, 0 names A and 5 names nothing. B and D
    // are left over as dynamic nodes, which makes 3 + 2 = 5 nodes in all.
    OcclusionObjects occlusion({2, 0, 5});
    Load(occlusion, {renderers[0], renderers[1], renderers[2]});
    RendererScene& scene = GetRendererScene();
    EXPECT_EQ(scene.GetStaticNodeCount(), 3);
    EXPECT_EQ(Nodes().substr(0, 3), "CA-");
    EXPECT_EQ(scene.GetDynamicNodeCount(), 2);
    for (int i = 0; i < scene.GetNodeCount(); ++i)
    {
        // A static node stands at the index of its occlusion object, while dynamic nodes have no
        // object and carry -1.
        EXPECT_EQ(scene.GetNodes()[i].occlusionIndex, i < 3 ? i : -1);
        if (const BaseRenderer* renderer = scene.GetNodes()[i].renderer)
        {
            EXPECT_EQ(renderer->GetSceneHandle(), i);
        }
    }

    {
        CullResults results; // defers removals while it lives
        camera->Cull(results);
        std::vector<std::string> names = VisibleNames(results);
        EXPECT_EQ(names.size(), 4u);
        // Static nodes come first and in slot order. The order of the two dynamic ones behind them
        // is left open.
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), (std::vector<std::string>{"C", "A"}));
        // Three static nodes but two visible: the empty slot must not be listed.
        EXPECT_EQ(results.sceneCullingOutput.lists[kStaticRenderers].size, 2);
        for (Renderer* renderer : renderers)
            EXPECT_TRUE(renderer->IsVisibleInScene()) << renderer->GetName();
    }

    // The results above are gone, so the removal takes effect at once. The slot is left empty and
    // not filled with another node, since the static positions have to keep matching the occlusion
    // objects.
    static_cast<MeshRenderer*>(renderers[2])->SetEnabled(false); // C leaves slot 0
    EXPECT_EQ(Nodes().substr(0, 3), "-A-");
    static_cast<MeshRenderer*>(renderers[2])->SetEnabled(true);
    // The update brings the enabled renderer back into the scene. It is appended at the end, and
    // slot 0 stays empty until the rebuild assigns the static slots anew.
    Renderer::UpdateAllRenderers(true);
    EXPECT_EQ(Nodes().substr(0, 3), "-A-");
    EXPECT_EQ(Nodes().back(), 'C');
    scene.RequestRebuild();
    scene.RebuildIfNeeded();
    EXPECT_EQ(Nodes().substr(0, 3), "CA-");
    EXPECT_EQ(scene.GetNodeCount(), 5);
}

// Two objects naming one renderer: the second gets an empty slot of its
// own, so every static node stands for its object.
TEST_F(CameraCullingWithOcclusionData, AnObjectNamingAClaimedRendererGetsAnEmptySlot)
{
    Renderer& a = NewRenderer("A", Vector3f(0.0f, 0.0f, 10.0f));
    // Objects 0 and 1 both name A, and -1 names nothing. The first claim wins, so the nodes read
    // "A--", and A does not appear a second time as a dynamic node.
    OcclusionObjects occlusion({0, 0, -1});
    Load(occlusion, {&a});
    EXPECT_EQ(Nodes(), "A--");
    EXPECT_EQ(GetRendererScene().GetStaticNodeCount(), 3);
    EXPECT_EQ(GetRendererScene().GetDynamicNodeCount(), 0);
}

// Occlusion data whose visibility output writes into the static list it is
// given.
class OcclusionVisibilityObjects : public OcclusionObjects
{
public:
    using OcclusionObjects::OcclusionObjects;
    // Remembers the index array it is given so that the test can compare addresses. The returned
    // pointer is again only a non-null token, which marks that an occlusion output exists.
    Umbra::Visibility* CreateVisibility(const Umbra::Tome*, int32_t* indices, MemLabelIdentifier) override
    {
        given = indices;
        return reinterpret_cast<Umbra::Visibility*>(this);
    }
    int32_t* given = nullptr;
};

// With occlusion data the static list is the occlusion output's own (of its
// object count) and the list allocation leaves it; without, it is allocated
// like the other groups, for their node counts.
TEST(CullResultsLists, TheStaticListBelongsToTheOcclusionOutputWhenThereIsOne)
{
    OcclusionVisibilityObjects occlusion({0, 1, 2});
    SetIUmbra(&occlusion);
    for (const bool withOcclusion : {true, false})
    {
        CullResults results;
        // Each group gets a different count, so a list sized for the wrong group would show up.
        for (int g = 0; g < kCullingNodeGroupCount; ++g)
            results.sceneCullParameters.nodeLists[g].count = 10 + g;
        // This has to come before the list allocation, which must know whether the occlusion
        // output has already supplied the static list.
        PrepareOcclusionVisibility(results, withOcclusion ? occlusion.Tome() : nullptr);
        AllocateVisibleIndexLists(results);
        const IndexList* lists = results.sceneCullingOutput.lists;
        if (withOcclusion)
        {
            ASSERT_NE(occlusion.given, nullptr);
            EXPECT_EQ(lists[kStaticRenderers].indices, occlusion.given);
            // The capacity is the object count of 3 and not the node count of 10, which shows that
            // the allocation left this list alone.
            EXPECT_EQ(lists[kStaticRenderers].capacity, 3);
        }
        else
        {
            EXPECT_EQ(results.sceneCullingOutput.visibility, nullptr);
            EXPECT_EQ(lists[kStaticRenderers].capacity, 10);
        }
        // Starts at 1 because group 0 is the static one, checked above. The other groups are
        // allocated for their node counts in both cases.
        for (int g = 1; g < kCullingNodeGroupCount; ++g)
            EXPECT_EQ(lists[g].capacity, 10 + g) << g;
    }
    // The results of both rounds have been destroyed inside the loop by now, so they could still
    // reach the interface while they were cleaned up.
    SetIUmbra(nullptr);
}

// Renderers a will-render script disables wait in the scene (skipped by
// culling) until the camera has rendered.
TEST_F(CameraCulling, RemovalsDuringTheCullApplyAfterTheCameraRendered)
{
    MeshRenderer& trigger = NewRenderer("Trigger", Vector3f(0.0f, 0.0f, 10.0f));
    MeshRenderer& first = NewRenderer("First", Vector3f(0.0f, 0.0f, 20.0f));
    MeshRenderer& second = NewRenderer("Second", Vector3f(0.0f, 0.0f, 30.0f));
    int nodesWhileDrawn = 0;
    // The hook draws nothing; the test is only about when the removals are carried out.
    GetRenderManagerHooks().renderCamera = [](Camera&, CullResults&, int) {};
    Get<CameraProbe>(*trigger.GetGameObject()).onWillRenderObject = [&] {
        first.SetEnabled(false);
        second.SetEnabled(false);
        // Read after both renderers were disabled: a count of 3 shows that their nodes are still
        // in place during the cull.
        nodesWhileDrawn = GetRendererScene().GetNodeCount();
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(nodesWhileDrawn, 3);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 1);
    EXPECT_TRUE(GetRendererScene().GetPendingRemovals().empty());
    // The one renderer left must hold the handle of the one node left, so handles and nodes still
    // agree after the removals.
    EXPECT_EQ(trigger.GetSceneHandle(), 0);
}

// Renderers a script removes while the camera draws (after its cull, as
// OnPreRender does) keep their nodes until the camera is done: the cull's
// lists still name the nodes they named.
TEST_F(CameraCulling, RemovalsWhileTheCameraDrawsApplyAfterIt)
{
    NewRenderer("Kept", Vector3f(0.0f, 0.0f, 10.0f));
    MeshRenderer& first = NewRenderer("First", Vector3f(0.0f, 0.0f, 20.0f));
    MeshRenderer& second = NewRenderer("Second", Vector3f(0.0f, 0.0f, 30.0f));
    // The hook below captures nothing and reaches the test's data through these statics. They
    // outlive the test, so they are set afresh before each use.
    static MeshRenderer* gFirst;
    static MeshRenderer* gSecond;
    static std::vector<std::string> gNamedWhileDrawn;
    static int gNodesWhileDrawn;
    gFirst = &first;
    gSecond = &second;
    gNamedWhileDrawn.clear();
    gNodesWhileDrawn = 0;
    GetRenderManagerHooks().renderCamera = [](Camera&, CullResults& results, int) {
        gFirst->SetEnabled(false);
        gSecond->SetEnabled(false);
        gNodesWhileDrawn = GetRendererScene().GetNodeCount();
        // The visible list holds positions in the node list, not renderers. If a removal had
        // shifted or cleared nodes while the camera draws, these lookups would give other names or
        // a null renderer.
        const SceneNodeList& nodes = results.sceneCullParameters.nodeLists[kDynamicRenderers];
        const IndexList& visible = results.sceneCullingOutput.lists[kDynamicRenderers];
        for (int32_t k = 0; k < visible.size; ++k)
            gNamedWhileDrawn.push_back(
                static_cast<MeshRenderer*>(static_cast<Renderer*>(nodes.nodes[visible.indices[k]].renderer))->GetName());
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(gNodesWhileDrawn, 3);
    std::sort(gNamedWhileDrawn.begin(), gNamedWhileDrawn.end());
    EXPECT_EQ(gNamedWhileDrawn, (std::vector<std::string>{"First", "Kept", "Second"}));
    // Once the camera is done, the two held-back removals are applied and only "Kept" remains.
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 1);
    EXPECT_TRUE(GetRendererScene().GetPendingRemovals().empty());
}

namespace
{
// Records what the last callback received and how many callbacks there were.
struct TypeListCall
{
    std::vector<BaseRenderer*> renderers;
    Camera* camera = nullptr;
    int calls = 0;
};
// Global because the callback is a plain function with no state of its own; the tests reset it
// before they use it.
TypeListCall gMeshCall;
// The assignment replaces the earlier list, so a call with a count of zero leaves the record
// empty. The renderers are copied, as the array belongs to the caller.
void OnVisibleMeshes(BaseRenderer* const* renderers, uint32_t count, Camera* camera)
{
    gMeshCall.renderers.assign(renderers, renderers + count);
    gMeshCall.camera = camera;
    ++gMeshCall.calls;
}
} // namespace

// A renderer type's after-culling list gets that type's visible renderers
// and the camera; types whose list is empty are not gathered at all.
TEST_F(CameraCulling, RendererTypeListsGetTheirTypesVisibleRenderers)
{
    MeshRenderer& ahead = NewRenderer("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    NewRenderer("Behind", Vector3f(0.0f, 0.0f, -10.0f));
    Matrix4x4f at;
    at.SetTranslate(Vector3f(0.0f, 0.0f, 10.0f));
    // Adds a visible renderer that is not a scene MeshRenderer component, to show that the type
    // lists leave such intermediate ones out.
    AddMeshIntermediateRendererWithBounds(at, nullptr, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 0, 1, true, 0,
                                          camera);
    gMeshCall = TypeListCall();
    CullResults before;
    camera->Cull(before);
    EXPECT_EQ(gMeshCall.calls, 0);
    dynamic_array<BaseRenderer*> byType[GlobalCallbacks::kRendererTypeCount];
    // Nobody is registered yet, so the gathering must leave every type empty even though a mesh is
    // visible.
    GatherRenderersForTypeCallbacks(before.sceneCullingOutput, before.sceneCullParameters.nodeLists, byType);
    for (const auto& renderers : byType)
        EXPECT_TRUE(renderers.empty());

    auto& meshes = GlobalCallbacks::Get().afterCullingOfType[kRendererMesh];
    meshes.Register(OnVisibleMeshes);
    CullResults results;
    camera->Cull(results);
    // Gathered while the callback is still registered, because the registration decides which
    // types are collected at all.
    GatherRenderersForTypeCallbacks(results.sceneCullingOutput, results.sceneCullParameters.nodeLists, byType);
    meshes.Unregister(OnVisibleMeshes);
    EXPECT_EQ(gMeshCall.calls, 1);
    EXPECT_EQ(gMeshCall.renderers, std::vector<BaseRenderer*>{&ahead});
    EXPECT_EQ(gMeshCall.camera, camera);
    for (int t = 0; t < GlobalCallbacks::kRendererTypeCount; ++t)
        EXPECT_EQ(byType[t].size(), t == kRendererMesh ? 1u : 0u) << t; // the intermediate one is not gathered
    // Both the mesh and the intermediate renderer are visible, so the latter is missing from the
    // type list because of its kind and not because it was culled.
    EXPECT_EQ(results.visibleNodes.size(), 2u);
}

// A listener of a renderer type hears of every cull, also one that sees
// none of its renderers: it learns that nothing of its type is visible.
TEST_F(CameraCulling, ARendererTypeListIsCalledWhenNoneOfItsTypeIsVisible)
{
    NewRenderer("Behind", Vector3f(0.0f, 0.0f, -10.0f));
    gMeshCall = TypeListCall();
    gMeshCall.renderers.push_back(nullptr); // must be replaced by the empty list
    auto& meshes = GlobalCallbacks::Get().afterCullingOfType[kRendererMesh];
    meshes.Register(OnVisibleMeshes);
    CullResults results;
    camera->Cull(results);
    meshes.Unregister(OnVisibleMeshes);
    // One call with an empty list, not zero calls: a listener can rely on being told when its last
    // visible renderer has gone.
    EXPECT_EQ(gMeshCall.calls, 1);
    EXPECT_TRUE(gMeshCall.renderers.empty());
    EXPECT_EQ(gMeshCall.camera, camera);
    EXPECT_TRUE(results.visibleNodes.empty());
}
