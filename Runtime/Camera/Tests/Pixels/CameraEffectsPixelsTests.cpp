// Image filters, blits and command buffers on the OpenGL ES device: an
// inversion as a command buffer after everything and as an image filter,
// the ping-pong of a filter chain, filtered cameras over part of the screen
// or of a (multisampled) texture and under overlay cameras, a camera
// rendered from inside another, invalid blit passes, mirrored meshes drawn
// by a command buffer, and the built-in shaders compiling on the device.

#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/CubemapFilters.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CommandStreamWriter.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

#include <functional>

namespace
{
// Two passes: the first writes 1 - the source, the second writes nothing.
std::string InvertShader()
{
    // Both stages sit in the one "vp" text, told apart by the VERTEX and FRAGMENT defines; the
    // "fp" program is only an empty shell. A source channel of 0.25 comes out as 0.75.
    const std::string program =
        "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n"
        "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\n"
        "in highp vec4 _glesMultiTexCoord0;\nout highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * "
        "_glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp "
        "sampler2D _MainTex;\nin highp vec2 uv;\nout lowp vec4 c;\nvoid main() { c = vec4(1.0) - texture(_MainTex, "
        "uv); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }";
    // ColorMask 0 keeps the second pass from touching what the first wrote. Having exactly two
    // passes also matters to the tests that ask for pass 2 or 3 and expect a report.
    return "Shader \"Test/Invert\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { ZTest "
           "Always Cull Off ZWrite Off " +
           program + " } Pass { ZTest Always Cull Off ZWrite Off ColorMask 0 " + program + " } } }";
}

// Global because a filter is a plain function that gets only the camera component and two
// textures. SetUp points it at a new material for each test.
Kyvex::Material* g_Invert = nullptr;

void InvertFilter(Behaviour*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::BlitWithMaterial(source, destination, *g_Invert, -1, true, -1);
}

// What each filter of a chain saw.
struct FilterCall
{
    // The textures are noted, not owned. The HDR test reads their formats after the frame, when
    // the pool has them back, so it relies on the pool keeping returned textures alive.
    RenderTexture* source;
    RenderTexture* destination;
    size_t takenTemporaries;
};
// Grows by one entry per filter call over all frames of a test. A test that counts calls for a
// second frame has to clear it first, as the ping-pong test does.
std::vector<FilterCall> g_FilterCalls;

void CopyFilter(Behaviour*, RenderTexture* source, RenderTexture* destination)
{
    // Noted before the blit, so the count is the number of temporaries taken when the filter was
    // entered.
    g_FilterCalls.push_back({source, destination, GetRenderTexturePool()->GetTakenCount()});
    ImageFilters::Blit(source, destination);
}

class CameraEffectsPixels : public CameraPixels
{
protected:
    void SetUp() override
    {
        CameraPixels::SetUp();
        // Lets cameras run their command buffers; TearDown sets the hook back to null.
        GetCameraRenderServices().executeCommandBuffers = ExecuteCameraCommandBuffers;
        CreateRenderTexturePool();
        // The test's own mapper knows only the shaders that tests add to it. That lets a test
        // decide whether a "Hidden/" shader can be found, while the saved one goes back in
        // TearDown.
        m_SavedMapper = GetManagerContext().GetManager(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kScriptMapperSlot, m_Mapper);
        Kyvex::Material& blitCopy = NewMaterial(BuiltinShaderText(66), ColorRGBAf(1, 1, 1, 1));
        m_Mapper->AddShader(*blitCopy.GetShader(), "Hidden/BlitCopy");
        g_Invert = &NewMaterial(InvertShader(), ColorRGBAf(1, 1, 1, 1));
        // The report of an invalid blit pass quotes this name as "Material=Invert".
        g_Invert->SetName("Invert");
        g_FilterCalls.clear();
        // Messages that are logged once only would otherwise stay silent if an earlier test had
        // already caused them, and the test that expects exactly one report would fail.
        ClearLogMessageOnce();
    }
    void TearDown() override
    {
        // The slot gets its old manager before the test's mapper is destroyed, so it does not
        // point at a dead object in between. The mapper is reached through the member, since a
        // test may have emptied the slot.
        GetManagerContext().SetManager(kScriptMapperSlot, m_SavedMapper);
        DestroyObjectByInstanceID(m_Mapper->GetInstanceID());
        // The blit and cube-filter materials the test made (the engine frees
        // them with the object model at clean-up).
        std::vector<Object*> materials;
        Object::FindObjectsOfType(Kyvex::Material::kClassID, materials, false);
        for (Object* material : materials)
            if (material->GetHideFlags() == Kyvex::Material::kSharedMaterialHideFlags)
                DestroyObjectByInstanceID(material->GetInstanceID());
        // The blit and cube-filter code keep their materials between calls. Those were just
        // destroyed, so the cached ones must be dropped or the next test would draw with them.
        ImageFilters::ForgetBlitCopyMaterial();
        ForgetCubemapFilterMaterials();
        GetCameraRenderServices().executeCommandBuffers = nullptr;
        GetRenderTexturePool()->Cleanup();
        DestroyRenderTexturePool();
        CameraPixels::TearDown();
    }
    // A camera looking at an unlit cube of three different channel values.
    Camera& CubeScene()
    {
        // The three channels differ so that swapped or lost channels show: 1.0, 0.5 and 0.25 are
        // read back as 255, 128 and 64.
        Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
        NewObject("cube", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1.0f, 0.5f, 0.25f, 1)), Vector3f(0, 0, 0));
        return camera;
    }
    // Every colour channel of the frame is 255 minus that of `original`.
    void ExpectInverted(const std::vector<uint32_t>& original)
    {
        // Compares the last captured frame with the older one pixel by pixel, leaving out alpha;
        // an original 64 must now be 191. The counter goes up only on a mismatch, so the first
        // five are printed and the rest are merely counted.
        int wrong = 0;
        for (size_t i = 0; i < original.size(); ++i)
            for (int c = 0; c < 3; ++c)
                if (Channel(m_Pixels[i], c) != 255 - Channel(original[i], c) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << i % kCameraPixelsSize << ", " << i / kCameraPixelsSize << " channel "
                                  << c << ": " << Channel(m_Pixels[i], c) << " for " << Channel(original[i], c);
        EXPECT_EQ(wrong, 0);
    }

    ScriptMapper* m_Mapper = nullptr;
    Object* m_SavedMapper = nullptr;
};

TEST_F(CameraEffectsPixels, AnInversionAfterEverythingByCommandBufferGivesTheComplementOfEveryChannel)
{
    Camera& camera = CubeScene();
    RenderFrame();
    // A copy, because the next RenderFrame overwrites m_Pixels.
    const std::vector<uint32_t> original = m_Pixels;
    ASSERT_EQ(Pixel(128, 128), Rgba(255, 128, 64));

    const int32_t temporary = FastPropertyName::GetOrCreateIndex("_InvertTemp");
    // The camera target is named by its built-in type, the temporary by its property index in the
    // last field.
    const RenderTargetIdentifier cameraTarget{0, kBuiltinRenderTextureCameraTarget, -1}, copy{0, 0, temporary};
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Invert");
    // The target is copied first because the inversion cannot sample the texture it is drawing
    // into. The second blit then reads the copy and writes pass 0 of the inversion back over the
    // target.
    CommandStreamWriter()
        .GetTemporaryRT(temporary, -1, -1)
        .Blit(cameraTarget, copy)
        .Blit(copy, cameraTarget, g_Invert->GetInstanceID(), 0)
        .WriteTo(*buffer);
    camera.AddCommandBuffer(kCameraEventAfterEverything, buffer);
    // Gives up the reference from creation. The buffer still runs in the next frame, so the camera
    // has to hold a reference of its own.
    buffer->Release();
    ConsoleCapture log;
    RenderFrame();
    EXPECT_EQ(log.Text(), "");
    ExpectInverted(original);
}

TEST_F(CameraEffectsPixels, AnInversionAsAnImageFilterGivesTheComplementOfEveryChannel)
{
    Camera& camera = CubeScene();
    RenderFrame();
    const std::vector<uint32_t> original = m_Pixels;
    // The two flags are off here: the first marks a filter that turns the image from HDR to LDR,
    // the second one that runs after the opaque objects instead of at the end.
    camera.AddImageFilter({nullptr, InvertFilter, false, false});
    RenderFrame();
    ExpectInverted(original);
    // The chain gave its temporaries back.
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
}

// A filtered camera over a quarter of the screen ends its chain in that
// quarter: the camera below keeps the rest of the screen and, where the
// quarter's camera clears depth only, shows through there too.
TEST_F(CameraEffectsPixels, AFilteredCameraOverAQuarterOfTheScreenDrawsItsPictureThere)
{
    // With a culling mask of 0 this camera draws no objects, only its green clear colour, which
    // makes every pixel it still owns easy to tell.
    NewSolidCamera("Under", -1.0f, ColorRGBAf(0, 1, 0, 1)).SetCullingMask(0);
    Camera& camera = CubeScene();
    // The quarter starts at pixel 128 in both directions, so its centre is (192, 192). The points
    // at 126 and 130 used below lie just outside and just inside its corner.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    // No filter gives the picture that the filtered runs must match, one filter goes straight to
    // the screen and three need a ping-pong texture as well.
    for (const uint32_t clearFlags : {kCameraClearSolidColor, kCameraClearDepthOnly})
        for (const int filters : {0, 1, 3})
        {
            camera.SetClearFlags(clearFlags);
            for (int i = 0; i < filters; ++i)
                camera.AddImageFilter({nullptr, CopyFilter, false, false});
            RenderFrame();
            EXPECT_EQ(Pixel(192, 192), Rgba(255, 128, 64)) << clearFlags << " " << filters;
            for (const auto& [x, y] : {std::pair{130, 130}, {254, 254}, {130, 254}})
                if (clearFlags == kCameraClearSolidColor)
                    EXPECT_TRUE(IsBackground(Pixel(x, y))) << filters << ": " << x << ", " << y;
                else
                    EXPECT_EQ(Pixel(x, y), Rgba(0, 255, 0)) << filters << ": " << x << ", " << y;
            for (const auto& [x, y] : {std::pair{10, 10}, {64, 192}, {192, 64}, {126, 126}})
                EXPECT_EQ(Pixel(x, y), Rgba(0, 255, 0)) << clearFlags << " " << filters << ": " << x << ", " << y;
            // Takes away as many filters as were added, so that the next round starts with none.
            for (int i = 0; i < filters; ++i)
                camera.RemoveImageFilter(nullptr, CopyFilter);
        }
}

// A filtered camera that draws into the right half of a render texture
// leaves the left half to the camera that drew there before it and, when it
// clears depth only, starts from its own half of the texture.
TEST_F(CameraEffectsPixels, AFilteredCameraDrawsIntoItsViewportOfItsTargetTexture)
{
    RenderTexture* target = &NewTextureOnAQuad();
    // Draw order follows the depths: yellow over the whole texture at -3, magenta over the left
    // half at -2, and the filtered camera on the right half last at -1.
    Camera& whole = NewSolidCamera("Whole", -3.0f, ColorRGBAf(1, 1, 0, 1));
    Camera& left = NewSolidCamera("Left", -2.0f, ColorRGBAf(1, 0, 1, 1));
    left.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Camera& half = NewSolidCamera("Half", -1.0f, ColorRGBAf(0, 1, 1, 1));
    half.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    half.AddImageFilter({nullptr, CopyFilter, false, false});
    for (Camera* camera : {&whole, &left, &half})
    {
        camera->SetTargetTexture(target);
        camera->SetCullingMask(0);
    }
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    main.SetOrthographic(true);
    // The size is half the height of the view, so 1 gives a view two units high, which the quad
    // covers completely. Screen positions then match texture positions.
    main.SetOrthographicSize(1.0f);
    for (const uint32_t clearFlags : {kCameraClearSolidColor, kCameraClearDepthOnly})
    {
        half.SetClearFlags(clearFlags);
        // The texture has to be filled before the main camera shows it on the quad in the frame
        // that follows.
        GetRenderManager().RenderOffscreenCameras();
        RenderFrame();
        // The quad of two units fills the orthographic view.
        const uint32_t right = clearFlags == kCameraClearSolidColor ? Rgba(0, 255, 255) : Rgba(255, 255, 0);
        for (const auto& [x, y] : {std::pair{32, 128}, {100, 40}})
            EXPECT_EQ(Pixel(x, y), Rgba(255, 0, 255)) << clearFlags << ": " << x << ", " << y;
        for (const auto& [x, y] : {std::pair{136, 128}, {160, 128}, {224, 220}, {250, 10}})
            EXPECT_EQ(Pixel(x, y), right) << clearFlags << ": " << x << ", " << y;
    }
    // The cameras let go of the texture before it is destroyed.
    for (Camera* camera : {&whole, &left, &half})
        camera->SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

// A camera drawing into a multisampled texture through a filter, over all
// of it or its right half: its picture, and where it clears depth only the
// picture it draws over, reach the texture.
TEST_F(CameraEffectsPixels, AFilteredCameraDrawsIntoAMultisampledTexture)
{
    auto* target = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    target->SetWidth(32);
    target->SetHeight(32);
    target->SetDepthFormat(1);
    // With four samples per pixel the picture must be resolved before the quad's material can
    // sample it, so both cameras' results have to survive that step.
    target->SetAntiAliasing(4);
    ASSERT_TRUE(target->Create());
    Kyvex::Material& shows = NewMaterial(TexturedShader(), ColorRGBAf(1, 1, 1, 1));
    shows.SetTexture(FastPropertyName::GetOrCreateIndex("_MainTex"), target);
    NewObject("screen", *m_Quad, shows, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    Camera& whole = NewSolidCamera("Whole", -2.0f, ColorRGBAf(1, 1, 0, 1));
    Camera& filtered = NewSolidCamera("Filtered", -1.0f, ColorRGBAf(0, 1, 1, 1));
    filtered.AddImageFilter({nullptr, CopyFilter, false, false});
    for (Camera* camera : {&whole, &filtered})
    {
        camera->SetTargetTexture(target);
        camera->SetCullingMask(0);
    }
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    main.SetOrthographic(true);
    main.SetOrthographicSize(1.0f);
    const uint32_t yellow = Rgba(255, 255, 0), cyan = Rgba(0, 255, 255);
    // Each row gives the left edge of the filtered camera's viewport, its clear flags and the
    // colours expected on either side of the middle. Cyan may appear only where that camera clears
    // colour: for an edge at 0.5 the left stays yellow and the right turns cyan.
    const struct
    {
        float viewportX;
        uint32_t clearFlags;
        uint32_t left, right;
    } cases[] = {
        {0.0f, kCameraClearSolidColor, cyan, cyan},
        {0.0f, kCameraClearDepthOnly, yellow, yellow},
        {0.5f, kCameraClearSolidColor, yellow, cyan},
        {0.5f, kCameraClearDepthOnly, yellow, yellow},
    };
    for (const auto& c : cases)
    {
        // The viewport always reaches the right edge: 0 gives the full width, 0.5 a width of 0.5.
        filtered.SetNormalizedViewportRect(Rectf(c.viewportX, 0, 1 - c.viewportX, 1));
        filtered.SetClearFlags(c.clearFlags);
        // Off-screen cameras render inside the frame, as the player's do.
        RenderFrame([] { GetRenderManager().RenderOffscreenCameras(); });
        // Columns 40 and 200 lie on either side of the middle at 128, one in each half.
        EXPECT_EQ(Pixel(40, 128), c.left) << c.viewportX << " " << c.clearFlags;
        EXPECT_EQ(Pixel(200, 128), c.right) << c.viewportX << " " << c.clearFlags;
    }
    for (Camera* camera : {&whole, &filtered})
        camera->SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

// A script renders another camera from inside a camera's render (as from
// OnPostRender or OnRenderObject): the other camera's texture gets its
// picture, and the camera goes on into its own filters and the screen.
Camera* g_NestedCamera = nullptr;

TEST_F(CameraEffectsPixels, ACameraRenderedFromInsideAnotherKeepsTheOuterCamerasPicture)
{
    RenderTexture* target = &NewTextureOnAQuad();
    Camera& probe = NewSolidCamera("Probe", -1.0f, ColorRGBAf(1, 0, 1, 1));
    probe.SetTargetTexture(target);
    probe.SetCullingMask(0);
    // Disabled, so that the frame does not render it by itself and its picture can come only from
    // the manual render inside the hook.
    probe.SetEnabled(false);
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    // Covers pixels 64 to 191. The points at 70 and 186 lie just inside two of its corners, so
    // they lose the background colour if the inner camera leaves its own target or viewport
    // behind.
    main.SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    g_NestedCamera = &probe;
    const auto savedFlares = GetCameraRenderServices().renderFlares;
    GetCameraRenderServices().renderFlares = [](Camera&) {
        g_NestedCamera->RenderManual(kRenderFlagSetupTargetAndViewport, nullptr, "");
    };
    for (const int filters : {0, 1})
    {
        if (filters == 1)
            main.AddImageFilter({nullptr, CopyFilter, false, false});
        RenderFrame(); // the first frame fills the texture the second shows
        RenderFrame();
        EXPECT_EQ(Pixel(128, 128), Rgba(255, 0, 255)) << filters;
        EXPECT_TRUE(IsBackground(Pixel(70, 70))) << filters << std::hex << " " << Pixel(70, 70);
        EXPECT_TRUE(IsBackground(Pixel(186, 186))) << filters << std::hex << " " << Pixel(186, 186);
    }
    // The services are shared by all tests, so the hook must not outlive this one with a pointer
    // to its camera.
    GetCameraRenderServices().renderFlares = savedFlares;
    probe.SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

// One filter draws from the scene texture straight into the screen; three
// ping-pong through one more temporary, which goes back afterwards.
TEST_F(CameraEffectsPixels, FilterChainsPingPongBetweenTwoTextures)
{
    Camera& camera = CubeScene();
    camera.AddImageFilter({nullptr, CopyFilter, false, false});
    RenderFrame();
    ASSERT_EQ(g_FilterCalls.size(), 1u);
    EXPECT_NE(g_FilterCalls[0].source, nullptr);
    // A null destination is the screen: with a single filter no second texture has to be drawn
    // into on the way.
    EXPECT_EQ(g_FilterCalls[0].destination, nullptr);
    EXPECT_EQ(g_FilterCalls[0].takenTemporaries, 2u);  // the chain's two targets
    EXPECT_EQ(Pixel(128, 128), Rgba(255, 128, 64));

    // Drops the call of the first frame, so that indices 0 to 2 below belong to the three filters
    // of the next one.
    g_FilterCalls.clear();
    camera.AddImageFilter({nullptr, CopyFilter, false, false});
    camera.AddImageFilter({nullptr, CopyFilter, false, false});
    RenderFrame();
    ASSERT_EQ(g_FilterCalls.size(), 3u);
    // The expected path is scene to pingPong, pingPong back to scene, then scene to the screen.
    // Each filter reads what the one before wrote and none reads the texture it draws into, so one
    // extra texture serves any of these steps.
    RenderTexture* scene = g_FilterCalls[0].source;
    RenderTexture* pingPong = g_FilterCalls[0].destination;
    ASSERT_NE(pingPong, nullptr);
    EXPECT_NE(pingPong, scene);
    // The chain's two targets and the ping-pong texture.
    EXPECT_EQ(g_FilterCalls[0].takenTemporaries, 3u);
    EXPECT_EQ(g_FilterCalls[1].source, pingPong);
    EXPECT_EQ(g_FilterCalls[1].destination, scene);
    EXPECT_EQ(g_FilterCalls[2].source, scene);
    EXPECT_EQ(g_FilterCalls[2].destination, nullptr);
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
    EXPECT_EQ(Pixel(128, 128), Rgba(255, 128, 64));
}

// After an opaque-stage filter the camera target is the texture that filter
// drew into: what a command buffer draws there after the transparent objects
// reaches the screen through the final filters.
TEST_F(CameraEffectsPixels, TheCameraTargetAfterAnOpaqueFilterIsWhatTheFinalFiltersRead)
{
    Camera& camera = CubeScene();
    // The last flag places this filter after the opaque objects; the next one has it off and so
    // runs at the end.
    camera.AddImageFilter({nullptr, CopyFilter, false, true});
    camera.AddImageFilter({nullptr, CopyFilter, false, false});
    const RenderTargetIdentifier cameraTarget{0, kBuiltinRenderTextureCameraTarget, -1};
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Paint");
    // The stream carries no field names, so the order and type of the Put calls are the layout of
    // each record. The first four values of the clear are its colour, 0, 1, 0, 1, which is green.
    CommandStreamWriter()
        .Record(kRenderCommandSetRenderTarget).Put(cameraTarget).Put(int32_t(0)).Put(int32_t(-1))
        .Record(kRenderCommandClearRenderTarget).Put(0.0f).Put(1.0f).Put(0.0f).Put(1.0f).Put(int32_t(1)).Put(1.0f).Put(int32_t(0))
        .WriteTo(*buffer);
    // Falls between the two filters: after the opaque one has drawn, before the final one reads.
    camera.AddCommandBuffer(kCameraEventAfterForwardAlpha, buffer);
    buffer->Release();
    RenderFrame();
    ASSERT_EQ(g_FilterCalls.size(), 2u);
    // Both must be the same texture. If the buffer painted the texture that the first filter had
    // read instead, the cube would still show in the middle of the screen.
    EXPECT_EQ(g_FilterCalls[1].source, g_FilterCalls[0].destination);
    EXPECT_EQ(Pixel(128, 128), Rgba(0, 255, 0));
    EXPECT_EQ(Pixel(4, 4), Rgba(0, 255, 0));
}

// A camera that clears nothing draws over what its target texture already
// shows, image filters or not: the chain starts from a copy of the texture.
TEST_F(CameraEffectsPixels, AFilteredCameraThatClearsNothingKeepsItsTexturesPicture)
{
    RenderTexture* target = &NewTextureOnAQuad();
    Camera& offscreen = NewSolidCamera("Offscreen", -1.0f, ColorRGBAf(1, 1, 0, 1));
    offscreen.SetTargetTexture(target);
    NewSolidCamera("Main", 0.0f, kBackground);
    // Fills the texture with yellow while the camera still clears to a solid colour and has no
    // filter.
    GetRenderManager().RenderOffscreenCameras();

    offscreen.SetClearFlags(kCameraClearNothing);
    offscreen.AddImageFilter({nullptr, CopyFilter, false, false});
    GetRenderManager().RenderOffscreenCameras();
    RenderFrame();
    // Only the second off-screen render had a filter, and the main camera has none. That filter
    // overwrites the target, so yellow can remain only if it was in the chain's first texture.
    EXPECT_EQ(g_FilterCalls.size(), 1u);
    EXPECT_EQ(Pixel(128, 128), Rgba(255, 255, 0));
    offscreen.SetTargetTexture(nullptr);
    target->Release();
    DestroyObjectByInstanceID(target->GetInstanceID());
}

// An overlay camera that clears depth only or nothing draws its layer over
// the screen's picture through its filters: where it draws nothing the
// camera below still shows, frame after frame.
TEST_F(CameraEffectsPixels, AFilteredOverlayCameraKeepsThePictureOfTheCameraBelow)
{
    constexpr unsigned kOverlayLayer = 8;
    Camera& main = NewSolidCamera("Main", 0.0f, kBackground);
    // The two masks are complements: the main camera sees everything but layer 8, the overlay only
    // layer 8. Each object is therefore drawn by one camera alone.
    main.SetCullingMask(~(1u << kOverlayLayer));
    NewObject("cube", *m_Cube, NewMaterial(UnlitShader(), ColorRGBAf(1, 0, 0, 1)), Vector3f(-1, 0, 0));
    Camera& overlay = NewSolidCamera("Overlay", 1.0f, ColorRGBAf(1, 1, 1, 1));
    overlay.SetCullingMask(1u << kOverlayLayer);
    MeshRenderer& quad =
        NewObject("quad", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(0, 0, 1, 1)), Vector3f(1, 0, 0));
    quad.GetGameObject()->SetLayer(kOverlayLayer);
    overlay.AddImageFilter({nullptr, CopyFilter, false, false});
    // With a 60 degree view, one unit at a distance of five is 128 / (5 * tan 30) = about 44
    // pixels. The quad spans 0.5 to 1.5 units from the middle, or 22 to 66 pixels, so 28 is just
    // inside its inner edge.
    const int cubeX = 128 - 28, quadX = 128 + 28; // one unit aside, five away
    for (const bool hdr : {false, true})
        for (const uint32_t clearFlags : {kCameraClearDepthOnly, kCameraClearNothing})
        {
            overlay.SetHDR(hdr);
            overlay.SetClearFlags(clearFlags);
            // The second frame begins with the first one's picture on the screen, which shows
            // whether anything is lost or piles up from frame to frame.
            for (int frame = 0; frame < 2; ++frame)
            {
                RenderFrame();
                EXPECT_EQ(Pixel(cubeX, 128), Rgba(255, 0, 0)) << hdr << " " << clearFlags << " " << frame;
                EXPECT_EQ(Pixel(quadX, 128), Rgba(0, 0, 255)) << hdr << " " << clearFlags << " " << frame;
                EXPECT_TRUE(IsBackground(Pixel(10, 10))) << hdr << " " << clearFlags << " " << frame;
            }
        }
    EXPECT_TRUE(overlay.GetUsingHDR()); // the device renders in HDR
}

// In an HDR chain a filter that turns the image to LDR draws into a new LDR
// texture, and the HDR texture it read goes back to the pool at once.
TEST_F(CameraEffectsPixels, AnHDRChainGivesBackTheHDRTextureWhereItTurnsToLDR)
{
    Camera& camera = CubeScene();
    camera.SetHDR(true);
    if (!camera.GetUsingHDR())
        GTEST_SKIP() << "the device renders no HDR textures";
    camera.AddImageFilter({nullptr, CopyFilter, false, false});
    // The first flag is set on the middle filter only, so the chain is HDR up to this filter's
    // source and LDR from its destination on.
    camera.AddImageFilter({nullptr, CopyFilter, true, false});
    camera.AddImageFilter({nullptr, CopyFilter, false, false});
    RenderFrame();
    ASSERT_EQ(g_FilterCalls.size(), 3u);
    const int hdrFormat = Device().GetDefaultHDRRenderTextureFormat();
    EXPECT_EQ(g_FilterCalls[1].source->GetColorFormat(), hdrFormat);
    EXPECT_NE(g_FilterCalls[1].destination->GetColorFormat(), hdrFormat);
    // The chain's second target, the new LDR texture and nothing else.
    EXPECT_EQ(g_FilterCalls[1].takenTemporaries, 3u);
    // One fewer than in the call before: the HDR texture that the middle filter read went back
    // after that filter and before this one.
    EXPECT_EQ(g_FilterCalls[2].takenTemporaries, 2u);
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
    EXPECT_EQ(Pixel(128, 128), Rgba(255, 128, 64));
}

TEST_F(CameraEffectsPixels, AnInvalidBlitPassIsReportedAndDrawsNothing)
{
    CubeScene();
    RenderFrame();
    const std::vector<uint32_t> original = m_Pixels;
    // The frame is opened by hand and no camera is rendered in it, so the screen keeps the earlier
    // picture unless the blit itself draws.
    Device().BeginFrame();
    ConsoleCapture log;
    // Valid passes are 0 and 1, so 2 is the first index past the end. Both textures are null,
    // which would put any drawing on the screen.
    ImageFilters::BlitWithMaterial(nullptr, nullptr, *g_Invert, 2, true, -1);
    EXPECT_NE(log.Text().find("Invalid pass number (2) for Graphics.Blit. Material=Invert, npasses=2"),
              std::string::npos)
        << log.Text();
    // Target changes are pending until they are applied; this makes sure that the capture reads
    // the target that is set now.
    Device().GetFramebufferCache().ApplyTargets();
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize, kCameraPixelsSize,
                                           reinterpret_cast<uint8_t*>(m_Pixels.data())));
    Device().EndFrame();
    EXPECT_EQ(m_Pixels, original);
}

// A command buffer's mirrored mesh keeps facing the camera (the mirroring
// turns the winding, so culling turns too); an invalid pass is reported once.
TEST_F(CameraEffectsPixels, CommandBufferMeshesCullMirroredFacesRightAndReportAnInvalidPassOnce)
{
    Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
    Kyvex::Material& green = NewMaterial(UnlitShader(), ColorRGBAf(0, 1, 0, 1));
    Matrix4x4f mirrored;
    // One negative factor gives the matrix a negative determinant, which reverses the winding of
    // the triangles. Without the matching change of culling the quad would be culled and the
    // background would show in the middle.
    mirrored.SetScale(Vector3f(-2, 2, 1));
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Mirror");
    CommandStreamWriter()
        .DrawMesh(mirrored, m_Quad->GetInstanceID(), green.GetInstanceID(), -1, 0, 0)
        .DrawMesh(Matrix4x4f(), m_Quad->GetInstanceID(), g_Invert->GetInstanceID(), 3, 0, 0)
        .WriteTo(*buffer);
    camera.AddCommandBuffer(kCameraEventAfterForwardOpaque, buffer);
    buffer->Release();
    ConsoleCapture log;
    // The buffer runs in both frames, so the invalid draw is met twice while the message may
    // appear only once.
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(Pixel(128, 128), Rgba(0, 255, 0));
    const std::string text = log.Text();
    const std::string message = "RenderingCommandBuffer: invalid pass index 3 in DrawMesh";
    const size_t first = text.find(message);
    EXPECT_NE(first, std::string::npos) << text;
    // Looks for a second message behind the first. If there was none at all, first + 1 wraps round
    // to 0 and this check passes, which leaves the failure to the one above.
    EXPECT_EQ(text.find(message, first + 1), std::string::npos) << text;
}

// A multi-tap blit without taps uses zero offsets; more taps than texture
// coordinate sets are refused before anything is drawn.
TEST_F(CameraEffectsPixels, MultiTapBlitsTakeZeroOffsetsWithoutTapsAndRefuseTooManyTaps)
{
    // The offsets default to 5, so zeros found later can only have been written by the blit.
    const std::string shader = "Shader \"Test/Taps\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} _BlurOffsets "
                               "(\"o\", Vector) = (5, 5, 5, 5) } SubShader { Pass { ZTest Always Cull Off ZWrite Off " +
                               Program("v = vec4(1.0, 0.0, 1.0, 1.0);", "c = v;") + " } } }";
    Kyvex::Material& taps = NewMaterial(shader, ColorRGBAf(1, 1, 1, 1));
    const int32_t offsets = FastPropertyName::GetOrCreateIndex("_BlurOffsets");
    CubeScene();
    RenderFrame();
    Device().BeginFrame();
    // A count of 0 with a null array is valid: the call still writes the offsets instead of
    // keeping old ones.
    ImageFilters::BlitMultiTap(nullptr, nullptr, taps, 0, nullptr, -1);
    const ColorRGBAf zero = taps.GetColor(offsets);
    EXPECT_EQ(zero.r, 0.0f);
    EXPECT_EQ(zero.g, 0.0f);
    EXPECT_EQ(zero.a, 0.0f);

    // Puts a marked value back, so that a refused call which had already changed the material
    // would show.
    taps.SetColor(offsets, ColorRGBAf(5, 5, 5, 5));
    const std::vector<BlitTap> tooMany(5, BlitTap{1.0f, 1.0f});
    // An unchanged vertex count proves that the refused call sent no geometry; the screen alone
    // would not, as both could look the same.
    const uint32_t vertices = Device().GetFrameStats().GetVertices();
    ConsoleCapture log;
    ImageFilters::BlitMultiTap(nullptr, nullptr, taps, int(tooMany.size()), tooMany.data(), -1);
    EXPECT_NE(log.Text().find("Graphics.BlitMultiTap: 5 offsets, at most 4 are supported"), std::string::npos)
        << log.Text();
    EXPECT_EQ(Device().GetFrameStats().GetVertices(), vertices);
    EXPECT_EQ(taps.GetColor(offsets).r, 5.0f);
    Device().EndFrame();
}

// A source stored upside down is read with v running from 1 to 0; each
// multi-tap offset is in texels of the source and so turns round as well.
TEST_F(CameraEffectsPixels, BlitsReadAFlippedSourceDownwardsAndTurnTapOffsetsRound)
{
    // Writes the texture coordinate itself as colour, u in red and v in green, and never samples
    // the source. A pixel's green thus tells which height of the source it would have read.
    const std::string shader =
        "Shader \"Test/TapCoords\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram "
        "\"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n#ifdef VERTEX\n#version 300 es\n"
        "uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nout "
        "highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; "
        "}\n#endif\n#ifdef FRAGMENT\n#version 300 es\nin highp vec2 uv;\nout lowp vec4 c;\nvoid main() { c = vec4(uv, "
        "0.0, 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
    Kyvex::Material& taps = NewMaterial(shader, ColorRGBAf(1, 1, 1, 1));
    const int32_t offsets = FastPropertyName::GetOrCreateIndex("_BlurOffsets");
    auto* source = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    source->SetWidth(64);
    source->SetHeight(64);
    ASSERT_TRUE(source->Create());
    CubeScene();
    RenderFrame();
    // A quarter of the source's height upwards.
    const BlitTap tap{0.0f, 16.0f};
    // Green at the bottom is v * 255. Upright, v starts at 0 and the tap moves it to 0.25, or 64.
    // Flipped, it starts at 1, or 255, and the tap takes it down to 0.75, or 191. The last field
    // is what the blit stores beside the offsets: 1 when the source is flipped.
    const struct
    {
        bool flipped;
        int plainBottomGreen;
        int tapBottomGreen;
        float offsetsW;
    } cases[] = {{false, 0, 64, 0.0f}, {true, 255, 191, 1.0f}};
    for (const auto& c : cases)
    {
        // This device stores targets upright; let the texture take the sign
        // a device that flips its targets would give it.
        GpuCaps& caps = GetGpuCaps();
        // The capability is global and other code reads it, so it is changed for the one call that
        // sets the sign and put back at once.
        const bool noFlip = caps.renderTargetsNeedNoFlip;
        caps.renderTargetsNeedNoFlip = false;
        source->SetVerticalTexelSizeSign(!c.flipped);
        caps.renderTargetsNeedNoFlip = noFlip;
        // Runs a blit in a frame of its own and returns the green of the first captured pixel, the
        // bottom left one. It captures into a local buffer and leaves m_Pixels alone.
        const auto bottomLeftGreen = [&](const std::function<void()>& blit) {
            Device().BeginFrame();
            blit();
            Device().GetFramebufferCache().ApplyTargets();
            std::vector<uint32_t> pixels(size_t(kCameraPixelsSize) * kCameraPixelsSize, 0);
            EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize, kCameraPixelsSize,
                                                   reinterpret_cast<uint8_t*>(pixels.data())));
            Device().EndFrame();
            return Channel(pixels[0], 1);
        };
        EXPECT_NEAR(bottomLeftGreen([&] { ImageFilters::BlitWithMaterial(source, nullptr, taps, -1, true, -1); }),
                    c.plainBottomGreen, 2)
            << "flipped " << c.flipped;
        EXPECT_NEAR(bottomLeftGreen([&] { ImageFilters::BlitMultiTap(source, nullptr, taps, 1, &tap, -1); }),
                    c.tapBottomGreen, 2)
            << "flipped " << c.flipped;
        // The tap keeps its texel value in both cases; only the last component tells the flipped
        // one apart.
        EXPECT_EQ(taps.GetColor(offsets).g, 16.0f);
        EXPECT_EQ(taps.GetColor(offsets).a, c.offsetsW) << "flipped " << c.flipped;
    }
    DestroyObjectByInstanceID(source->GetInstanceID());
}

// A room of six walls, each its own colour, around a camera at the origin.
class CubemapPixels : public CameraEffectsPixels
{
protected:
    Camera& Room()
    {
        // Cull Off makes a wall visible from both sides, so opposite walls can share one rotation
        // and need not be turned to face the camera.
        const std::string wall = "Shader \"Test/Wall\" { " + kColorProperty + "SubShader { Pass { Cull Off " +
                                 Program("v = _Color;", "c = v;") + " } } }";
        Camera& camera = NewSolidCamera("Probe", 0.0f, kBackground);
        // Cube faces are drawn from the camera's position, so it has to be in the middle of the
        // room for each wall to be centred on its face.
        Get<Transform>(*camera.GetGameObject()).SetPosition(Vector3f(0, 0, 0));
        // A quarter turn in radians. Turned about y, the quad faces along x; turned about x, it
        // faces along y.
        const float half = 1.5707964f;
        const struct
        {
            Vector3f position;
            Quaternionf rotation;
        } walls[6] = {{{5, 0, 0}, AxisAngleToQuaternion(Vector3f(0, 1, 0), half)},
                      {{-5, 0, 0}, AxisAngleToQuaternion(Vector3f(0, 1, 0), half)},
                      {{0, 5, 0}, AxisAngleToQuaternion(Vector3f(1, 0, 0), half)},
                      {{0, -5, 0}, AxisAngleToQuaternion(Vector3f(1, 0, 0), half)},
                      {{0, 0, 5}, Quaternionf::identity()},
                      {{0, 0, -5}, Quaternionf::identity()}};
        // The walls are listed in the order of the cube faces, +x, -x, +y, -y, +z, -z, so the
        // colour at index i is also what face i must show. A side of 20 is ample: a 90 degree view
        // spans 10 units at a distance of 5.
        for (int i = 0; i < 6; ++i)
        {
            Kyvex::Material& material = NewMaterial(wall, kWallColors[i]);
            m_WallMaterials.push_back(&material);
            MeshRenderer& renderer = NewObject("wall", *m_Quad, material, walls[i].position, Vector3f(20, 20, 20));
            Get<Transform>(*renderer.GetGameObject()).SetRotation(walls[i].rotation);
        }
        return camera;
    }
    Cubemap& NewCubemap(int format)
    {
        auto* cubemap = static_cast<Cubemap*>(Object::CreateByClassID(Cubemap::kClassID, 0, kMemBaseObject));
        // Kept by instance ID for TearDown. Tests add their render textures to the same list, so
        // that these are destroyed as well even when an assertion ends the test early.
        m_Cubemaps.push_back(cubemap->GetInstanceID());
        cubemap->InitTexture(32, 32, format, 0, 6);
        return *cubemap;
    }
    void TearDown() override
    {
        for (int id : m_Cubemaps)
            DestroyObjectByInstanceID(id);
        CameraEffectsPixels::TearDown();
    }

    static inline const ColorRGBAf kWallColors[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                                     {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    std::vector<int> m_Cubemaps;
    std::vector<Kyvex::Material*> m_WallMaterials;
};

TEST_F(CubemapPixels, EachFaceOfARoomShowsItsWallAtItsCentre)
{
    Camera& camera = Room();
    Cubemap& cubemap = NewCubemap(kTexFormatRGB24);
    // 63 has the six low bits set, one for each face.
    ASSERT_TRUE(camera.RenderToCubemap(&cubemap, 63));
    for (int face = 0; face < 6; ++face)
    {
        // The texel in row 16, column 16 of a face 32 wide with three bytes per texel: (16 * 32 +
        // 16) * 3 = byte 1584.
        const uint8_t* texel = cubemap.GetImageData()->GetLevelData(face, 0) + (16 * 32 + 16) * 3;
        const ColorRGBAf& wall = kWallColors[face];
        EXPECT_EQ(int(texel[0]), int(wall.r * 255)) << "face " << face;
        EXPECT_EQ(int(texel[1]), int(wall.g * 255)) << "face " << face;
        EXPECT_EQ(int(texel[2]), int(wall.b * 255)) << "face " << face;
    }
    // Each face needs a 90 degree view and a target of its own, so the camera must have its field
    // of view and its target put back afterwards.
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
}

TEST_F(CubemapPixels, AFaceMaskOfNoneRendersNothingAndAForwardFallbackKeepsThePath)
{
    Camera& camera = Room();
    camera.SetRenderingPath(3);
    // Not the default of 60, so that a render which resets the value instead of restoring it would
    // be caught.
    camera.SetFov(50.0f);
    Cubemap& cubemap = NewCubemap(kTexFormatRGB24);
    // A copy of every byte in the texture, to prove that an empty mask writes nothing though the
    // call reports success.
    std::vector<uint8_t> before(cubemap.GetImageData()->GetData(),
                                cubemap.GetImageData()->GetData() + cubemap.GetImageData()->GetDataSize());
    EXPECT_TRUE(camera.RenderToCubemap(&cubemap, 0));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), cubemap.GetImageData()->GetData()));
    std::vector<int> culledFaces;
    // Bit 4 selects face 4 alone, so the callback must run exactly once, with that face.
    EXPECT_TRUE(camera.RenderToCubemap(&cubemap, 1 << 4, [&](CullResults&, int face) { culledFaces.push_back(face); }));
    EXPECT_EQ(culledFaces, std::vector<int>{4});
    EXPECT_EQ(camera.GetRenderingPath(), 3);
    EXPECT_EQ(camera.GetFov(), 50.0f);
    const uint8_t* texel = cubemap.GetImageData()->GetLevelData(4, 0) + (16 * 32 + 16) * 3;
    // Face 4 looks at the cyan wall, whose green is 255.
    EXPECT_EQ(int(texel[1]), 255);
}

TEST_F(CubemapPixels, UnusableTexturesAreRefusedWithTheirMessages)
{
    Camera& camera = Room();
    Cubemap& compressed = NewCubemap(kTexFormatDXT1);
    Cubemap& locked = NewCubemap(kTexFormatRGB24);
    // Its format is one that works, so only the check for readability can refuse it.
    locked.SetIsReadable(false);
    // Left at its default dimension, so it is not a cube.
    auto* flat = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    m_Cubemaps.push_back(flat->GetInstanceID());
    const struct
    {
        Texture* texture;
        const char* message;
    } cases[] = {{&compressed, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
                 {&locked, "Unable to render to cubemap, make sure it's marked as'Readable'"},
                 {flat, "Render texture must be a cubemap"},
                 {nullptr, "A valid Cubemap texture or render texture must be provided"}};
    for (const auto& c : cases)
    {
        // A new capture for every case, so that the message of one cannot satisfy the next.
        ConsoleCapture log;
        EXPECT_FALSE(camera.RenderToCubemap(c.texture, 63));
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
    }
}

// A cube render texture receives its faces through the blit copy; without
// the blit shader the render reports failure.
TEST_F(CubemapPixels, ACubeRenderTextureNeedsTheBlitCopy)
{
    Camera& camera = Room();
    auto* cube = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    m_Cubemaps.push_back(cube->GetInstanceID());
    cube->SetDimension(kTexDimCube);
    cube->SetWidth(32);
    cube->SetHeight(32);
    // Succeeds while the blit shader is registered, which shows that the failure below comes from
    // its absence and not from the texture.
    EXPECT_TRUE(camera.RenderToCubemap(cube, 63));

    // Both steps are needed: a cached material would go on working without the mapper, and with
    // the mapper in place a forgotten material could be made again.
    ImageFilters::ForgetBlitCopyMaterial();
    GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
    ConsoleCapture log;
    EXPECT_FALSE(camera.RenderToCubemap(cube, 63));
    EXPECT_NE(log.Text().find("Unable to use Blit. Shader is not yet initialized!"), std::string::npos);
}

// Blending past 1 blends fully: every face of the destination shows B.
TEST_F(CubemapPixels, ABlendBeyondOneTakesTheSecondCubemap)
{
    m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(30001), ColorRGBAf(1, 1, 1, 1)).GetShader(), "Hidden/CubeBlend");
    // Makes a cube of 16 by 16 and clears each face to one colour. It opens and closes a device
    // frame itself, so it must not be called inside another one.
    const auto newCube = [&](const float color[4]) {
        auto* cube = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
        m_Cubemaps.push_back(cube->GetInstanceID());
        cube->SetDimension(kTexDimCube);
        cube->SetWidth(16);
        cube->SetHeight(16);
        Device().BeginFrame();
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(cube, 0, face, 0);
            Device().Clear(1, color, 1.0f, 0);
        }
        Device().EndFrame();
        return cube;
    };
    // Half intensities: a blend by 1.5 itself would overshoot to 0.75 green.
    const float red[4] = {0.5f, 0, 0, 1}, green[4] = {0, 0.5f, 0, 1}, black[4] = {0, 0, 0, 1};
    RenderTexture* a = newCube(red);
    RenderTexture* b = newCube(green);
    RenderTexture* destination = newCube(black);
    Device().BeginFrame();
    // With the factor held at 1 the result is B: no red and a green of 0.5, read back as 128.
    // Unlimited, the sum A * -0.5 + B * 1.5 would give a green of 191.
    ASSERT_TRUE(BlendCubemap(a, b, *destination, 1.5f));
    Cubemap& readBack = NewCubemap(kTexFormatRGB24);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(destination, 0, face, 0);
        readBack.ReadPixels(face, 0, 0, 16, 16, 0, 0, false, false);
        // Only 16 by 16 pixels are copied, but a row of the read-back cubemap is still 32 texels
        // long, hence 8 * 32 + 8 for the middle.
        const uint8_t* texel = readBack.GetImageData()->GetLevelData(face, 0) + (8 * 32 + 8) * 3;
        EXPECT_EQ(int(texel[0]), 0) << "face " << face;
        EXPECT_NEAR(int(texel[1]), 128, 1) << "face " << face;
    }
    Device().EndFrame();
    // Drops the cached blend material while the shader it was made from still exists.
    ForgetCubemapFilterMaterials();
}

// Filtering a uniform cube keeps it uniform through every level and
// finishes with face 5; without the filter shaders nothing is drawn.
TEST_F(CubemapPixels, FilteringAUniformCubeKeepsEveryLevelUniform)
{
    const auto newCube = [&] {
        auto* cube = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
        m_Cubemaps.push_back(cube->GetInstanceID());
        cube->SetDimension(kTexDimCube);
        cube->SetWidth(4);
        cube->SetHeight(4);
        cube->SetDepthFormat(0);
        // The levels exist but are not generated on their own, so what is found in level 1 must
        // have been put there by the filter.
        cube->SetMipMap(true);
        cube->SetGenerateMips(false);
        return cube;
    };
    RenderTexture* source = newCube();
    RenderTexture* work = newCube();
    // The mapper has no filter shaders yet, and -1 reports that nothing was done. The same call
    // succeeds further down once they are added.
    EXPECT_EQ(FilterCubemap(source, work, 0, 63, 1, 2, true), -1);

    m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(30002), ColorRGBAf(1, 1, 1, 1)).GetShader(), "Hidden/CubeCopy");
    m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(30003), ColorRGBAf(1, 1, 1, 1)).GetShader(), "Hidden/CubeBlur");
    Device().BeginFrame();
    const float color[4] = {0.2f, 0.6f, 1.0f, 1.0f};
    for (int face = 0; face < 6; ++face)
    {
        // Only level 0 is filled by hand. Level 1 of the source gets its colour from the filter,
        // by way of the work cube.
        RenderTexture::SetActive(source, 0, face, 0);
        Device().Clear(1, color, 1.0f, 0);
    }
    EXPECT_EQ(FilterCubemap(source, work, 0, 63, 1, 2, true), 1);
    Cubemap& readBack = NewCubemap(kTexFormatRGB24);
    for (int mip = 0; mip < 2; ++mip)
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(source, mip, face, 0);
            // One pixel is enough because a level should be uniform. The colour 0.2, 0.6, 1.0
            // times 255 gives the expected 51, 153 and 255.
            readBack.ReadPixels(face, 0, 0, 1, 1, 0, 0, false, false);
            const uint8_t* texel = readBack.GetImageData()->GetLevelData(face, 0);
            EXPECT_NEAR(int(texel[0]), 51, 1) << "mip " << mip << " face " << face;
            EXPECT_NEAR(int(texel[1]), 153, 1) << "mip " << mip << " face " << face;
            EXPECT_NEAR(int(texel[2]), 255, 1) << "mip " << mip << " face " << face;
        }
    Device().EndFrame();
    ForgetCubemapFilterMaterials();
}

// A blit without source copies the current camera's rectangle of the
// current target: here the right half of the screen, drawn blue.
TEST_F(CameraEffectsPixels, ABlitWithoutSourceCopiesTheCurrentCamerasRectangle)
{
    Camera& left = NewSolidCamera("Left", 0.0f, ColorRGBAf(1, 0, 0, 1));
    left.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Camera& right = NewSolidCamera("Right", 1.0f, ColorRGBAf(0, 0, 1, 1));
    right.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    auto* copy = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    // Exactly the size of the right camera's rectangle, so pixels are copied one to one.
    copy->SetWidth(kCameraPixelsSize / 2);
    copy->SetHeight(kCameraPixelsSize);
    ASSERT_TRUE(copy->Create());
    Device().BeginFrame();
    GetRenderManager().RenderCameras();
    // Set by hand because the blit takes its rectangle from the current camera. With the left one
    // it would copy red.
    GetRenderManager().SetCurrentCamera(&right);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    ImageFilters::Blit(nullptr, copy);
    GetRenderManager().SetCurrentCamera(nullptr);
    // Captures read the active target, so the copy is made active for it and the screen is put
    // back afterwards.
    RenderTexture::SetActive(copy, 0, -1, 0);
    Device().GetFramebufferCache().ApplyTargets();
    std::vector<uint32_t> pixels(size_t(kCameraPixelsSize / 2) * kCameraPixelsSize, 0);
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize / 2, kCameraPixelsSize,
                                           reinterpret_cast<uint8_t*>(pixels.data())));
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    Device().EndFrame();
    // The first, a middle and the last pixel: red in any of them would mean that the copied
    // rectangle reached into the left half.
    for (size_t i : {size_t(0), pixels.size() / 2, pixels.size() - 1})
        EXPECT_EQ(pixels[i], Rgba(0, 0, 255)) << i << std::hex << " " << pixels[i];
    copy->Release();
    DestroyObjectByInstanceID(copy->GetInstanceID());
}

// Objects that cast shadows and are drawn unlit, tagged opaque (or drawn in
// the transparent queue).
std::string CasterShader(bool transparent = false)
{
    // The transparent variant sets only the queue and no render type.
    const std::string tags = transparent ? "\"Queue\" = \"Transparent\"" : "\"RenderType\" = \"Opaque\"";
    // The second pass is the one that counts for the depth texture: objects are drawn there with
    // their ShadowCaster pass, while the first gives the visible colour.
    return "Shader \"Test/Caster\" { " + kColorProperty + "SubShader { Tags { " + tags + " } Pass { " +
           Program("v = _Color;", "c = v;") + " } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " +
           Program("v = vec4(0.0);", "c = v;") + " } } }";
}

class DepthTexturePixels : public CameraEffectsPixels
{
protected:
    // A near quad on the left, a far one on the right; `show` drawn over the
    // screen after everything.
    Camera& Scene(uint32_t mode, const std::string& show)
    {
        Camera& camera = NewSolidCamera("Main", 0.0f, kBackground);
        camera.SetNearClipPlane(2.0f);
        camera.SetFarClipPlane(30.0f);
        camera.SetDepthTextureMode(mode);
        Kyvex::Material& caster = NewMaterial(CasterShader(), ColorRGBAf(1, 0, 0, 1));
        // In a 60 degree view the middle of this quad, 1.5 units aside and 5 away, lies 128 * 1.5
        // / (5 * 0.577) = 66 pixels left of centre. The far one, 4 aside and 25 away, lies 35 to
        // the right.
        NewObject("near", *m_Quad, caster, Vector3f(-1.5f, 0, 0));
        NewObject("far", *m_Quad, caster, Vector3f(4, 0, 20), Vector3f(5, 5, 5));
        Kyvex::Material& shown = NewMaterial(ShowTextureShader(show), ColorRGBAf(1, 1, 1, 1));
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Show");
        // The blit names no source, as the material samples the camera's depth or depth-normals
        // texture under its global name. It runs after everything and covers the whole picture, so
        // the frame shows the texture instead of the scene.
        CommandStreamWriter().Blit({}, {0, kBuiltinRenderTextureCameraTarget, -1}, shown.GetInstanceID(), 0).WriteTo(*buffer);
        camera.AddCommandBuffer(kCameraEventAfterEverything, buffer);
        buffer->Release();
        return camera;
    }
    // Where the near quad (5 units away) and the far one (25 away) are.
    static constexpr int kNearX = 128 - 66, kFarX = 128 + 35;
};

// Depth grows with distance: near quad, far quad, then the cleared far
// plane. Objects without a shadow-caster pass and transparent ones stay out.
TEST_F(DepthTexturePixels, TheDepthTextureGrowsWithDistance)
{
    Scene(kDepthTextureModeDepth, "_CameraDepthTexture");
    // This quad and the next stand 1.5 units above and below the middle, 66 pixels away. Had they
    // been drawn into the depth texture, the two checks at those points would not find the cleared
    // 255.
    NewObject("no caster", *m_Quad, NewMaterial(UnlitShader(), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 1.5f, 0));
    NewObject("transparent", *m_Quad, NewMaterial(CasterShader(true), ColorRGBAf(1, 1, 1, 1)), Vector3f(0, -1.5f, 0));
    ConsoleCapture log;
    RenderFrame();
    EXPECT_EQ(log.Text(), "");
    // With planes at 2 and 30 the depth at distance 5 is 30 * 3 / (5 * 28) = 0.64, or about 164 of
    // 255. At distance 25 it is 0.99, or about 251, which is still below the cleared 255.
    const int nearDepth = Channel(Pixel(kNearX, 128), 0), farDepth = Channel(Pixel(kFarX, 128), 0);
    EXPECT_GT(nearDepth, 100);
    EXPECT_LT(nearDepth, farDepth);
    EXPECT_LT(farDepth, Channel(Pixel(5, 5), 0));
    EXPECT_EQ(Channel(Pixel(5, 5), 0), 255);
    EXPECT_EQ(Channel(Pixel(128, 128 + 66), 0), 255);
    EXPECT_EQ(Channel(Pixel(128, 128 - 66), 0), 255);
    EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
}

// Where nothing was drawn the depth-normals texture holds its clear value:
// the encoded far normal (0.5, 0.5) and the farthest depth.
TEST_F(DepthTexturePixels, TheDepthNormalsTextureClearsToTheEncodedFarPlane)
{
    Scene(kDepthTextureModeDepthNormals, "_CameraDepthNormalsTexture");
    // The texture is drawn with a replacement shader that is found by this name, so it has to be
    // registered before the frame.
    m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(62), ColorRGBAf(1, 1, 1, 1)).GetShader(),
                        "Hidden/Camera-DepthNormalTexture");
    RenderFrame();
    const uint32_t background = Pixel(5, 5);
    EXPECT_NEAR(Channel(background, 0), 128, 1);
    EXPECT_NEAR(Channel(background, 1), 128, 1);
    EXPECT_EQ(Channel(background, 2), 255);
    // The near quad faces the camera: its normal encodes to the middle, its depth is small.
    const uint32_t nearQuad = Pixel(kNearX, 128);
    EXPECT_NE(nearQuad, background);
    // The limit fits a depth that is linear in distance: 5 of 30 is about 42 of 255. The
    // perspective depth of the same quad would be about 164.
    EXPECT_LT(Channel(nearQuad, 2), 64);
}

// A transparent caster whose type the depth-normals shader knows: absent
// from the depth texture, present in the depth-normals texture.
TEST_F(DepthTexturePixels, ATransparentObjectEntersOnlyTheDepthNormalsTexture)
{
    // Unlike the transparent caster of the helper above, this one also carries a render type, by
    // which the replacement shader picks its sub-shader.
    const std::string transparent =
        "Shader \"Test/TransparentCaster\" { " + kColorProperty +
        "SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" } Pass { " +
        Program("v = _Color;", "c = v;") + " } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " +
        Program("v = vec4(0.0);", "c = v;") + " } } }";
    // The same object is expected to be missing from the first texture and present in the second.
    const struct
    {
        uint32_t mode;
        const char* texture;
        bool present;
    } cases[] = {{kDepthTextureModeDepth, "_CameraDepthTexture", false},
                 {kDepthTextureModeDepthNormals, "_CameraDepthNormalsTexture", true}};
    m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(62), ColorRGBAf(1, 1, 1, 1)).GetShader(),
                        "Hidden/Camera-DepthNormalTexture");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.texture);
        Camera& camera = Scene(c.mode, c.texture);
        Kyvex::Material& glass = NewMaterial(transparent, ColorRGBAf(1, 1, 1, 1));
        // Makes sure that the queue tag took effect; otherwise the object would count as opaque
        // and its absence would prove nothing.
        ASSERT_EQ(glass.GetEffectiveRenderQueue(), 3000);
        NewObject("glass", *m_Quad, glass, Vector3f(0, -1.5f, 0));
        RenderFrame();
        const uint32_t background = Pixel(5, 5);
        // Present means that the pixel at the object's place differs from one where nothing was
        // drawn.
        EXPECT_EQ(Pixel(128, 128 - 66) != background, c.present) << std::hex << Pixel(128, 128 - 66);
        // Scene makes a new camera in every round. The old one, with its command buffer, must not
        // draw over the next round's picture.
        camera.SetEnabled(false);
    }
}

// Every built-in rendering shader compiles and links on the device.
TEST_F(CameraEffectsPixels, TheBuiltinRenderingShadersRunOnTheDevice)
{
    // Covers the shaders that the other tests register under hidden names and further built-in
    // ones; the trace names the ID of one that fails.
    for (SInt64 id : {62, 65, 66, 102, 105, 9002, 10753, 30001, 30002, 30003})
    {
        SCOPED_TRACE(id);
        Shader& shader = *NewMaterial(BuiltinShaderText(id), ColorRGBAf(1, 1, 1, 1)).GetShader();
        EXPECT_TRUE(shader.IsSupported());
    }
}
// A realtime probe in the middle of the room: its finished texture shows
// each wall's colour on the face that looks at it.
class RealtimeProbePixels : public CubemapPixels
{
protected:
    void SetUp() override
    {
        CubemapPixels::SetUp();
        // Saved by value before the install call replaces them, and assigned back in TearDown.
        m_SavedHooks = GetReflectionProbeRenderHooks();
        InstallReflectionProbeRenderHooks();
        // Realtime probes depend on the quality level, so the test supplies a single level that
        // allows them.
        QualitySetting level;
        level.realtimeReflectionProbes = true;
        m_Quality.SetLevels({level}, 0);
        m_SavedQuality = GetManagerContext().GetManager(kQualitySettingsSlot);
        GetManagerContext().SetManager(kQualitySettingsSlot, &m_Quality);
        for (int id : {30001, 30002, 30003})
        {
            static const char* const names[] = {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"};
            // The IDs are consecutive, so 30001 maps to name 0 and 30003 to name 2. A new ID in
            // the loop has to keep to that order.
            m_Mapper->AddShader(*NewMaterial(BuiltinShaderText(id), ColorRGBAf(1, 1, 1, 1)).GetShader(), names[id - 30001]);
        }
    }
    void TearDown() override
    {
        // The list is built before the loop starts, so the probe camera is looked up while the
        // probe manager still exists. An ID without a loaded game object is skipped by the null
        // check.
        for (int id : {m_Probe, ProbeCameraObject()})
            if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(id)))
                DestroyGameObjectHierarchy(*gameObject);
        ReflectionProbes::DestroyInstance(); // its pooled textures
        // m_Quality is a member of the fixture, so the slot must stop pointing at it before the
        // fixture goes away.
        GetManagerContext().SetManager(kQualitySettingsSlot, m_SavedQuality);
        GetReflectionProbeRenderHooks() = m_SavedHooks;
        CubemapPixels::TearDown();
    }
    // The manager keeps its probe camera for good; the test takes it away.
    static int ProbeCameraObject()
    {
        // Returns 0 when there is no manager or when it has made no camera yet.
        ReflectionProbes* probes = GetReflectionProbesPtr();
        Behaviour* camera = probes != nullptr ? probes->GetProbeCamera() : nullptr;
        return camera != nullptr ? camera->GetGameObject()->GetInstanceID() : 0;
    }
    // Makes one probe at a time: m_Probe remembers only the last one for TearDown. In these tests
    // refresh mode 0 renders on awake and 1 renders again frame after frame.
    ReflectionProbe& Probe(int refreshMode, int slicing)
    {
        Kyvex::GameObject& gameObject = CreateGameObject("room probe", "Transform", "ReflectionProbe", nullptr);
        m_Probe = gameObject.GetInstanceID();
        auto& probe = *gameObject.QueryComponent<ReflectionProbe>();
        probe.SetMode(kReflectionProbeRealtime);
        probe.SetRefreshMode(refreshMode);
        probe.SetTimeSlicingMode(slicing);
        probe.SetResolution(32);
        probe.SetHDR(false);
        // Comes last because waking reads the settings above; it is what queues the first render.
        probe.AwakeAfterLoad(0);
        return probe;
    }
    // One call is one frame for the probes. A sliced render advances by one step per call, so the
    // number of calls in a test is its frame count.
    void ProbeFrame()
    {
        Device().BeginFrame();
        GetReflectionProbes().Update();
        Device().EndFrame();
    }
    // The centre texel of each face of the probe's texture.
    std::vector<ColorRGBA32> FaceCentres(ReflectionProbe& probe)
    {
        // Without a texture the loop does not run and the result is empty, so a caller should
        // check the size before it indexes.
        RenderTexture* own = probe.GetOwnTexture();
        Cubemap& readBack = NewCubemap(kTexFormatRGB24);
        std::vector<ColorRGBA32> centres;
        // A device frame without an update of the probes, so looking at the texture does not move
        // a sliced render forward.
        Device().BeginFrame();
        for (int face = 0; face < 6 && own != nullptr; ++face)
        {
            RenderTexture::SetActive(own, 0, face, 0);
            readBack.ReadPixels(face, 0, 0, 32, 32, 0, 0, false, false);
            const uint8_t* texel = readBack.GetImageData()->GetLevelData(face, 0) + (16 * 32 + 16) * 3;
            centres.push_back(ColorRGBA32(texel[0], texel[1], texel[2], 255));
        }
        RenderTexture::SetActive(nullptr, 0, 0, 0);
        Device().EndFrame();
        return centres;
    }
    static ColorRGBA32 Quantized(const ColorRGBAf& c)
    {
        // Converts by cutting off, which is exact for the wall colours because their channels are
        // either 0 or 1.
        return ColorRGBA32(uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255);
    }

    QualitySettings m_Quality{kMemBaseObject, 0};
    Object* m_SavedQuality = nullptr;
    ReflectionProbeRenderHooks m_SavedHooks;
    int m_Probe = 0;
};

TEST_F(RealtimeProbePixels, ARealtimeProbeRenderedOnAwakeShowsEachWall)
{
    // Only the walls are wanted. The room's own camera stays out so that the probe's camera does
    // all the rendering.
    Room().SetEnabled(false);
    ReflectionProbe& probe = Probe(0, 0);
    // Waking alone must have queued the render, before any update has run.
    ASSERT_EQ(GetReflectionProbes().GetImmediateRequests().size(), 1u);
    ProbeFrame();
    ASSERT_TRUE(probe.IsTextureValid());
    const std::vector<ColorRGBA32> centres = FaceCentres(probe);
    ASSERT_EQ(centres.size(), 6u);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(centres[face], Quantized(kWallColors[face])) << "face " << face;
    // One context must have served the whole render, all six faces included.
    EXPECT_EQ(GetReflectionProbes().GetRenderContexts().size(), 1u);
}

TEST_F(RealtimeProbePixels, AWallRecolouredInFrameNShowsInFrameNPlus2)
{
    Room().SetEnabled(false);
    ReflectionProbe& probe = Probe(1, 0);
    // The first render is complete after this single frame, which gives the test a finished
    // texture to start from.
    ProbeFrame();
    ASSERT_EQ(FaceCentres(probe)[0], Quantized(kWallColors[0]));
    m_WallMaterials[0]->SetColor(FastPropertyName::GetOrCreateIndex("_Color"), ColorRGBAf(1, 1, 1, 1));
    ProbeFrame(); // frame N: the faces
    ProbeFrame(); // N + 1: mip level 1
    // Two frames in, the new faces are rendered but the probe still shows the last finished
    // picture, so a half-done one is never seen.
    EXPECT_EQ(FaceCentres(probe)[0], Quantized(kWallColors[0]));
    ProbeFrame(); // N + 2: finished
    EXPECT_EQ(FaceCentres(probe)[0], ColorRGBA32(255, 255, 255, 255));
}
} // namespace
