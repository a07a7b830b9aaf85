#pragma once
// PlayerSettings: the options the player was built with (product and bundle
// identity, orientation and auto-rotation, default screen sizes, rendering
// options, iOS behaviours, analytics and cloud identifiers, the default
// cursor) and a block of other platforms' options that are read and kept.
// Exactly one exists, in manager slot 0, read from "mainData" (or made from
// code and reset when the data lacks it). After loading only runInBackground
// changes. Its stored layout is fixed field for field (type-tree version 7).
//
// ResetToDefaults gives every field of PlayerSettingsValues its default; the
// fields of PlayerSettings itself keep what construction gave them (empty
// texts and references, all aspect ratios on).
// Threading: main thread only.

#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Managers/GameManager.h"

// A stored reference to an object whose class lives above this layer: the
// referenced object's instance ID (0 for none), stored as "PPtr<Class>".
template<class Tag>
struct StoredReference
{
    SInt32 instanceID = 0;
    static const char* GetTypeString() { return Tag::kTypeName; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrData(instanceID); }
};
struct Texture2DReferenceTag { static constexpr const char* kTypeName = "PPtr<Texture2D>"; };
struct ObjectReferenceTag { static constexpr const char* kTypeName = "PPtr<Object>"; };
typedef StoredReference<Texture2DReferenceTag> Texture2DReference;
typedef StoredReference<ObjectReferenceTag> ObjectReference;

// The aspect ratios a desktop player offers. In memory byte 0 is "Others";
// stored, the four named ratios come first and "Others" last.
struct AspectRatios
{
    bool others = true;
    bool ratio4by3 = true;
    bool ratio5by4 = true;
    bool ratio16by10 = true;
    bool ratio16by9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4by3, "4:3");
        transfer.Transfer(ratio5by4, "5:4");
        transfer.Transfer(ratio16by10, "16:10");
        transfer.Transfer(ratio16by9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

// The fields ResetToDefaults sets, each with its default.
struct PlayerSettingsValues
{
    // Identity, cloud and analytics.
    std::string bundleIdentifier = "com.Company.ProductName";
    std::string bundleVersion = "1.0";
    bool cloudEnabled = false;
    bool submitAnalytics = true; // the hardware survey may be sent
    bool usePlayerLog = true;

    // Screen, orientation and windowing.
    int defaultScreenOrientation = 4; // 0 portrait .. 3 landscape left, 4 auto-rotation
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    int targetResolution = 0; // stored 1 and 2 become 6 and 0 when transferred
    int defaultScreenWidth = 1024; // pixels
    int defaultScreenHeight = 768; // pixels
    int defaultScreenWidthWeb = 960; // pixels
    int defaultScreenHeightWeb = 600; // pixels
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    int displayResolutionDialog = 1;
    bool captureSingleScreen = false;
    bool resizableWindow = false;
    bool forceSingleInstance = false;
    bool visibleInBackground = false;
    bool runInBackground = false; // scripts may change it
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    int d3d11FullscreenMode = 1;

    // Rendering.
    int m_RenderingPath = 1; // kept in 0..3
    int m_MobileRenderingPath = 1;
    int m_ActiveColorSpace = 0; // 0 gamma, 1 linear; kept in 0..1
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_Stereoscopic3D = false;
    bool virtualRealitySupported = false;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool gpuSkinning = false;
    int videoMemoryForVertexBuffers = 0;

    // iOS and Android behaviour.
    int targetDevice = 2;
    int accelerometerFrequency = 60; // per second; none when 0 or less
    int iosShowActivityIndicatorOnLoading = -1;
    int iosAppInBackgroundBehavior = 0;
    bool iosAllowHTTPDownload = true;
    bool useOnDemandResources = false;
    bool overrideIPodMusic = false; // stored as "Override IPod Music"
    bool prepareIOSForRecording = false; // stored as "Prepare IOS For Recording"
    bool AndroidProfiler = false;
    int androidShowActivityIndicatorOnLoading = -1;

    // Cursor, assets and two kept flags.
    Texture2DReference defaultCursor;             // none
    Vector2f cursorHotspot;                       // pixels, (0, 0)
    bool bakeCollisionMeshes = false;
    bool reservedFlag11 = false; // read and kept
    bool reservedFlag45 = false; // read and kept

    // Other platforms' options, read and kept.
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    UInt32 xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int xboxOneResolution = 0;
    bool xboxOneDisableKinectGpuReservation = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = true;
    bool n3dsEnableVSync = false;
    int psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    int wiiUTVResolution = 0;
    int wiiUGamePadMSAA = 1;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = true;
    int wiiUControllerCount = 0;
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
};

class PlayerSettings : public GlobalGameManager, public PlayerSettingsValues
{
public:
    static constexpr int kClassID = 129;
    static constexpr int kSerializedVersion = 7;

    PlayerSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Awake modes 1 and 2 with a graphics device hand the default cursor over.
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void CheckConsistency() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // Gives the engine's cursor state the default cursor texture and its hot
    // spot; a reference that resolves to no texture changes nothing.
    void HandOverDefaultCursor() const;

    // Orientation 0 portrait, 1 portrait upside down, 2 landscape right,
    // 3 landscape left; any other logs "orientation out of range" and is false.
    bool GetAutorotationAllowed(int orientation) const;
    // The colour space asked for (0 gamma, 1 linear) while the graphics
    // device can read and write sRGB; 0 otherwise.
    int GetDesiredColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }

    static void RegisterClass();
    // Registration with the class callbacks: the colour-space query is hooked
    // up at init, and at post-init (graphics start-up) the loaded settings
    // hand their default cursor over.
    static void RegisterClassCallbacksForPlayer();

    // Set by construction only; ResetToDefaults keeps them.
    std::string companyName;
    std::string productName;
    std::string cloudProjectId;
    std::string projectName;
    std::string organizationId;
    AspectRatios m_SupportedAspectRatios;         // all on
    std::vector<ObjectReference> preloadedAssets;
    Texture2DReference ps3SplashScreen;

private:
    // Stored values 2 and 1 of targetResolution name 0 and 6 today.
    void ConvertTargetResolution();
};

// The manager of context slot 0 (null before it is loaded).
PlayerSettings* GetPlayerSettingsPtr();
