// Sprites, a line and a trail drawn on the OpenGL ES device, each in its own
// 64x64 frame, read back and saved as PNG files: every pixel is the
// geometry's colour where the computed shape covers its centre, else the
// clear colour. The camera sees through the identity (clip space = camera
// space), so shapes land where their coordinates say.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Renderers/Tests/DynamicRendererTestSupport.h"
#include "Runtime/Renderers/Tests/Pixels/PixelsTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
// kClear and kClearPixel state the same opaque blue, once as the floats Clear takes and once as
// the packed pixel ExpectFrame compares with. Change both together, or every background pixel
// counts as wrong.
constexpr float kClear[4] = {0, 0, 1, 1};
constexpr uint32_t kClearPixel = Rgba(0, 0, 255);

// The colour comes from the vertex stream alone, with no uniform for it, so a pixel shows exactly
// what a renderer wrote into its vertices.
const char* const kVertexColorSnippet =
    "!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 in_POSITION0;\n"
    "in lowp vec4 in_COLOR0;\nout lowp vec4 c;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; c = in_COLOR0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nin lowp vec4 c;\nout lowp vec4 color;\nvoid main() { color = c; }\n#endif\n";

// Clip-space coordinate of a pixel centre.
float Centre(int pixel) { return (float(pixel) + 0.5f) / (kPixelTargetSize / 2) - 1.0f; }

// Opens a frame in SetUp and leaves it open for the test body, so each test draws its shape and
// calls ExpectFrame before TearDown ends and presents the frame.
class DynamicRendererPixels : public DynamicRendererTest
{
protected:
    void SetUp() override
    {
        DynamicRendererTest::SetUp();
        GfxDeviceGLES& gl = Device();
        gl.InvalidateState();
        gl.BeginFrame();
        gl.SetViewport({0, 0, kPixelTargetSize, kPixelTargetSize});
        gl.SetViewMatrix(Matrix4x4f());
        gl.SetProjectionMatrix(Matrix4x4f());
        gl.DisableScissor();
        gl.SetBlendState(gl.CreateBlendState(GfxBlendState{}));
        gl.SetDepthState(gl.CreateDepthState(GfxDepthState{false, 8}));
        // Culling is off so that a shape shows whichever way its triangles wind. Sprites, lines
        // and trails build their geometry differently, and winding is not what these tests check.
        GfxRasterState noCulling;
        noCulling.cullMode = 0;
        gl.SetRasterState(gl.CreateRasterState(noCulling));
        gl.SetStencilState(gl.CreateStencilState(GfxStencilState{}), 0);
        gl.Clear(7, kClear, 1.0f, 0);
        program = std::make_unique<TestProgram>(kVertexColorSnippet);
        // A failed build leaves SetUp before bindings is filled. GoogleTest then skips the test
        // body but still runs TearDown, which closes the frame opened above.
        ASSERT_TRUE(program->Built());
        program->Apply();
        bindings = *program->output.channelBindings;
    }
    void TearDown() override
    {
        // The program is released while the frame is still open and before the base fixture tears
        // down.
        program.reset();
        Device().EndFrame();
        Device().PresentCurrentFrame();
        DynamicRendererTest::TearDown();
    }
    // Reads the frame, saves it as `name`.png and compares every pixel with
    // `expected` (x, y -> pixel) in the bits of `mask`.
    void ExpectFrame(const char* name, const std::function<uint32_t(int, int)>& expected, uint32_t mask = ~0u)
    {
        std::vector<uint32_t> pixels(kPixelTargetSize * kPixelTargetSize);
        Device().GetFramebufferCache().ApplyTargets();
        // A failed capture returns from ExpectFrame only; the calling test carries on with its
        // next statement. Row 0 of the pixels is the row at clip-space y = -1.
        ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kPixelTargetSize, kPixelTargetSize,
                                               reinterpret_cast<uint8_t*>(pixels.data())));
        // The PNG is written before the comparison, so the picture exists when pixels differ, and
        // the closing check prints its path.
        const std::string path = testing::TempDir() + "kyvex-" + name + ".png";
        std::vector<uint8_t> png;
        EXPECT_TRUE(EncodeImageToPNG(
            ImageRef(kPixelTargetSize, kPixelTargetSize, kPixelTargetSize * 4, kTexFormatRGBA32, pixels.data()), png));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // The counter is only reached for a pixel that differs, and it rises past the five that
        // are reported: 12 wrong pixels give five messages and a final count of 12.
        int wrong = 0;
        for (int y = 0; y < kPixelTargetSize; ++y)
            for (int x = 0; x < kPixelTargetSize; ++x)
                if ((pixels[y * kPixelTargetSize + x] & mask) != (expected(x, y) & mask) && wrong++ < 5)
                    ADD_FAILURE() << name << " pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixels[y * kPixelTargetSize + x] << " not " << expected(x, y);
        EXPECT_EQ(wrong, 0) << path;
    }

    std::unique_ptr<TestProgram> program;
    VertexChannelBindings bindings;
};

// Draws two instances of one sprite through a single RenderMultiple call and checks both the batch
// count and the squares.
TEST_F(DynamicRendererPixels, SpriteBatchFillsEachSpritesSquare)
{
    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(Sprite::kClassID, 0, kMemDefault));
    SpriteRenderData& data = sprite->GetRenderData();
    // A unit square with its lower left corner at the origin, so an instance's translation is
    // where that corner lands and its scale is the side length.
    for (auto [x, y] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
        data.vertices.push_back({Vector3f(x, y, 0), Vector2f(x, y)});
    data.indices = {0, 1, 2, 0, 2, 3};
    SpriteRenderer& renderer = Get<SpriteRenderer>(NewGameObject("SpriteRenderer"));
    renderer.SetSprite(sprite->GetInstanceID());
    // Green 0.2 becomes 0.2 * 255 = 51, the value expected in the pixels.
    renderer.SetColor(ColorRGBAf(1.0f, 0.2f, 0.0f, 1.0f));
    // Two quarter-size copies: x -0.75..-0.5 and 0.25..0.5, y -0.75..-0.5.
    std::vector<BatchInstance> instances(2);
    for (int i = 0; i < 2; ++i)
    {
        instances[size_t(i)].renderer = &renderer;
        instances[size_t(i)].worldMatrix.SetTranslate(Vector3f(i == 0 ? -0.75f : 0.25f, -0.75f, 0.5f));
        // Scaling after SetTranslate shrinks the square but not the offset: the corner at x = 1
        // goes to 0.25 * 1 - 0.75 = -0.5.
        instances[size_t(i)].worldMatrix.Scale(Vector3f(0.25f, 0.25f, 1));
    }
    renderer.RenderMultiple(Device(), BatchRun{instances.data(), 2, 1}, bindings);
    EXPECT_EQ(Device().GetFrameStats().GetDynamicBatches(), 1u);
    ExpectFrame("sprite-batch", [](int x, int y) {
        // Clip space maps to pixels as (c + 1) * 32, so -0.75..-0.5 is 8..15 and 0.25..0.5 is
        // 40..47.
        const bool row = y >= 8 && y < 16;
        return row && ((x >= 8 && x < 16) || (x >= 40 && x < 48)) ? Rgba(255, 51, 0) : kClearPixel;
    });
    // The test created the sprite, so it deletes it, after the last draw that uses it.
    DeleteSingleObject(sprite);
}

// The three points lie on one straight line, so the expected shape is a plain rectangle with no
// corner join to compute.
TEST_F(DynamicRendererPixels, LineCoversItsWidthAroundThePoints)
{
    LineRenderer& line = Get<LineRenderer>(NewGameObject("LineRenderer"));
    const Vector3f points[3] = {Vector3f(-0.5f, 0, 0.5f), Vector3f(0, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)};
    line.SetPositions(points, 3);
    line.SetWidth(0.25f, 0.25f);
    line.SetColors(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255));
    line.Render(Device(), 0, bindings);
    ExpectFrame("line", [](int x, int y) {
        // Half the width lies on each side of y = 0, which gives rows 28..35: the centre of row 28
        // is 28.5 / 32 - 1 = -0.109, inside, and that of row 27 is -0.141, outside.
        const bool inside = Centre(x) >= -0.5f && Centre(x) <= 0.5f && Centre(y) >= -0.125f && Centre(y) <= 0.125f;
        return inside ? Rgba(0, 255, 0) : kClearPixel;
    });
}

// Moves the object and lets the trail record a point per step, eleven in all over one second of
// test time.
TEST_F(DynamicRendererPixels, TrailFollowsTenFramesOfMotion)
{
    TrailRenderer& trail = Get<TrailRenderer>(NewGameObject("TrailRenderer"));
    trail.ResetToDefaults();
    trail.SetWidth(0.25f, 0.25f);
    Transform& transform = *static_cast<Transform*>(trail.GetGameObject()->QueryTransform());
    for (int frame = 0; frame <= 10; ++frame)
    {
        // Steps of 0.15 lead from -0.8 at frame 0 to -0.8 + 1.5 = 0.7 at frame 10.
        transform.SetPosition(Vector3f(-0.8f + 0.15f * float(frame), 0.6f, 0.5f));
        trail.TransformMoved();
        // The time is set before UpdateRenderer, so that each update sees the time of its own
        // step.
        SetTime(0.1 * frame);
        trail.UpdateRenderer();
    }
    ASSERT_EQ(trail.GetPoints().size(), 11u);
    trail.Render(Device(), 0, bindings);
    // The ribbon runs from the oldest point (-0.8) to the object (0.7) at
    // y 0.475..0.725, white (its alpha fades toward the oldest end).
    ExpectFrame(
        "trail",
        [](int x, int y) {
            // This covers columns 6..53 and rows 47..54. Column 54 has its centre at 0.703, just
            // past the end at 0.7.
            const bool inside =
                Centre(x) >= -0.8f && Centre(x) <= 0.7f && Centre(y) >= 0.475f && Centre(y) <= 0.725f;
            return inside ? Rgba(255, 255, 255) : kClearPixel;
        },
        0x00FFFFFFu);
    // The mask above leaves alpha out, so one whole pixel is checked here. Its centre, about
    // (0.516, 0.641), lies inside the ribbon towards the object's end.
    EXPECT_EQ(ReadPixel(48, 52), Rgba(255, 255, 255)) << "opaque near the object";
}
} // namespace
