/*
 * Builds small scenes out of procedural meshes and shader text joined from strings, draws them,
 * and lets a test check single pixels. A test makes materials from the shader functions, places
 * cameras, objects and lights, calls RenderFrame, and only then reads the result through Pixel and
 * its helpers. Meshes, shaders and materials made here are recorded by instance ID and destroyed
 * in TearDown; a render texture is not recorded and stays with the caller. SetUp and TearDown also
 * bracket global state: the shader service hooks, the global property sheet and the keywords.
 */
#pragma once
// The fixture of the camera pixel tests: shaders in the player's GLSL ES form,
// a scene of meshes, materials, cameras and lights made and freed per test,
// one frame rendered through the render manager and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/Camera/Tests/Pixels/CameraPixelsTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

// GLSL ES 3 programs in the "vp" slot as the player's shaders carry them.
inline std::string Program(const std::string& vertex, const std::string& fragment)
{
    // Both stages share one source, split by VERTEX and FRAGMENT, so the "fp" slot holds only a
    // header. The vertex snippet runs after gl_Position is set and must write v; the fragment
    // snippet is the whole of main and must write c. Since v is interpolated, whatever the vertex
    // snippet works out is per vertex, not per pixel.
    return "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!GLES3\n"
           "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
           "uniform highp vec4 _WorldSpaceLightPos0;\nuniform lowp vec4 _LightColor0;\nuniform lowp vec4 _Color;\n"
           "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\nout lowp vec4 v;\nvoid main() { gl_Position = "
           "glstate_matrix_mvp * _glesVertex; " +
           vertex +
           " }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nin lowp vec4 v;\nout lowp vec4 c;\nvoid main() { " +
           fragment + " }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }";
}

// The trailing space lets a SubShader block follow directly when the strings are joined.
inline const std::string kColorProperty = "Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } ";

inline std::string UnlitShader()
{
    // The pass states no cull, depth or blend settings, so ShaderLab's defaults hold: back faces
    // culled, depth tested and written, no blending.
    return "Shader \"Test/Unlit\" { " + kColorProperty + "SubShader { Pass { " +
           Program("v = _Color;", "c = v;") + " } } }";
}

// Shows _MainTex at the quad's texture coordinates.
inline std::string TexturedShader()
{
    // Has its own program text because Program binds no texture coordinates. Cull Off shows the
    // quad from either side. The shader never reads _Color, so the colour handed to NewMaterial
    // does not show.
    return "Shader \"Test/Textured\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { Cull Off "
           "Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n"
           "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\n"
           "in highp vec4 _glesMultiTexCoord0;\nout highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * "
           "_glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp "
           "sampler2D _MainTex;\nin highp vec2 uv;\nout lowp vec4 c;\nvoid main() { c = texture(_MainTex, uv); }\n"
           "#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

// A fullscreen material showing a global texture's red channel in grey.
inline std::string ShowTextureShader(const std::string& texture)
{
    // The name is pasted in twice, as the sampler's declaration and in the lookup, so it must be a
    // valid GLSL identifier. It is not listed under Properties, which leaves the value to the
    // global texture. ZTest Always draws over any depth, and alpha is forced to 1.
    return "Shader \"Test/Show\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram "
           "\"gles3\" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"!!GLES3\n#ifdef VERTEX\n#version 300 es\n"
           "uniform highp mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nout "
           "highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; "
           "}\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform highp sampler2D " +
           texture + ";\nin highp vec2 uv;\nout highp vec4 c;\nvoid main() { c = vec4(texture(" + texture +
           ", uv).rgb, 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";
}

inline std::string TransparentShader()
{
    // The Transparent queue draws after opaque objects, and ZWrite Off keeps the surface from
    // hiding what is drawn later behind it. Red 1.0 at alpha 0.5 over a background red of 0.2
    // gives 1.0 x 0.5 + 0.2 x 0.5 = 0.6.
    return "Shader \"Test/Transparent\" { " + kColorProperty +
           "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " +
           Program("v = _Color;", "c = v;") + " } } }";
}

// Lambert: the base pass adds the main light, the additive pass each further
// pixel light (point lights fall off with distance within their range).
inline std::string LambertShader()
{
    // The 3 x 3 part leaves out translation, which must not move a direction; normalize then
    // removes the length a uniform scale adds.
    const std::string normal = "highp vec3 n = normalize(mat3(_Object2World) * _glesNormal); ";
    const std::string world = "highp vec3 p = (_Object2World * _glesVertex).xyz; ";
    // The base pass uses _WorldSpaceLightPos0.xyz directly as a direction. The additive pass
    // subtracts p times w, so w = 0 keeps a direction and w = 1 gives the vector from surface to
    // light; dividing by d makes it unit length. Blend One One sums the passes: 0.25 from the base
    // and 0.5 from a further light show as 0.75. The max stops a light behind the surface from
    // darkening it.
    return "Shader \"Test/Lambert\" { " + kColorProperty +
           "SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } " +
           Program(normal + "v = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0);",
                   "c = v;") +
           " } Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off " +
           Program(normal + world +
                       "highp vec3 l = _WorldSpaceLightPos0.xyz - p * _WorldSpaceLightPos0.w; highp float d = "
                       "length(l); v = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, l / d)), 1.0);",
                   "c = v;") +
           " } } }";
}

// The base fixture supplies game objects and cameras; this class adds rendering services and
// assets. The three mesh pointers are usable only between SetUp and TearDown.
class CameraPixels : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // Saved before the device services are installed, so that TearDown puts back what was
        // there before this test.
        m_SavedHooks = GetShaderServiceHooks();
        InstallShaderDeviceServices();
        Quillform::InitializeQuillform();
        InitializeGlobalPropertySheet();
        // Cameras draw through their own render (the scene tests record instead).
        GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults& results, int flags) {
            camera.Render(results, GetGlobalShaderState(), flags);
        };
        Device().InvalidateState();
        // Made before any material, so the reverse walk in TearDown destroys the meshes last.
        m_Cube = NewMesh(MakeProceduralMesh("cube"));
        m_Sphere = NewMesh(MakeProceduralMesh("sphere"));
        m_Quad = NewMesh(MakeProceduralMesh("quad"));
    }
    void TearDown() override
    {
        // The scene goes first, because its renderers refer to the meshes and materials destroyed
        // below.
        CameraSceneTest::TearDown();
        // Reverse order destroys each material before the shader it was made from.
        for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
            DestroyObjectByInstanceID(*id);
        Shader::ProcessQueuedShaders();
        CleanupGlobalPropertySheet();
        GetGlobalShaderState().keywords.Reset();
        // Comes last, so that the destruction and queued shader work above still run with the
        // installed services.
        SetShaderServiceHooks(m_SavedHooks);
    }
    Mesh* NewMesh(BuiltMesh built)
    {
        // The built mesh goes through its serialized form into a runtime Mesh, the way stored data
        // is loaded. The pointer is dereferenced unchecked, so it must not be null.
        const std::vector<UInt8> stored = WriteStream(*built);
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(mesh->GetInstanceID());
        ReadStream(stored, *mesh);
        return mesh;
    }
    Kyvex::Material& NewMaterial(const std::string& shaderText, const ColorRGBAf& color)
    {
        Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(shader.GetInstanceID());
        shader.SetScriptText(shaderText);
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value. An unsupported shader fails the test, but the calls below still run.
        EXPECT_TRUE(shader.IsSupported());
        Kyvex::Material* material = Kyvex::Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName::GetOrCreateIndex("_Color"), color);
        return *material;
    }
    Camera& NewSolidCamera(const char* name, float depth, const ColorRGBAf& background)
    {
        Camera& camera = NewCamera(name, depth);
        // Matches the square that RenderFrame reads back, so camera and capture cover the same
        // pixels.
        camera.SetTargetSurfaceSize(kCameraPixelsSize, kCameraPixelsSize);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetNearClipPlane(0.3f);
        camera.SetFarClipPlane(100.0f);
        // Looking along +z from here, the clip planes lie at z = -4.7 and z = 95; anything outside
        // that span is not drawn.
        Get<Transform>(*camera.GetGameObject()).SetPosition(Vector3f(0, 0, -5));
        return camera;
    }
    // A created 32 x 32 render texture with depth, shown on a quad that fills
    // the middle of a camera five units in front of it; the caller releases it.
    RenderTexture& NewTextureOnAQuad()
    {
        auto* target = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
        target->SetWidth(32);
        target->SetHeight(32);
        target->SetDepthFormat(1);
        EXPECT_TRUE(target->Create());
        Kyvex::Material& shows = NewMaterial(TexturedShader(), ColorRGBAf(1, 1, 1, 1));
        // The quad samples the texture while its camera draws, so a camera that renders into the
        // texture needs a lower depth to show in the same frame.
        shows.SetTexture(FastPropertyName::GetOrCreateIndex("_MainTex"), target);
        NewObject("screen", *m_Quad, shows, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
        return *target;
    }
    MeshRenderer& NewObject(const char* name, Mesh& mesh, Kyvex::Material& material, const Vector3f& position,
                            const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Kyvex::GameObject& gameObject = NewGameObject(name, "MeshFilter", "MeshRenderer");
        Transform& transform = Get<Transform>(gameObject);
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        Get<MeshFilter>(gameObject).SetSharedMesh(mesh.GetInstanceID());
        MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
        // The count comes first so that slot 0 exists when the material is written to it.
        renderer.SetMaterialCount(1);
        renderer.SetMaterialUnchecked(material.GetInstanceID(), 0);
        return renderer;
    }
    Light& NewLight(int type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color)
    {
        Kyvex::GameObject& gameObject = NewGameObject("light", "Light");
        Transform& transform = Get<Transform>(gameObject);
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        Light& light = Get<Light>(gameObject);
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(1.0f);
        // Fixed for every light made here: a point light at (0, 0, -2) reaches the origin, one at
        // (0, 0, -4) does not.
        light.SetRange(3.0f);
        return light;
    }
    // One frame: every camera in depth order, then the pixels of the back
    // buffer. `beforeCameras` runs where the player loop skins meshes: after
    // the renderers' update, before the cameras.
    void RenderFrame(const std::function<void()>& beforeCameras = nullptr)
    {
        Device().BeginFrame();
        RenderManager::UpdateAllRenderers();
        if (beforeCameras)
            beforeCameras();
        GetRenderManager().RenderCameras();
        Device().GetFramebufferCache().ApplyTargets();
        // Cleared for each frame so that a failed capture cannot leave the previous frame's pixels
        // to be checked. One uint32_t holds the four bytes of a pixel.
        m_Pixels.assign(size_t(kCameraPixelsSize) * kCameraPixelsSize, 0);
        // A failed ASSERT returns from RenderFrame only; the calling test carries on unless it
        // checks for the failure.
        ASSERT_TRUE(Device().CaptureScreenshot(0, 0, kCameraPixelsSize, kCameraPixelsSize,
                                               reinterpret_cast<uint8_t*>(m_Pixels.data())));
        Device().EndFrame();
    }
    // (x, y) from the bottom-left pixel.
    uint32_t Pixel(int x, int y) const { return m_Pixels[size_t(y) * kCameraPixelsSize + x]; }
    // Channel 0 is the lowest byte: 0xFF664C33 gives red 51, green 76, blue 102 and alpha 255 for
    // c = 0 to 3.
    static int Channel(uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xFF); }
    // Ranges from 0 to 765 and leaves alpha out; the background comes to 229 or 230.
    static int Brightness(uint32_t pixel) { return Channel(pixel, 0) + Channel(pixel, 1) + Channel(pixel, 2); }

    Mesh* m_Cube = nullptr;
    Mesh* m_Sphere = nullptr;
    Mesh* m_Quad = nullptr;
    // Empty until RenderFrame fills it, row by row from the bottom. Pixel does no range check, so
    // x and y must stay from 0 to kCameraPixelsSize - 1.
    std::vector<uint32_t> m_Pixels;

private:
    // In creation order; an object must be added after those it refers to.
    std::vector<int> m_Objects;
    ShaderServiceHooks m_SavedHooks;
};

inline const ColorRGBAf kBackground(0.2f, 0.3f, 0.4f, 1.0f);
// 0.3 x 255 is 76.5: the rasterizer may round the tie either way.
inline bool IsBackground(uint32_t pixel)
{
    // Green is judged alone and masked out of the comparison, while red, blue and alpha must match
    // exactly: (51, 77, 102) passes, (52, 76, 102) does not.
    const int green = int((pixel >> 8) & 0xFF);
    return (pixel & 0xFFFF00FFu) == (Rgba(51, 0, 102) & 0xFFFF00FFu) && (green == 76 || green == 77);
}
