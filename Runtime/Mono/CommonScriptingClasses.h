/*
 * Gathers managed class and method handles in one struct, so that native code can compare classes
 * by handle instead of searching for them by name. FillCommonScriptingClasses writes the entries
 * into the table it is given, and GetCommonScriptingClasses hands out the one table of the
 * process. The coroutine code tests the class of a yielded object against several entries to
 * choose the kind of wait, and the component search takes the element class of its general result
 * arrays from here. Code that runs before the fill finds null handles, so the fill has to come
 * before the first script is run.
 */
#pragma once
// The managed classes and methods that native code needs by handle: looked
// up once, when the scripting manager wakes, by (assembly file, namespace,
// class) or (assembly, namespace, class, method). Required entries log
// "Unable to find type [%s]%s.%s" or "Unable to find method %s in [%s]%s.%s"
// when missing; optional ones stay null silently. Every user tests for null.
//
// Threading: filled on the main thread while the manager wakes; read-only
// afterwards, from any thread.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// Each member starts out null, so a table that was never filled looks the same as one whose
// lookups all failed, and a reader cannot tell the two apart. An entry added here also needs a
// lookup in FillCommonScriptingClasses: without one the code still compiles and the handle simply
// stays null.
struct CommonScriptingClasses
{
    // Engine classes (KyvexEngine.dll, namespace "KyvexEngine" unless noted).
    ScriptingClassPtr monoBehaviour = nullptr;
    // The component search makes its result arrays of this class unless the request asks for an
    // array of the searched type.
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr resolution = nullptr;
    ScriptingClassPtr particle = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr camera = nullptr;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    // Tested first when a coroutine yields an object, and classes derived from it match too. The
    // delay is read as a float straight behind the object header, so the managed class must keep
    // its seconds as the first instance field. A yielded 2.5 becomes a delayed call with a delay
    // of 2.5 that also waits for the next frame. If this entry is null the test fails, and an
    // object that matches no other entry waits one frame only.
    ScriptingClassPtr waitForSeconds = nullptr;
    // Only the class of the yielded object counts here, since no field is read: the coroutine is
    // scheduled for the fixed step with a delay of 0.
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    // Also chosen by class alone. The call is queued in the end-of-frame mode with a delay of -1,
    // not 0 as for the fixed step.
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    // The yield code has no test of its own for this entry, nor for assetBundleRequest or
    // resourceRequest. Such an object is waited for as an operation only if its class derives from
    // the asyncOperation entry; otherwise the coroutine goes on in the next frame.
    ScriptingClassPtr assetBundleCreateRequest = nullptr;
    // Used in both directions. Coroutine::Wrap creates an object of this class and stores the
    // native record's pointer in its first instance field, and a later yield of that object reads
    // the pointer back from the same place. The managed class must therefore keep that pointer
    // first. Yielding a coroutine that is already done, or whose pointer is null, continues at
    // once without waiting a frame.
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr engineObject = nullptr;
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr keyframe = nullptr;
    ScriptingClassPtr boneWeight = nullptr;
    ScriptingClassPtr assetBundleRequest = nullptr;
    // A match also needs a native pointer in the object's first instance field; with a null
    // pointer the yield becomes a plain one-frame wait. An operation that is already done still
    // costs one frame, unlike a finished coroutine. One that is running takes a single completion
    // callback, so a second coroutine yielding it gets an error in the log and goes on in the next
    // frame.
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr resourceRequest = nullptr;
    ScriptingClassPtr cacheIndex = nullptr;
    ScriptingClassPtr assemblyIsEditorAssembly = nullptr;
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr gradientColorKey = nullptr;
    ScriptingClassPtr gradientAlphaKey = nullptr;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingClassPtr display = nullptr;
    ScriptingClassPtr sphericalHarmonicsL2 = nullptr;      // KyvexEngine.Rendering
    ScriptingClassPtr reflectionProbeBlendInfo = nullptr;  // KyvexEngine.Rendering
    ScriptingClassPtr gameCenterPlatform = nullptr;        // KyvexEngine.SocialPlatforms.GameCenter
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;

    // Core library classes (mscorlib.dll).
    ScriptingClassPtr systemEnum = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr byte = nullptr;
    // The member cannot be called char, which is a reserved word in C++; the same holds for float
    // and double among the entries below.
    ScriptingClassPtr charType = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr floatSingle = nullptr;
    ScriptingClassPtr floatDouble = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;

    // Optional engine classes.
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr raycastHit = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr collider = nullptr;
    ScriptingClassPtr characterInfo = nullptr;
    // Tested after coroutine and before asyncOperation. When this optional class is missing, the
    // null handle makes the test false before the runtime is asked, so the yielded object falls
    // through to the later cases.
    ScriptingClassPtr www = nullptr;
    ScriptingClassPtr mesh = nullptr;
    ScriptingClassPtr lod = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr clothSphereColliderPair = nullptr;
    ScriptingClassPtr event = nullptr;
    ScriptingClassPtr guiEvent = nullptr;  // the same class in a second entry
    ScriptingClassPtr rpc = nullptr;
    ScriptingClassPtr hostData = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr networkPlayer = nullptr;
    ScriptingClassPtr networkViewID = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr terrain = nullptr;
    ScriptingClassPtr detailPrototype = nullptr;
    ScriptingClassPtr treePrototype = nullptr;
    ScriptingClassPtr treeInstance = nullptr;
    ScriptingClassPtr splatPrototype = nullptr;
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr cachedFile = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;
    ScriptingClassPtr proceduralPropertyDescription = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    ScriptingClassPtr webCamDevice = nullptr;
    ScriptingClassPtr commandBuffer = nullptr;               // KyvexEngine.Rendering
    ScriptingClassPtr graphicsDeviceType = nullptr;          // KyvexEngine.Rendering
    ScriptingClassPtr adBannerView = nullptr;                // KyvexEngine.iOS
    ScriptingClassPtr adInterstitialAd = nullptr;            // KyvexEngine.iOS
    ScriptingClassPtr onDemandResourcesRequest = nullptr;    // KyvexEngine.iOS
    ScriptingClassPtr localNotification = nullptr;           // KyvexEngine.iOS
    ScriptingClassPtr remoteNotification = nullptr;          // KyvexEngine.iOS
    ScriptingClassPtr playable = nullptr;                    // KyvexEngine.Experimental.Director
    ScriptingClassPtr animatorControllerPlayable = nullptr;  // KyvexEngine.Experimental.Director
    ScriptingClassPtr frameData = nullptr;                   // KyvexEngine.Experimental.Director

    // Required methods.
    ScriptingMethodPtr onBeforeSerialize = nullptr;
    ScriptingMethodPtr onAfterDeserialize = nullptr;
    ScriptingMethodPtr invokeMember = nullptr;
    ScriptingMethodPtr invokeStatic = nullptr;
    ScriptingMethodPtr checkIsEditorScript = nullptr;
    ScriptingMethodPtr getRequiredComponents = nullptr;
    ScriptingMethodPtr getParentTypeDisallowingMultipleInclusion = nullptr;
    ScriptingMethodPtr extractStackTrace = nullptr;
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;
    ScriptingMethodPtr postprocessStacktrace = nullptr;
    ScriptingMethodPtr setProjectFolder = nullptr;
    ScriptingMethodPtr callLogCallback = nullptr;
    ScriptingMethodPtr doSendMouseEvents = nullptr;
    // The UI's will-render event, raised once a frame before the canvases rebuild.
    ScriptingMethodPtr canvasSendWillRenderCanvases = nullptr;
    ScriptingMethodPtr recreateDisplayList = nullptr;
    ScriptingMethodPtr fireDisplaysUpdated = nullptr;
    ScriptingMethodPtr fireOnPreCull = nullptr;
    ScriptingMethodPtr fireOnPreRender = nullptr;
    ScriptingMethodPtr fireOnPostRender = nullptr;
    ScriptingMethodPtr cullingGroupSendEvents = nullptr;
    // A coroutine's step does not read this entry or the next one. It calls the pair of methods
    // held in the record's own calls, which Coroutine::CallsFor keeps once for each distinct pair.
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorGetCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;

    // Optional methods.
    ScriptingMethodPtr fontInvokeTextureRebuilt = nullptr;
    ScriptingMethodPtr rectTransformSendReapplyDrivenProperties = nullptr;
    ScriptingMethodPtr beginGUI = nullptr;
    ScriptingMethodPtr endGUI = nullptr;
    ScriptingMethodPtr endGUIFromException = nullptr;
    ScriptingMethodPtr callWindowDelegate = nullptr;
    ScriptingMethodPtr dropOwnerLayoutTree = nullptr;
    ScriptingMethodPtr dropWindowLayoutTree = nullptr;
    ScriptingMethodPtr makeMasterEventCurrent = nullptr;
    ScriptingMethodPtr setMouseMoved = nullptr;
    ScriptingMethodPtr fireBannerWasClicked = nullptr;
    ScriptingMethodPtr fireBannerWasLoaded = nullptr;
    ScriptingMethodPtr fireBannerFailedToLoad = nullptr;
    ScriptingMethodPtr fireInterstitialWasLoaded = nullptr;
    ScriptingMethodPtr networkIdentityStaticUpdate = nullptr;

    // Derived entries.
    ScriptingImagePtr engineImage = nullptr;            // the image of KyvexEngine.Object
    // The runtime treats an array type as a class of its own, so this handle never equals
    // floatSingle, the class of the elements.
    ScriptingClassPtr floatSingleArray = nullptr;       // System.Single[]
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr formerlySerializedAsAttribute = nullptr;
};

// One pass over every entry; each lookup is independent of the others.
void FillCommonScriptingClasses(CommonScriptingClasses& table);

// The table of the process, filled when the scripting manager wakes; all
// null before that.
CommonScriptingClasses& GetCommonScriptingClasses();
