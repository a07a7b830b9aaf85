// Drawing the sky: the six-sided cube for six-pass materials, the sphere
// (its sky light modes only) for every other, the projection without a far
// plane, and the device's matrices put back afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Effects/EffectsTestSupport.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Compares exactly, without a tolerance, because the device should get back the very values it
// had. The index runs down the columns: i = 6 is row 2, column 1.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.Get(i % 4, i / 4) != b.Get(i % 4, i / 4))
            return false;
    return true;
}

// Builds sky materials from shader text and deletes them after each test, so a test body need not
// clean up even when an assertion ends it early.
class SkyboxDrawing : public EffectsTest
{
protected:
    void TearDown() override
    {
        // The sky's buffers outlive a draw, so they are released here; otherwise the next test
        // would find them already made and its buffer counts would be off.
        ReleaseSkyboxResources();
        for (Kyvex::Material* material : materials)
            DeleteSingleObject(material);
        EffectsTest::TearDown();
    }
    // A sky material whose one sub-shader has a pass per light mode given
    // ("" gives a pass without a light-mode tag).
    Kyvex::Material& SkyMaterial(const std::vector<std::string>& lightModes)
    {
        std::string passes;
        for (const std::string& mode : lightModes)
            passes += QuillformTesting::SimplePass(mode.empty() ? "" : "Tags { \"LightMode\" = \"" + mode + "\" }", "sky");
        // The number of materials so far makes each shader name distinct within a test: Test/Sky0,
        // then Test/Sky1.
        Shader& shader = NewShader("Shader \"Test/Sky" + std::to_string(materials.size()) + "\" { SubShader { " +
                                   passes + "} }");
        materials.push_back(Kyvex::Material::CreateMaterial(shader, 61));
        // Refers to the material and not to the vector's element, so it stays valid when later
        // calls grow the vector.
        return *materials.back();
    }
    SkyboxView PerspectiveView() const
    {
        SkyboxView view;
        view.position = Vector3f(1, 2, 3);
        view.nearClip = 0.5f;
        view.farClip = 100.0f;
        // The near plane here is 0.005, a hundredth of the view's nearClip; the orthographic
        // projection is expected to arrive at the same 0.005 by itself.
        view.projectionWithNear.SetPerspective(60.0f, 1.5f, 0.005f, 100.0f);
        return view;
    }

    // Owned by the fixture and deleted in TearDown.
    std::vector<Kyvex::Material*> materials;
};

TEST_F(SkyboxDrawing, SixPassesDrawSixFacesOfTheCornerTable)
{
    Kyvex::Material& material = SkyMaterial({"", "", "", "", "", ""});
    Matrix4x4f world, view, projection;
    // Three different translations, one per axis, so that a matrix that was lost or put back in
    // the wrong slot cannot compare equal.
    world.SetTranslate(Vector3f(7, 0, 0));
    view.SetTranslate(Vector3f(0, 8, 0));
    projection.SetTranslate(Vector3f(0, 0, 9));
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);

    DrawSkybox(&material, PerspectiveView());
    // Asserted because the loop below indexes the recorded draws by face.
    ASSERT_EQ(device.drawnRanges.size(), 6u);
    // Face f: corners A B C D as triangles A B C and A C D, uv (0,1) (1,1) (1,0) (0,0).
    const float corners[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Turns four corners into two triangles: vertex 3 is corner A again, vertex 4 is C and vertex
    // 5 is D.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int face = 0; face < 6; ++face)
    {
        // The faces lie one after another, so face 2 starts at vertex 12 and the six of them take
        // 36 vertices. No index buffer is bound, so shared corners are repeated.
        EXPECT_EQ(device.drawnRanges[size_t(face)].firstVertex, 6u * face);
        EXPECT_EQ(device.drawnRanges[size_t(face)].vertexCount, 6u);
        EXPECT_EQ(device.drawnIndexBuffers[size_t(face)], nullptr);
        const std::vector<EffectVertex> vertices = DrawnVertices(size_t(face));
        for (int i = 0; i < 6; ++i)
        {
            const float* c = corners[face][order[i]];
            const EffectVertex& v = vertices[size_t(i)];
            EXPECT_EQ(v.position, Vector3f(c[0], c[1], c[2])) << face << " " << i;
            EXPECT_EQ(v.u, uv[order[i]][0]);
            EXPECT_EQ(v.v, uv[order[i]][1]);
            // The AND of the four channels is 255 only if each of them is 255, so one check covers
            // opaque white.
            EXPECT_EQ(v.color.r & v.color.g & v.color.b & v.color.a, 255);
        }
    }
    // DrawSkybox changes the matrices for its own draw, and the caller's must be in place again
    // once it returns.
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(device.GetProjectionMatrix(), projection));
}

TEST_F(SkyboxDrawing, OtherPassCountsDrawTheSphereInItsSkyLightModesOnly)
{
    uint32_t sphereVertices = 0;
    const float* positions = GetSkyboxSphereVertices(sphereVertices);
    // More than 1536 vertices: the strict comparison also proves that refinement added triangles
    // to the first 512.
    ASSERT_GT(sphereVertices, 512u * 3u); // 512 triangles before the horizon refinements
    EXPECT_EQ(sphereVertices % 3, 0u);
    for (uint32_t i = 0; i < sphereVertices; ++i)
        EXPECT_NEAR(Magnitude(Vector3f(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2])), 1.0f, 1e-5f);

    struct Case
    {
        std::vector<std::string> modes;
        size_t draws;
    };
    // Five and seven untagged passes sit on either side of six, and each pass draws the sphere
    // once. Of the five tagged passes three draw; the test counts them but does not tell which.
    const Case cases[] = {
        {{"", "", "", "", ""}, 5},
        {{"", "", "", "", "", "", ""}, 7},
        {{"ALWAYS", "FORWARDADD", "FORWARDBASE", "SHADOWCASTER", "VERTEX"}, 3},
    };
    for (const Case& c : cases)
    {
        // Draws pile up in the device's record, so it is emptied for each case. After the loop it
        // holds the last case's draws, which the texture coordinate check then reads.
        device.drawnRanges.clear();
        device.drawnStreams.clear();
        DrawSkybox(&SkyMaterial(c.modes), PerspectiveView());
        ASSERT_EQ(device.drawnRanges.size(), c.draws) << c.modes.size();
        for (const DrawBuffersRange& range : device.drawnRanges)
        {
            EXPECT_EQ(range.firstVertex, 0u);
            EXPECT_EQ(range.vertexCount, sphereVertices);
        }
        // 28 bytes a vertex: the three-float texture coordinate starts at byte 16 and ends at byte
        // 28.
        EXPECT_EQ(device.drawnStreams.front().stride, 28u);
    }
    // The sphere's texture coordinate is its position, in three components.
    const auto& bytes = static_cast<const TestVertexBuffer*>(device.drawnStreams.front().buffer)->contents;
    float uvw[3];
    std::memcpy(uvw, bytes.data() + 16, sizeof(uvw));
    EXPECT_EQ(Vector3f(uvw[0], uvw[1], uvw[2]), Vector3f(positions[0], positions[1], positions[2]));
}

TEST_F(SkyboxDrawing, TheProjectionHasNoFarPlane)
{
    SkyboxView view = PerspectiveView();
    view.orthographic = true;
    const Matrix4x4f ortho = SkyboxProjection(view);
    // 1 / tan(45 degrees) = 1, as the half angle of a 90 degree view is 45; both axes give 1, so
    // the view is square.
    EXPECT_FLOAT_EQ(ortho.Get(0, 0), 1.0f); // 90 degrees, whatever the orthographic size
    EXPECT_FLOAT_EQ(ortho.Get(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 2), -0.999999f);
    // The near plane enters only here, as 0.5 / 100 = 0.005. The factors -0.999999 and -1.999999
    // are -1 and -2 moved by 1e-6, which keeps distant depth just short of the far end.
    EXPECT_FLOAT_EQ(ortho.Get(2, 3), -1.999999f * 0.005f);
    EXPECT_FLOAT_EQ(ortho.Get(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(ortho.Get(3, 3), 0.0f);
    view.orthographic = false;
    const Matrix4x4f perspective = SkyboxProjection(view);
    // In perspective the x scale comes from the camera's own projection; the depth row is
    // replaced.
    EXPECT_FLOAT_EQ(perspective.Get(0, 0), view.projectionWithNear.Get(0, 0));
    EXPECT_FLOAT_EQ(perspective.Get(2, 2), -0.999999f);
    EXPECT_FLOAT_EQ(perspective.Get(3, 3), 0.0f);
    // A point at any distance lands just inside the far end.
    for (float distance : {1.0f, 1000.0f, 1e6f})
    {
        // The camera looks down -z. As distance grows the ratio nears 0.999999 and does not reach
        // 1, so a point a million units away is still not clipped.
        const float z = -distance;
        const float clipZ = perspective.Get(2, 2) * z + perspective.Get(2, 3);
        const float clipW = perspective.Get(3, 2) * z;
        EXPECT_LT(clipZ / clipW, 1.0f);
    }
}

TEST_F(SkyboxDrawing, ANullMaterialDrawsNothingAndReleasedBuffersAreMadeAgain)
{
    DrawSkybox(nullptr, PerspectiveView());
    // A null material returns before any buffer is made, hence no resources afterwards either.
    EXPECT_TRUE(device.drawnRanges.empty());
    EXPECT_FALSE(HasSkyboxResources());
    Kyvex::Material& cube = SkyMaterial({"", "", "", "", "", ""});
    Kyvex::Material& sphere = SkyMaterial({""});
    DrawSkybox(&cube, PerspectiveView());
    DrawSkybox(&sphere, PerspectiveView());
    // One buffer for the cube and one for the sphere, each made at its first use. Drawing the cube
    // again reuses its buffer, so the count stays at 2.
    EXPECT_EQ(device.vertexBuffersCreated, 2);
    DrawSkybox(&cube, PerspectiveView());
    EXPECT_EQ(device.vertexBuffersCreated, 2);
    ReleaseSkyboxResources();
    EXPECT_FALSE(HasSkyboxResources());
    DrawSkybox(&sphere, PerspectiveView());
    // Only the sphere is drawn after the release, so the count goes from 2 to 3 and not to 4. One
    // of the two shapes is enough for HasSkyboxResources to be true.
    EXPECT_EQ(device.vertexBuffersCreated, 3);
    EXPECT_TRUE(HasSkyboxResources());
}

TEST_F(SkyboxDrawing, WithoutASunTheSkyIsLitFromMinusZInBlack)
{
    SetupSkyboxLighting(device);
    // Reads the device's value at the time of the call, so it is of use only after
    // SetupSkyboxLighting has run.
    const auto vector = [&](const char* name) {
        return device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf(name));
    };
    EXPECT_EQ(vector("_WorldSpaceLightPos0").z, -1.0f);
    EXPECT_EQ(vector("_LightColor0").x, 0.0f);
    EXPECT_EQ(vector("kyvex_SHC").w, 1.0f);
    EXPECT_EQ(vector("kyvex_SHAr").x, 0.0f);
}
} // namespace
