/*
 * Loads, resets, checks and stores the player's build options, and passes two of them, the colour
 * space and the default cursor, on to other engine parts. Transfer visits the fields in stored
 * order for whichever transfer type is instantiated, so its sequence of calls is the data format.
 * The callbacks in the unnamed namespace find the loaded instance through GetPlayerSettingsPtr and
 * do nothing when there is none. The cursor has two ways out: on awaking if a graphics device
 * exists, and again at post-init.
 */
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <algorithm>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/CursorState.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
// Meta flag of fields shown as a single vector value.
const UInt32 kTransferAsVectorMetaFlag = 0x200000;

// Reports the setting as stored, whatever the device supports; GetDesiredColorSpace is the one
// that takes the device into account. On false, colorSpace is left untouched.
bool LoadedPlayerSettingsColorSpace(int& colorSpace)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    colorSpace = settings->m_ActiveColorSpace;
    return true;
}

void InitializePlayerSettingsClass()
{
    // Works on a copy of the current hooks and writes the whole set back, so hooks installed
    // earlier, such as deviceSupportsSRGB, survive.
    ActiveColorSpaceHooks hooks = GetActiveColorSpaceHooks();
    hooks.getPlayerSettingsColorSpace = LoadedPlayerSettingsColorSpace;
    SetActiveColorSpaceHooks(hooks);
}

void PostInitializePlayerSettingsClass()
{
    // Covers settings that awoke before a graphics device existed, when AwakeAfterLoad skipped the
    // hand-over.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->HandOverDefaultCursor();
}

bool GraphicsDeviceExists()
{
    // An uninstalled hook counts as no device, so settings can be loaded without the start-up
    // services being filled in.
    bool (*exists)() = GetPlayerStartupServices().deviceExists;
    return exists != nullptr && exists();
}
}

void PlayerSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // Other awake modes run only the base class step and leave the cursor as it is.
    if ((mode == 1 || mode == 2) && GraphicsDeviceExists())
        HandOverDefaultCursor();
}

void PlayerSettings::HandOverDefaultCursor() const
{
    // The reference holds just an instance ID, so it is resolved at each hand-over. The class
    // check matters because the ID could name an object of another type, and the cursor state
    // expects a texture.
    const Object* texture = InstanceIDToObject(defaultCursor.instanceID);
    if (texture != nullptr && texture->IsDerivedFromClassID(kClassID_Texture2D))
        SetDefaultCursor(texture, cursorHotspot.x, cursorHotspot.y);
}

void PlayerSettings::ResetToDefaults()
{
    // The cast selects the assignment of the base part alone, replacing it with a freshly built
    // block. A field added to PlayerSettingsValues with an initialiser is therefore reset without
    // any change here.
    static_cast<PlayerSettingsValues&>(*this) = PlayerSettingsValues();
}

void PlayerSettings::CheckConsistency()
{
    // Out-of-range values are pulled to the nearest end: a rendering path of 7 becomes 3, a colour
    // space of -1 becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::ConvertTargetResolution()
{
    // Neither result (0 or 6) is itself converted, so running this again changes nothing: 2
    // becomes 0 and stays 0, 1 becomes 6 and stays 6.
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class fields come first in the stored data, ahead of the version and the fields
    // below. Moving, adding or dropping a call shifts what follows it in data read by position.
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // Single-byte flags can leave the position unaligned, so padding follows a run of them before
    // wider fields. The Align calls belong to the layout as much as the fields do.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetResolution, "targetResolution");
    // Runs on every transfer, not only on reading. When writing, the value has already gone out by
    // this point and the conversion affects the member alone.
    ConvertTargetResolution();
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kTransferAsVectorMetaFlag);
    transfer.Transfer(reservedFlag11, "reservedFlag11");
    transfer.Align();
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    // Nothing is range-checked while transferring; CheckConsistency clamps this field and
    // m_RenderingPath separately.
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    // The four flags are stored in the order of the orientation numbers 0 to 3 that
    // GetAutorotationAllowed takes.
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This stored name and the next contain spaces and differ from the member names; renaming a
    // member must leave them alone.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(reservedFlag45, "reservedFlag45");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Align();
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    // AspectRatios ends its own Transfer with an Align, so none is needed before the string that
    // follows.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(virtualRealitySupported, "virtualRealitySupported");
    transfer.Align();
    // Nothing is transferred since the Align above, so the position is already aligned here.
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
}
// The body of Transfer is visible only in this file, so its instantiations have to be made here.
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PlayerSettings)

bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        // Auto-rotation itself, stored as defaultScreenOrientation 4, is no single orientation and
        // ends up here as well.
        default:
            ObjectLogError("orientation out of range");
            return false;
    }
}

int PlayerSettings::GetDesiredColorSpace() const
{
    const ActiveColorSpaceHooks& hooks = GetActiveColorSpaceHooks();
    // A missing hook counts as no sRGB support. A project set to linear (1) then gets 0, and gets
    // 1 only once the hook exists and answers true.
    const bool deviceSupportsSRGB = hooks.deviceSupportsSRGB != nullptr && hooks.deviceSupportsSRGB();
    return deviceSupportsSRGB ? m_ActiveColorSpace : 0;
}

void PlayerSettings::RegisterClass()
{
    RegisterClassAfterBase<PlayerSettings, GlobalGameManager>("PlayerSettings", false);
}

void PlayerSettings::RegisterClassCallbacksForPlayer()
{
    // The two initialisers have internal linkage, so they can be named only in this file.
    RegisterClassCallbacks(kClassID, RegisterClass, InitializePlayerSettingsClass, PostInitializePlayerSettingsClass,
                           nullptr);
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // The cast is unchecked and relies on this slot holding nothing but a PlayerSettings. A null
    // manager stays null, so callers must test the result.
    return static_cast<PlayerSettings*>(GetManagerContext().GetManager(kPlayerSettingsSlot));
}
