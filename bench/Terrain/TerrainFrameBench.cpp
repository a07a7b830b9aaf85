// One 640 x 480 frame of the landscape scene (Samples/Tests/Terrain/
// TerrainLandscape.txt: a 513 x 513 fractal heightmap, four layers over one
// alphamap, a camera above its southern edge, a sun) as the player draws
// it, against a straight GLES draw of the same triangles with one
// four-layer splat pass.
//
// The player's side is the player itself: a run of 3 frames and a run of
// 3 + kFrames frames of the scene's data folder, the difference over
// kFrames being one frame (start-up, loading and the first frames' shader
// compiles fall out). It reports frames_per_second, at the level the
// scene's data starts at ("Good", the builder's) and at "Fantastic" (9x
// anisotropic filtering forced on every filtered texture, 2x
// anti-aliasing), saved as the user's preference.
//
// The straight side selects the patches as the terrain does for that camera
// (pixel error 5, the terrain's default), fills them with the heightmap's
// own patch vertices and stitched triangles, and draws them all in one call
// with a program that blends the four layers by the alphamap and lights
// them with the sun: the same textures at the same sizes and with the
// sampler state the player gives them (bilinear with mipmaps on the layers,
// point and clamp on the alphamap), the same pass state and clear, ending
// in glFinish; at each of the two quality levels the layers' anisotropy and
// the surface's anti-aliasing as the player has them there.
// Neither side sets LP_NUM_THREADS: llvmpipe takes as many rasteriser
// threads as the processors the process is pinned to, as the player does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "bench/GfxDevice/StraightGLES.h"
#include "bench/Terrain/TerrainBenchClasses.h"
#include "Runtime/Terrain/PatchMeshes.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 30;          // player frames timed beyond the first three
constexpr float kPixelError = 5.0f;  // the terrain's default
constexpr float kLayerTiling = 64.0f; // 512 m over a tile of 8 m
// The scene's camera: 30 degrees down (about x) from above the southern edge.
constexpr float kCameraX = 256.0f, kCameraY = 120.0f, kCameraZ = -40.0f, kCameraPitch = 30.0f;
constexpr float kFieldOfView = 60.0f, kNear = 0.3f, kFar = 1000.0f; // the camera's defaults
// The sun: 45 degrees down, looking north, intensity 1.41421 (white).
constexpr float kSunPitch = 45.0f, kSunIntensity = 1.41421f;

constexpr float kRadians = 3.14159265f / 180.0f;

const char* const kVertex = "#version 300 es\n"
                            "uniform highp mat4 u_viewProjection;\n"
                            "in highp vec3 a_position;\nin mediump vec3 a_normal;\nin highp vec2 a_uv;\n"
                            "out highp vec2 v_uv;\nout mediump vec3 v_normal;\n"
                            "void main() { gl_Position = u_viewProjection * vec4(a_position, 1.0); v_uv = a_uv; "
                            "v_normal = a_normal; }\n";
const char* const kFragment =
    "#version 300 es\nprecision mediump float;\n"
    "uniform lowp sampler2D u_control;\nuniform lowp sampler2D u_layers[4];\n"
    "uniform highp float u_tiling;\nuniform mediump vec3 u_toLight;\nuniform mediump vec3 u_lightColor;\n"
    "in highp vec2 v_uv;\nin mediump vec3 v_normal;\nout lowp vec4 colour;\n"
    "void main() {\n"
    "  lowp vec4 w = texture(u_control, v_uv);\n  highp vec2 uv = v_uv * u_tiling;\n"
    "  mediump vec3 albedo = w.r * texture(u_layers[0], uv).rgb + w.g * texture(u_layers[1], uv).rgb +\n"
    "                        w.b * texture(u_layers[2], uv).rgb + w.a * texture(u_layers[3], uv).rgb;\n"
    "  colour = vec4(albedo * u_lightColor * max(dot(normalize(v_normal), u_toLight), 0.0), 1.0);\n}\n";

std::string PlayerCommand(const std::string& folder, int frames)
{
    return "\"" KYVEX_PLAYER_PATH "\" --data \"" KYVEX_LANDSCAPE_DATA "\" --home \"" + folder + "/home\" --device \"" +
           folder + "/device.txt\" --frames " + std::to_string(frames) + " > /dev/null 2>&1";
}

double SecondsToRun(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return status == 0 ? elapsed.count() : -1.0;
}

// The player's frame at the data's quality level, or (qualityLevel >= 0)
// at the level saved as the user's preference in its home folder.
void PlayerFrame(benchmark::State& state, int qualityLevel)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyvex-bench-landscape";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "home" / "Library" / "Preferences");
    std::ofstream(folder / "device.txt") << "model = iPhone7,2\nsystemVersion = 8.2\nscreen = " << kWidth << "x"
                                         << kHeight << "@1\n";
    if (qualityLevel >= 0)
        std::ofstream(folder / "home" / "Library" / "Preferences" / "defaults")
            << "kyvex-defaults 1\ni KyvexGraphicsQuality " << qualityLevel << "\n";
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double shortRun = SecondsToRun(PlayerCommand(folder.string(), 3));
        const double longRun = SecondsToRun(PlayerCommand(folder.string(), 3 + kFrames));
        if (shortRun < 0.0 || longRun < 0.0)
        {
            state.SkipWithError("the player failed on the landscape scene");
            break;
        }
        const double frame = std::max(longRun - shortRun, 0.0) / kFrames;
        seconds += frame;
        state.SetIterationTime(frame);
    }
    if (seconds > 0.0)
        state.counters["frames_per_second"] = double(state.iterations()) / seconds;
    std::filesystem::remove_all(folder);
}
// The data's level, "Good" (3): anisotropy only where a texture asks for
// it, no anti-aliasing.
BENCHMARK_CAPTURE(PlayerFrame, Default, -1)->Name("TerrainFrame/Player")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(PlayerFrame, Fantastic, 5)
    ->Name("TerrainFrame/PlayerFantasticQuality")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Column-major 4 x 4 matrices, as GL takes them.
struct Matrix
{
    float m[16] = {};
};

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r.m[column * 4 + row] += a.m[k * 4 + row] * b.m[column * 4 + k];
    return r;
}

// World to clip space for the scene's camera. The engine's camera looks
// along +z of a left-handed world; its view space flips z into GL's.
Matrix ViewProjection()
{
    const float c = std::cos(kCameraPitch * kRadians), s = std::sin(kCameraPitch * kRadians);
    // The camera's rotation about x is R = [1 0 0; 0 c -s; 0 s c]; view = flipZ * R^T * (p - eye).
    Matrix view;
    const float rows[3][3] = {{1, 0, 0}, {0, c, s}, {0, s, -c}};
    const float eye[3] = {kCameraX, kCameraY, kCameraZ};
    for (int row = 0; row < 3; ++row)
    {
        float offset = 0.0f;
        for (int column = 0; column < 3; ++column)
        {
            view.m[column * 4 + row] = rows[row][column];
            offset -= rows[row][column] * eye[column];
        }
        view.m[12 + row] = offset;
    }
    view.m[15] = 1.0f;
    Matrix projection;
    const float f = 1.0f / std::tan(kFieldOfView * 0.5f * kRadians);
    projection.m[0] = f * float(kHeight) / float(kWidth);
    projection.m[5] = f;
    projection.m[10] = (kFar + kNear) / (kNear - kFar);
    projection.m[11] = -1.0f;
    projection.m[14] = 2.0f * kFar * kNear / (kNear - kFar);
    return Multiply(projection, view);
}

// A side x side RGBA texture of `colours.size()` vertical bands of `band`
// texels each, repeated.
// A layer (bilinear with mipmaps, repeated, `anisotropy` > 1 filtered so)
// or else an alphamap (point, clamped).
GLuint BandedTexture(int side, int band, const std::vector<uint32_t>& colours, bool layer, float anisotropy = 1.0f)
{
    std::vector<uint32_t> texels(size_t(side) * size_t(side));
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            texels[size_t(row * side + column)] = colours[size_t(column / band) % colours.size()];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    if (layer)
    {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return texture;
}

// The patches the terrain draws for the scene's camera, as one vertex array
// (position, normal, uv) and one 32-bit triangle list.
struct Patches
{
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    int drawn = 0;
};

Patches SelectPatches()
{
    RegisterTerrainBenchClasses();
    auto* data = static_cast<TerrainData*>(Object::CreateByClassID(TerrainData::kClassID, 0, kMemDefault));
    HeightmapRecipe recipe;
    recipe.shape = HeightmapShape::kFractal;
    recipe.size = 513;
    recipe.height = 0.5f;
    recipe.scale = Vector3f(1.0f, 60.0f, 1.0f);
    FillHeightmap(data->GetHeightmap(), recipe);
    TerrainPatchRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    TerrainLODView view;
    view.position = Vector3f(kCameraX, kCameraY, kCameraZ);
    view.fieldOfView = kFieldOfView;
    view.nearClip = kNear;
    view.pixelHeight = float(kHeight);
    renderer.SelectLOD(view, 0, kPixelError, 1000.0f);
    renderer.EnforceNeighbourLevels();
    Patches patches;
    constexpr int kStride = TerrainPatchRenderer::kVertexStride;
    for (const QuadTreeNode& node : renderer.GetNodes())
    {
        if (node.state != kQuadTreeNodeDrawn)
            continue;
        const uint32_t first = uint32_t(patches.vertices.size() / kStride);
        patches.vertices.resize(patches.vertices.size() + size_t(kPatchVertexCount) * kStride);
        uint8_t* at = patches.vertices.data() + size_t(first) * kStride;
        data->GetHeightmap().FillPatchVertices(node.x, node.z, node.level, {at, at + 12, at + 24, kStride}, &renderer);
        for (uint32_t index : BuildPatchIndexList(renderer.ComputeStitchMask(node)))
            patches.indices.push_back(first + index);
        ++patches.drawn;
    }
    return patches;
}

// What a quality level asks of the frame's sampling and surface.
struct FrameQuality
{
    float layerAnisotropy; // the layers' (their own level is 1)
    int sampleCount;       // of the surface; 1 none
};
// "Good" keeps each texture's own level and has no anti-aliasing;
// "Fantastic" forces 9x anisotropy on filtered textures and asks 2x.
constexpr FrameQuality kGoodQuality{1.0f, 1}, kFantasticQuality{9.0f, 2};

void StraightSplatPass(benchmark::State& state, FrameQuality quality)
{
    const Patches patches = SelectPatches();
    hostos::Layer drawable;
    std::shared_ptr<hostos::EaglContext> context = CreateStraightContext(drawable, kWidth, kHeight);
    // The player's surface: with anti-aliasing a multisampled colour and
    // depth-stencil target resolved into the drawable each frame.
    GLuint samples[2], target = 0;
    const bool multisampled = quality.sampleCount > 1;
    glGenRenderbuffers(2, samples);
    glBindRenderbuffer(GL_RENDERBUFFER, samples[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, quality.sampleCount, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, samples[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, quality.sampleCount, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, samples[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, samples[1]);
    if (multisampled && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        state.SkipWithError("no multisampled target");
        return;
    }
    const GLuint program = CompileStraightProgram(kVertex, kFragment, {"a_position", "a_normal", "a_uv"});
    if (program == 0)
    {
        state.SkipWithError("the splat program did not link");
        return;
    }
    // The scene's textures: four 64 x 64 striped layers and the 512 x 512
    // alphamap giving each layer a quarter of the ground along x.
    const GLuint layers[4] = {BandedTexture(64, 8, {0xff329646u, 0xff46aa5au}, true, quality.layerAnisotropy),
                              BandedTexture(64, 8, {0xff787878u, 0xff969696u}, true, quality.layerAnisotropy),
                              BandedTexture(64, 8, {0xff6ebedcu, 0xff5aaac8u}, true, quality.layerAnisotropy),
                              BandedTexture(64, 8, {0xff32506eu, 0xff3c5f82u}, true, quality.layerAnisotropy)};
    const GLuint control = BandedTexture(512, 128, {0x000000ffu, 0x0000ff00u, 0x00ff0000u, 0xff000000u}, false);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(patches.vertices.size()), patches.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(patches.indices.size() * 4), patches.indices.data(),
                 GL_STATIC_DRAW);
    glUseProgram(program);
    const Matrix viewProjection = ViewProjection();
    glUniformMatrix4fv(glGetUniformLocation(program, "u_viewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniform1f(glGetUniformLocation(program, "u_tiling"), kLayerTiling);
    // Towards the sun: the opposite of its forward (0, -sin, cos).
    glUniform3f(glGetUniformLocation(program, "u_toLight"), 0.0f, std::sin(kSunPitch * kRadians),
                -std::cos(kSunPitch * kRadians));
    glUniform3f(glGetUniformLocation(program, "u_lightColor"), kSunIntensity, kSunIntensity, kSunIntensity);
    glUniform1i(glGetUniformLocation(program, "u_control"), 0);
    const GLint units[4] = {1, 2, 3, 4};
    glUniform1iv(glGetUniformLocation(program, "u_layers"), 4, units);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, control);
    for (int i = 0; i < 4; ++i)
    {
        glActiveTexture(GLenum(GL_TEXTURE1 + i));
        glBindTexture(GL_TEXTURE_2D, layers[i]);
    }
    constexpr GLsizei kStride = TerrainPatchRenderer::kVertexStride;
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(24));
    glViewport(0, 0, kWidth, kHeight);
    SetOpaquePassState();
    auto drawFrame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? target : 0);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, GLsizei(patches.indices.size()), GL_UNSIGNED_INT, nullptr);
        if (multisampled)
        {
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, depthStencil);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glFinish();
    };
    // The frame must show the ground as the player's does (about three
    // quarters of it below the hills' skyline): a draw culled away or off
    // screen would time nothing.
    drawFrame();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t ground = 0;
    for (uint32_t pixel : pixels)
        ground += (pixel & 0x00ffffffu) != 0x00ff00ffu;
    if (ground < pixels.size() / 2)
    {
        state.SkipWithError("the straight draw does not cover the ground");
        return;
    }
    for (auto _ : state)
        drawFrame();
    state.counters["patches"] = patches.drawn;
    state.counters["triangles"] = double(patches.indices.size() / 3);
    state.counters["ground_share"] = double(ground) / double(pixels.size());
    hostos::EaglContext::setCurrentContext(nullptr);
}
BENCHMARK_CAPTURE(StraightSplatPass, Good, kGoodQuality)
    ->Name("TerrainFrame/StraightSplatPass")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StraightSplatPass, Fantastic, kFantasticQuality)
    ->Name("TerrainFrame/StraightSplatPassFantasticQuality")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

