// Bindings of KyvexEngine.Material: materials made by scripts (from shader
// source, a shader or another material), their property values, tags and
// passes. Setting a pass records what the immediate drawing bindings of
// Graphics and GL draw with (ScriptPassState).
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/Bindings/ScriptPassState.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingPropertyID.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
using Kyvex::Material;

Material& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Material>(self); }

void Material_CreateWithString(ScriptingObjectPtr managed, ScriptingStringPtr contents)
{
    ConnectScriptingWrapperToObject(managed, Material::CreateMaterialFromSource(ScriptingStringToUTF8(contents), 0));
}

void Material_CreateWithShader(ScriptingObjectPtr managed, ScriptingObjectPtr shader)
{
    ConnectScriptingWrapperToObject(managed, Material::CreateMaterial(ScriptingGetNativeReceiver<Shader>(shader), 0));
}

void Material_CreateWithMaterial(ScriptingObjectPtr managed, ScriptingObjectPtr source)
{
    ConnectScriptingWrapperToObject(managed, Material::CreateMaterialCopy(Self(source), 0));
}

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self) { return ScriptingWrapperFor(Self(self).GetShader()); }

void Material_SetColor(ScriptingObjectPtr self, int name, const ColorRGBAf* color) { Self(self).SetColor(name, *color); }
ColorRGBAf Material_GetColor(ScriptingObjectPtr self, int name) { return Self(self).GetColor(name); }

// A null or destroyed texture clears the property.
void Material_SetTexture(ScriptingObjectPtr self, int name, ScriptingObjectPtr texture)
{
    Self(self).SetTexture(name, ScriptingGetNativeObject<Texture>(texture));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int name)
{
    return ScriptingWrapperFor(Self(self).GetTexture(name));
}

void Material_SetTextureOffset(ScriptingObjectPtr self, ICallString name, const Vector2f* offset)
{
    Self(self).SetTextureOffset(ScriptingStringToPropertyID(name), offset->x, offset->y);
}

void Material_SetTextureScale(ScriptingObjectPtr self, ICallString name, const Vector2f* scale)
{
    Self(self).SetTextureScale(ScriptingStringToPropertyID(name), scale->x, scale->y);
}

void Material_SetMatrix(ScriptingObjectPtr self, int name, const Matrix4x4f* matrix) { Self(self).SetMatrix(name, *matrix); }
void Material_SetFloat(ScriptingObjectPtr self, int name, float value) { Self(self).SetFloat(name, value); }
float Material_GetFloat(ScriptingObjectPtr self, int name) { return Self(self).GetFloat(name); }

// A null buffer, or one already released, binds no buffer.
void Material_SetBuffer(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr buffer)
{
    const ComputeBuffer* native = ManagedNativePointer<ComputeBuffer>(buffer);
    Self(self).SetBuffer(ScriptingStringToPropertyID(name), native != nullptr ? native->GetHandle() : ComputeBufferID());
}

uint8_t Material_HasProperty(ScriptingObjectPtr self, int name) { return Self(self).HasProperty(name); }

// Searching fallbacks is the opposite of keeping to the active sub-shader.
ScriptingStringPtr Material_GetTag(ScriptingObjectPtr self, ICallString tag, uint8_t searchFallbacks, ICallString defaultValue)
{
    return ScriptingStringNew(Self(self).GetTag(tag.ToUTF8(), searchFallbacks == 0, defaultValue.ToUTF8()).c_str());
}

int Material_get_passCount(ScriptingObjectPtr self) { return Self(self).GetPassCount(); }

// Passes of the first sub-shader, the one scripts' passes come from.
int FirstSubShaderPassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
}

// A pass out of range only logs; otherwise the pass of the first sub-shader
// is applied and becomes what scripts draw with. The range is the active
// sub-shader's; a pass the first sub-shader lacks (a shader whose active
// sub-shader has more passes) is refused too instead of read past its end.
uint8_t Material_SetPass(ScriptingObjectPtr self, int pass)
{
    Material& material = Self(self);
    const int passCount = material.GetPassCount();
    if (pass < 0 || pass >= passCount)
    {
        ErrorString(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                                 material.GetName(), passCount));
        return false;
    }
    if (pass >= FirstSubShaderPassCount(material))
        return false;
    ScriptPassState& state = GetScriptPassState();
    state.shader = material.GetShaderInstanceID();
    state.channels = material.SetPass(pass, GetGlobalShaderState(), 0);
    state.parsed = material.GetShader()->GetRuntimeShader();
    return state.channels != nullptr;
}
} // namespace

void RegisterMaterialBindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"get_shader", SCRIPTING_BINDING(Material_get_shader)},
        {"INTERNAL_CALL_SetColor", SCRIPTING_BINDING(Material_SetColor)},
        {"GetColor", SCRIPTING_BINDING(Material_GetColor)},
        {"SetTexture", SCRIPTING_BINDING(Material_SetTexture)},
        {"GetTexture", SCRIPTING_BINDING(Material_GetTexture)},
        {"INTERNAL_CALL_SetTextureOffset", SCRIPTING_BINDING(Material_SetTextureOffset)},
        {"INTERNAL_CALL_SetTextureScale", SCRIPTING_BINDING(Material_SetTextureScale)},
        {"INTERNAL_CALL_SetMatrix", SCRIPTING_BINDING(Material_SetMatrix)},
        {"SetFloat", SCRIPTING_BINDING(Material_SetFloat)},
        {"GetFloat", SCRIPTING_BINDING(Material_GetFloat)},
        {"SetBuffer", SCRIPTING_BINDING(Material_SetBuffer)},
        {"HasProperty", SCRIPTING_BINDING(Material_HasProperty)},
        {"GetTag", SCRIPTING_BINDING(Material_GetTag)},
        {"get_passCount", SCRIPTING_BINDING(Material_get_passCount)},
        {"SetPass", SCRIPTING_BINDING(Material_SetPass)},
        {"Internal_CreateWithString", SCRIPTING_BINDING(Material_CreateWithString)},
        {"Internal_CreateWithShader", SCRIPTING_BINDING(Material_CreateWithShader)},
        {"Internal_CreateWithMaterial", SCRIPTING_BINDING(Material_CreateWithMaterial)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Material::") + binding.name).c_str(), binding.function);
    InstallScriptPassStateServices();
}
