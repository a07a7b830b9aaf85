#include "Runtime/Camera/Effects/CubemapFilters.h"

#include <algorithm>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The directions through the corners c0..c3 of each face (+X, -X, +Y, -Y, +Z, -Z).
constexpr float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};
// The first quad's depth: just in front of the far end of the unit range.
constexpr float kFirstFaceDepth = 1.0f - 1.0f / 65536.0f;

Kyvex::Material* g_BlendMaterial = nullptr;

Kyvex::Material* BlendMaterial()
{
    if (g_BlendMaterial != nullptr)
        return g_BlendMaterial;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/CubeBlend") : nullptr;
    if (shader != nullptr)
        g_BlendMaterial = Kyvex::Material::CreateMaterial(*shader, Kyvex::Material::kSharedMaterialHideFlags);
    return g_BlendMaterial;
}

int32_t Name(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }
} // namespace

void DrawCubeFace(Kyvex::Material& material, RenderTexture& target, int mip, int face, float depth)
{
    RenderTexture::SetActive(&target, mip, face, 0);
    GfxDevice& device = GetGfxDevice();
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    Shader* shader = material.GetShader();
    const VertexChannelBindings* channels =
        material.SetPass(0, GetGlobalShaderState(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels == nullptr)
        return;
    const float(&corners)[4][3] = kFaceCorners[face];
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int cornerOrder[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int i = 0; i < 4; ++i)
    {
        const float* c = corners[cornerOrder[i]];
        device.ImmediateTexCoordAll(c[0], c[1], c[2]);
        device.ImmediateVertex(positions[i][0], positions[i][1], depth);
    }
    device.ImmediateEnd();
}

bool BlendCubemap(Texture* a, Texture* b, RenderTexture& destination, float t)
{
    Kyvex::Material* material = BlendMaterial();
    if (material == nullptr)
        return false;
    material->SetTexture(Name("_TexA"), a);
    material->SetTexture(Name("_TexB"), b);
    material->SetFloat(Name("_value"), std::clamp(t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    {
        SavedDeviceMatrices savedMatrices(device);
        // The levels the destination has.
        const int levels = destination.GetMipMap() ? 32 : 1;
        for (int level = 0; level < levels && (destination.GetWidth() >> level) > 0; ++level)
            for (int face = 0; face < 6; ++face)
            {
                material->SetFloat(Name("_Level"), float(level));
                DrawCubeFace(*material, destination, level, face, kFirstFaceDepth);
            }
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return true;
}

void ForgetCubemapFilterMaterials() { g_BlendMaterial = nullptr; }
