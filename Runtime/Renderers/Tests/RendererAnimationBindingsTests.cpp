/*
 * Checks how animation curves reach renderers: a property's text is turned into a packed
 * attribute, the attribute is bound to one renderer, and values are then set and read through the
 * bound curve. The fixture registers the bindings with a fake animation module and the tests fetch
 * them from it by class ID and binding type. Material slots, material properties and sprites each
 * have their own binding. Property tests build materials from shader text, so the shader helper
 * has to be set up before the first material and torn down after the last is deleted.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"

namespace
{
// Shaders made from text for the test's materials.
class ShaderScope : public QuillformTesting::RuntimeShaderTest
{
public:
    // The test base class leaves TestBody pure virtual. The empty body lets ShaderScope be created
    // as an ordinary member instead of run as a test.
    void TestBody() override {}
    using RuntimeShaderTest::NewShader;
    using RuntimeShaderTest::SetUp;
    using RuntimeShaderTest::TearDown;
};

// The realtime-GI module: records the emission colours it is given.
class FakeGI : public IEnlighten
{
public:
    // Answers true for every renderer and keeps the colours in call order, so a test can tell both
    // whether and when one was sent.
    bool SetRendererEmission(Kyvex::Component& renderer, const ColorRGBAf& color) override
    {
        emissions.push_back(color);
        return true;
    }
    std::vector<ColorRGBAf> emissions;
};

// Owns the fake module and the shader helper. GoogleTest runs SetUp and TearDown for this fixture
// only, so a test that needs shaders calls those of the helper itself.
class RendererAnimationBindingsTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // The class initialisation ran without a module: register again with one.
        SetIAnimation(&animation);
        CleanupRendererAnimationBindings();
        CleanupSpriteRendererAnimationBinding();
        RegisterRendererAnimationBindings();
        RegisterSpriteRendererAnimationBinding();
        // The module is needed only while registering. The bindings stay reachable through the
        // fake's own table, and no global pointer to this fixture's member is left behind.
        SetIAnimation(nullptr);
    }
    void TearDown() override
    {
        // Unregisters while the fake module still exists, since it is a member that dies with the
        // fixture.
        CleanupRendererAnimationBindings();
        CleanupSpriteRendererAnimationBinding();
        RendererTest::TearDown();
    }
    // at() throws for a pair that was never registered, so a missing binding fails the test
    // instead of reading a null pointer. The pairs in use are 25 with 21 for material slots, 25
    // with 22 for material properties, and 212 with 23 for sprites.
    const IAnimationBinding& Binding(int classID, int type) { return *animation.registered.at({classID, type}); }
    Kyvex::Material& NewMaterial(const char* floatName, float value)
    {
        // The shader has a single float property, whose default becomes the material's value. For
        // "_Glossiness" and 0.25 the block reads _Glossiness ("f", Float) = 0.250000.
        const std::string text = std::string("Shader \"Test/") + floatName + "\" { Properties { " + floatName +
                           " (\"f\", Float) = " + std::to_string(value) + " } SubShader { " +
                           QuillformTesting::SimplePass("") + "} }";
        Kyvex::Material* material = Kyvex::Material::CreateMaterial(shaders.NewShader(text), 0);
        // The ID is kept rather than the pointer, so DeleteMaterials can skip a material that is
        // already gone.
        m_Materials.push_back(material->GetInstanceID());
        return *material;
    }
    // Called by the test itself before shaders.TearDown(), so that no material outlives the shader
    // it was made from.
    void DeleteMaterials()
    {
        for (int id : m_Materials)
            if (Object* object = FindLoadedObject(id))
                DeleteSingleObject(object);
    }

    FakeAnimation animation;
    ShaderScope shaders;

private:
    std::vector<int> m_Materials;
};

// Runs a table of property texts through GenerateBinding alone, with no renderer involved.
TEST_F(RendererAnimationBindingsTest, AttributeTextsBindOrAreRefused)
{
    ASSERT_EQ(animation.registered.size(), 3u);
    struct Row
    {
        int classID, type;
        const char* text;
        bool objectReference;
        bool accepted;
        uint32_t attribute; // checked when accepted; bits 0-27 come from the name hash
    };
    // Bits 28-29 hold the component (r or x is 0, a or w is 3) and bits 30-31 the kind of
    // property. That leaves 28 bits for the name hash, which must not reach into them.
    const uint32_t colorA = 3u << 28 | kMaterialPropertyColor << 30;
    const uint32_t vectorY = 1u << 28 | kMaterialPropertyVector << 30;
    const uint32_t floatKind = kMaterialPropertyFloat << 30;
    // Refused are a component of two letters, an unknown or empty one, a missing "material."
    // prefix, and a reference flag that does not suit the property. In slot texts a negative index
    // or a missing bracket is refused, while data[x], with no digits to read, binds slot 0.
    const Row rows[] = {
        {25, 22, "material._Color.a", false, true, colorA | ComputePropertyNameHash("_Color")},
        {25, 22, "material._Offset.y", false, true, vectorY | ComputePropertyNameHash("_Offset")},
        {25, 22, "material._Glossiness", false, true, floatKind | ComputePropertyNameHash("_Glossiness")},
        {25, 22, "material._Color.ab", false, false, 0},
        {25, 22, "material._Color.q", false, false, 0},
        {25, 22, "material._Color.", false, false, 0},
        {25, 22, "material._Glossiness", true, false, 0},
        {25, 22, "_Glossiness", false, false, 0},
        {25, 21, "m_Materials.Array.data[2]", false, false, 0},
        {25, 21, "m_Materials.Array.data[2]", true, true, 2},
        {25, 21, "m_Materials.Array.data[x]", true, true, 0},
        {25, 21, "m_Materials.Array.data[-1]", true, false, 0},
        {25, 21, "m_Materials.Array.data[-5]", true, false, 0},
        {25, 21, "m_Materials.Array.data[3", true, false, 0},
        {212, 23, "m_Sprite", true, true, 0},
        {212, 23, "m_Sprite", false, false, 0},
    };
    for (const Row& row : rows)
    {
        // Preset to a value no row expects, so a binding that accepts a text without writing the
        // attribute is noticed.
        uint32_t attribute = 0xDEAD;
        EXPECT_EQ(Binding(row.classID, row.type).GenerateBinding(row.text, row.objectReference, attribute), row.accepted)
            << row.text << " reference " << row.objectReference;
        if (row.accepted)
        {
            EXPECT_EQ(attribute, row.attribute) << row.text;
        }
    }
}

TEST_F(RendererAnimationBindingsTest, MaterialSlotsAreSetOnlyWithinTheList)
{
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    // Valid slots are 0 and 1, so the index 2 used below is the first one past the end.
    renderer.SetMaterialCount(2);
    const IAnimationBinding& binding = Binding(25, 21);
    uint32_t attribute = 0, bound = 0;
    // Accepted although the slot does not exist, because the text is parsed without a renderer.
    // The range matters only when a value is set or read.
    ASSERT_TRUE(binding.GenerateBinding("m_Materials.Array.data[2]", true, attribute));
    EXPECT_EQ(binding.BindValue(renderer, attribute, bound), kMaterialValueType);
    // Past the end, the write must change nothing and must not grow the list; reading the same
    // slot gives 0.
    binding.SetObjectReferenceValue({bound, &renderer}, 4242);
    EXPECT_EQ(renderer.GetMaterial(0), 0);
    EXPECT_EQ(renderer.GetMaterial(1), 0);
    EXPECT_EQ(binding.GetObjectReferenceValue({bound, &renderer}), 0);
    // The bound value of a slot curve is simply the slot's index, so 1 can be given directly. 4242
    // is just a number to store and read back.
    binding.SetObjectReferenceValue({1, &renderer}, 4242);
    EXPECT_EQ(binding.GetObjectReferenceValue({1, &renderer}), 4242);
}

TEST_F(RendererAnimationBindingsTest, PropertyValuesComeFromTheBlockThenTheFirstMaterialThatHasThem)
{
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    shaders.SetUp();
    // Slot 0 stays empty and slot 1 has a material without the property, so the lookup must pass
    // over both to find 0.25 in slot 2.
    renderer.SetMaterialCount(3);
    renderer.SetMaterialUnchecked(NewMaterial("_Other", 1.0f).GetInstanceID(), 1);
    renderer.SetMaterialUnchecked(NewMaterial("_Glossiness", 0.25f).GetInstanceID(), 2);
    const IAnimationBinding& binding = Binding(25, 22);
    uint32_t attribute = 0, bound = 0;
    ASSERT_TRUE(binding.GenerateBinding("material._Glossiness", false, attribute));
    EXPECT_EQ(binding.BindValue(renderer, attribute, bound), kFloatValueType);
    // Binding replaces the name hash in the low bits with the index of the property name, which
    // later reads and writes use for the lookup.
    EXPECT_EQ(bound & kMaterialPropertyMask, uint32_t(FastPropertyName::GetOrCreateIndex("_Glossiness")));
    const AnimationBoundCurve curve{bound, &renderer};
    EXPECT_EQ(binding.GetFloatValue(curve), 0.25f) << "slot 0 empty, slot 1 without it";
    // Writes to the renderer's property block and leaves the material alone; the block then hides
    // the material's 0.25.
    binding.SetFloatValue(curve, 0.75f);
    EXPECT_EQ(binding.GetFloatValue(curve), 0.75f) << "the block wins";
    // Neither material has _Tint, so the value read back can only come from the block.
    ASSERT_TRUE(binding.GenerateBinding("material._Tint.g", false, attribute));
    binding.BindValue(renderer, attribute, bound);
    binding.SetFloatValue({bound, &renderer}, 0.5f);
    EXPECT_EQ(binding.GetFloatValue({bound, &renderer}), 0.5f);
    DeleteMaterials();
    shaders.TearDown();
}

// A curve on one component of a colour or vector leaves the others at the
// material's values: animating a tint's green must not blacken its red.
TEST_F(RendererAnimationBindingsTest, OneAnimatedComponentKeepsTheMaterialsOtherComponents)
{
    struct Case
    {
        const char* attribute;
        const char* property;
        bool colour;
        float expected[4];
    };
    // Only the animated component becomes 0.125: green was 0.5 and z was 3. The others are the
    // defaults declared in the shader text below.
    const Case cases[] = {{"material._Tint.g", "_Tint", true, {0.25f, 0.125f, 0.75f, 1.0f}},
                          {"material._Offset.z", "_Offset", false, {1, 2, 0.125f, 4}}};
    shaders.SetUp();
    const std::string text = std::string("Shader \"Test/Tinted\" { Properties { _Tint (\"t\", Color) = (0.25, 0.5, 0.75, 1) "
                             "_Offset (\"o\", Vector) = (1, 2, 3, 4) } SubShader { ") +
                             QuillformTesting::SimplePass("") + "} }";
    Kyvex::Material* material = Kyvex::Material::CreateMaterial(shaders.NewShader(text), 0);
    const IAnimationBinding& binding = Binding(25, 22);
    for (const Case& test : cases)
    {
        // A new renderer for each case, so no block from the previous case can supply the other
        // components.
        MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
        renderer.SetMaterialCount(1);
        renderer.SetMaterialUnchecked(material->GetInstanceID(), 0);
        uint32_t attribute = 0, bound = 0;
        ASSERT_TRUE(binding.GenerateBinding(test.attribute, false, attribute));
        binding.BindValue(renderer, attribute, bound);
        binding.SetFloatValue({bound, &renderer}, 0.125f);
        // Read only after SetFloatValue, since the renderer starts without properties of its own
        // and the write is what gives it a block.
        const ShaderPropertyBlock& block = *renderer.GetCustomProperties();
        const int32_t id = FastPropertyName::GetOrCreateIndex(test.property);
        float values[4] = {};
        if (test.colour)
            ASSERT_TRUE(block.GetColor(id, values));
        else
            std::memcpy(values, block.GetVector(id), sizeof(values));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(values[i], test.expected[i], 1e-5f) << test.attribute << " component " << i;
    }
    DeleteSingleObject(material);
    shaders.TearDown();
}

TEST_F(RendererAnimationBindingsTest, EmissionBlueReachesGIOnlyWithARealtimeLightmap)
{
    FakeGI gi;
    SetIEnlighten(&gi);
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    const IAnimationBinding& binding = Binding(25, 22);
    // Turns a text into a curve on this renderer. It holds a pointer to the renderer, so the curve
    // is valid only while that lives.
    auto boundCurve = [&](const char* text) {
        uint32_t attribute = 0, bound = 0;
        EXPECT_TRUE(binding.GenerateBinding(text, false, attribute));
        binding.BindValue(renderer, attribute, bound);
        return AnimationBoundCurve{bound, &renderer};
    };
    // With index 0xFFFE the renderer counts as having no realtime lightmap, so even the blue
    // component sends nothing. Index 3 further down counts as a real one.
    renderer.SetLightmapIndex(0xFFFE, kDynamicLightmap);
    binding.SetFloatValue(boundCurve("material._EmissionColor.b"), 0.5f);
    EXPECT_TRUE(gi.emissions.empty());
    renderer.SetLightmapIndex(3, kDynamicLightmap);
    // Red goes into the block but is not sent yet. Blue is the component that triggers sending, so
    // a colour animated channel by channel arrives once and not once per channel.
    binding.SetFloatValue(boundCurve("material._EmissionColor.r"), 1.0f);
    EXPECT_TRUE(gi.emissions.empty()) << "only after the blue";
    binding.SetFloatValue(boundCurve("material._EmissionColor.b"), 0.5f);
    // Reset before the assertion that can leave the test early, as the global would otherwise keep
    // pointing at the local gi.
    SetIEnlighten(nullptr);
    ASSERT_EQ(gi.emissions.size(), 1u);
    // The red set earlier arrives with the blue, which shows that the whole colour is sent and not
    // just the component that changed.
    EXPECT_EQ(gi.emissions[0].r, 1.0f);
    EXPECT_EQ(gi.emissions[0].b, 0.5f);
}

// The value is read both through the binding and from the renderer, so a binding that merely
// remembered the ID itself would fail.
TEST_F(RendererAnimationBindingsTest, SpriteCurveSetsTheSprite)
{
    SpriteRenderer& renderer = Get<SpriteRenderer>(NewGameObject("SpriteRenderer"));
    const IAnimationBinding& binding = Binding(212, 23);
    uint32_t bound = 0;
    EXPECT_EQ(binding.BindValue(renderer, 0, bound), kSpriteValueType);
    binding.SetObjectReferenceValue({bound, &renderer}, 777);
    EXPECT_EQ(binding.GetObjectReferenceValue({bound, &renderer}), 777);
    EXPECT_EQ(renderer.GetSprite(), 777);
}
} // namespace
