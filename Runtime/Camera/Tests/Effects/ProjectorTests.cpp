// Projectors: the settings' clamps, the queue they enter the renderables
// at, older stored names, and which renderers and slots one render draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Effects/EffectsTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"

namespace
{
// Creates a bare projector with no game object behind it. The caller owns it and has to end with
// DeleteSingleObject, since no fixture collects it. The cast holds because the class ID passed in
// is Projector's own.
Projector& NewProjector()
{
    return *static_cast<Projector*>(Object::CreateByClassID(Projector::kClassID, 0, kMemDefault));
}

// The stored form of older data, under the names it had then.
struct LegacyProjector
{
    // The order and names here are the stored layout, so they stay fixed even when Projector's
    // fields change. Align follows each one-byte value, so the float after it starts on an aligned
    // offset. The odd capital G in m_IsOrthoGraphic and m_OrthoGraphicSize belongs to the old
    // names and must not be tidied up: the test is about reading exactly those.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(nearClip, "m_NearClipPlane");
        transfer.Transfer(farClip, "m_FarClipPlane");
        transfer.Transfer(fieldOfView, "m_FieldOfView");
        transfer.Transfer(aspect, "m_AspectRatio");
        transfer.Transfer(orthographic, "m_IsOrthoGraphic");
        transfer.Align();
        transfer.Transfer(size, "m_OrthoGraphicSize");
    }
    PPtr<Kyvex::GameObject> gameObject;
    UInt8 enabled = 1;
    float nearClip = 1, farClip = 50, fieldOfView = 30, aspect = 2;
    bool orthographic = true;
    float size = 4;
};

// A renderer of three material slots that records the subsets it draws.
class SlotRenderer : public BaseRenderer
{
public:
    // The list holds one material instance ID per slot, with 0 for a slot without a material. Its
    // length is the slot count, so {0} makes a renderer with a single empty slot.
    SlotRenderer(int layer, std::vector<int> materials) : BaseRenderer(kRendererMesh), m_Layer(layer), m_Materials(materials) {}
    // Runs once per drawn subset, while the projector's values are still set on the device.
    // Copying the matrices here lets a test inspect them after RenderRenderable has returned; a
    // second draw overwrites the first one's copies.
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings&) override
    {
        drawn.push_back(subMesh);
        for (int i = 0; i < 3; ++i)
        {
            int index = -1;
            // Looked up by name, so matrices[i] follows the order of kProjectorMatrices: 0 is
            // _Projector, 1 is _ProjectorDistance, 2 is _ProjectorClip.
            FindBuiltinMatrix(kProjectorMatrices[i], index);
            matrices[i] = device.GetBuiltinParamValues().Matrix(index);
        }
    }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // There is no range check: index has to be below GetMaterialCount().
    int GetMaterial(int index) const override { return m_Materials[static_cast<size_t>(index)]; }
    // Empty because the tests write the transform and bounds into each VisibleNode themselves.
    void UpdateTransformInfo() override {}
    static constexpr const char* kProjectorMatrices[3] = {"_Projector", "_ProjectorDistance", "_ProjectorClip"};
    std::vector<int> drawn;
    Matrix4x4f matrices[3]; // the projector's matrices at the last draw

private:
    int m_Layer;
    std::vector<int> m_Materials;
};

// m x (p, 1): the four rows.
Vector4f Apply(const Matrix4x4f& m, const Vector3f& p)
{
    // Points are column vectors, so column 3 is the translation: a matrix with 7 at (0, 3) moves x
    // = 1 to 8. The w row is kept and not divided out, so callers of a projective matrix divide by
    // w themselves.
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    return Vector4f(out[0], out[1], out[2], out[3]);
}
} // namespace

TEST(Projector, ConsistencyClampsTheClipPlanesAndTinyValues)
{
    // Input settings on one side, the values expected after CheckConsistency on the other.
    struct Case
    {
        const char* what;
        bool orthographic;
        float nearIn, farIn, fovIn;
        float nearOut, farOut, fovOut;
    };
    // In perspective, near 0 first becomes 0.01 and far then has to lie 0.01 beyond it, giving
    // 0.02; near 5 with far 1 gives 5.01. In orthographic mode far may lie on either side of near
    // and is pushed 0.01 away only when closer than that: 1.995 against 2 goes to 1.99, while
    // equal planes go to 2.01. A field of view near zero grows to a magnitude of 1e-8 and keeps
    // its sign.
    const Case cases[] = {
        {"perspective near 0", false, 0.0f, 0.0f, 60.0f, 0.01f, 0.02f, 60.0f},
        {"perspective far below near", false, 5.0f, 1.0f, 60.0f, 5.0f, 5.01f, 60.0f},
        {"orthographic equal planes", true, 2.0f, 2.0f, 60.0f, 2.0f, 2.01f, 60.0f},
        {"orthographic far just below", true, 2.0f, 1.995f, 60.0f, 2.0f, 1.99f, 60.0f},
        {"orthographic negative near kept", true, -3.0f, 4.0f, 60.0f, -3.0f, 4.0f, 60.0f},
        {"tiny field of view", false, 0.1f, 100.0f, 1e-12f, 0.1f, 100.0f, 1e-8f},
        {"tiny negative field of view", false, 0.1f, 100.0f, -1e-12f, 0.1f, 100.0f, -1e-8f},
    };
    for (const Case& c : cases)
    {
        // Names the failing row in the output, as the expectations below are shared by the whole
        // table.
        SCOPED_TRACE(c.what);
        Projector& projector = NewProjector();
        projector.m_Orthographic = c.orthographic;
        projector.m_NearClipPlane = c.nearIn;
        projector.m_FarClipPlane = c.farIn;
        projector.m_FieldOfView = c.fovIn;
        // An aspect of exactly zero counts as positive, so every row expects +1e-8 for it.
        projector.m_AspectRatio = 0.0f;
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(projector.m_NearClipPlane, c.nearOut);
        EXPECT_FLOAT_EQ(projector.m_FarClipPlane, c.farOut);
        EXPECT_FLOAT_EQ(projector.m_FieldOfView, c.fovOut);
        EXPECT_FLOAT_EQ(projector.m_AspectRatio, 1e-8f);
        DeleteSingleObject(&projector);
    }
}

TEST(Projector, OlderDataFillsTheOrthographicFields)
{
    LegacyProjector legacy;
    Projector& projector = NewProjector();
    // Fills the new projector from a LegacyProjector record. The 4.0 and the true expected below
    // can come from the record's old-named fields, so they show that both names still reach
    // m_OrthographicSize and m_Orthographic.
    SafeReadStored(legacy, "Projector", projector);
    EXPECT_TRUE(projector.m_Orthographic);
    EXPECT_FLOAT_EQ(projector.m_OrthographicSize, 4.0f);
    EXPECT_FLOAT_EQ(projector.m_NearClipPlane, 1.0f);
    EXPECT_FLOAT_EQ(projector.m_FieldOfView, 30.0f);
    // The old record has no material field, and reading it must leave the projector without one.
    EXPECT_EQ(projector.GetMaterial(), nullptr);
    DeleteSingleObject(&projector);
}

class ProjectorDraw : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        shader = &MappedShader("Test/Projector");
    }
    // Set again for every test by SetUp; the tests build their materials on it and do not delete
    // it.
    Shader* shader = nullptr;
};

TEST_F(ProjectorDraw, TheRenderQueueFollowsTheMaterial)
{
    struct Case
    {
        int materialQueue; // 0: no material
        int queue;
    };
    // No material and queue 2000 both give 2501, while 2450 and 3000 pass through unchanged. A low
    // material queue is thus raised, but a projector can still enter before 2501. The table does
    // not pin down where between 2000 and 2450 the raising stops.
    for (const Case c : {Case{0, 2501}, Case{2000, 2501}, Case{3000, 3000}, Case{2450, 2450}})
    {
        Projector& projector = NewProjector();
        Kyvex::Material* material = nullptr;
        if (c.materialQueue != 0)
        {
            material = Kyvex::Material::CreateMaterial(*shader, 61);
            material->SetCustomRenderQueue(c.materialQueue);
            projector.SetMaterial(material);
        }
        EXPECT_EQ(projector.GetRenderQueue(), c.queue);
        // Without a render manager only GetRenderQueue is checked, and the row still passes.
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            projector.AddToManager();
            // Stays -1 if the projector is not in the list, which no row expects, so a failed
            // registration shows up as a wrong queue.
            int found = -1;
            for (const auto& [queue, renderable] : manager->GetRenderables())
                if (renderable == &projector)
                    found = queue;
            EXPECT_EQ(found, c.queue);
            // Has to come before the deletion below, or the manager's list would keep a pointer to
            // a dead projector.
            projector.RemoveFromManager();
        }
        // The projector goes first because it still refers to the material.
        DeleteSingleObject(&projector);
        if (material != nullptr)
            DeleteSingleObject(material);
    }
}

// Layer 3 is ignored; slot 1's material sets IGNOREPROJECTOR "true".
TEST_F(ProjectorDraw, IgnoredLayersAndSlotsGetNoProjection)
{
    RenderManager* manager = GetRenderManagerPtr();
    // An assertion and not an expectation, because the manager is dereferenced further down.
    ASSERT_NE(manager, nullptr);
    Kyvex::GameObject& cameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
    Kyvex::GameObject& projectorObject = CreateGameObject("projector", "Transform", "Projector", nullptr);
    Projector& projector = *projectorObject.QueryComponent<Projector>();
    Kyvex::Material* material = Kyvex::Material::CreateMaterial(*shader, 61);
    Kyvex::Material* plain = Kyvex::Material::CreateMaterial(*shader, 61);
    Kyvex::Material* ignoring = Kyvex::Material::CreateMaterial(*shader, 61);
    ignoring->SetTag(Quillform::GetShaderTagID("IGNOREPROJECTOR"), Quillform::GetShaderTagID("true"));
    projector.SetMaterial(material);
    // A bit mask by layer: 1u << 3 is 8, which ignores layer 3 and nothing else.
    projector.m_IgnoreLayers = 1u << 3;
    // Slot 0 has an ordinary material, slot 1 the one with the tag, slot 2 none. The three
    // renderers share this list, so any difference between them comes from layer or position.
    const std::vector<int> slots = {plain->GetInstanceID(), ignoring->GetInstanceID(), 0};
    SlotRenderer drawn(0, slots), ignoredLayer(3, slots), outside(0, slots);
    CullResults results;
    // The node keeps the renderer's address, so the renderer has to outlive the results. AABB
    // takes a centre and half sizes: z = 5 gives a box from 4 to 6.
    auto node = [](BaseRenderer& renderer, float z) {
        VisibleNode visible;
        visible.renderer = &renderer;
        visible.transformInfo.worldMatrix.SetIdentity();
        visible.transformInfo.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(1, 1, 1));
        return visible;
    };
    // The projector looks along its +z from the origin: 5 in front, 500 too far.
    results.visibleNodes.push_back(node(drawn, 5));
    results.visibleNodes.push_back(node(ignoredLayer, 5));
    results.visibleNodes.push_back(node(outside, 500));
    // The projector is drawn for the manager's current camera, so this has to be set before
    // RenderRenderable.
    manager->SetCurrentCamera(cameraObject.QueryComponent<Camera>());
    projector.RenderRenderable(results, GetGlobalShaderState());
    // Slot 1 is skipped for its tag. Slot 2 is drawn although it has no material, so an empty slot
    // does not count as ignoring projectors.
    EXPECT_EQ(drawn.drawn, (std::vector<int>{0, 2}));
    EXPECT_TRUE(ignoredLayer.drawn.empty());
    EXPECT_TRUE(outside.drawn.empty());
    // A camera that does not cull in the projector's layer (0) shows none of it.
    drawn.drawn.clear();
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    // ~1u clears bit 0, the projector's layer, and leaves the other 31 set.
    camera.SetCullingMask(~1u);
    projector.RenderRenderable(results, GetGlobalShaderState());
    EXPECT_TRUE(drawn.drawn.empty());
    // The full mask is put back so that the next check can fail: with layer 0 still masked,
    // nothing would be drawn whatever the material.
    camera.SetCullingMask(~0u);
    // Without its material a projector draws nothing.
    projector.SetMaterial(nullptr);
    projector.RenderRenderable(results, GetGlobalShaderState());
    EXPECT_TRUE(drawn.drawn.empty());
    // Cleared before the camera's object is destroyed, so the manager is not left pointing at it.
    manager->SetCurrentCamera(nullptr);
    results.visibleNodes.clear();
    DestroyGameObjectHierarchy(projectorObject);
    DestroyGameObjectHierarchy(cameraObject);
    for (Kyvex::Material* m : {material, plain, ignoring})
        DeleteSingleObject(m);
}

// A renderer whose vertices are world positions (identity transform), in
// front of a projector at the origin looking along +z (near 0.1, far 100):
// _Projector maps the axis to the texture's centre, _ProjectorDistance gives
// the depth over far, _ProjectorClip 0 at the near plane and 1 at the far one.
TEST_F(ProjectorDraw, TheMatricesMapVerticesIntoTheProjectorsSpace)
{
    Kyvex::GameObject& cameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
    Kyvex::GameObject& projectorObject = CreateGameObject("projector", "Transform", "Projector", nullptr);
    Projector& projector = *projectorObject.QueryComponent<Projector>();
    Kyvex::Material* material = Kyvex::Material::CreateMaterial(*shader, 61);
    // Needed for any output at all, since a projector without a material draws nothing.
    projector.SetMaterial(material);
    SlotRenderer renderer(0, {0});
    CullResults results;
    VisibleNode visible;
    visible.renderer = &renderer;
    visible.transformInfo.worldMatrix.SetIdentity();
    // Centre 50 with half size 50 spans z from 0 to 100, the whole depth range the cases below
    // probe.
    visible.transformInfo.worldAABB = AABB(Vector3f(0, 0, 50), Vector3f(1, 1, 50));
    results.visibleNodes.push_back(visible);
    GetRenderManagerPtr()->SetCurrentCamera(cameraObject.QueryComponent<Camera>());
    projector.RenderRenderable(results, GetGlobalShaderState());
    // The matrices are filled in by the draw itself, so without one the checks below would be
    // comparing unset values.
    ASSERT_EQ(renderer.drawn.size(), 1u);
    struct Case
    {
        float z, distance, clip;
    };
    // Distance is z / far, so 5 / 100 = 0.05 and the near plane gives 0.1 / 100 = 0.001. Clip is
    // (z - near) / (far - near), so 5 gives 4.9 / 99.9, about 0.049. The two agree only at the far
    // plane, which keeps a mix-up of the matrices from passing.
    for (const Case c : {Case{0.1f, 0.001f, 0}, Case{5, 0.05f, 4.9f / 99.9f}, Case{100, 1, 1}})
    {
        const Vector3f vertex(0, 0, c.z);
        // _Projector is a projective matrix, so x and y mean nothing until divided by w. The two
        // depth matrices below put their result straight into x.
        const Vector4f uv = Apply(renderer.matrices[0], vertex);
        EXPECT_NEAR(uv.x / uv.w, 0.5f, 1e-5f) << c.z;
        EXPECT_NEAR(uv.y / uv.w, 0.5f, 1e-5f) << c.z;
        EXPECT_NEAR(Apply(renderer.matrices[1], vertex).x, c.distance, 1e-5f) << c.z;
        EXPECT_NEAR(Apply(renderer.matrices[2], vertex).x, c.clip, 1e-5f) << c.z;
    }
    // Sideways the texture coordinate moves, the depths do not.
    const Vector3f aside(1, 0, 5);
    const Vector4f uv = Apply(renderer.matrices[0], aside);
    // Only the direction is checked, as the amount depends on the field of view and aspect.
    EXPECT_GT(uv.x / uv.w, 0.5f);
    EXPECT_NEAR(Apply(renderer.matrices[2], aside).x, 4.9f / 99.9f, 1e-5f);
    GetRenderManagerPtr()->SetCurrentCamera(nullptr);
    results.visibleNodes.clear();
    DestroyGameObjectHierarchy(projectorObject);
    DestroyGameObjectHierarchy(cameraObject);
    DeleteSingleObject(material);
}
