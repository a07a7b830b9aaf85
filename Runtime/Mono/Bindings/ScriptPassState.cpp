/*
 * Keeps the last script pass in one static record, which the lookups and the forget callback
 * share.
 */
#include "Runtime/Mono/Bindings/ScriptPassState.h"

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"

ScriptPassState& GetScriptPassState()
{
    static ScriptPassState state;
    return state;
}

Shader* GetScriptPassShader()
{
    PPtr<Shader> shader;
    shader.SetInstanceID(GetScriptPassState().shader);
    return shader.Resolve();
}

const VertexChannelBindings* GetScriptPassChannels()
{
    const ScriptPassState& state = GetScriptPassState();
    const Shader* shader = GetScriptPassShader();
    // A shader that was parsed again has a different runtime shader, so the stored channels no
    // longer belong to it.
    if (shader == nullptr || shader->GetRuntimeShader() != state.parsed)
        return nullptr;
    return state.channels;
}

void InstallScriptPassStateServices()
{
    // Changes one entry of a copy and stores it back, which keeps the other services.
    ShaderAssetServices services = GetShaderAssetServices();
    services.forgetScriptSetPass = [](int shader) {
        ScriptPassState& state = GetScriptPassState();
        if (state.shader != shader)
            return;
        // The shader ID stays, so GetScriptPassShader can still find a shader that was only parsed
        // again.
        state.channels = nullptr;
        state.parsed = nullptr;
    };
    SetShaderAssetServices(services);
}
