/*
 * Stores the project's shader choices, warms the preloaded variant collections at start-up, and
 * turns a chosen shader into a material for a render path. The settings object is fetched from its
 * manager slot and may be null, which the start-up step allows for. Material creation is a free
 * function that keeps its result in the caller's cache.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

void GraphicsSettings::RegisterClass()
{
    RegisterClassAfterBase<GraphicsSettings, GlobalGameManager>("GraphicsSettings", false);
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(GraphicsSettings)

void GraphicsSettings::Reset()
{
    // The shader references and both shader lists keep their contents.
    m_Deferred.m_Mode = m_DeferredReflections.m_Mode = m_LegacyDeferred.m_Mode = 1;
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    // Warming needs a graphics device, so without one the call does nothing.
    if (!IsGfxDevice())
        return;
    for (const PPtr<ShaderVariantCollection>& reference : m_PreloadedShaders)
        if (ShaderVariantCollection* collection = reference.Resolve())
            collection->WarmUp(GetGfxDevice());
}

GraphicsSettings* GetGraphicsSettings()
{
    return static_cast<GraphicsSettings*>(GetManagerContext().GetManager(kGraphicsSettingsSlot));
}

Kyvex::Material* GetBuiltinShaderMaterial(const PPtr<Shader>& reference, Kyvex::Material*& cache, int minimumPasses)
{
    Shader* shader = reference.Resolve();
    if (shader == nullptr)
        return nullptr;
    const Quillform::RuntimeShader* runtime = shader->GetRuntimeShader();
    const Quillform::SubShader* active = runtime ? runtime->GetActiveSubShader() : nullptr;
    // A shader without a runtime form or an active sub-shader is rejected like one with too few
    // passes.
    if (active == nullptr || active->GetPassCount() < minimumPasses)
    {
        ErrorStringObject(FormatString("This custom render path shader needs to have at least %i passes.", minimumPasses),
                          shader->GetInstanceID());
        // The caller goes on with its earlier material, or gets null if none was ever made.
        return cache;
    }
    // Later shader changes re-target the same material object, so pointers to it that a caller
    // holds stay valid.
    if (cache == nullptr)
        cache = Kyvex::Material::CreateMaterial(*shader, 61);
    else if (cache->GetShader() != shader)
        cache->SetShader(shader);
    return cache;
}

void WarmUpPreloadedShadersAtStartup()
{
    if (GraphicsSettings* settings = GetGraphicsSettings())
        settings->WarmUpPreloadedShaders();
}
