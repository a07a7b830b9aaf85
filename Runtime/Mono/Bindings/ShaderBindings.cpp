// Bindings of KyvexEngine.Shader: finding shaders by name (old built-in
// names through the script mapper's renames), support and level of detail,
// the global keyword set, and property-name IDs.
#include <cstdint>
#include <string>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingPropertyID.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
Shader& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Shader>(self); }

ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    // Without a script mapper the script gets null and no exception. A shader that is found goes
    // back as its managed wrapper, not as the native object.
    return mapper != nullptr ? ScriptingWrapperFor(mapper->FindShader(ScriptingStringToUTF8(name))) : nullptr;
}

uint8_t Shader_get_isSupported(ScriptingObjectPtr self) { return Self(self).IsSupported(); }
void Shader_set_maximumLOD(ScriptingObjectPtr self, int lod) { Self(self).SetMaximumLOD(lod); }

void Shader_EnableKeyword(ScriptingStringPtr name)
{
    // The keyword is looked up or created by name, so a name seen here for the first time becomes
    // a keyword too. It goes into the one global set, which is why no shader is passed in.
    GetGlobalShaderState().keywords.Enable(GetOrCreateShaderKeyword(ScriptingStringToUTF8(name).c_str()));
}

void Shader_DisableKeyword(ScriptingStringPtr name)
{
    // This uses the same get-or-create lookup as enabling, so disabling a name nobody has used
    // still creates its keyword before the global set is changed.
    GetGlobalShaderState().keywords.Disable(GetOrCreateShaderKeyword(ScriptingStringToUTF8(name).c_str()));
}

int32_t Shader_PropertyToID(ICallString name) { return ScriptingStringToPropertyID(name); }
} // namespace

void RegisterShaderBindings()
{
    // Only member names are listed; the loop below adds the class prefix.
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"Find", SCRIPTING_BINDING(Shader_Find)},
        {"get_isSupported", SCRIPTING_BINDING(Shader_get_isSupported)},
        {"EnableKeyword", SCRIPTING_BINDING(Shader_EnableKeyword)},
        {"DisableKeyword", SCRIPTING_BINDING(Shader_DisableKeyword)},
        {"set_maximumLOD", SCRIPTING_BINDING(Shader_set_maximumLOD)},
        {"PropertyToID", SCRIPTING_BINDING(Shader_PropertyToID)},
    };
    // Prefix and member are joined here, so "Find" is registered as "KyvexEngine.Shader::Find".
    // The joined string is a temporary, so its pointer is valid only during the call.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Shader::") + binding.name).c_str(), binding.function);
}
