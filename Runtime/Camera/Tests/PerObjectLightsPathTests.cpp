// Which renderers get light lists in the light pre-pass and deferred
// paths: only those the path cannot draw (transparent materials, shaders
// without a sub-shader for the path); an opaque pre-pass renderer gets an
// empty list. Deferred passes are never built, so in the deferred path
// every renderer is drawn forward and gets its lights.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Tests/Effects/EffectsTestSupport.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/Material.h"

namespace
{
class MaterialRenderer : public BaseRenderer
{
public:
    explicit MaterialRenderer(std::vector<int> materials) : BaseRenderer(kRendererMesh), m_Materials(materials) {}
    void Render(GfxDevice&, int, const VertexChannelBindings&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    int GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    void UpdateTransformInfo() override {}

private:
    std::vector<int> m_Materials;
};

class PerObjectLightsPath : public EffectsTest
{
protected:
    void TearDown() override
    {
        for (Kyvex::Material* material : materials)
            DeleteSingleObject(material);
        EffectsTest::TearDown();
    }
    int MaterialWithPass(const char* lightMode, int queue = -1)
    {
        Shader& shader = NewShader("Shader \"Test/Path" + std::to_string(materials.size()) + "\" { SubShader { " +
                                   QuillformTesting::SimplePass(std::string("Tags { \"LightMode\" = \"") +
                                                                lightMode + "\" }") +
                                   "} }");
        materials.push_back(Kyvex::Material::CreateMaterial(shader, 61));
        if (queue >= 0)
            materials.back()->SetCustomRenderQueue(queue);
        return materials.back()->GetInstanceID();
    }
    std::vector<Kyvex::Material*> materials;
};

TEST_F(PerObjectLightsPath, OnlyRenderersThePathCannotDrawGetLights)
{
    const int deferred = MaterialWithPass("Deferred");
    const int prePass = MaterialWithPass("PrePassBase");
    const int transparentPrePass = MaterialWithPass("PrePassBase", 3000);
    const int forward = MaterialWithPass("ForwardBase");
    struct Case
    {
        std::vector<int> materials;
        int path;
        bool needsLights;
    };
    const Case cases[] = {
        {{prePass}, 2, false},
        {{prePass, prePass}, 2, false},
        {{prePass, forward}, 2, true},      // one material the path cannot draw
        {{transparentPrePass}, 2, true},    // drawn forward after the pre-pass
        {{deferred}, 3, true},              // a deferred pass is never built
        {{prePass}, 3, true},
        {{prePass}, 1, true},               // forward and vertex lit: always
        {{prePass}, 0, true},
        {{0}, 2, true},                     // no material: the default shader
    };
    for (const Case& c : cases)
        EXPECT_EQ(RendererNeedsPerObjectLights(MaterialRenderer(c.materials), c.path), c.needsLights)
            << c.path << " " << c.materials.size();

    // Through the lists: the opaque deferred renderer's list is empty.
    MaterialRenderer opaque({prePass}), mixed({prePass, forward});
    TransformInfo transform;
    transform.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    CulledLightSet set;
    CulledLight light;
    light.lightType = kLightPoint;
    light.range = 10.0f;
    light.brightness = 1.0f;
    light.cullingMask = ~0u;
    light.bounds = AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    light.offScreen = true;
    set.lights.push_back(light);
    const LightListRenderer renderers[2] = {{&opaque, &transform}, {&mixed, &transform}};
    PerRendererLightListInputs inputs;
    inputs.renderingPath = 2;
    dynamic_array<uint32_t> offsets;
    dynamic_array<LightPair> pairs;
    uint8_t touched[2] = {7, 7};
    JobFence fence;
    SchedulePerRendererLightLists(fence, inputs, renderers, 2, set, offsets, pairs, touched);
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[1] - offsets[0], 0u);
    EXPECT_EQ(touched[0], 0);
    EXPECT_EQ(offsets[2] - offsets[1], 1u);
    EXPECT_EQ(touched[1], 1);
}
} // namespace
