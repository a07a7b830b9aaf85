/*
 * Turns each draw that reaches the device into a Draw snapshot, so a test can check the state that
 * was current when the geometry was submitted. The state setters of StateRecordingDevice only
 * remember what was last set; Record copies it, together with the global shader values, when a
 * buffer draw, an immediate quad or a StateRecordingRenderer calls it. DeferredLights installs
 * that device before it makes any shader, material or mesh, and puts the previous one back as the
 * last step of TearDown. A light test calls NewCulledLight, passes the result to Render and then
 * reads device.draws, often through ExpectStencil.
 */
#pragma once
// What the deferred-path tests share: a recording device that keeps every
// draw with the stencil, depth, raster and colour-write state and the probe
// values it was made with (and the render targets set), renderers that
// record on it, a light shader of two passes, and a fixture with a camera
// at the origin looking along +z (near 0.3, far 100) and stand-in volume
// meshes told apart by their index counts: icosahedron 3, icosphere 6,
// pyramid 9, cube 12.
#include <array>
#include <list>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/LightPrePassLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"

// One draw with the state it was made with.
struct Draw
{
    // A draw made through a StateRecordingRenderer is stored as -1. A buffer draw stores the count
    // of its first range, so a pyramid volume gives 9.
    int indexCount = 0; // 0: an immediate quad
    GfxStencilState stencil;
    int reference = 0;
    GfxDepthState depth;
    // This default stays when no raster state was set before the draw, just as colorWrites stays
    // true without a blend state.
    int cull = 2;
    bool colorWrites = true;
    Matrix4x4f world;
    // The probe values of the reflection passes.
    float asQuad = 0.0f; // global "_LightAsQuad"
    // The texture ID bound at the moment of the draw, not the texture itself.
    uint32_t cube = 0;   // kyvex_SpecCube0
    BuiltinVector hdr{}, boxMin{}, boxMax{}, position{}, blend{}; // blend: kyvex_SpecCube1_ProbePosition
};

// A program that puts nothing on the device and reads no parameters: it returns the buffer pointer
// it was given, so the caller's read position does not move.
class LightProgram : public GpuProgram
{
public:
    LightProgram() { m_ImplType = 6; }
    const uint8_t* ApplyGpuProgram(const GpuProgramParameters&, const uint8_t* buffer) override { return buffer; }
};

// Interns state descriptions and records every draw with the current state.
class StateRecordingDevice : public InterningTestGfxDevice
{
public:
    // Both back-buffer records come from NewSurface, so `surfaces` owns them like the record of
    // any other surface.
    StateRecordingDevice()
    {
        SetRenderer(11);
        m_SupportsThreadableShaders = true;
        m_BackBufferColor = NewSurface(true);
        m_BackBufferDepth = NewSurface(false);
    }
    // Members are destroyed before the base class, so `surfaces` has already freed these two
    // records when the base destructor runs. Clearing the pointers here keeps the base from seeing
    // dangling ones.
    ~StateRecordingDevice() override { m_BackBufferColor = m_BackBufferDepth = nullptr; }
    // This setter and the three after it keep the pointer and copy nothing, so a state object has
    // to stay alive until the last draw that uses it has been recorded.
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetDepthState(const DeviceDepthState* state) override { m_Depth = state; }
    void SetRasterState(const DeviceRasterState* state) override { m_Raster = state; }
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        // The reference value is not part of the interned state description, so it is kept beside
        // it and stored separately in each Draw.
        m_Stencil = state;
        m_Reference = reference;
    }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings) override
    {
        TestGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
        // One call gives one Draw however many ranges it has, and only the first range's index
        // count is kept. A call without ranges is recorded as 0, the same value as an immediate
        // quad.
        Record(rangeCount > 0 ? int(ranges[0].indexCount) : 0);
    }
    // An immediate quad is recorded when it ends, so state set between its begin and its end still
    // counts.
    void ImmediateEnd() override { Record(0); }
    // The program source is ignored, which is why the short placeholder strings written by Pass
    // are enough for every shader of these tests.
    GpuProgram* BuildGpuProgram(int, const char*, CreateGpuProgramOutput&) override { return new LightProgram; }
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) override
    {
        // Nothing is copied between the surfaces; a resolve is only counted. When resolveLog
        // points to the log the renderers write to, the entry also shows between which draws the
        // resolve came.
        ++depthResolves;
        if (resolveLog != nullptr)
            resolveLog->push_back("resolve depth");
    }
    void Clear(uint32_t flags, const float color[4], float, int) override
    {
        // clears[i] and clearColors[i] describe the same call. The four colour floats are read
        // whatever the flags say, so the pointer must be valid even for a clear of depth or
        // stencil alone. The depth and stencil values are dropped.
        clears.push_back(flags);
        clearColors.push_back({color[0], color[1], color[2], color[3]});
    }
    std::vector<std::array<float, 4>> clearColors;
    // A device whose clip depth runs 0..1 draws with the projection
    // converted to that range; by default it uses the matrix as set.
    bool zeroToOneClipDepth = false;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override
    {
        // The matrix is worked out again on each call, because the projection can change between
        // draws. The result lives in one mutable member, so a reference held from an earlier call
        // shows the new value after the next one.
        m_DeviceProjection = GetProjectionMatrix();
        if (zeroToOneClipDepth)
            ToDeviceProjectionMatrix(m_DeviceProjection, 0, false);
        return m_DeviceProjection;
    }
    mutable Matrix4x4f m_DeviceProjection;
    // Each setup is appended in call order, so a test can check the sequence of target switches as
    // well as the last one.
    void SetRenderTargets(const RenderTargetSetup& setup) override { targets.push_back(setup); }
    std::vector<RenderTargetSetup> targets;
    // Surfaces exist (as records) so that targets can be switched.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override
    {
        return NewSurface(true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override
    {
        return NewSurface(false);
    }
    RenderSurfaceHandle NewSurface(bool color)
    {
        // Each record is allocated on its own, so a handle stays valid when the vector grows.
        // Records are kept until the device goes, so a handle also remains readable after its
        // texture was released.
        surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        surfaces.back()->colorSurface = color;
        return surfaces.back().get();
    }
    std::vector<std::unique_ptr<RenderSurfaceBase>> surfaces;

    std::vector<uint32_t> clears;

    int depthResolves = 0;
    std::vector<std::string>* resolveLog = nullptr; // where a depth resolve is noted among the draws, when set

    std::vector<Draw> draws;

    void Record(int indexCount)
    {
        // Each state that was never set leaves the default of its Draw field, so a draw made
        // before any state call can still be recorded.
        Draw draw;
        draw.indexCount = indexCount;
        if (m_Stencil != nullptr)
            draw.stencil = m_Stencil->sourceState;
        draw.reference = m_Reference;
        if (m_Depth != nullptr)
            draw.depth = m_Depth->sourceState;
        if (m_Raster != nullptr)
            draw.cull = m_Raster->sourceState.cullMode;
        // Only the first render target's write mask is looked at, and one enabled channel is
        // enough to count as writing colour.
        draw.colorWrites = m_Blend == nullptr || m_Blend->sourceState.writeMaskAndFlags[0] != 0;
        draw.world = GetWorldMatrix();
        const Quillform::PropertySheet* global = GetGlobalShaderState().properties;
        // The index is -1 when there is no global sheet or the property was never set in it; both
        // cases read as 0 below, which equals an explicit 0.
        const int asQuad = global != nullptr ? global->FindFloat(FastPropertyName::GetOrCreateIndex("_LightAsQuad")) : -1;
        draw.asQuad = asQuad >= 0 ? *global->GetFloat(asQuad) : 0.0f;
        BuiltinShaderParamValues& values = GetBuiltinParamValues();
        // The probe values are read from the shared built-in parameters, which a later probe
        // overwrites. They have to be copied per draw for a test to tell one probe's pass from the
        // next.
        draw.cube = values.TexEnv(BuiltinTexEnvIndexOf("kyvex_SpecCube0")).textureID;
        draw.hdr = values.Vector(BuiltinVectorIndexOf("kyvex_SpecCube0_HDR"));
        draw.boxMin = values.Vector(BuiltinVectorIndexOf("kyvex_SpecCube0_BoxMin"));
        draw.boxMax = values.Vector(BuiltinVectorIndexOf("kyvex_SpecCube0_BoxMax"));
        draw.position = values.Vector(BuiltinVectorIndexOf("kyvex_SpecCube0_ProbePosition"));
        draw.blend = values.Vector(BuiltinVectorIndexOf("kyvex_SpecCube1_ProbePosition"));
        draws.push_back(draw);
    }
private:
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    int m_Reference = 0;
};

// Renderer draws recorded with the device state they were made with.
class StateRecordingRenderer : public RecordingRenderer
{
public:
    // The name and log go to the base class, while the state goes to the device given here,
    // whatever device a later Render call passes. That device must outlive the renderer.
    StateRecordingRenderer(std::vector<std::string>& log, const char* name, StateRecordingDevice& device)
        : RecordingRenderer(log, name), m_Device(device)
    {
    }
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override
    {
        // -1 keeps these records apart from quads (0) and from the volume meshes (3 to 12).
        m_Device.Record(-1);
        RecordingRenderer::Render(device, subMesh, channels);
    }
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override
    {
        // A batch is one record, however many objects the run covers, so draws.size() counts
        // submissions and not objects.
        m_Device.Record(-1);
        RecordingRenderer::RenderMultiple(device, run, channels);
    }

private:
    StateRecordingDevice& m_Device;
};

// Builds the text of one shader pass. The body goes in front of the programs, so it can hold tags
// or render state: Pass("ZWrite Off") gives a pass with that state and both programs, and Pass("")
// one with the programs alone.
inline std::string Pass(const std::string& body)
{
    return "Pass { " + body +
           "\nProgram \"vp\" { SubProgram \"gles3\" { \"!!GLES3 light\" } }\nProgram \"fp\" { SubProgram \"gles3\" { "
           "\"!!GLES3\" } } }\n";
}

// One test frame of a camera: it is the current camera and a temporary
// render-texture pool exists; at the end of the scope the loop's temporary
// textures, the current camera and the pool go.
class CameraFrame
{
public:
    // Keeps a reference to the camera's loop, so the camera must outlive the frame.
    explicit CameraFrame(Camera& camera) : m_Loop(camera.GetRenderLoop())
    {
        CreateRenderTexturePool();
        GetRenderManager().SetCurrentCamera(&camera);
    }
    ~CameraFrame()
    {
        // The order matters: the loop gives its temporary textures back while the pool still
        // exists, and the pool is emptied before it is destroyed. The current camera becomes null,
        // not the one that was current before.
        m_Loop.ReleaseTempTextures();
        GetRenderManager().SetCurrentCamera(nullptr);
        GetRenderTexturePool()->Cleanup();
        DestroyRenderTexturePool();
    }
    // A copy would release the textures and destroy the pool a second time.
    CameraFrame(const CameraFrame&) = delete;
    CameraFrame& operator=(const CameraFrame&) = delete;

private:
    RenderLoop& m_Loop;
};

// A manager slot holding `manager` for one scope, restored at its end.
class ScopedManagerSlot
{
public:
    // The old manager is read in the initialiser list, before the body replaces it. The slot does
    // not own `manager`, which has to live until the scope ends. Nested scopes on one slot unwind
    // correctly because they end in reverse order.
    ScopedManagerSlot(int slot, Object* manager) : m_Slot(slot), m_Saved(GetManagerContext().GetManager(slot))
    {
        GetManagerContext().SetManager(slot, manager);
    }
    ~ScopedManagerSlot() { GetManagerContext().SetManager(m_Slot, m_Saved); }
    ScopedManagerSlot(const ScopedManagerSlot&) = delete;
    ScopedManagerSlot& operator=(const ScopedManagerSlot&) = delete;

private:
    int m_Slot;
    Object* m_Saved;
};

// One record per node, each a copy of `prototype` naming its node.
template<size_t N>
RenderObjectDataList RecordsFor(const VisibleNode (&nodes)[N], const RenderObjectData& prototype)
{
    RenderObjectDataList records;
    for (const VisibleNode& node : nodes)
    {
        RenderObjectData record = prototype;
        // The loop variable is a reference, so this is the address of the element in the caller's
        // array. The array must therefore outlive the returned list.
        record.visibleNode = &node;
        records.push_back(record);
    }
    return records;
}

class DeferredLights : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // May be null when no device existed; TearDown hands back the same null.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        // Has to come before the shaders, materials and meshes below, since they are created on
        // whichever device is current.
        SetGfxDevice(&device);
        Quillform::InitializeQuillform();
        InitializeGlobalPropertySheet();
        ReportGLES3ProgramsInCaps();
        // A switch that outlasts the fixture, so TearDown turns it on again for the tests that
        // follow.
        Quillform::SetPassStencilEnabled(false);
        SetShaderAssetServices(ShaderAssetServices());
        camera = &NewCamera("Main", 0.0f);
        camera->SetTargetSurfaceSize(256, 256);
        camera->SetNearClipPlane(0.3f);
        camera->SetFarClipPlane(100.0f);

        // The first pass takes its blend factors from material properties, so the code under test
        // can choose them per light; the second has no state of its own.
        Shader& lightShader = NewShader("Shader \"Test/DeferredLight\" { SubShader { " +
                                        Pass("Blend [_SrcBlend] [_DstBlend] ZWrite Off") + Pass("") + "} }");
        material = Kyvex::Material::CreateMaterial(lightShader, 0);
        Track(*material);
        Kyvex::Material* fallback = Kyvex::Material::GetDefaultMaterial();
        // The default material is shared with other tests, so its shader is kept here and put back
        // in TearDown.
        m_DefaultShader = fallback->GetShader();
        fallback->SetShader(&NewShader("Shader \"Test/Plain\" { SubShader { " + Pass("") + "} }"));

        // The four volumes told apart by their index counts.
        for (int i = 0; i < 4; ++i)
            m_Meshes.push_back(NewTriangleMesh(i + 1));
        // `meshes` holds plain pointers while m_Meshes keeps the ownership, so these stay valid
        // only until TearDown clears that vector.
        meshes.icosahedron = m_Meshes[0].get();
        meshes.icosphere = m_Meshes[1].get();
        meshes.pyramid = m_Meshes[2].get();
        meshes.cube = m_Meshes[3].get();
        SetLightVolumeMeshesForTests(&meshes);

        context.camera = camera;
        context.loop = &camera->GetRenderLoop();
        context.material = material;
        // A layer mask of 0: the map is built without a layer picked out. Tests that need some can
        // replace it in the context.
        context.layers = BuildLayerStencilMap(0);
    }
    void TearDown() override
    {
        // The override points into this fixture, so it is removed before the meshes go.
        SetLightVolumeMeshesForTests(nullptr);
        // Must come before CameraSceneTest::TearDown, so that the default material no longer
        // refers to a tracked test shader when the tracked objects are dealt with.
        Kyvex::Material::GetDefaultMaterial()->SetShader(m_DefaultShader);
        Quillform::SetPassStencilEnabled(true);
        CameraSceneTest::TearDown();
        // The meshes are freed while the recording device is still current, because the previous
        // device only returns at the end.
        m_Meshes.clear();
        Shader::ProcessQueuedShaders();
        CleanupGlobalPropertySheet();
        ClearGLES3ProgramsFromCaps();
        SetGfxDevice(m_Previous);
    }
    // The record of an unlightmapped opaque object drawn with a new material
    // of a shader of the given text.
    RenderObjectData OpaqueRecordOf(const std::string& shaderText)
    {
        // The shader and the material are both tracked, so the plain pointers in the record are
        // good until TearDown.
        Shader& shader = NewShader(shaderText);
        Kyvex::Material* material = Kyvex::Material::CreateMaterial(shader, 0);
        Track(*material);
        RenderObjectData record;
        record.material = material;
        record.shader = &shader;
        record.queue = 2000;
        record.lightmapIndices = 0xFFFFFFFF;
        return record;
    }
    // ... of a shader with the light pre-pass's two passes.
    RenderObjectData PrePassObjectRecord()
    {
        return OpaqueRecordOf("Shader \"Test/PrePassObject\" { SubShader { " +
                              Pass("Tags { \"LightMode\" = \"PrePassBase\" }") +
                              Pass("Tags { \"LightMode\" = \"PrePassFinal\" }") + "} }");
    }
    // The records of the objects of `nodes` (renderers set) with a shader of
    // forward and shadow-caster passes only, which every deferred path hands back.
    template<size_t N>
    RenderObjectDataList ForwardCasterRecords(const VisibleNode (&nodes)[N])
    {
        // OpaqueRecordOf runs once and its record is copied per node, so all objects share one
        // material and one shader.
        return RecordsFor(nodes, OpaqueRecordOf("Shader \"Test/ForwardCaster\" { SubShader { " +
                                                Pass("Tags { \"LightMode\" = \"ForwardBase\" }") +
                                                Pass("Tags { \"LightMode\" = \"ShadowCaster\" }") + "} }"));
    }
    Shader& NewShader(const std::string& text)
    {
        auto& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        // Tracked before the text is parsed, so a shader that fails to parse is still cleaned up.
        Track(shader);
        shader.SetScriptText(text);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A failure prints the shader text and the test goes on.
        EXPECT_TRUE(shader.IsSupported()) << text;
        return shader;
    }
    static std::unique_ptr<Mesh, MeshDeleter> NewTriangleMesh(int triangles)
    {
        auto mesh = NewTestMesh(1);
        // The same triangle is repeated, since only the number of indices matters: three triangles
        // give 9. The shape drawn is never looked at.
        std::vector<UInt32> indices;
        for (int t = 0; t < triangles; ++t)
            indices.insert(indices.end(), {0, 1, 3});
        mesh->SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles, 0);
        return mesh;
    }
    // A light with its culling record in front of the camera.
    CulledLight& NewCulledLight(int type, float rectHeight, bool near, bool far)
    {
        // With range 2 at z = 5 the light reaches from z 3 to 7, clear of both the near plane at
        // 0.3 and the far plane at 100. The near and far flags are therefore simply what the
        // caller claims, which lets a test pick a case without moving the light.
        Kyvex::GameObject& gameObject = NewGameObject("light", "Light");
        Light& light = Get<Light>(gameObject);
        light.SetType(type);
        light.SetRange(2.0f);
        Get<Transform>(gameObject).SetPosition(Vector3f(0, 0, 5));
        // A std::list never moves its elements, so references returned for earlier lights stay
        // valid when more are added.
        auto& culled = m_Culled.emplace_back();
        culled.light = &light;
        culled.lightType = type;
        culled.cullingMask = light.GetCullingMask();
        culled.intersectsNear = near;
        culled.intersectsFar = far;
        culled.screenRect = Rectf(0.4f, 0.4f, 0.2f, rectHeight);
        return culled;
    }
    void Render(const CulledLight& culled)
    {
        // Only the light is filled in; the other fields keep their defaults. The fixture's context
        // is used as it stands, so changes a test makes to it apply to this call and later ones.
        ActiveLight active;
        active.light = &culled;
        RenderDeferredLight(context, active);
    }

    // Declared ahead of the other members, so it is destroyed after them.
    StateRecordingDevice device;
    Camera* camera = nullptr;
    Kyvex::Material* material = nullptr;
    LightVolumeMeshes meshes;
    DeferredLightingContext context;

private:
    GfxDevice* m_Previous = nullptr;
    Shader* m_DefaultShader = nullptr;
    std::vector<std::unique_ptr<Mesh, MeshDeleter>> m_Meshes;
    std::list<CulledLight> m_Culled;
};

// The arguments are the raw values stored in the state. Compare and depth-fail are checked on both
// faces, the pass operation on the front face only. Each check is an EXPECT, so one call reports
// all the fields that differ.
inline void ExpectStencil(const Draw& draw, uint8_t compare, uint8_t pass, uint8_t depthFail, uint8_t read, uint8_t write,
                   int reference)
{
    EXPECT_TRUE(draw.stencil.stencilEnable);
    EXPECT_EQ(draw.stencil.stencilFuncFront, compare);
    EXPECT_EQ(draw.stencil.stencilFuncBack, compare);
    EXPECT_EQ(draw.stencil.stencilPassOpFront, pass);
    EXPECT_EQ(draw.stencil.stencilZFailOpFront, depthFail);
    EXPECT_EQ(draw.stencil.stencilZFailOpBack, depthFail);
    EXPECT_EQ(draw.stencil.readMask, read);
    EXPECT_EQ(draw.stencil.writeMask, write);
    EXPECT_EQ(draw.reference, reference);
}

