#pragma once
// What start-up, level loading and shutdown need of the subsystems above the
// player core: the graphics device and its shaders and textures, the screen
// manager, the scripting runtime, the host's input layer and preferences,
// and the hardware-survey report. Each owner fills its entries when it
// registers; an entry left null means that part is absent and the step is
// skipped (an absent GPU check answers "supported").
//
// Threading: installed on the main thread before InitializeEngine, read on
// the main thread.
#include <string>

struct PlayerStartupServices
{
    // InitializeEngine and CleanupEngine.
    void (*createTemporaryRenderTexturePool)() = nullptr;
    void (*destroyTemporaryRenderTexturePool)() = nullptr;
    void (*createScreenManager)() = nullptr;
    void (*destroyScreenManager)() = nullptr;

    // InitializeEngineGraphics and CleanupEngineGraphics.
    void (*initializeShaderStateRuntime)() = nullptr;   // once per process
    void (*loadBuiltinResources)() = nullptr;
    void (*loadErrorShader)() = nullptr;
    // When graphics settings are loaded: prepares the shaders they always include.
    void (*prepareAlwaysIncludedShaders)() = nullptr;
    // After the error shader: warms the graphics settings' preloaded shader variants.
    void (*warmUpPreloadedShaders)() = nullptr;
    void (*unloadShaders)() = nullptr;
    void (*unloadBuiltinResources)() = nullptr;

    // PlayerInitEngineGraphics.
    // Empty when the GPU is supported, else why not.
    std::string (*checkGPUSupport)() = nullptr;
    void (*startHardwareSurvey)() = nullptr;
    void (*releaseHardwareSurvey)() = nullptr;
    void (*updateShaderTimeValues)() = nullptr;

    // CleanupEngine, when a device exists.
    bool (*deviceExists)() = nullptr;
    void (*deviceFinishRendering)() = nullptr;
    void (*releaseSharedRenderBuffers)() = nullptr;

    // CleanupAllObjects, under the instance-ID map lock.
    void (*deleteTemporaryRenderTextures)() = nullptr;
    void (*resetShaderPropertySheetPool)() = nullptr;
    void (*stopDownloadCacheThread)() = nullptr;  // stops and joins it

    // PlayerCleanup.
    // Sets the player's pause state straight to "paused by the host".
    void (*pauseForQuit)() = nullptr;
    void (*writeUserDefaults)() = nullptr;
    void (*shutdownScripting)() = nullptr;
    void (*shutdownInputLayer)() = nullptr;

    // AfterLevelLoaded.
    void (*releaseUnusedTemporaryRenderTextures)() = nullptr;
    void (*deviceInvalidateState)() = nullptr;
    void (*collectGarbage)() = nullptr;  // a full collection of the managed runtime
    void (*updateAllRenderers)() = nullptr;
};

// Replaces the whole table (tests).
void SetPlayerStartupServices(const PlayerStartupServices& services);
// Each owner writes its own entries here when it registers.
PlayerStartupServices& GetPlayerStartupServices();
