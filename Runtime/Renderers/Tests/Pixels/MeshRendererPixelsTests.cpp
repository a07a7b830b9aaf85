// A mesh written by the data builder, drawn by a MeshRenderer through the
// batch renderer on the OpenGL ES device, read back pixel by pixel.
#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/Tests/Pixels/PixelsTestSupport.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

namespace
{

constexpr float kClear[4] = {0, 0, 1, 1};
constexpr uint32_t kClearPixel = Rgba(0, 0, 255);
constexpr uint32_t kQuadPixel = Rgba(255, 51, 0);

class MeshRendererPixels : public RendererTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES& device = Device();
        device.InvalidateState();
        device.BeginFrame();
        device.SetViewport({0, 0, kPixelTargetSize, kPixelTargetSize});
        device.SetViewMatrix(Matrix4x4f());
        device.SetProjectionMatrix(Matrix4x4f());
        device.DisableScissor();
        device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
        device.SetDepthState(device.CreateDepthState(GfxDepthState{false, 8}));
        GfxRasterState noCulling;
        noCulling.cullMode = 0;
        device.SetRasterState(device.CreateRasterState(noCulling));
        device.SetStencilState(device.CreateStencilState(GfxStencilState{}), 0);
        device.Clear(7, kClear, 1.0f, 0);
    }
    void TearDown() override
    {
        Device().EndFrame();
        Device().PresentCurrentFrame();
        RendererTest::TearDown();
    }
};

// Reads the back buffer and counts the pixels that differ from a rectangle
// [x0, x1) x [y0, y1) of `inside` on `outside`, reporting the first few.
int WrongPixels(int x0, int x1, int y0, int y1, uint32_t inside, uint32_t outside)
{
    std::vector<uint32_t> pixels(kPixelTargetSize * kPixelTargetSize);
    Device().GetFramebufferCache().ApplyTargets();
    if (!Device().CaptureScreenshot(0, 0, kPixelTargetSize, kPixelTargetSize, reinterpret_cast<uint8_t*>(pixels.data())))
        return kPixelTargetSize * kPixelTargetSize;
    int wrong = 0;
    for (int y = 0; y < kPixelTargetSize; ++y)
        for (int x = 0; x < kPixelTargetSize; ++x)
        {
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            const uint32_t expected = in ? inside : outside;
            if (pixels[y * kPixelTargetSize + x] != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels[y * kPixelTargetSize + x]
                              << " not " << expected;
        }
    return wrong;
}

TEST_F(MeshRendererPixels, BuilderQuadFillsItsProjectedRectangle)
{
    // The quad as the data builder writes it, read into a mesh of the scene.
    const std::vector<UInt8> stored = WriteStream(*MakeProceduralMesh("quad"));
    Mesh& mesh = NewMeshWithSubMeshes(1, "Quad");
    ReadStream(stored, mesh);

    Kyvex::GameObject& gameObject = NewGameObject("MeshFilter", "MeshRenderer");
    static_cast<Transform*>(gameObject.QueryTransform())->SetLocalPosition(Vector3f(0.25f, 0, 0));
    Get<MeshFilter>(gameObject).SetSharedMesh(mesh.GetInstanceID());
    MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
    AABB bounds;
    renderer.GetWorldAABB(bounds);

    TestProgram program(ColorSnippet());
    ASSERT_TRUE(program.Built());
    SetColor(1.0f, 0.2f, 0.0f, 1.0f);
    program.Apply();
    BatchRenderer batches(Device());
    batches.Add(renderer, renderer.GetTransformInfo(), 0, *program.output.channelBindings);
    batches.Flush();

    // Clip-space x -0.25..0.75 and y -0.5..0.5 cover pixel columns 24..55 and rows 16..47.
    EXPECT_EQ(WrongPixels(24, 56, 16, 48, kQuadPixel, kClearPixel), 0);
    mesh.ReleaseGfxResources();
}

TEST_F(MeshRendererPixels, ScriptBuiltMeshDrawsWhatItWasGivenAndFollowsEdits)
{
    // Built the way a script builds one: positions, then 32-bit triangles.
    Mesh& mesh = NewMeshWithSubMeshes(1, "Built");
    const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const UInt32 quad[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.SetVertices(corners, 4));
    ASSERT_TRUE(mesh.SetIndices(quad, 6, 0, kPrimitiveTriangles, Mesh::kIndicesMarkCollisionDirty));

    Kyvex::GameObject& gameObject = NewGameObject("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(gameObject).SetSharedMesh(mesh.GetInstanceID());
    MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
    TestProgram program(ColorSnippet());
    ASSERT_TRUE(program.Built());
    SetColor(1.0f, 0.2f, 0.0f, 1.0f);
    program.Apply();
    auto draw = [&] {
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        BatchRenderer batches(Device());
        batches.Add(renderer, renderer.GetTransformInfo(), 0, *program.output.channelBindings);
        batches.Flush();
    };
    // Clip-space -0.5..0.5 covers pixels 16..47 both ways.
    draw();
    EXPECT_EQ(WrongPixels(16, 48, 16, 48, kQuadPixel, kClearPixel), 0);

    // Moved right by a quarter of the target after its first draw (same
    // vertex count): the next draw uploads the edited positions.
    const Vector3f moved[4] = {{0, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {0, 0.5f, 0}};
    ASSERT_TRUE(mesh.SetVertices(moved, 4));
    Device().Clear(7, kClear, 1.0f, 0);
    draw();
    EXPECT_EQ(WrongPixels(32, 64, 16, 48, kQuadPixel, kClearPixel), 0);
    mesh.ReleaseGfxResources();
}

} // namespace
