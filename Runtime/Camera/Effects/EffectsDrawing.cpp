/*
 * Small helpers that find a shader and make its material, apply one of its passes, and draw a
 * filled vertex chunk with the bindings that pass returned.
 */
#include "Runtime/Camera/Effects/EffectsDrawing.h"

#include "Runtime/GfxDevice/DefaultVertexFormat.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void DrawEffectChunk(GfxDevice& device, const DynamicVBOChunk& chunk, const VertexChannelBindings& bindings)
{
    // The declaration depends on which channels the applied pass reads, so the bindings must come
    // from the pass now in effect.
    VertexDeclaration* declaration =
        GetDefaultVertexFormat(kEffectVertexChannels).GetVertexDeclaration(device, bindings.sourceMask);
    device.GetDynamicVBO().DrawChunk(chunk, bindings, declaration, kEffectVertexStride, 0, 0, 0, 0);
}

ColorRGBA32 LinearizeColor(ColorRGBA32 color)
{
    auto linear = [](uint8_t channel) { return GammaToLinear(channel / 255.0f); };
    // Works on bytes, so the result is rounded again: a gamma value of 188 becomes about 128.
    ColorRGBA32 result = ColorRGBAf(linear(color.r), linear(color.g), linear(color.b)).ToColorRGBA32();
    result.a = color.a;
    return result;
}

Kyvex::Material* CreateEffectMaterial(const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    return Kyvex::Material::CreateMaterial(*shader, Kyvex::Material::kSharedMaterialHideFlags);
}

const VertexChannelBindings* SetEffectPass(Kyvex::Material& material, int pass, GlobalShaderState& state)
{
    Shader* shader = material.GetShader();
    // A pass index past the end yields null instead of reaching SetPass, and callers must then
    // skip their draw.
    if (shader == nullptr || pass >= material.GetPassCount())
        return nullptr;
    return material.SetPass(pass, state, shader->GetActiveSubShaderIndex());
}
