// The animation binding of blend-shape weights: curve texts to name hashes,
// hashes bound to channel indices, weights read and written through bound
// curves, and the serialized-path conversions.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"

namespace
{
uint32_t NameHash(const std::string& name) { return CRC32End(CRC32Update(CRC32Begin(), name.data(), name.size())); }

class BlendshapePropertyBindingTest : public SkinnedMeshTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        // The class initialisation ran without a module: register again with one.
        CleanupBlendshapePropertyBinding();
        RegisterBlendshapePropertyBinding();
    }
    void TearDown() override
    {
        CleanupBlendshapePropertyBinding();
        SkinnedMeshTest::TearDown();
    }
    const IAnimationBinding& Binding() { return *m_Animation.registered.at({SkinnedMeshRenderer::kClassID, 20}); }
};

TEST_F(BlendshapePropertyBindingTest, FloatCurvesNamedAfterAChannelBindToItsIndex)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 3), 0);
    SkinnedMeshRenderer& withoutMesh = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer"));
    const struct
    {
        const char* text;
        bool isObjectReference;
        bool generated;
        SkinnedMeshRenderer* target;
        int valueType;
        uint32_t channel;
    } cases[] = {
        {"blendShape.shape2", false, true, &renderer, kFloatValueType, 2},
        {"blendShape.shape0", false, true, &renderer, kFloatValueType, 0},
        {"blendShape.missing", false, true, &renderer, -1, 0},
        {"blendShape.shape1", false, true, &withoutMesh, -1, 0},
        {"blendShape.shape1", true, false, &renderer, -1, 0},
        {"material._Color.r", false, false, &renderer, -1, 0},
    };
    for (const auto& c : cases)
    {
        uint32_t attribute = 0;
        ASSERT_EQ(Binding().GenerateBinding(c.text, c.isObjectReference, attribute), c.generated) << c.text;
        if (!c.generated)
            continue;
        EXPECT_EQ(attribute, NameHash(std::string(c.text).substr(11))) << c.text;
        uint32_t bound = 99;
        EXPECT_EQ(Binding().BindValue(*c.target, attribute, bound), c.valueType) << c.text;
        if (c.valueType != -1)
        {
            EXPECT_EQ(bound, c.channel) << c.text;
        }
    }
}

TEST_F(BlendshapePropertyBindingTest, BoundCurvesReadAndWriteTheChannelsWeight)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 3), 0);
    const AnimationBoundCurve second{1, &renderer}, beyond{3, &renderer};
    EXPECT_EQ(Binding().GetFloatValue(second), 0.0f);
    Binding().SetFloatValue(second, 40.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeights(), (std::vector<float>{0.0f, 40.0f, 0.0f}));
    EXPECT_EQ(Binding().GetFloatValue(second), 40.0f);
    // Beyond the channels nothing changes; the renderer logs the index.
    ConsoleCapture console;
    Binding().SetFloatValue(beyond, 5.0f);
    EXPECT_NE(console.Text().find("Array index (3) is out of bounds (size=3)"), std::string::npos);
    EXPECT_EQ(Binding().GetFloatValue(beyond), 0.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 3u);
    // Object references are not blend shapes.
    Binding().SetObjectReferenceValue(second, 1234);
    EXPECT_EQ(Binding().GetObjectReferenceValue(second), 0);
}

TEST_F(BlendshapePropertyBindingTest, WeightPathsAndCurveAttributesConvertIntoEachOther)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 3), 0);
    SkinnedMeshRenderer& withoutMesh = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer"));
    Object& transform = *renderer.GetGameObject()->QueryTransform();
    const struct
    {
        Object* target;
        const char* path;
        const char* attribute;
    } cases[] = {
        {&renderer, "m_BlendShapeWeights.Array.data[1]", "blendShape.shape1"},
        {&renderer, "m_BlendShapeWeights.Array.data[2]", "blendShape.shape2"},
        {&renderer, "m_BlendShapeWeights.Array.data[3]", ""},
        {&renderer, "m_BlendShapeWeights.Array.data[-1]", ""},
        {&renderer, "m_BlendShapeWeights.Array.data[x]", ""},
        {&renderer, "m_Materials.Array.data[1]", ""},
        {&withoutMesh, "m_BlendShapeWeights.Array.data[0]", ""},
        {&transform, "m_BlendShapeWeights.Array.data[0]", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Binding().SerializedPropertyPathToCurveAttribute(*c.target, c.path), c.attribute) << c.path;
    EXPECT_EQ(Binding().CurveAttributeToSerializedPath(AnimationBoundCurve{7, &renderer}),
              "m_BlendShapeWeights.Array.data[7]");
}
} // namespace
