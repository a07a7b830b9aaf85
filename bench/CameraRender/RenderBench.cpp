// One 1280x720 frame of 1,000 lit cubes (one directional light, forward,
// dynamic batching off) drawn by the render manager (cull, lists, sorted
// pass entries, batch renderer, OpenGL ES device) against the same 1,000
// draws made straight to GL: the same cube data, the same program text and
// the same per-draw uniforms (matrices, light, colour), the same pass state
// (depth test and writes, culling) and the same clear. Both end in glFinish.
// The camera's frame also reports its split: cull and the render (lists,
// sort, draws) in microseconds per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "bench/GfxDevice/StraightGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/HostGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

namespace
{
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kColumns = 40, kRows = 25; // 1,000 cubes

// The Lambert program, as the camera's shader carries it and as the direct
// path compiles it.
const std::string kVertex =
    "#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
    "uniform highp vec4 _WorldSpaceLightPos0;\nuniform lowp vec4 _LightColor0;\nuniform lowp vec4 _Color;\n"
    "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nout lowp vec4 v;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; highp vec3 n = normalize(mat3(_Object2World) * "
    "_glesNormal); v = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0); }\n";
const std::string kFragment = "#version 300 es\nin lowp vec4 v;\nout lowp vec4 c;\nvoid main() { c = v; }\n";

std::string EscapeQuotes(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out;
}

std::string LambertShader()
{
    return "Shader \"Bench/Lambert\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Tags { "
           "\"LightMode\" = \"ForwardBase\" } Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind "
           "\"normal\" Normal \"!!GLES3\n#ifdef VERTEX\n" +
           EscapeQuotes(kVertex) + "#endif\n#ifdef FRAGMENT\n" + EscapeQuotes(kFragment) +
           "#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

Vector3f CubePosition(int i)
{
    const int column = i % kColumns, row = i / kColumns;
    return Vector3f((column - kColumns / 2 + 0.5f) * 1.2f, (row - kRows / 2 + 0.5f) * 1.2f, 30.0f);
}

struct RenderScene
{
    std::shared_ptr<hostos::EaglContext> context;
    hostos::Layer drawable;
    Mesh* cube = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    Kyvex::Material* material = nullptr;
};

void RegisterClasses()
{
    Kyvex::GameObject::RegisterClass();
    Transform::RegisterClass();
    Mesh::RegisterClass();
    Kyvex::Material::RegisterClass();
    RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterShaderAssetClasses();
    RegisterTextureClasses();
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterLightingClasses();
    RegisterObjectModelClasses();
    RegisterTransformClasses();
    InitializeClassRegistry();
    CreateMessageHandler();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    InitializeMessageForwarders();
    InstallMeshRendererBatchingServices();
}

void CreateDevice(RenderScene& scene)
{
    // Rasterizing on the calling thread keeps other processes' load out of the timings.
    setenv("LP_NUM_THREADS", "0", 0);
    scene.context = CreateStraightContext(scene.drawable, kWidth, kHeight);
    static std::shared_ptr<hostos::EaglContext>* held = &scene.context;
    GLESHostHooks hooks;
    hooks.acquireContext = [] { return hostos::EaglContext::setCurrentContext(held->get()); };
    hooks.releaseContext = [] { hostos::EaglContext::setCurrentContext(nullptr); };
    hooks.currentContext = []() -> void* { return hostos::EaglContext::currentContext(); };
    SetGLESHostHooks(hooks);
    InitializeGfxDevice();
    BuildBuiltinParamNameIndex();
    static_cast<GfxDeviceGLES&>(GetGfxDevice()).DescribeBackBuffer(kWidth, kHeight);
}

// The device, the object model, the shader, the cubes, the light and the
// camera, made once for the process.
RenderScene& Scene()
{
    static RenderScene* scene = [] {
        auto* result = new RenderScene;
        RegisterClasses();
        CreateDevice(*result);
        InstallShaderDeviceServices();
        Quillform::InitializeQuillform();
        InitializeGlobalPropertySheet();
        CreateJobScheduler(2);
        // Dynamic batching off: every cube is its own draw.
        auto* build = static_cast<BuildSettings*>(Object::CreateByClassID(BuildSettings::kClassID, 0, kMemBaseObject));
        build->enableDynamicBatching = false;
        GetManagerContext().SetManager(kBuildSettingsSlot, build);

        Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        shader.SetScriptText(LambertShader());
        result->material = Kyvex::Material::CreateMaterial(shader, 0);
        result->material->SetColor(FastPropertyName::GetOrCreateIndex("_Color"), ColorRGBAf(0.9f, 0.7f, 0.4f, 1));
        result->cube = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        // The unit cube: 24 vertices (4 a face) with face normals, 12 triangles.
        std::vector<Vector3f> positions, normals;
        std::vector<UInt32> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                Vector3f n(0, 0, 0), u(0, 0, 0), w(0, 0, 0);
                (&n.x)[axis] = sign;
                (&u.x)[(axis + 1) % 3] = 0.5f;
                (&w.x)[(axis + 2) % 3] = 0.5f * sign;
                const UInt32 first = UInt32(positions.size());
                for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
                {
                    positions.push_back(n * 0.5f + u * a + w * b);
                    normals.push_back(n);
                }
                for (UInt32 k : {0u, 2u, 1u, 0u, 3u, 2u})
                    indices.push_back(first + k);
            }
        result->cube->SetVertices(positions.data(), positions.size());
        result->cube->SetNormals(normals.data(), normals.size());
        result->cube->SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles, 0);
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            Kyvex::GameObject& object = CreateGameObject("Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            static_cast<Transform*>(object.QueryComponentOfClass(Transform::kClassID))->SetPosition(CubePosition(i));
            static_cast<MeshFilter*>(object.QueryComponentOfClass(MeshFilter::kClassID))
                ->SetSharedMesh(result->cube->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(object.QueryComponentOfClass(MeshRenderer::kClassID));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialUnchecked(result->material->GetInstanceID(), 0);
        }
        Kyvex::GameObject& lightObject = CreateGameObject("Sun", "Transform", "Light", nullptr);
        result->light = static_cast<Light*>(lightObject.QueryComponentOfClass(Light::kClassID));
        result->light->SetType(kLightDirectional);
        result->light->SetColor(ColorRGBAf(1, 1, 1, 1));
        result->light->SetIntensity(1.0f);
        Kyvex::GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        result->camera = static_cast<Camera*>(cameraObject.QueryComponentOfClass(Camera::kClassID));
        result->camera->SetTargetSurfaceSize(kWidth, kHeight);
        result->camera->SetClearFlags(kCameraClearSolidColor);
        result->camera->SetRenderingPath(1);
        result->camera->SetOcclusionCulling(false);
        RenderManager::UpdateAllRenderers();
        return result;
    }();
    return *scene;
}

using Clock = std::chrono::steady_clock;
double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_CameraRenderLitCubes(benchmark::State& state)
{
    RenderScene& scene = Scene();
    GfxDevice& device = GetGfxDevice();
    double cull = 0.0, render = 0.0;
    size_t visible = 0;
    for (auto _ : state)
    {
        device.BeginFrame();
        const Clock::time_point start = Clock::now();
        CullResults results;
        scene.camera->Cull(results);
        const Clock::time_point culled = Clock::now();
        scene.camera->Render(results, GetGlobalShaderState(), kRenderFlagSetupTargetAndViewport);
        device.EndFrame();
        device.FinishRendering();
        cull += Microseconds(culled - start);
        render += Microseconds(Clock::now() - culled);
        visible = results.visibleNodes.size();
    }
    const double frames = double(state.iterations());
    state.counters["cull_us"] = cull / frames;
    state.counters["render_us"] = render / frames;
    state.counters["visible"] = double(visible);
}
BENCHMARK(BM_CameraRenderLitCubes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StraightToGLESLitCubes(benchmark::State& state)
{
    RenderScene& scene = Scene();
    GetGfxDevice().InvalidateState();
    const GLuint program = CompileStraightProgram(kVertex.c_str(), kFragment.c_str(), {"_glesVertex", "_glesNormal"});
    const GLint mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
    const GLint world = glGetUniformLocation(program, "_Object2World");
    const GLint lightPosition = glGetUniformLocation(program, "_WorldSpaceLightPos0");
    const GLint lightColor = glGetUniformLocation(program, "_LightColor0");
    const GLint color = glGetUniformLocation(program, "_Color");
    // The cube's vertices interleaved (position, normal) and its indices.
    const Mesh& cube = *scene.cube;
    std::vector<Vector3f> positions(cube.GetVertexCount()), normals(cube.GetVertexCount());
    cube.GetVertices(positions.data());
    cube.GetNormals(normals.data());
    std::vector<float> interleaved;
    for (size_t i = 0; i < positions.size(); ++i)
        interleaved.insert(interleaved.end(), {positions[i].x, positions[i].y, positions[i].z, normals[i].x,
                                               normals[i].y, normals[i].z});
    std::vector<UInt32> triangles;
    cube.GetTriangles(triangles);
    const std::vector<uint16_t> indices(triangles.begin(), triangles.end());
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    const Matrix4x4f viewProjection = scene.camera->GetProjectionMatrix() * scene.camera->GetWorldToCameraMatrix();
    std::vector<Matrix4x4f> worlds(kColumns * kRows);
    for (int i = 0; i < kColumns * kRows; ++i)
        worlds[size_t(i)].SetTranslate(CubePosition(i));
    const Vector3f forward = scene.light->GetWorldForward();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    // The camera's pass state, all of it set here: the device's reset before
    // this loop leaves depth writes off, and draws without them (and a
    // depth clear that clears nothing) would not be the same work.
    SetOpaquePassState();
    for (auto _ : state)
    {
        // The camera's clear: colour, depth and stencil.
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        for (const Matrix4x4f& matrix : worlds)
        {
            const Matrix4x4f product = viewProjection * matrix;
            glUniformMatrix4fv(mvp, 1, GL_FALSE, product.m_Data);
            glUniformMatrix4fv(world, 1, GL_FALSE, matrix.m_Data);
            glUniform4f(lightPosition, -forward.x, -forward.y, -forward.z, 0.0f);
            glUniform4f(lightColor, 1.0f, 1.0f, 1.0f, 1.0f);
            glUniform4f(color, 0.9f, 0.7f, 0.4f, 1.0f);
            glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    GetGfxDevice().InvalidateState();
}
BENCHMARK(BM_StraightToGLESLitCubes)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
