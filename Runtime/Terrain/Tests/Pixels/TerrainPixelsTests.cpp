// Terrain patches drawn on the OpenGL ES device (Mesa) over a magenta clear,
// with a program that colours by height (red above 0.5, green below), read
// back: a bump shows at the finest level and is gone at the root's; a
// grazing camera over rolling ground mixing levels, and two adjoining
// terrains seen across their seam, leave no crack in the ground.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Tests/Pixels/TerrainPixelsSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// Builds small heightmaps from functions, draws their patches through the real device and judges
// the picture by colour. The fixture clears the target to magenta, a colour the ground program
// cannot output, so a magenta pixel inside the ground is a hole. A test makes its terrain with
// NewTerrain, wraps it with Renderer, calls Draw and then reads pixels back. Draw selects levels,
// evens them out between neighbours, collects scene nodes and sends those to the device, in that
// order. It leaves clearing the target to its caller.
constexpr float kClear[4] = {1, 0, 1, 1};
constexpr uint32_t kMagenta = Rgba(255, 0, 255);
constexpr uint32_t kRed = Rgba(255, 0, 0);
constexpr uint32_t kGreen = Rgba(0, 255, 0);

// One source carries both stages, each behind its own define. The height is taken from the vertex
// before the matrix is applied, so the colour depends on the ground alone and not on the camera.
// It is interpolated across triangles: between a sample at 0 and one at 1 the colour changes
// halfway.
const char* const kHeightSnippet =
    "!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 in_POSITION0;\n"
    "out highp float height;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; height = in_POSITION0.y; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nin highp float height;\nout lowp vec4 color;\n"
    "void main() { color = height > 0.5 ? vec4(1, 0, 0, 1) : vec4(0, 1, 0, 1); }\n#endif\n";

// A terrain of `size` samples whose heights come from a function of the
// world position (x, z), so that adjoining terrains agree on their edges.
TerrainDataPtr NewTerrain(int size, const Vector3f& position, const std::function<float(float, float)>& height)
{
    // The level count is the smallest whose grid reaches the size: for 129 samples the loop passes
    // 17, 33 and 65 and stops at 129 with 3 levels. A size that is not 16 x 2^L + 1 would end up
    // with a grid larger than its samples.
    TerrainDataPtr data = NewTerrainData();
    Heightmap& heightmap = data->GetHeightmap();
    int levels = 0;
    while ((16 << levels) + 1 < size)
        ++levels;
    heightmap.SetResolution(size, size, levels);
    // Samples are SInt16, so with this scale a height function must stay within about 32.7 units
    // of zero; beyond that the cast below no longer holds the value.
    heightmap.SetScale(Vector3f(1, 32766.0f / 1000.0f, 1)); // a sample of 1000 is one unit high
    heightmap.Heights().resize(size_t(size) * size_t(size));
    // Samples are stored with x as the outer index, at x * size + z. Swapping the two would mirror
    // the ground about its diagonal, which a symmetric bump would not reveal.
    for (int x = 0; x < size; ++x)
        for (int z = 0; z < size; ++z)
            heightmap.Heights()[size_t(x) * size_t(size) + size_t(z)] =
                SInt16(std::lround(1000.0f * height(position.x + float(x), position.z + float(z))));
    // Has to follow the fill, since the patch bounds and errors are derived from the samples.
    ComputePatchData(heightmap);
    return data;
}

// A right-handed view matrix: the eye goes to the origin and the viewing direction to negative z,
// as the perspective projection expects. The target must not lie straight above or below the eye,
// where the cross product with the up vector is zero and normalizing divides by zero.
Matrix4x4f LookAt(const Vector3f& eye, const Vector3f& target)
{
    auto normalize = [](Vector3f v) { return v * (1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)); };
    auto cross = [](Vector3f a, Vector3f b) {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    auto dot = [](Vector3f a, Vector3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const Vector3f f = normalize(target - eye);
    const Vector3f r = normalize(cross(f, Vector3f(0, 1, 0)));
    // Needs no normalizing, because r and f are perpendicular unit vectors.
    const Vector3f u = cross(r, f);
    Matrix4x4f view;
    const Vector3f rows[3] = {r, u, f * -1.0f};
    for (int row = 0; row < 3; ++row)
    {
        view.Get(row, 0) = rows[row].x;
        view.Get(row, 1) = rows[row].y;
        view.Get(row, 2) = rows[row].z;
        // The translation is the eye expressed in the rotated axes and negated, so that the eye
        // itself maps to zero. The fourth row is left as the matrix was constructed.
        view.Get(row, 3) = -dot(rows[row], eye);
    }
    return view;
}

// Top-down: world x 0..128 and z 0..128 fill the target.
Matrix4x4f TopDown()
{
    Matrix4x4f m;
    // Clip x is x / 64 - 1, so x = 0 lands on -1 and x = 128 on 1. Each of the 64 pixels covers
    // two units, and the centre of pixel i lies at world 2i + 1.
    m.Get(0, 0) = 1.0f / 64.0f;
    m.Get(0, 3) = -1.0f;
    m.Get(1, 1) = 0.0f;
    // World z takes the place of clip y, so the pixel row follows z.
    m.Get(1, 2) = 1.0f / 64.0f;
    m.Get(1, 3) = -1.0f;
    // Depth falls slightly as the ground rises, which puts higher ground nearer the viewer while
    // heights of a few units stay well inside the clip range.
    m.Get(2, 1) = -0.001f;
    m.Get(2, 2) = 0.0f;
    return m;
}

class TerrainPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES& gl = Device();
        gl.InvalidateState();
        gl.BeginFrame();
        gl.SetViewport({0, 0, kTerrainPixelTargetSize, kTerrainPixelTargetSize});
        gl.DisableScissor();
        gl.SetBlendState(gl.CreateBlendState(GfxBlendState{}));
        gl.SetDepthState(gl.CreateDepthState(GfxDepthState{false, 8}));
        // Triangles are drawn whichever way they face, so a magenta pixel means that ground is
        // absent and not that a face was culled.
        GfxRasterState noCulling;
        noCulling.cullMode = 0;
        gl.SetRasterState(gl.CreateRasterState(noCulling));
        gl.SetStencilState(gl.CreateStencilState(GfxStencilState{}), 0);
        gl.Clear(7, kClear, 1.0f, 0);
        program = std::make_unique<TestProgram>(kHeightSnippet);
        ASSERT_TRUE(program->Built());
    }
    void TearDown() override
    {
        // The collected nodes refer to renderers that come from the terrain patch renderers, so
        // they are dropped first. The program goes while the frame is still open.
        drawn.Clear(0);
        renderers.clear();
        program.reset();
        Device().EndFrame();
        Device().PresentCurrentFrame();
    }

    // The vector owns the renderers through pointers, so a reference returned earlier stays valid
    // when a later call makes the vector grow; the seam test holds two at once.
    TerrainPatchRenderer& Renderer(const TerrainData& data, const Vector3f& position)
    {
        renderers.push_back(std::make_unique<TerrainPatchRenderer>(data.GetInstanceID(), position));
        return *renderers.back();
    }

    // One frame of the given renderers, drawn with the view and projection.
    void Draw(const std::vector<TerrainPatchRenderer*>& terrains, const TerrainLODView& camera, int maxLOD,
              const Matrix4x4f& view, const Matrix4x4f& projection)
    {
        // Without this a second Draw in one test would submit the nodes of the first again.
        drawn.Clear(0);
        for (TerrainPatchRenderer* terrain : terrains)
            terrain->SelectLOD(camera, maxLOD, 1.0f, 1e30f);
        // A separate loop, because evening out levels across a seam needs the neighbour's choice
        // for this frame. Done inside the loop above, the first terrain would compare itself with
        // a neighbour that has not selected yet.
        for (TerrainPatchRenderer* terrain : terrains)
            terrain->EnforceNeighbourLevels();
        // A single empty material is enough to get nodes collected, as the loop below draws them
        // with the test's own program.
        const Kyvex::Material* materials[1] = {nullptr};
        TerrainRenderParams params;
        params.target = &drawn;
        params.splatMaterials = materials;
        params.splatMaterialCount = 1;
        for (TerrainPatchRenderer* terrain : terrains)
            terrain->Render(params);
        GfxDeviceGLES& gl = Device();
        gl.SetViewMatrix(view);
        gl.SetProjectionMatrix(projection);
        for (const SceneNode& node : drawn.GetSceneNodes())
        {
            gl.SetWorldMatrix(node.renderer->GetTransformInfo().worldMatrix);
            program->Apply();
            node.renderer->Render(gl, 0, *program->output.channelBindings);
        }
        Device().GetFramebufferCache().ApplyTargets();
    }

    // Counts matches in rows 0 to rows - 1 over the full width. Row 0 is the bottom of the
    // picture, so half the target size means the lower half, 32 x 64 pixels.
    int CountPixels(uint32_t colour, int rows) const
    {
        int count = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < kTerrainPixelTargetSize; ++x)
                count += ReadPixel(x, y) == colour;
        return count;
    }

    std::unique_ptr<TestProgram> program;
    IntermediateRenderers drawn;
    std::vector<std::unique_ptr<TerrainPatchRenderer>> renderers;
};
} // namespace

TEST_F(TerrainPixels, ABumpShowsAtTheFinestLevelAndIsGoneAtTheRoot)
{
    // A 3 x 3 sample bump at 59..61, off the root's grid of every 8 samples.
    TerrainDataPtr data = NewTerrain(129, Vector3f(0, 0, 0), [](float x, float z) {
        return x >= 59 && x <= 61 && z >= 59 && z <= 61 ? 1.0f : 0.0f;
    });
    TerrainPatchRenderer& terrain = Renderer(*data, Vector3f(0, 0, 0));
    TerrainLODView camera;
    camera.position = Vector3f(60, 3, 60);
    camera.pixelHeight = float(kTerrainPixelTargetSize);

    // Pixels 29 and 30 have their centres at world 59 and 61, on the bump's outer samples where
    // the height is 1. Pixel (10, 50) looks at (21, 101), on flat ground.
    Draw({&terrain}, camera, 0, Matrix4x4f(), TopDown());
    EXPECT_EQ(ReadPixel(29, 29), kRed);
    EXPECT_EQ(ReadPixel(30, 30), kRed);
    EXPECT_EQ(ReadPixel(10, 50), kGreen);
    EXPECT_EQ(CountPixels(kMagenta, kTerrainPixelTargetSize), 0);

    // The second picture must start from magenta again, or pixels left from the first would hide a
    // hole.
    Device().Clear(7, kClear, 1.0f, 0);
    // With maxLOD at 3, the level count of a 129 map, only the root may be drawn. Its nearest
    // samples are 56 and 64, both at height 0, so the bump vanishes.
    Draw({&terrain}, camera, 3, Matrix4x4f(), TopDown());
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(ReadPixel(29, 29), kGreen);
    EXPECT_EQ(ReadPixel(30, 30), kGreen);
    EXPECT_EQ(CountPixels(kMagenta, kTerrainPixelTargetSize), 0);
}

TEST_F(TerrainPixels, AGrazingCameraOverRollingGroundSeesNoCrack)
{
    // The ground stays between 1 and 7, below the camera at 9. The centre ray falls 7 units over
    // 30 and reaches height 1 after about 34, well inside the terrain, so the rows below it see
    // ground only.
    auto rolling = [](float x, float z) { return 4.0f + 3.0f * std::sin(x * 0.21f) * std::cos(z * 0.17f); };
    TerrainDataPtr data = NewTerrain(129, Vector3f(0, 0, 0), rolling);
    TerrainPatchRenderer& terrain = Renderer(*data, Vector3f(0, 0, 0));
    TerrainLODView camera;
    camera.position = Vector3f(64, 9, 10);
    camera.pixelHeight = float(kTerrainPixelTargetSize);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    Draw({&terrain}, camera, 0, LookAt(camera.position, Vector3f(64, 2, 40)), projection);
    // Collects one bit for each level drawn; levels 0 and 2, say, give 5, with two bits set. With
    // a single level there would be no edges between levels and the crack check would prove
    // nothing.
    int levels = 0;
    for (const QuadTreeNode& node : terrain.GetNodes())
        if (node.state == kQuadTreeNodeDrawn)
            levels |= 1 << node.level;
    EXPECT_GT(__builtin_popcount(levels), 1) << "the view mixes levels";
    // The lower half of the frame is ground.
    EXPECT_EQ(CountPixels(kMagenta, kTerrainPixelTargetSize / 2), 0);
}

TEST_F(TerrainPixels, TwoAdjoiningTerrainsSeenAcrossTheirSeamLeaveNoCrack)
{
    auto rolling = [](float x, float z) { return 4.0f + 3.0f * std::sin(x * 0.23f) * std::cos(z * 0.19f); };
    TerrainDataPtr leftData = NewTerrain(129, Vector3f(0, 0, 0), rolling);
    // Placed at x = 128, its first column samples the same world positions as the last column of
    // the left terrain, so both store equal heights along the seam.
    TerrainDataPtr rightData = NewTerrain(129, Vector3f(128, 0, 0), rolling);
    TerrainPatchRenderer& left = Renderer(*leftData, Vector3f(0, 0, 0));
    TerrainPatchRenderer& right = Renderer(*rightData, Vector3f(128, 0, 0));
    // The link is made from both sides, each terrain naming the other, so that either one can
    // compare levels across the seam.
    left.SetNeighbors(nullptr, &right, nullptr, nullptr);
    right.SetNeighbors(nullptr, nullptr, nullptr, &left);
    TerrainLODView camera;
    camera.position = Vector3f(120, 10, 20);
    camera.pixelHeight = float(kTerrainPixelTargetSize);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // The line of sight passes x = 128 at about z = 37, which puts the seam in the middle of the
    // checked ground.
    Draw({&left, &right}, camera, 0, LookAt(camera.position, Vector3f(134, 2, 50)), projection);
    EXPECT_EQ(CountPixels(kMagenta, kTerrainPixelTargetSize / 2), 0);
}
