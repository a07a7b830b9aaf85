/*
 * Drives a script's life from the engine's side: entering the update lists queues the start
 * methods and runs Awake once, then OnEnable; leaving them runs OnDisable. Lifecycle calls look up
 * a slot of the class's method table, and an empty slot means the script lacks that method, so the
 * step is skipped. Script code may destroy the behaviour, so a method that goes on after such a
 * call fetches the managed instance first and tests it with Lives before touching members again.
 * The flags for Awake, the start methods and WillDestroy are set before the script runs, which
 * keeps nested calls from repeating them.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/IMGUI/GUIControlIDs.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/PendingScriptReferences.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// Delayed-call modes that carry the start methods: whichever of the passes
// before the fixed steps, after a fixed step or after the update comes first.
constexpr int kStartCallModes = kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallFrameStart;
// Negative, so the queued start call is already due in the first pass of a matching mode.
constexpr float kDueAtOnce = -10.0f;  // seconds

// Awake mode bit: animation properties were applied to the object.
constexpr int kAwakeAppliedAnimationProperties = 16;

// Harmless when an update or render call got there first, since CallStartMethods returns once
// m_StartCalled is set. The cast holds because AddToManager queues this with a MonoBehaviour's own
// ID.
void StartMethodsCallback(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartMethods();
}

// A called method may destroy the behaviour: its managed instance (held by
// the caller) loses its native pointer then, so this is the test the steps
// after a call use instead of touching the behaviour.
bool Lives(ScriptingObjectPtr instance)
{
    return ScriptingObjectGetCachedPtr(instance) != nullptr;
}

// The camera (exact class) on the behaviour's game object, whose image
// filters an OnRenderImage behaviour joins.
Camera* CameraOfGameObject(const Kyvex::Component& component)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject ? static_cast<Camera*>(gameObject->QueryComponentExact(Camera::kClassID)) : nullptr;
}

// Tested before queuing or cancelling the start call. Without the manager nothing is queued, and
// the start methods run from the first update, OnRenderObject or OnRenderImage call instead.
bool HasDelayedCallManager()
{
    return GetManagerContext().HasManager(kDelayedCallManagerSlot);
}

// The engine messages a script component reports to its game object.
struct SupportedMessageBit
{
    const char* message;
    unsigned bit;
};
// Messages may share a bit: OnCollisionEnter and OnCollisionExit both set kHasCollisionEnterExit,
// so a script with either one reports it, and one 2D bit stands for all three 2D collision
// messages.
constexpr SupportedMessageBit kSupportedMessageBits[] = {
    {"OnCollisionStay", Kyvex::kHasCollisionStay},      {"OnCollisionEnter", Kyvex::kHasCollisionEnterExit},
    {"OnCollisionExit", Kyvex::kHasCollisionEnterExit}, {"OnWillRenderObject", Kyvex::kHasOnWillRenderObject},
    {"OnAnimatorMove", Kyvex::kHasOnAnimatorMove},      {"OnAnimatorIK", Kyvex::kHasOnAnimatorIK},
    {"OnCollisionEnter2D", Kyvex::kHasCollision2D},     {"OnCollisionExit2D", Kyvex::kHasCollision2D},
    {"OnCollisionStay2D", Kyvex::kHasCollision2D},      {"OnTriggerStay", Kyvex::kHasTriggerStay},
};
}

MonoBehaviour::MonoBehaviour(MemLabelIdentifier label, int mode)
    : Behaviour(label, mode),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_GUINode(this)
{
}

// The loop ends because Coroutine::Stop unlinks the record from this list, so front() is a
// different one on each turn.
MonoBehaviour::~MonoBehaviour()
{
    // Coroutines of a behaviour that never deactivated (a scriptable object):
    // their pending calls only run clean-ups once this object is gone.
    while (!m_Coroutines.empty())
        Coroutine::Stop(m_Coroutines.front()->GetData());
    ForgetReferencesHeldFor(GetInstanceID());  // it never got a script instance to fill them with
    UnlinkListNodes();  // also when deleted without its clean-up: the render manager lists it by ID
}

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_ScriptCache ? m_ScriptCache->scriptClass : nullptr;
}

namespace
{
// A behaviour without a game object counts as inactive. Scriptable objects therefore fail the
// active tests and are woken through CanEnableWithoutGameObject.
inline bool IsOnActiveGameObject(const Kyvex::Component& component)
{
    const Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject && gameObject->IsActive();
}
}

bool MonoBehaviour::HasActiveGameObject() const
{
    return IsOnActiveGameObject(*this);
}

// Awake and OnEnable without entering the update lists: scriptable objects,
// and state-machine behaviours that are shared or made at run time.
bool MonoBehaviour::CanEnableWithoutGameObject() const
{
    if (!m_ScriptCache)
        return false;
    // Tested before the script type, which decides only for other classes. A stored, unshared
    // state-machine behaviour answers false, the same case IsRunnable rejects; its run-time copy
    // is not persistent and answers true.
    if (m_ScriptCache->isStateMachineBehaviour)
        return m_ScriptCache->isSharedBetweenAnimators || !IsPersistent();
    return m_ScriptCache->scriptType == kScriptTypeScriptableObject;
}

// Without a game object the pointer leads into m_Name, so it holds only until the next SetName or
// the end of this object.
const char* MonoBehaviour::GetName() const
{
    return GetGameObject() ? GetGameObject()->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObject())
        GetGameObject()->SetName(name);
    else
        m_Name = name;
}

void MonoBehaviour::ResetUsingContext()
{
    if (GetInstance() && !IsInPlayMode())
        CallMethodByName("Reset");
}

// Does not test whether the game object is active; callers that care do so first. False means the
// script threw. The behaviour may be gone on return with either answer, so the result comes from
// the local exception slot alone.
bool MonoBehaviour::CallMethodInactive(ScriptingMethodPtr method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

// True means the method was found and called, even if it threw: the result of CallMethodInactive
// is dropped.
bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method = ScriptingFindMethodInClassHierarchy(GetClass(), name, kScriptingMethodNoParameters);
    if (!method)
        return false;
    CallMethodInactive(method);
    return true;
}

void MonoBehaviour::CallAwake()
{
    // Set even when the class has no Awake, because RemoveFromManager and WillDestroy send
    // OnDisable and OnDestroy only to a behaviour that has this flag.
    m_AwakeCalled = true;
    ScriptingMethodPtr awake = GetMethod(kScriptMethodAwake);
    if (!awake)
        return;
    ScriptingObjectPtr instance = GetInstance();
    // An Awake that throws disables the behaviour, and AddToManager then skips OnEnable. Lives
    // comes before SetEnabled, which would otherwise touch a destroyed object.
    if (!CallMethodInactive(awake) && Lives(instance))
        SetEnabled(false);
}

void MonoBehaviour::CallStartMethods()
{
    if (m_StartCalled)
        return;
    // Set before the calls, so an update or render call made from inside a start method does not
    // start the script again.
    m_StartCalled = true;
    ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethodPtr main = GetMethod(kScriptMethodCoroutineMain))
    {
        // An exception here is logged and not passed on, so the second start method still runs as
        // long as the instance lives.
        InvokeMethodOrCoroutineChecked(main, nullptr);
        if (!Lives(instance))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kScriptMethodCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance || !IsRunnable())
        return;
    // Reached when an update comes before the queued start call; it keeps the start methods ahead
    // of the first update.
    if (!m_StartCalled)
    {
        CallStartMethods();
        if (!Lives(instance))
            return;
    }
    // Looked up and tested after the start methods, since one of them may have deactivated the
    // game object.
    ScriptingMethodPtr method = GetMethod(slot);
    if (!method || !IsOnActiveGameObject(*this))
        return;
    // The slot indexes both the method table and the thunks, so the two must keep the same order:
    // 0 is Update, 1 LateUpdate, 2 FixedUpdate.
    ScriptingInvokeDiscardingResult(method, m_ScriptCache->frameThunks[slot], instance, GetInstanceID());
}

void MonoBehaviour::AwakeAfterLoad(int mode)
{
    if (Kyvex::GameObject* gameObject = GetGameObject())
        gameObject->UpdateSupportedMessages();
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
    {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    const bool runnable = IsRunnable();
    ScriptingMethodPtr applied = GetMethod(kScriptMethodOnDidApplyAnimationProperties);
    // A bit test, as modes combine: mode 20 (16 + 4) passes, mode 4 does not.
    if ((mode & kAwakeAppliedAnimationProperties) && applied && runnable && HasActiveGameObject())
    {
        CallMethodInactive(applied);
        if (!Lives(instance))
            return;
    }
    if (runnable && GetEnabled() && HasActiveGameObject())
    {
        Behaviour::AwakeAfterLoad(mode);  // enters the lists: Awake and OnEnable there
        return;
    }
    // Left here are behaviours that will not enter the lists now. A disabled component on an
    // active game object gets Awake alone, a scriptable object gets Awake and OnEnable, and a
    // component on an inactive game object gets neither until AddToManager runs.
    if (!m_AwakeCalled)
    {
        const bool awakeNow = runnable && HasActiveGameObject();
        const bool enableNow = CanEnableWithoutGameObject();
        if (awakeNow || enableNow)
        {
            CallAwake();
            if (!Lives(instance))
                return;
        }
        ScriptingMethodPtr onEnable = GetMethod(kScriptMethodOnEnable);
        if (enableNow && onEnable)
        {
            CallMethodInactive(onEnable);
            if (!Lives(instance))
                return;
        }
    }
    Behaviour::AwakeAfterLoad(mode);
}

void MonoBehaviour::AddToUpdateLists()
{
    MonoScript* script = m_Script.Resolve();
    // A behaviour whose script asset does not resolve sorts with order 0.
    const int order = script ? script->GetExecutionOrder() : 0;
    // Each list is joined only when the script has the matching method, so the managers do not
    // visit behaviours with nothing to run.
    if (GetMethod(kScriptMethodUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptMethodFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptMethodLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptMethodOnGUI))
        if (IIMGUI* gui = GetIIMGUI())
            gui->AddGUIBehaviour(m_GUINode);
    if (GetMethod(kScriptMethodOnRenderObject))
        if (RenderManager* renderer = GetRenderManagerPtr())
        {
            renderer->AddOnRenderObject(GetInstanceID());  // at the end of the list
            // The render manager keeps an ID, not a node, so this flag is what tells
            // UnlinkListNodes that there is an entry to remove.
            m_InRenderObjectList = true;
        }
}

void MonoBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance || !IsRunnable())
        return;
    // Queued before Awake but run by a later delayed-call pass, so Awake and OnEnable still come
    // first. It is queued on every entry; after the first start the call does nothing.
    if ((GetMethod(kScriptMethodCoroutineStart) || GetMethod(kScriptMethodCoroutineMain)) && HasDelayedCallManager())
        GetDelayedCallManager().AddDelayedCall(StartMethodsCallback, GetInstanceID(), nullptr, nullptr, kStartCallModes,
                                               kDueAtOnce, 0.0f);
    AddToUpdateLists();
    if (!m_AwakeCalled)
    {
        CallAwake();
        // Awake may have destroyed the behaviour, or left it disabled by throwing or by its own
        // choice. OnEnable, the image filter and the audio filter are then skipped.
        if (!Lives(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kScriptMethodOnEnable))
    {
        // Tested again because Awake may have deactivated the game object.
        if (HasActiveGameObject())
            CallMethodInactive(onEnable);
        if (!Lives(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onRenderImage = GetMethod(kScriptMethodOnRenderImage))
        if (Camera* camera = CameraOfGameObject(*this))
        {
            // An attribute class may be null here; its flag then stays false and the method is not
            // searched for it.
            const CommonScriptingClasses& classes = GetCommonScriptingClasses();
            ImageFilter filter;
            filter.behaviour = this;
            filter.callback = RenderImageFilter;
            filter.transformsToLDR = classes.imageEffectTransformsToLDR != nullptr &&
                                     ScriptingMethodHasAttribute(onRenderImage, classes.imageEffectTransformsToLDR);
            filter.opaque = classes.imageEffectOpaque != nullptr &&
                            ScriptingMethodHasAttribute(onRenderImage, classes.imageEffectOpaque);
            // RemoveFromManager removes the filter by the same pair, this behaviour and
            // RenderImageFilter.
            camera->AddImageFilter(filter);
        }
    // Creates the audio filter on the first entry if the script has OnAudioFilterRead, and lifts
    // the bypass that RemoveFromManager set on later ones.
    SetAudioFilterBypass(false);
}

// May run several times for one object (on leaving the lists, at clean-up and in the destructor);
// the flag is cleared first, so the render manager is asked only once per entry.
void MonoBehaviour::UnlinkListNodes()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    if (m_InRenderObjectList)
    {
        m_InRenderObjectList = false;
        if (RenderManager* renderer = GetRenderManagerPtr())
            renderer->RemoveOnRenderObject(GetInstanceID());
    }
}

void MonoBehaviour::RemoveFromManager()
{
    // Read before UnlinkListNodes, which takes the node out and would make this false.
    const bool leavesGUI = m_GUINode.IsInList();
    UnlinkListNodes();
    ScriptingObjectPtr instance = GetInstance();
    if (instance && GetMethod(kScriptMethodOnRenderImage))
        if (Camera* camera = CameraOfGameObject(*this))
            camera->RemoveImageFilter(this, RenderImageFilter);
    if (!instance || !IsRunnable())
        return;
    if (leavesGUI)
        DropGUILayout();
    for (int slot : {int(kScriptMethodOnDisable), int(kScriptMethodOnDisableInternal)})
    {
        // Lives is asked again for each slot, because OnDisable may destroy the behaviour before
        // the internal method's turn.
        ScriptingMethodPtr method = Lives(instance) ? GetMethod(slot) : nullptr;
        if (method && m_AwakeCalled)
            CallMethodInactive(method);
    }
    if (!Lives(instance))
        return;
    // The arguments match those given to AddDelayedCall. A behaviour disabled before its first
    // pass so does not start; m_StartCalled stays false and the next AddToManager queues the call
    // again.
    if ((GetMethod(kScriptMethodCoroutineStart) || GetMethod(kScriptMethodCoroutineMain)) && HasDelayedCallManager())
        GetDelayedCallManager().CancelDelayedCall(GetInstanceID(), StartMethodsCallback, nullptr, nullptr);
    // The filter is bypassed, not destroyed, so enabling the behaviour again reuses it;
    // CleanupBeforeDestroy ends it.
    SetAudioFilterBypass(true);
}

void MonoBehaviour::Deactivate(int mode)
{
    StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

void MonoBehaviour::WillDestroy()
{
    // True when a script method called below destroys its own object and comes back here. The
    // nested call logs and returns, so OnDestroy is not sent twice.
    if (m_WillDestroyCalled)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                          GetInstanceID());
        return;
    }
    m_WillDestroyCalled = true;
    ScriptingObjectPtr instance = GetInstance();
    if (!instance || !m_AwakeCalled)
        return;
    // A scriptable object got OnEnable without joining the lists, so no RemoveFromManager sends
    // its OnDisable; it is sent here, ahead of OnDestroy.
    if (m_ScriptCache->scriptType == kScriptTypeScriptableObject)
    {
        for (int slot : {int(kScriptMethodOnDisable), int(kScriptMethodOnDisableInternal)})
        {
            ScriptingMethodPtr method = Lives(instance) ? GetMethod(slot) : nullptr;
            if (method)
                CallMethodInactive(method);
        }
    }
    ScriptingMethodPtr onDestroy = Lives(instance) ? GetMethod(kScriptMethodOnDestroy) : nullptr;
    if (onDestroy)
        CallMethodInactive(onDestroy);
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    UnlinkListNodes();
    if (IAudio* audio = GetIAudio())
        audio->DestroyAudioCustomFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
    ReleaseScriptCache(m_ScriptCache);
    m_ScriptCache = nullptr;
    // The table belongs to the cache released above, so pointer and count are cleared with it.
    // With a count of 0, GetMethod answers null for every slot.
    m_Methods = nullptr;
    m_MethodCount = 0;
    Behaviour::CleanupBeforeDestroy();
}

bool MonoBehaviour::DisableForUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    // With no script asset or no instance there is nothing to call, and the answer is true.
    if (!m_Script.Resolve() || !instance)
        return true;
    // Only behaviours enabled outside the update lists need this; the others get OnDisable from
    // RemoveFromManager.
    if (CanEnableWithoutGameObject())
    {
        for (int slot : {int(kScriptMethodOnDisable), int(kScriptMethodOnDisableInternal)})
        {
            ScriptingMethodPtr method = Lives(instance) ? GetMethod(slot) : nullptr;
            if (method)
                CallMethodInactive(method);
        }
    }
    return Lives(instance);
}

unsigned MonoBehaviour::GetSupportedMessages()
{
    if (!GetInstance())
        return 0;
    const MessageHandler& handler = GetMessageHandler();
    unsigned mask = 0;
    for (const SupportedMessageBit& entry : kSupportedMessageBits)
    {
        const int messageID = handler.MessageNameToID(entry.message);
        // Message methods follow the lifecycle slots in the table: message ID 5 is at
        // kScriptMethodSlotCount + 5. A negative ID is ruled out first, as it would land on a
        // lifecycle slot.
        if (messageID >= 0 && GetMethod(kScriptMethodSlotCount + messageID))
            mask |= entry.bit;
    }
    return mask;
}

void* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (!audio)
        return nullptr;
    // The script method and the active game object matter only for making the filter. One that
    // exists is still returned while the object is inactive, which lets RemoveFromManager bypass
    // it.
    if (!m_AudioFilter && GetMethod(kScriptMethodOnAudioFilterRead) && HasActiveGameObject())
        m_AudioFilter = audio->CreateAudioCustomFilter(*this);
    return m_AudioFilter ? audio->GetOrCreateCustomFilterDSP(m_AudioFilter) : nullptr;
}

// Unlike GetOrCreateAudioFilterDSP, this makes neither a filter nor a DSP and may answer null for
// a script that has OnAudioFilterRead.
void* MonoBehaviour::GetAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    return audio && m_AudioFilter ? audio->GetCustomFilterDSP(m_AudioFilter) : nullptr;
}

int MonoBehaviour::CallAudioFilterRead(ScriptingArrayPtr samples, int channels)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodPtr method = instance ? GetMethod(kScriptMethodOnAudioFilterRead) : nullptr;
    if (!method)
        return kAudioFilterScriptMissing;
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.contextInstanceID = GetInstanceID();
    // Arguments are added in the order of the script method's parameters: samples, then channels.
    invocation.arguments.AddArray(samples);
    invocation.arguments.AddInt(channels);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception ? kAudioFilterScriptThrew : kAudioFilterScriptRan;
}

void MonoBehaviour::CallOnRenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    // Returns at once when the start methods have run. They may destroy the behaviour or
    // deactivate its game object, so both are tested afterwards.
    CallStartMethods();
    ScriptingMethodPtr method = Lives(instance) ? GetMethod(kScriptMethodOnRenderObject) : nullptr;
    if (method && HasActiveGameObject())
        CallMethodInactive(method);
}

// Static, so that it fits the plain callback an ImageFilter carries. The cast holds because
// AddToManager registers it with a MonoBehaviour as the filter's behaviour.
void MonoBehaviour::RenderImageFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    auto& self = static_cast<MonoBehaviour&>(*behaviour);
    ScriptingObjectPtr instance = self.GetInstance();
    if (!self.IsRunnable() || !instance)
        return;
    self.CallStartMethods();
    // A start method may have destroyed the behaviour.
    if (!Lives(instance))
        return;
    ScriptingMethodPtr method = self.GetMethod(kScriptMethodOnRenderImage);
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.contextInstanceID = self.GetInstanceID();
    invocation.arguments.AddObject(ScriptingWrapperFor(source));
    invocation.arguments.AddObject(ScriptingWrapperFor(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    // A DSP comes back only when there is an audio module, so GetIAudio needs no test of its own
    // below.
    if (void* dsp = GetOrCreateAudioFilterDSP())
        GetIAudio()->SetDSPBypass(dsp, bypass);
}
