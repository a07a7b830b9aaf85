/*
 * Blends two cubemaps, or blurs a cubemap's mip chain in place with a second one as scratch. Both
 * jobs end in DrawCubeFace, which activates one face of one level, applies pass 0 of the filter
 * material and draws a quad carrying the face's corner directions. Material properties therefore
 * have to be set before that call, since it applies the pass itself. CubeFilterRun wraps it for
 * FilterCubemap, looping over the masked faces and lowering the depth as it goes. Three cached
 * materials are the state shared between calls; drawing replaces the device matrices, so both
 * entry points save them first.
 */
#include "Runtime/Camera/Effects/CubemapFilters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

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

// A power of two, so repeated subtraction from the first depth is exact in float: 1 - 1/65536,
// then 1 - 2/65536, and so on.
constexpr float kFaceDepthStep = 1.0f / 65536.0f;

Kyvex::Material* g_BlendMaterial = nullptr;
Kyvex::Material* g_CopyMaterial = nullptr;
Kyvex::Material* g_BlurMaterial = nullptr;

// The cached material of a filter shader, created on first success.
Kyvex::Material* FilterMaterial(Kyvex::Material*& cached, const char* shaderName)
{
    // A failed lookup leaves the cache null, so the next call searches for the shader again.
    if (cached != nullptr)
        return cached;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader != nullptr)
        cached = Kyvex::Material::CreateMaterial(*shader, Kyvex::Material::kSharedMaterialHideFlags);
    return cached;
}

Kyvex::Material* BlendMaterial() { return FilterMaterial(g_BlendMaterial, "Hidden/CubeBlend"); }

int32_t Name(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }
} // namespace

void DrawCubeFace(Kyvex::Material& material, RenderTexture& target, int mip, int face, float depth)
{
    // The filter shaders on devices without explicit-LOD reads offset the
    // implicit level, which is the level drawn, to reach the level they read.
    material.SetFloat(Name("_DrawLevel"), float(mip));
    // The target is activated before the pass is applied and the quad drawn; it stays active on
    // return, so the caller has to deactivate it.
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
    // Pairs the quad's positions with c0, c3, c2, c1. On face 0, (0,0) gets direction (1,1,1) and
    // (0,1) gets (1,-1,1), so growing y on the target means falling y in the direction.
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
        // Ends at the first level whose width shifts to 0: a width of 128 draws levels 0 to 7. The
        // cap of 32 keeps the shift count within the bits of an int.
        for (int level = 0; level < levels && (destination.GetWidth() >> level) > 0; ++level)
            for (int face = 0; face < 6; ++face)
            {
                material->SetFloat(Name("_Level"), float(level));
                // Each face of each level gets a single quad here, so one depth serves them all.
                DrawCubeFace(*material, destination, level, face, kFirstFaceDepth);
            }
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return true;
}

// Drops the pointers without destroying the materials; a later filter call looks the shaders up
// again.
void ForgetCubemapFilterMaterials() { g_BlendMaterial = g_CopyMaterial = g_BlurMaterial = nullptr; }

namespace
{
// One filter run: the masked faces, and the depth that drops after each quad
// so that no two quads share one.
struct CubeFilterRun
{
    // Bit f selects face f, so 63 means all six and 32 only the last.
    int faceMask;
    // Carries on from one Faces call to the next, so one run object has to serve a whole
    // FilterCubemap call.
    float depth = kFirstFaceDepth;

    void Faces(Kyvex::Material& material, RenderTexture& target, int mip)
    {
        for (int face = 0; face < 6; ++face)
            if ((faceMask & (1 << face)) != 0)
            {
                DrawCubeFace(material, target, mip, face, depth);
                depth -= kFaceDepthStep;
            }
    }
    // `level` may be fractional, which reads between two levels of `from`; `mip` is the level
    // written.
    void Copy(Kyvex::Material& copy, RenderTexture& from, float level, RenderTexture& to, int mip)
    {
        copy.SetTexture(Name("_MainTex"), &from);
        copy.SetFloat(Name("_Level"), level);
        Faces(copy, to, mip);
    }
};

int Log2(int value)
{
    // Rounds down: 128 gives 7, 100 gives 6, and 1 or 0 gives 0.
    int log = 0;
    while ((value >> (log + 1)) > 0)
        ++log;
    return log;
}

// The blurred level a rebuilt level t of L samples.
float RoughnessSourceLevel(int t, int levels, int width)
{
    // For width 128 with 7 levels, t = 1 gives w = (1/7)^1.5 * 256, about 13.8. That lies between
    // 8 and 16, so d = 3 and the result is 2 + 5.8/8, about level 2.73.
    float w = std::pow(float(t) / float(levels), 1.5f);
    if ((width >> t) < 2)
        return 7.0f;
    w *= 2.0f * float(width);
    int d = 8;
    while (d > 0 && std::ldexp(1.0f, d) > w)
        --d;
    const float low = std::ldexp(1.0f, d), high = std::ldexp(1.0f, d + 1);
    return float(d - 1) + (w - low) / (high - low);
}
} // namespace

int FilterCubemap(RenderTexture* source, RenderTexture* work, int options, int faceMask, int first, int last,
                  bool final)
{
    if (source == nullptr || work == nullptr)
        return -1;
    Kyvex::Material* copy = FilterMaterial(g_CopyMaterial, "Hidden/CubeCopy");
    Kyvex::Material* blur = FilterMaterial(g_BlurMaterial, "Hidden/CubeBlur");
    if (copy == nullptr || blur == nullptr)
        return -1;
    source->SetFilterMode(0);
    work->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices savedMatrices(device);
    // Only a frame begun here is ended here; a caller already inside one keeps it open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    const int width = source->GetWidth();
    CubeFilterRun run{faceMask};
    bool reachedSmallest = false;
    // Runs through the one-texel level: width 128 gives i = 1 to 7. Odd levels are written to
    // `work` and even ones to `source`, so each blur reads level i - 1 from the texture it isn't
    // drawing to.
    for (int i = 1; width >= 2 && (width >> (i - 1)) > 1; ++i)
    {
        const bool smallest = (width >> i) == 1;
        if (i > last)
            continue;
        if (i < first)
        {
            // An even `first` reads its input from `work`. With first = 4, level 3 is copied there
            // from `source`, where an earlier partial run left it; an odd `first` finds its even
            // input in `source` already.
            if (source != work && i == first - 1 && (i & 1) != 0 && (options & 1) == 0)
                run.Copy(*copy, *source, float(i), *work, i);
            continue;
        }
        // The size of a texel of level i - 1 on a face spanning -1 to 1: for width 128, level 1
        // uses 2/128 and level 3 uses 8/128.
        blur->SetFloat(Name("_Texel"), std::ldexp(2.0f, i - 1) / float(width));
        blur->SetFloat(Name("_Scale"), 1.0f);
        blur->SetFloat(Name("_Radius"), 3.0f);
        blur->SetFloat(Name("_Level"), float(i - 1));
        const bool odd = (i & 1) != 0;
        blur->SetTexture(Name("_MainTex"), odd ? source : work);
        run.Faces(*blur, odd ? *work : *source, i);
        reachedSmallest = reachedSmallest || smallest;
    }

    int result = 0;
    if (reachedSmallest && final)
    {
        const int levels = Log2(width);
        for (int j = 0; j <= levels; ++j)
            if (j < first || (j & 1) == 0)
                run.Copy(*copy, *source, float(j), *work, j);
        // The rebuild reads fractional levels, which needs blending between neighbouring mips. It
        // reads `work` because `source` is being overwritten; level 0 of `source` stays as it was.
        work->SetFilterMode(2);
        for (int t = 1; width > 1 && t <= levels; ++t)
            run.Copy(*copy, *work, RoughnessSourceLevel(t, levels, width), *source, t);
        result = (faceMask & 32) != 0 ? 1 : 0;
    }
    else if (source != work && width >= 2)
    {
        int copiedLast = -1;
        // Brings the odd levels back, so that `source` holds the blurred levels and a later call
        // can continue from them.
        for (int level = 1; (width >> level) > 0; level += 2)
            if (level >= first && level <= last)
            {
                run.Copy(*copy, *work, float(level), *source, level);
                copiedLast = level;
            }
        result = (faceMask & 32) != 0 && copiedLast >= 0 && (width >> copiedLast) == 1 ? 1 : 0;
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    if (result == 1)
        source->SetFilterMode(2);
    if (beganFrame)
        device.EndFrame();
    return result;
}
