#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/UI/Tests/CanvasBatchTestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasRenderer;
using UI::CanvasVertex;

class CanvasGeometryTest : public CanvasBatchTest
{
protected:
    void SetUp() override
    {
        CanvasBatchTest::SetUp();
        m_Material = &NewMaterial();
        m_Canvas = &NewCanvas("canvas", UI::kRenderModeWorld);
    }
    Kyvex::GameObject& Root() { return ObjectOf(*m_Canvas); }
    std::vector<CanvasVertex> Built(size_t count)
    {
        Build(*m_Canvas);
        return Vertices(*m_Canvas, count);
    }

    Kyvex::Material* m_Material = nullptr;
    Canvas* m_Canvas = nullptr;
};

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
} // namespace

// One stream of 60 bytes: position, normal, colour bytes, uv0, uv1, tangent.
TEST_F(CanvasGeometryTest, TheVertexIsSixtyBytesInOneStream)
{
    NewImage(Root(), {{0, 0, 10, 10}}, {m_Material});
    Build(*m_Canvas);
    const UI::CanvasBatchData& data = m_Canvas->GetBatchData();
    EXPECT_EQ(data.vertexStride, 60);
    ASSERT_NE(data.vertexDeclaration, nullptr);
    const auto& channels = device.Declaration(data.vertexDeclaration);
    struct Case
    {
        int channel, offset, format, dimension;
    };
    for (const Case& c : {Case{kShaderChannelVertex, 0, kChannelFormatFloat, 3},
                          Case{kShaderChannelNormal, 12, kChannelFormatFloat, 3},
                          Case{kShaderChannelColor, 24, kChannelFormatColor, 4},
                          Case{kShaderChannelTexCoord0, 28, kChannelFormatFloat, 2},
                          Case{kShaderChannelTexCoord1, 36, kChannelFormatFloat, 2},
                          Case{kShaderChannelTangent, 44, kChannelFormatFloat, 4}})
    {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(channels[size_t(c.channel)].stream, 0);
        EXPECT_EQ(channels[size_t(c.channel)].offset, c.offset);
        EXPECT_EQ(channels[size_t(c.channel)].format, c.format);
        EXPECT_EQ(channels[size_t(c.channel)].dimension, c.dimension);
    }
    EXPECT_EQ(device.geometryJobs.at(0).vertexSize, 4 * 60);
    EXPECT_EQ(device.geometryJobs.at(0).indexSize, 6 * 2);
}

// The mesh colour times the renderer colour; in linear colour space the mesh
// colour's red, green and blue go through the sRGB curve first (128 / 255
// becomes 0.21586, so 55).
TEST_F(CanvasGeometryTest, ColoursAreTheMeshColourTimesTheRenderersInTheActiveColourSpace)
{
    CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10, {255, 128, 0, 255}}}, {m_Material});
    image.SetColor(ColorRGBAf(1, 1, 1, 0.5f));
    struct Case
    {
        bool linear;
        uint8_t expected[4];
    };
    for (const Case& c : {Case{false, {255, 128, 0, 128}}, Case{true, {255, 55, 0, 128}}})
    {
        SCOPED_TRACE(c.linear);
        std::unique_ptr<MaterialTesting::LinearColorSpace> linear;
        if (c.linear)
            linear = std::make_unique<MaterialTesting::LinearColorSpace>();
        m_Canvas->SetDirty(UI::kRebatchDirty);
        for (const CanvasVertex& vertex : Built(4))
            EXPECT_EQ(std::vector<uint8_t>(vertex.color, vertex.color + 4),
                      std::vector<uint8_t>(c.expected, c.expected + 4));
    }
}

// A group that ignores its parent groups cuts off only the groups between it
// and its canvas: what fades the whole canvas from above still fades it.
TEST_F(CanvasGeometryTest, AGroupIgnoringItsParentsStillDrawsAtItsCanvasAlpha)
{
    Kyvex::GameObject& above = NewUIObject("above");
    AddGroup(above, 0.5f);
    Canvas& canvas = NewCanvas("faded", UI::kRenderModeWorld, &above);
    Kyvex::GameObject& panel = NewUIObject("panel", &ObjectOf(canvas));
    AddGroup(panel, 0.25f);
    Kyvex::GameObject& shielded = NewUIObject("shielded", &panel);
    AddGroup(shielded, 0.5f, true);
    NewImage(shielded, {{0, 0, 10, 10}}, {m_Material});
    Build(canvas);
    for (const CanvasVertex& vertex : Vertices(canvas, 4))
        EXPECT_EQ(vertex.color[3], 64);  // 0.5 of the canvas x 0.5 of the shielding group
}

// Positions go through the element's matrix; normals and tangents through
// its 3x3 part divided by its first column's length; a mesh without them
// gets (0, 0, -1) and (1, 0, 0, -1) first.
TEST_F(CanvasGeometryTest, NormalsAndTangentsStayUnitLengthUnderScale)
{
    CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10}}, {m_Material});
    Transform& transform = *static_cast<Transform*>(ObjectOf(image).QueryTransform());
    struct Case
    {
        const char* name;
        float scale;
        float angle;  // degrees about z
        float position[3];  // of the first vertex, (0, 0)
        float corner[3];    // of the third, (10, 10)
        float tangent[4];
    };
    const Case cases[] = {
        {"scale 2", 2, 0, {5, 7, 0}, {25, 27, 0}, {1, 0, 0, -1}},
        {"scale 3, a quarter turn", 3, 90, {5, 7, 0}, {-25, 37, 0}, {0, 1, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        transform.SetLocalPosition(Vector3f(5, 7, 0));
        transform.SetLocalScale(Vector3f(c.scale, c.scale, c.scale));
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, c.angle * 3.14159265f / 180)));
        const std::vector<CanvasVertex> vertices = Built(4);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(vertices[0].position[k], c.position[k], 1e-4f);
            EXPECT_NEAR(vertices[2].position[k], c.corner[k], 1e-4f);
            EXPECT_NEAR(vertices[0].normal[k], k == 2 ? -1.0f : 0.0f, 1e-6f);
        }
        EXPECT_NEAR(Length(vertices[0].normal), 1.0f, 1e-6f);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(vertices[0].tangent[k], c.tangent[k], 1e-6f);
        EXPECT_EQ(vertices[2].uv0[0], 10.0f);
        EXPECT_EQ(vertices[2].uv1[0], 0.0f);
    }
}

TEST_F(CanvasGeometryTest, AMeshNormalTurnsWithTheElement)
{
    CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10}}, {m_Material}, true);  // normals (0, 1, 0)
    Transform& transform = *static_cast<Transform*>(ObjectOf(image).QueryTransform());
    transform.SetLocalScale(Vector3f(4, 4, 4));
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 3.14159265f / 2)));
    const CanvasVertex vertex = Built(1)[0];
    EXPECT_NEAR(vertex.normal[0], -1.0f, 1e-6f);
    EXPECT_NEAR(vertex.normal[1], 0.0f, 1e-6f);
    EXPECT_NEAR(vertex.normal[2], 0.0f, 1e-6f);
}

// Indices are relative to the sub-batch: the second record's follow its 4 vertices.
TEST_F(CanvasGeometryTest, TheSecondRecordsIndicesAreOffsetByTheFirstsVertices)
{
    NewImage(Root(), {{0, 0, 10, 10}}, {m_Material});
    NewImage(Root(), {{20, 0, 30, 10}}, {m_Material});
    Build(*m_Canvas);
    ASSERT_EQ(SummariseBatches(*m_Canvas).size(), 1u);
    EXPECT_EQ(Indices(*m_Canvas, 12), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(Vertices(*m_Canvas, 8)[4].position[0], 20.0f);
}

TEST(CanvasColorBytes, UnitValuesRoundAndClamp)
{
    struct Case
    {
        float value;
        uint8_t expected;
    };
    for (const Case& c : {Case{0.5f, 128}, Case{1.5f, 255}, Case{-1, 0}, Case{std::nanf(""), 0},
                          Case{std::numeric_limits<float>::infinity(), 255}, Case{0.0019f, 0}, Case{0.0021f, 1}})
        EXPECT_EQ(UI::ColorByteFromUnit(c.value), c.expected) << c.value;
    EXPECT_NEAR(UI::LinearFromGammaByte(128), 0.21586f, 1e-5f);
    EXPECT_FLOAT_EQ(UI::LinearFromGammaByte(255), 1.0f);
    EXPECT_FLOAT_EQ(UI::LinearFromGammaByte(5), 5.0f / 255.0f / 12.92f);
}

// A renderer given another mesh draws that one from the next build on,
// whatever its channels: a mesh with normals after the usual canvas mesh,
// then the usual canvas mesh again, each at its own place and colour.
TEST_F(CanvasGeometryTest, ARendererGivenAnotherMeshDrawsTheNewOne)
{
    CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10}}, {m_Material});
    Build(*m_Canvas);
    struct Case
    {
        QuadSpec quad;
        bool withNormals;
        float normal[3];
    };
    for (const Case& c : {Case{{20, 30, 40, 50, {10, 20, 30, 255}}, true, {0, 1, 0}},
                          Case{{5, 6, 7, 8, {200, 100, 50, 255}}, false, {0, 0, -1}}})
    {
        SCOPED_TRACE(c.withNormals);
        AABB bounds;
        image.SetSharedMesh(NewQuadMeshData({c.quad}, c.withNormals, bounds), bounds);
        const std::vector<CanvasVertex> vertices = Built(4);
        const CanvasVertex& corner = vertices.at(2);  // the quad's (max x, max y)
        EXPECT_EQ(std::vector<float>(corner.position, corner.position + 3),
                  (std::vector<float>{c.quad.maxX, c.quad.maxY, 0}));
        EXPECT_EQ(std::vector<float>(corner.normal, corner.normal + 3), std::vector<float>(c.normal, c.normal + 3));
        EXPECT_EQ(std::vector<uint8_t>(corner.color, corner.color + 4),
                  (std::vector<uint8_t>{c.quad.color.r, c.quad.color.g, c.quad.color.b, c.quad.color.a}));
        EXPECT_EQ(Indices(*m_Canvas, 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    }
}
