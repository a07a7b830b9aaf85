/*
 * Passes per-object lighting to the shaders: reflection probes, light-probe coefficients and
 * lightmaps, with the keywords that select the matching variants. Probe data goes through the
 * batch renderer, which is flushed first so that draws already queued keep the earlier values.
 * Lightmap textures go straight to the device through BindBuiltinTexture, which also serves the
 * probe cubemaps. Two further functions publish the lightmap decode values as global properties
 * and decide whether the quality settings allow a pass.
 */
#include "Runtime/Camera/ObjectLightingConstants.h"

#include <cstring>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Static indices 0xFFFE and 0xFFFF both mean no lightmap, while for dynamic lightmaps only 0xFFFF
// does.
constexpr uint16_t kLastStaticLightmap = 0xFFFD;
constexpr uint16_t kNoDynamicLightmap = 0xFFFF;
// The keywords form three groups (lightmap, directional, dynamic), and SelectOne leaves exactly
// one of each group enabled.
enum
{
    kKeywordLightmapOff = 13,
    kKeywordLightmapOn = 14,
    kKeywordDirLightmapOff = 15,
    kKeywordDirLightmapCombined = 16,
    kKeywordDirLightmapSeparate = 17,
    kKeywordDynamicLightmapOff = 18,
    kKeywordDynamicLightmapOn = 19,
};

// Built-in parameter indices for one probe; a negative index makes the setters skip that value.
struct ProbeBuiltins
{
    int texture, hdr, boxMax, boxMin, position;
};

// The names are looked up once, on the first call. The probe must be 0 or 1, as the index is not
// checked.
const ProbeBuiltins& ProbeNames(int probe)
{
    static const ProbeBuiltins names[2] = {
        {BuiltinTexEnvIndexOf("kyvex_SpecCube0"), BuiltinVectorIndexOf("kyvex_SpecCube0_HDR"),
         BuiltinVectorIndexOf("kyvex_SpecCube0_BoxMax"), BuiltinVectorIndexOf("kyvex_SpecCube0_BoxMin"),
         BuiltinVectorIndexOf("kyvex_SpecCube0_ProbePosition")},
        {BuiltinTexEnvIndexOf("kyvex_SpecCube1"), BuiltinVectorIndexOf("kyvex_SpecCube1_HDR"),
         BuiltinVectorIndexOf("kyvex_SpecCube1_BoxMax"), BuiltinVectorIndexOf("kyvex_SpecCube1_BoxMin"),
         BuiltinVectorIndexOf("kyvex_SpecCube1_ProbePosition")}};
    return names[probe];
}

void SetVector(BatchRenderer& batches, int index, float x, float y, float z, float w)
{
    if (index < 0)
        return;
    const float value[4] = {x, y, z, w};
    batches.SetBuiltinVector(index, value);
}

// The enabled keyword is itself in the group, so it has to be switched on after the loop that
// disables them all.
void SelectOne(ShaderKeywordSet& keywords, int enabled, std::initializer_list<int> group)
{
    for (int keyword : group)
        keywords.Disable(keyword);
    keywords.Enable(enabled);
}
} // namespace

void BindBuiltinTexture(GfxDevice& device, int index, TextureID texture, int dimension)
{
    if (index < 0)
        return;
    // The binding is recorded in the device's built-in values and also sent as a property block,
    // so both hold the same texture.
    BuiltinTexEnv& env = device.GetBuiltinParamValues().TexEnv(index);
    env.textureID = texture;
    env.dimension = dimension;
    ShaderPropertyBlock block;
    // The added bits mark the index as a built-in texture, not an ordinary property.
    block.AddTexture(index | kBuiltinTexturePropertyBits, texture, dimension);
    device.SetShaderPropertyBlock(block);
}

void SetupObjectReflectionProbes(BatchRenderer& batches, const ObjectProbeSetup& setup)
{
    // Queued draws still belong to the previous object's probes, so they must go out before the
    // values change.
    batches.Flush();
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeSetup& probe = setup.probes[i];
        const ProbeBuiltins& names = ProbeNames(i);
        BindBuiltinTexture(batches.GetDevice(), names.texture, probe.cubemap, kTexDimCube);
        // Centre and half-size become two corners: centre 2 with extent 3 gives max 5 and min -1.
        const Vector3f max = probe.boxCenter + probe.boxExtents, min = probe.boxCenter - probe.boxExtents;
        SetVector(batches, names.hdr, probe.hdrDecode.x, probe.hdrDecode.y, probe.hdrDecode.z, probe.hdrDecode.w);
        SetVector(batches, names.boxMax, max.x, max.y, max.z, 1.0f);
        // The blend factor between the two probes travels in the w of the first probe's minimum
        // corner; the second probe's w is a constant 1.
        SetVector(batches, names.boxMin, min.x, min.y, min.z, i == 0 ? setup.blend : 1.0f);
        SetVector(batches, names.position, probe.position.x, probe.position.y, probe.position.z, probe.position.w);
    }
}

// Repacks a stored blend record into the setup form and passes it on. The box-projection value
// rides in the w of the probe position.
void SetupObjectReflectionProbes(BatchRenderer& batches, const ReflectionProbeBlendRecord& record)
{
    ObjectProbeSetup setup;
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeBlendSlot& slot = record.slots[i];
        ReflectionProbeSetup& probe = setup.probes[i];
        probe.boxCenter = slot.boxCenter;
        probe.boxExtents = slot.boxExtents;
        probe.cubemap = slot.texture;
        probe.hdrDecode = Vector4f(slot.decode[0], slot.decode[1], slot.decode[2], slot.decode[3]);
        probe.position = Vector4f(slot.position.x, slot.position.y, slot.position.z, slot.boxProjection);
    }
    setup.blend = record.blendFactor;
    SetupObjectReflectionProbes(batches, setup);
}

// Skips the flush and upload when the record matches the last one sent. The comparison is on raw
// bytes, so 0.0 and -0.0 count as different, which costs only a repeated upload.
void UpdateObjectReflectionProbes(BatchRenderer& batches, const ReflectionProbeBlendRecord& record,
                                  ReflectionProbeBlendRecord& previous)
{
    if (std::memcmp(&record, &previous, sizeof(record)) == 0)
        return;
    previous = record;
    SetupObjectReflectionProbes(batches, record);
}

// Repacks 27 spherical-harmonic coefficients, nine each for red, green and blue, into seven
// vectors. Channel k starts at 9 * k, so green's first vector is c[12], c[10], c[11], c[9] -
// c[15].
void SetupObjectLightProbes(BatchRenderer& batches, const float c[27])
{
    static const int shA[3] = {BuiltinVectorIndexOf("kyvex_SHAr"), BuiltinVectorIndexOf("kyvex_SHAg"),
                               BuiltinVectorIndexOf("kyvex_SHAb")};
    static const int shB[3] = {BuiltinVectorIndexOf("kyvex_SHBr"), BuiltinVectorIndexOf("kyvex_SHBg"),
                               BuiltinVectorIndexOf("kyvex_SHBb")};
    static const int shC = BuiltinVectorIndexOf("kyvex_SHC");
    batches.Flush();
    for (int k = 0; k < 3; ++k)
    {
        const int b = 9 * k;
        // A quadratic term c6 * (3zz - 1) is split in two: its constant part -c6 is folded in here
        // and its 3 * c6 goes into the second set. With c0 = 1 and c6 = 0.2 that gives 0.8 here
        // and 0.6 there.
        SetVector(batches, shA[k], c[b + 3], c[b + 1], c[b + 2], c[b] - c[b + 6]);
    }
    for (int k = 0; k < 3; ++k)
    {
        const int b = 9 * k;
        SetVector(batches, shB[k], c[b + 4], c[b + 5], 3.0f * c[b + 6], c[b + 7]);
    }
    // The ninth coefficient of each channel shares one vector, with red, green and blue in x, y
    // and z.
    SetVector(batches, shC, c[8], c[17], c[26], 1.0f);
}

// Sets the three keyword groups independently, so an object may use a static lightmap, a dynamic
// one, both or neither. It flushes no batches itself.
void SetupObjectLightmaps(GfxDevice& device, ShaderKeywordSet& keywords, const LightmapSettings& settings,
                          uint16_t staticIndex, uint16_t dynamicIndex)
{
    static const int lightmap = BuiltinTexEnvIndexOf("kyvex_Lightmap");
    static const int lightmapInd = BuiltinTexEnvIndexOf("kyvex_LightmapInd");
    static const int dynamicLightmap = BuiltinTexEnvIndexOf("kyvex_DynamicLightmap");
    static const int dynamicDirectionality = BuiltinTexEnvIndexOf("kyvex_DynamicDirectionality");
    static const int dynamicNormal = BuiltinTexEnvIndexOf("kyvex_DynamicNormal");

    int directional = kKeywordDirLightmapOff;
    // A directional variant needs at least one lightmap on the object and a lightmapState other
    // than 2; otherwise the directional keyword stays off.
    if ((staticIndex <= kLastStaticLightmap || dynamicIndex != kNoDynamicLightmap) && settings.lightmapState != 2)
    {
        if (settings.lightmapsMode == kLightmapsModeSeparateDirectional)
            directional = kKeywordDirLightmapSeparate;
        else if (settings.lightmapsMode == kLightmapsModeCombinedDirectional)
            directional = kKeywordDirLightmapCombined;
    }
    SelectOne(keywords, directional,
              {kKeywordDirLightmapOff, kKeywordDirLightmapCombined, kKeywordDirLightmapSeparate});

    // With no static lightmap only the keywords change, and the textures bound earlier are left in
    // place.
    if (staticIndex > kLastStaticLightmap)
        SelectOne(keywords, kKeywordLightmapOff, {kKeywordLightmapOff, kKeywordLightmapOn});
    else
    {
        SelectOne(keywords, kKeywordLightmapOn, {kKeywordLightmapOff, kKeywordLightmapOn});
        // An index past the end of the list uses the fallback pair, for example index 3 when two
        // lightmaps are loaded.
        const LightmapTextures& pair =
            staticIndex < settings.lightmaps.size() ? settings.lightmaps[staticIndex] : settings.fallback;
        BindBuiltinTexture(device, lightmap, pair.lightmap, kTexDim2D);
        BindBuiltinTexture(device, lightmapInd, pair.indirect, kTexDim2D);
    }

    if (dynamicIndex == kNoDynamicLightmap)
        SelectOne(keywords, kKeywordDynamicLightmapOff, {kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn});
    else
    {
        SelectOne(keywords, kKeywordDynamicLightmapOn, {kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn});
        // 0xFFFE counts as an index here, so it takes the fallback unless the list is long enough
        // to contain it.
        const DynamicLightmapTextures& entry = dynamicIndex < settings.dynamicLightmaps.size()
                                                   ? settings.dynamicLightmaps[dynamicIndex]
                                                   : settings.dynamicFallback;
        BindBuiltinTexture(device, dynamicLightmap, entry.lightmap, kTexDim2D);
        // Both directional modes bind the directionality texture; only the separate mode also
        // binds the normal texture below.
        if (settings.lightmapsMode != kLightmapsModeNonDirectional)
            BindBuiltinTexture(device, dynamicDirectionality, entry.directionality, kTexDim2D);
        if (settings.lightmapsMode == kLightmapsModeSeparateDirectional)
            BindBuiltinTexture(device, dynamicNormal, entry.normal, kTexDim2D);
    }
}

// Writes to the global property sheet, so the values apply to all objects, not one. Without a
// sheet nothing is set.
void SetLightmapDecodeValues(const LightmapSettings& settings)
{
    static const FastPropertyName staticDecode("kyvex_Lightmap_HDR");
    static const FastPropertyName dynamicDecode("kyvex_DynamicLightmap_HDR");
    Quillform::PropertySheet* globals = GetGlobalShaderState().properties;
    if (globals == nullptr)
        return;
    const Vector4f& s = settings.staticDecodeValues;
    const Vector4f& d = settings.dynamicDecodeValues;
    const float staticValue[4] = {s.x, s.y, s.z, s.w};
    const float dynamicValue[4] = {d.x, d.y, d.z, d.w};
    globals->SetVector(staticDecode.index, staticValue);
    globals->SetVector(dynamicDecode.index, dynamicValue);
}

// Restricts only passes that need soft vegetation. A missing shader or sub-shader, or a pass index
// out of range, counts as allowed.
bool IsPassAllowedByQuality(int passIndex, const Kyvex::Material& material)
{
    const Shader* shader = material.GetShader();
    const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Quillform::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (subShader == nullptr || passIndex < 0 || passIndex >= subShader->GetPassCount())
        return true;
    if (!subShader->passes[passIndex]->needsSoftVegetation)
        return true;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // If no quality settings are loaded, a soft-vegetation pass is refused.
    return quality != nullptr && quality->GetSoftVegetation();
}
