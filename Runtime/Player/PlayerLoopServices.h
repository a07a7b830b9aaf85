#pragma once
// What the frame loop needs of the subsystems above the player core: the
// graphics device, the render manager and renderer scene, input, the screen
// manager, the host's event queues and the scripting layer. Each owner fills
// its entries when it registers; an entry left null means that part is
// absent and the loop skips the step (a missing device counts as valid and
// ready, with nothing to render or present).
//
// Threading: installed on the main thread during start-up, read by the loop
// on the main thread.

struct PlayerLoopServices
{
    // Graphics device.
    bool (*deviceIsValidState)() = nullptr;        // false while the device is lost
    bool (*deviceHandleInvalidState)() = nullptr;  // true when a lost device works again
    bool (*deviceIsReadyForFrame)() = nullptr;
    bool (*deviceIsInsideFrame)() = nullptr;
    void (*deviceBeginFrame)() = nullptr;
    void (*deviceEndFrame)() = nullptr;
    // Presents through the host, which receives the frame statistics.
    void (*devicePresentFrame)() = nullptr;
    void (*deviceWaitForAllGeometryJobs)() = nullptr;
    bool (*deviceGetSRGBWrite)() = nullptr;
    void (*deviceSetSRGBWrite)(bool enabled) = nullptr;
    void (*deviceResetFrameStats)() = nullptr;
    // Whether the device collects frame statistics (from the first scene's
    // load on); only then does the loop time its phases for them.
    bool (*deviceIsCollectingFrameStats)() = nullptr;
    void (*deviceDynamicVBOFrameHook)() = nullptr;

    // Rendering.
    void (*renderOffscreenCameras)() = nullptr;
    void (*renderCameras)() = nullptr;
    // When the host renders itself: the render manager prepares the cameras.
    void (*prepareCameras)() = nullptr;
    void (*updateAllRenderers)() = nullptr;
    void (*applyPendingRendererUpdates)() = nullptr;
    void (*releaseTemporaryRenderers)() = nullptr;
    // Ages pooled render textures, freeing those unused for 15 frames.
    void (*updateTemporaryRenderTextures)() = nullptr;
    void (*updateProceduralTextures)() = nullptr;
    void (*updateSkinnedMeshes)() = nullptr;
    void (*shaderEndOfFrame)() = nullptr;

    // Assets: streamed bundles advance their downloads.
    void (*updateStreamedBundles)() = nullptr;

    // Input.
    void (*processInput)() = nullptr;
    void (*clearInputFrameState)() = nullptr;
    bool (*isInputAxesResetRequested)() = nullptr;
    void (*resetInputAxes)() = nullptr;
    // The mouse position in screen pixels; false when there is none.
    bool (*getMousePosition)(float& x, float& y) = nullptr;
    void (*clearGUIEventQueue)() = nullptr;
    // The input layer's hooks for focus loss and for leaving the pause.
    void (*inputFocusLost)() = nullptr;
    void (*inputUnpause)() = nullptr;

    // Screen manager.
    int (*getScreenWidth)() = nullptr;
    int (*getScreenHeight)() = nullptr;
    int (*getScreenRefreshRate)() = nullptr;  // Hz; 0 or less: unknown (60 assumed)
    void (*setCursorInsideScreen)(bool inside) = nullptr;
    // Turns the screen's cursor flag off (pause and quit).
    void (*hideScreenCursor)() = nullptr;
    // True once after the screen manager applied a pending resolution change.
    bool (*takeResolutionChanged)() = nullptr;

    // Host and platform queues.
    void (*processHostEvents)() = nullptr;
    // Delivers at most one queued Game Center callback.
    void (*drainGameCenterCallbacks)() = nullptr;

    // Scripting.
    // The managed SendMouseEvents.DoSendMouseEvents(1); the scripting layer
    // fills it only when the build uses mouse events.
    void (*sendMouseEvents)() = nullptr;
    // The scripts' static network-update method, when they define one.
    void (*updateNetworkIdentity)() = nullptr;
    // The managed Canvas.SendWillRenderCanvases (the UI rebuilds its layout and
    // graphics in it); a managed exception is logged by the call.
    void (*sendWillRenderCanvases)() = nullptr;
    void (*deliverQueuedScriptMessages)() = nullptr;
};

// Replaces the whole table (tests).
void SetPlayerLoopServices(const PlayerLoopServices& services);
// Each owner writes its own entries here when it registers.
PlayerLoopServices& GetPlayerLoopServices();
