#pragma once
// GraphicsSettings (class 30): the project-wide manager naming the shaders
// of the built-in deferred paths, the shaders every build includes, and the
// shader-variant collections warmed up at graphics start-up. A global
// manager (context slot 6) loaded with the preloaded managers. Its class
// hooks create and destroy the RenderManager, so the render manager exists
// exactly while this class is registered.
//
// Threading: main thread. Ownership: holds references only; the materials
// GetBuiltinShaderMaterial creates belong to the callers' caches.
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Shader;
class ShaderVariantCollection;
namespace Kyvex
{
class Material;
}

// A built-in shader choice; the mode is stored and reset, never consulted.
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    PPtr<Shader> m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 30;

    GraphicsSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override { Reset(); }
    // The three shader settings' modes back to 1.
    void Reset();

    // Warms each listed collection in order (a collection warms only once);
    // missing ones are skipped.
    void WarmUpPreloadedShaders();

    BuiltinShaderSettings& GetDeferred() { return m_Deferred; }
    BuiltinShaderSettings& GetDeferredReflections() { return m_DeferredReflections; }
    BuiltinShaderSettings& GetLegacyDeferred() { return m_LegacyDeferred; }
    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }

private:
    BuiltinShaderSettings m_Deferred;            // deferred lighting, at least 2 passes
    BuiltinShaderSettings m_DeferredReflections; // deferred reflections, at least 1 pass
    BuiltinShaderSettings m_LegacyDeferred;      // light pre-pass lighting, at least 2 passes
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
};

// The loaded settings, or null.
GraphicsSettings* GetGraphicsSettings();

// The material of a deferred path's shader, kept in `cache` (a process-wide
// variable of the caller): none without a shader; a shader whose active
// sub-shader has fewer than `minimumPasses` passes logs an error and leaves
// the cache as it was; otherwise the cache is made once and re-targeted
// when the shader changes.
Kyvex::Material* GetBuiltinShaderMaterial(const PPtr<Shader>& shader, Kyvex::Material*& cache, int minimumPasses);

// The engine graphics start-up step: warms the preloaded collections when
// the settings are loaded.
void WarmUpPreloadedShadersAtStartup();
