// Near mesh trees' shading: the cross-fade, the tint, the bend matrix and
// the property block with the shadow flags it sets.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Terrain/TreeShading.h"

namespace
{
// The fade falls linearly from 1 to 0 over the last crossFade units before fadeEnd.
TEST(MeshTreeShading, FadeAcrossTheCrossFade)
{
    struct Case
    {
        const char* name;
        float crossFade, fadeEnd, distance, fade;
    };
    // With a cross-fade of 10 ending at 60, fading starts at 60 - 10 = 50, and at 55 the result is
    // (60 - 55) / 10 = 0.5. A cross-fade of 0 has no range to divide by and must give full
    // opacity, even at 49, just short of the end.
    const Case cases[] = {
        {"no cross-fade", 0.0f, 50.0f, 49.0f, 1.0f},
        {"at the billboard distance", 10.0f, 60.0f, 50.0f, 1.0f},
        {"at the fade end", 10.0f, 60.0f, 60.0f, 0.0f},
        {"half way", 10.0f, 60.0f, 55.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The function takes the squared distance, as a tree instance stores it, so the table's
        // plain distance is squared here.
        EXPECT_NEAR(MeshTreeFade(c.crossFade, c.fadeEnd, c.distance * c.distance), c.fade, 1e-5f);
    }
}

TEST(MeshTreeShading, ColourIsTintedByTheLightmapColour)
{
    TreeInstance instance;
    instance.color = ColorRGBA32(200, 100, 50, 255);
    // A white lightmap colour leaves the tree colour as it is. With 127 the channels are about
    // halved and land on whole byte steps: 200 x 127 / 255 is 99.6, and the result must equal 100
    // / 255. Alpha is scaled in the same way, from 255 to 127.
    for (const auto& [lightmap, want] : {std::pair{ColorRGBA32(255, 255, 255, 255), ColorRGBA32(200, 100, 50, 255)},
                                        std::pair{ColorRGBA32(127, 127, 127, 127), ColorRGBA32(100, 50, 25, 127)}})
    {
        instance.lightmapColor = lightmap;
        const ColorRGBAf color = MeshTreeColor(instance);
        EXPECT_FLOAT_EQ(color.r, want.r / 255.0f);
        EXPECT_FLOAT_EQ(color.g, want.g / 255.0f);
        EXPECT_FLOAT_EQ(color.b, want.b / 255.0f);
        EXPECT_FLOAT_EQ(color.a, want.a / 255.0f);
    }
}

TEST(MeshTreeShading, NoWindOrNoBendFactorLeavesTheTreeStraight)
{
    const Vector3f at(12.5f, 0, 40.25f);
    // The first call has no wind, the second has wind but a bend factor of 0, and the third has
    // both. The third uses a looser tolerance, so the bend has to be clearly visible and not mere
    // rounding noise.
    EXPECT_TRUE(MeshTreeBendMatrix(at, Vector4f(0, 0, 0, 0), 1, 1, 3.5f).IsIdentity(1e-6f));
    EXPECT_TRUE(MeshTreeBendMatrix(at, Vector4f(2, 0, 1, 0.5f), 1, 0, 3.5f).IsIdentity(1e-6f));
    EXPECT_FALSE(MeshTreeBendMatrix(at, Vector4f(2, 0, 1, 0.5f), 1, 1, 3.5f).IsIdentity(1e-3f));
}

// One renderer, instance and prototype are shared by the Shade calls of a test, so a second call
// shows that the values of the first are overwritten.
class MeshTreeShadingTest : public WindTest
{
protected:
    const float* Property(const char* name, int columns)
    {
        // The result points into the renderer's block and is null when the property is missing, so
        // tests assert on it before they dereference it.
        return m_Renderer.GetShadingProperties().FindValues(FastPropertyName::GetOrCreateIndex(name), 1, columns);
    }
    void Shade(float crossFade, float fadeEnd, float distance)
    {
        m_Instance.sqrDistanceToCamera = distance * distance;
        // Just the two fade fields are set. The rest of the frame keeps its defaults, which is why
        // the test can expect a "_Wind" of all zeros.
        MeshTreeShadingFrame frame;
        frame.crossFade = crossFade;
        frame.fadeEnd = fadeEnd;
        ShadeMeshTree(m_Renderer, m_Instance, m_Prototype, m_Placement, frame);
    }

    // Declaration order matters from here on. m_Renderer takes the addresses of m_Layer and
    // m_Materials, and m_Placement that of m_Trees, and members are constructed from top to
    // bottom.
    int m_Layer = 0;
    std::vector<Kyvex::Material*> m_Materials;
    LegacyTreeInstanceRenderer m_Renderer{&m_Layer, 0, nullptr, &m_Materials, Vector3f(), AABB::zero};
    TreeInstance m_Instance;
    TreePrototypeData m_Prototype;
    TreeDatabase m_Trees{nullptr};
    TreePlacement m_Placement{&m_Trees, Vector3f(0, 0, 0), Vector3f(100, 10, 100)};
};

TEST_F(MeshTreeShadingTest, FullTreesCastShadowsAndFadingOnesSquashWithout)
{
    m_Instance.widthScale = 2.0f;
    m_Instance.heightScale = 3.0f;
    m_Prototype.scale = Vector3f(1, 2, 1);
    // With no cross-fade the tree is at full size. Its scale combines instance and prototype:
    // width 2 x 1, height 3 x 2, depth 2 x 1 from the same width scale, giving (2, 6, 2) with 1 in
    // w.
    Shade(0, 50, 40);
    ASSERT_NE(Property("_SquashAmount", 1), nullptr);
    EXPECT_FLOAT_EQ(*Property("_SquashAmount", 1), 1.0f);
    EXPECT_EQ(m_Renderer.GetCastShadows(), 1);
    EXPECT_TRUE(m_Renderer.GetReceiveShadows());
    const float* scale = Property("_TreeInstanceScale", 4);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(Vector4f(scale[0], scale[1], scale[2], scale[3]), Vector4f(2, 6, 2, 1));
    const float* wind = Property("_Wind", 4);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(Vector4f(wind[0], wind[1], wind[2], wind[3]), Vector4f(0, 0, 0, 0));

    // At the fade end the fade itself is 0, but the squash amount stops at 0.04, so the tree is
    // flattened and never scaled to nothing. The same renderer is shaded again, which shows that
    // the shadow flags set by the first call are taken back.
    Shade(10, 60, 60);
    EXPECT_NEAR(*Property("_SquashAmount", 1), 0.04f, 1e-6f);
    EXPECT_EQ(m_Renderer.GetCastShadows(), 0);
    EXPECT_FALSE(m_Renderer.GetReceiveShadows());
}
} // namespace
