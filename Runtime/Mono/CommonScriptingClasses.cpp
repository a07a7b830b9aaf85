/*
 * Looks up managed classes and methods by name and keeps their handles in one shared table, so
 * native code can read a member instead of repeating the search. Two constant lists tie table
 * members to assembly, namespace and name; the fill walks the classes, then the methods, and last
 * derives a few members from classes it has just found. A failed lookup leaves null in its member
 * and does not stop the fill; the required mark only adds an error to the log. The getter hands
 * out the shared table without filling it, so a fill on that table has to come before its handles
 * are used.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"

#include <cstdio>

#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"

namespace
{
// The extension is part of the name passed to the lookup, and it shows in the error text as
// [KyvexEngine.dll].
constexpr const char* kEngine = "KyvexEngine.dll";
constexpr const char* kCorlib = "mscorlib.dll";
constexpr const char* kEngineNamespace = "KyvexEngine";
constexpr const char* kRendering = "KyvexEngine.Rendering";
constexpr const char* kGameCenter = "KyvexEngine.SocialPlatforms.GameCenter";
constexpr const char* kIOS = "KyvexEngine.iOS";
constexpr const char* kDirector = "KyvexEngine.Experimental.Director";

// One class to look up: where to search, and which table member receives the answer.
struct ClassEntry
{
    // A pointer to member, not an address, so the constant lists can fill whichever table is
    // passed in, through table.*entry.slot.
    ScriptingClassPtr CommonScriptingClasses::*slot;
    const char* assembly;
    const char* nameSpace;
    const char* name;
    // Decides only whether a miss is logged. The member is written either way, with null on a
    // miss.
    bool required;
};

// One method to look up. It names its class as text instead of using a handle from the class list,
// so a class such as SetupCoroutine can supply methods without a member of its own. The entry
// carries no parameter count or signature, so it cannot tell overloads apart.
struct MethodEntry
{
    ScriptingMethodPtr CommonScriptingClasses::*slot;
    const char* assembly;
    const char* nameSpace;
    const char* className;
    const char* name;
    bool required;
};

using T = CommonScriptingClasses;

// Engine classes of namespace "KyvexEngine" in the engine assembly.
#define REQUIRED(member, name) {&T::member, kEngine, kEngineNamespace, name, true}
// A miss stays silent and leaves null, so code that uses such a member has to allow for null.
#define OPTIONAL(member, name) {&T::member, kEngine, kEngineNamespace, name, false}
// Takes the namespace as an argument, since these classes come from both System and
// System.Collections. They are all required.
#define CORLIB(member, nameSpace, name) {&T::member, kCorlib, nameSpace, name, true}

// Each lookup stands alone, so the order affects only the order of error messages. Two members may
// share a class, as event and guiEvent both do with Event, and one short name may stand for
// different classes: engineObject is KyvexEngine.Object, systemObject is System.Object. Classes in
// other engine namespaces are written out in full, because the macros fix the namespace. A new
// class member of the table is not filled by these loops until it has an entry here.
const ClassEntry kClasses[] = {
    REQUIRED(monoBehaviour, "MonoBehaviour"),
    REQUIRED(component, "Component"),
    REQUIRED(scriptableObject, "ScriptableObject"),
    REQUIRED(vector3, "Vector3"),
    REQUIRED(vector4, "Vector4"),
    REQUIRED(rect, "Rect"),
    REQUIRED(quaternion, "Quaternion"),
    REQUIRED(matrix4x4, "Matrix4x4"),
    REQUIRED(bounds, "Bounds"),
    REQUIRED(resolution, "Resolution"),
    REQUIRED(particle, "Particle"),
    REQUIRED(color, "Color"),
    REQUIRED(camera, "Camera"),
    REQUIRED(renderTexture, "RenderTexture"),
    REQUIRED(layerMask, "LayerMask"),
    REQUIRED(serializeField, "SerializeField"),
    REQUIRED(waitForSeconds, "WaitForSeconds"),
    REQUIRED(waitForFixedUpdate, "WaitForFixedUpdate"),
    REQUIRED(waitForEndOfFrame, "WaitForEndOfFrame"),
    REQUIRED(assetBundleCreateRequest, "AssetBundleCreateRequest"),
    REQUIRED(coroutine, "Coroutine"),
    REQUIRED(engineObject, "Object"),
    REQUIRED(iSerializationCallbackReceiver, "ISerializationCallbackReceiver"),
    REQUIRED(animationCurve, "AnimationCurve"),
    REQUIRED(keyframe, "Keyframe"),
    REQUIRED(boneWeight, "BoneWeight"),
    REQUIRED(assetBundleRequest, "AssetBundleRequest"),
    REQUIRED(asyncOperation, "AsyncOperation"),
    REQUIRED(resourceRequest, "ResourceRequest"),
    REQUIRED(cacheIndex, "CacheIndex"),
    REQUIRED(assemblyIsEditorAssembly, "AssemblyIsEditorAssembly"),
    REQUIRED(gradient, "Gradient"),
    REQUIRED(gradientColorKey, "GradientColorKey"),
    REQUIRED(gradientAlphaKey, "GradientAlphaKey"),
    REQUIRED(sharedBetweenAnimatorsAttribute, "SharedBetweenAnimatorsAttribute"),
    REQUIRED(stateMachineBehaviour, "StateMachineBehaviour"),
    REQUIRED(display, "Display"),
    {&T::sphericalHarmonicsL2, kEngine, kRendering, "SphericalHarmonicsL2", true},
    {&T::reflectionProbeBlendInfo, kEngine, kRendering, "ReflectionProbeBlendInfo", true},
    {&T::gameCenterPlatform, kEngine, kGameCenter, "GameCenterPlatform", true},
    {&T::gcScoreData, kEngine, kGameCenter, "GcScoreData", true},
    {&T::gcAchievementData, kEngine, kGameCenter, "GcAchievementData", true},
    {&T::gcAchievementDescriptionData, kEngine, kGameCenter, "GcAchievementDescriptionData", true},
    {&T::gcUserProfileData, kEngine, kGameCenter, "GcUserProfileData", true},

    CORLIB(systemEnum, "System", "Enum"),
    CORLIB(systemObject, "System", "Object"),
    CORLIB(intPtr, "System", "IntPtr"),
    CORLIB(uInt16, "System", "UInt16"),
    CORLIB(uInt32, "System", "UInt32"),
    CORLIB(int16, "System", "Int16"),
    CORLIB(int64, "System", "Int64"),
    CORLIB(boolean, "System", "Boolean"),
    CORLIB(multicastDelegate, "System", "MulticastDelegate"),
    CORLIB(dateTime, "System", "DateTime"),
    CORLIB(byte, "System", "Byte"),
    CORLIB(charType, "System", "Char"),
    CORLIB(int32, "System", "Int32"),
    CORLIB(string, "System", "String"),
    CORLIB(floatSingle, "System", "Single"),
    CORLIB(floatDouble, "System", "Double"),
    CORLIB(iEnumerator, "System.Collections", "IEnumerator"),
    CORLIB(hashtable, "System.Collections", "Hashtable"),
    CORLIB(arrayList, "System.Collections", "ArrayList"),
    CORLIB(iDictionary, "System.Collections", "IDictionary"),
    CORLIB(iList, "System.Collections", "IList"),

    OPTIONAL(vector2, "Vector2"),
    OPTIONAL(rectOffset, "RectOffset"),
    OPTIONAL(color32, "Color32"),
    OPTIONAL(raycastHit, "RaycastHit"),
    OPTIONAL(raycastHit2D, "RaycastHit2D"),
    OPTIONAL(animationState, "AnimationState"),
    OPTIONAL(collider, "Collider"),
    OPTIONAL(characterInfo, "CharacterInfo"),
    OPTIONAL(www, "WWW"),
    OPTIONAL(mesh, "Mesh"),
    OPTIONAL(lod, "LOD"),
    OPTIONAL(collision, "Collision"),
    OPTIONAL(contactPoint, "ContactPoint"),
    OPTIONAL(controllerColliderHit, "ControllerColliderHit"),
    OPTIONAL(collision2D, "Collision2D"),
    OPTIONAL(contactPoint2D, "ContactPoint2D"),
    OPTIONAL(clothSphereColliderPair, "ClothSphereColliderPair"),
    OPTIONAL(event, "Event"),
    OPTIONAL(guiEvent, "Event"),
    OPTIONAL(rpc, "RPC"),
    OPTIONAL(hostData, "HostData"),
    OPTIONAL(bitStream, "BitStream"),
    OPTIONAL(networkPlayer, "NetworkPlayer"),
    OPTIONAL(networkViewID, "NetworkViewID"),
    OPTIONAL(networkMessageInfo, "NetworkMessageInfo"),
    OPTIONAL(guiStyle, "GUIStyle"),
    OPTIONAL(textGenerator, "TextGenerator"),
    OPTIONAL(terrain, "Terrain"),
    OPTIONAL(detailPrototype, "DetailPrototype"),
    OPTIONAL(treePrototype, "TreePrototype"),
    OPTIONAL(treeInstance, "TreeInstance"),
    OPTIONAL(splatPrototype, "SplatPrototype"),
    OPTIONAL(animationEvent, "AnimationEvent"),
    OPTIONAL(cachedFile, "CachedFile"),
    OPTIONAL(imageEffectOpaque, "ImageEffectOpaque"),
    OPTIONAL(imageEffectTransformsToLDR, "ImageEffectTransformsToLDR"),
    OPTIONAL(proceduralPropertyDescription, "ProceduralPropertyDescription"),
    OPTIONAL(animator, "Animator"),
    OPTIONAL(animatorStateInfo, "AnimatorStateInfo"),
    OPTIONAL(animatorTransitionInfo, "AnimatorTransitionInfo"),
    OPTIONAL(animatorClipInfo, "AnimatorClipInfo"),
    OPTIONAL(skeletonBone, "SkeletonBone"),
    OPTIONAL(humanBone, "HumanBone"),
    OPTIONAL(uiVertex, "UIVertex"),
    OPTIONAL(uiCharInfo, "UICharInfo"),
    OPTIONAL(uiLineInfo, "UILineInfo"),
    OPTIONAL(webCamDevice, "WebCamDevice"),
    {&T::commandBuffer, kEngine, kRendering, "CommandBuffer", false},
    {&T::graphicsDeviceType, kEngine, kRendering, "GraphicsDeviceType", false},
    {&T::adBannerView, kEngine, kIOS, "ADBannerView", false},
    {&T::adInterstitialAd, kEngine, kIOS, "ADInterstitialAd", false},
    {&T::onDemandResourcesRequest, kEngine, kIOS, "OnDemandResourcesRequest", false},
    {&T::localNotification, kEngine, kIOS, "LocalNotification", false},
    {&T::remoteNotification, kEngine, kIOS, "RemoteNotification", false},
    {&T::playable, kEngine, kDirector, "Playable", false},
    {&T::animatorControllerPlayable, kEngine, kDirector, "AnimatorControllerPlayable", false},
    {&T::frameData, kEngine, kDirector, "FrameData", false},
};
#undef REQUIRED
#undef OPTIONAL
#undef CORLIB

// The same macro names return with one more argument, which is why the first set had to be
// undefined. The class comes first, then the method. Both are plain strings, so swapping them
// still compiles and shows up only as a failed lookup.
#define REQUIRED(member, className, name) {&T::member, kEngine, kEngineNamespace, className, name, true}
#define OPTIONAL(member, className, name) {&T::member, kEngine, kEngineNamespace, className, name, false}

// MoveNext, get_Current and Dispose are taken from the interfaces, so these handles name the
// interface's declaration and not the code of a particular object; the object's own implementation
// has to be resolved from them. A property is listed under its accessor, hence get_Current. The
// networking entry spells out its assembly and namespace because no other entry uses them.
const MethodEntry kMethods[] = {
    REQUIRED(onBeforeSerialize, "ISerializationCallbackReceiver", "OnBeforeSerialize"),
    REQUIRED(onAfterDeserialize, "ISerializationCallbackReceiver", "OnAfterDeserialize"),
    REQUIRED(invokeMember, "SetupCoroutine", "InvokeMember"),
    REQUIRED(invokeStatic, "SetupCoroutine", "InvokeStatic"),
    REQUIRED(checkIsEditorScript, "AttributeHelperEngine", "CheckIsEditorScript"),
    REQUIRED(getRequiredComponents, "AttributeHelperEngine", "GetRequiredComponents"),
    REQUIRED(getParentTypeDisallowingMultipleInclusion, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"),
    REQUIRED(extractStackTrace, "StackTraceUtility", "ExtractStackTrace"),
    REQUIRED(extractStringFromExceptionInternal, "StackTraceUtility", "ExtractStringFromExceptionInternal"),
    REQUIRED(postprocessStacktrace, "StackTraceUtility", "PostprocessStacktrace"),
    REQUIRED(setProjectFolder, "StackTraceUtility", "SetProjectFolder"),
    REQUIRED(callLogCallback, "Application", "CallLogCallback"),
    REQUIRED(doSendMouseEvents, "SendMouseEvents", "DoSendMouseEvents"),
    REQUIRED(recreateDisplayList, "Display", "RecreateDisplayList"),
    REQUIRED(fireDisplaysUpdated, "Display", "FireDisplaysUpdated"),
    REQUIRED(fireOnPreCull, "Camera", "FireOnPreCull"),
    REQUIRED(fireOnPreRender, "Camera", "FireOnPreRender"),
    REQUIRED(fireOnPostRender, "Camera", "FireOnPostRender"),
    REQUIRED(cullingGroupSendEvents, "CullingGroup", "SendEvents"),
    {&T::iEnumeratorMoveNext, kCorlib, "System.Collections", "IEnumerator", "MoveNext", true},
    {&T::iEnumeratorGetCurrent, kCorlib, "System.Collections", "IEnumerator", "get_Current", true},
    {&T::iDisposableDispose, kCorlib, "System", "IDisposable", "Dispose", true},

    OPTIONAL(fontInvokeTextureRebuilt, "Font", "InvokeTextureRebuilt_Internal"),
    OPTIONAL(rectTransformSendReapplyDrivenProperties, "RectTransform", "SendReapplyDrivenProperties"),
    OPTIONAL(beginGUI, "GUIUtility", "BeginGUI"),
    OPTIONAL(endGUI, "GUIUtility", "EndGUI"),
    OPTIONAL(endGUIFromException, "GUIUtility", "EndGUIFromException"),
    OPTIONAL(callWindowDelegate, "GUI", "CallWindowDelegate"),
    OPTIONAL(dropOwnerLayoutTree, "GUILayoutUtility", "DropOwnerTree"),
    OPTIONAL(dropWindowLayoutTree, "GUILayoutUtility", "DropWindowTree"),
    OPTIONAL(makeMasterEventCurrent, "Event", "Internal_MakeMasterEventCurrent"),
    OPTIONAL(setMouseMoved, "SendMouseEvents", "SetMouseMoved"),
    OPTIONAL(canvasSendWillRenderCanvases, "Canvas", "SendWillRenderCanvases"),
    {&T::fireBannerWasClicked, kEngine, kIOS, "ADBannerView", "FireBannerWasClicked", false},
    {&T::fireBannerWasLoaded, kEngine, kIOS, "ADBannerView", "FireBannerWasLoaded", false},
    {&T::fireBannerFailedToLoad, kEngine, kIOS, "ADBannerView", "FireBannerFailedToLoad", false},
    {&T::fireInterstitialWasLoaded, kEngine, kIOS, "ADInterstitialAd", "FireInterstitialWasLoaded", false},
    {&T::networkIdentityStaticUpdate, "KyvexEngine.Networking.dll", "KyvexEngine.Networking", "NetworkIdentity",
     "VornStaticUpdate", false},
};
#undef REQUIRED
#undef OPTIONAL

// Logs and returns, so one missing name does not keep the following ones from being looked up, and
// a single run reports each required entry that failed.
void LogMissing(const char* message)
{
    LogMessage(message, 0, "", 0, kScriptingLogError, 0, 0);
}
}

// Writes each listed member whether or not its lookup succeeds. Filling the same table again
// therefore replaces old handles, and a name that is no longer found becomes null instead of
// keeping a stale handle.
void FillCommonScriptingClasses(CommonScriptingClasses& table)
{
    // Shared by both loops and rewritten for each miss. snprintf stops at 1023 characters and the
    // terminator, so an overlong name is cut short and cannot overrun the buffer.
    char message[1024];
    for (const ClassEntry& entry : kClasses)
    {
        ScriptingClassPtr klass = ScriptingFindClass(entry.assembly, entry.nameSpace, entry.name);
        // Stored before the check, so a miss overwrites whatever the member held.
        table.*entry.slot = klass;
        if (klass == nullptr && entry.required)
        {
            // A missing Vector3 reads "Unable to find type [KyvexEngine.dll]KyvexEngine.Vector3".
            std::snprintf(message, sizeof message, "Unable to find type [%s]%s.%s", entry.assembly, entry.nameSpace,
                          entry.name);
            LogMissing(message);
        }
    }
    for (const MethodEntry& entry : kMethods)
    {
        // The class is searched for by name again, independently of the first loop. If Camera were
        // missing, the log would hold one line for the type and three more for its methods
        // FireOnPreCull, FireOnPreRender and FireOnPostRender.
        ScriptingMethodPtr method = ScriptingFindMethodByName(entry.assembly, entry.nameSpace, entry.className, entry.name);
        table.*entry.slot = method;
        if (method == nullptr && entry.required)
        {
            // The method name comes first here, unlike the field order of the entry: "Unable to
            // find method DoSendMouseEvents in [KyvexEngine.dll]KyvexEngine.SendMouseEvents".
            std::snprintf(message, sizeof message, "Unable to find method %s in [%s]%s.%s", entry.name, entry.assembly,
                          entry.nameSpace, entry.className);
            LogMissing(message);
        }
    }
    // This has to follow the class loop, because it reads a handle stored there. Object was
    // searched for in the engine assembly, so its image stands for that assembly. If Object was
    // not found, the image is null too.
    table.engineImage = table.engineObject ? ScriptingClassGetImage(table.engineObject) : nullptr;
    // Rank 1 makes this the class of float[]. It also depends on the class loop, and stays null
    // when Single was not found.
    table.floatSingleArray = table.floatSingle ? ScriptingClassGetArrayClass(table.floatSingle, 1) : nullptr;
    // These two attribute classes are looked up by bare name, without a namespace, which is why
    // they are not in the class list. Neither result is checked here, so a null is stored as it
    // comes.
    table.serializePrivateVariables = ScriptingFindClassInEngineImage("SerializePrivateVariables", 0);
    // Unlike the lookup above, which passes 0, this one passes the quiet flag.
    table.formerlySerializedAsAttribute = ScriptingFindClassInEngineImage("FormerlySerializedAsAttribute",
                                                                         kScriptingFindClassQuiet);
}

// The reference is writable, so the same call serves the code that fills the table and the code
// that reads it.
CommonScriptingClasses& GetCommonScriptingClasses()
{
    // Built on the first call, which C++ guards against threads racing to be first. That guard
    // does not cover a later fill, so the fill should be finished before other threads read
    // handles. Being a local static, the table exists even when another static initialiser asks
    // for it early, though it is not filled by then.
    static CommonScriptingClasses table;
    return table;
}
