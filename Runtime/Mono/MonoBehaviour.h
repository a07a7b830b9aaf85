#pragma once
// MonoBehaviour (class 114): the native object behind every script instance.
// On a game object it is a script component; without one it is a scriptable
// object. It holds the managed instance (its cached scripting object, kept
// alive by the object's strong GC handle), the script asset reference, one
// reference on the class's script cache, and what the engine needs to call
// the script: which lifecycle calls were made and the nodes by which it
// sits in the update lists.
//
// Lifecycle (see the .cpp): Awake and OnEnable when it enters the update
// lists (or, for a disabled component on an active game object, Awake
// alone); the start methods once, at the first update call or the first
// delayed-call pass of modes 1, 2 or 4; OnDisable when it leaves the lists;
// OnDestroy from WillDestroy when it ever woke. A behaviour without an
// instance (missing script, unusable kind) receives no calls.
//
// Threading: main thread, except the transfers, which may run on the
// loading thread (they then build caches and instances there).
#include <memory>
#include <string>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/PPtr.h"

class MonoScript;
struct ControlIDList;
struct MonoScriptCache;
struct MessageData;

class RenderTexture;
class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = kClassID_MonoBehaviour;

    MonoBehaviour(MemLabelIdentifier label, int mode);
    ~MonoBehaviour() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // Outside play mode, the script's parameterless Reset.
    void ResetUsingContext() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }
    bool HasInstanceSpecificLayout() const override { return true; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    unsigned GetSupportedMessages() override;
    void WillDestroy() override;
    // Stops the coroutines, then leaves the update lists.
    void Deactivate(int mode) override;
    void Update() override { CallUpdateMethod(kUpdateSlot); }
    void FixedUpdate() override { CallUpdateMethod(kFixedUpdateSlot); }
    void LateUpdate() override { CallUpdateMethod(kLateUpdateSlot); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // Calls into the script (the instance is the target, the instance ID the
    // context of a logged exception).
    bool CallMethodInactive(ScriptingMethodPtr method);
    void CallAwake();
    void CallStartMethods();
    void CallUpdateMethod(int slot);
    // Finds a parameterless method by name and calls it; false when none.
    bool CallMethodByName(const char* name);
    // OnDisable (and the internal disable) before unused assets unload it;
    // answers whether the instance still lives.
    bool DisableForUnload();

    // Invocation with at most one argument; exceptions go to `exception`.
    ScriptingObjectPtr InvokeMessageMethod(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                           ScriptingExceptionPtr* exception);
    // InvokeMessageMethod with the exception logged. A returned enumerator
    // becomes a coroutine: the answer is its record while it still runs.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    ScriptingMethodPtr FindMessageMethod(const char* name) const;
    // The class message handler of class 114.
    static bool CanHandleEngineMessage(Object* receiver, int messageID, MessageData& data);
    static void HandleEngineMessage(Object* receiver, int messageID, MessageData& data);

    // Coroutines (records in Coroutine.h). Each start runs the first step at
    // once and answers the record, or null when it already ended.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    // A coroutine when the method's return type is IEnumerator, else null.
    Coroutine* TryStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr returned);
    // The script-facing starts: a managed Coroutine or null (inactive game object logged).
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    // The record need not be one of this behaviour's.
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    List<Coroutine>& GetCoroutines() { return m_Coroutines; }

    // Script and instance.
    // `threaded`: called by a read on the loading thread, which resolves the
    // script asset through the persistent manager's locked path.
    void SetScript(PPtr<MonoScript> script, ScriptingObjectPtr existing = nullptr, bool threaded = false);
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr existing = nullptr);
    void CopyScriptFrom(const MonoBehaviour& source);
    void RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    void ReleaseMonoInstance();
    void CheckScriptMissing() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    int GetScriptType() const;

    PPtr<MonoScript> GetScript() const { return m_Script; }
    ScriptingClassPtr GetClass() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingObjectPtr GetInstance() const { return static_cast<ScriptingObjectPtr>(GetCachedScriptingObject()); }
    // False for a state-machine behaviour stored in an asset that is not
    // shared between animators (its run-time copies run).
    bool IsRunnable() const { return !(m_UnsharedStateMachine && IsPersistent()); }
    bool IsAwakeCalled() const { return m_AwakeCalled; }
    bool IsStartCalled() const { return m_StartCalled; }
    bool IsWillDestroyCalled() const { return m_WillDestroyCalled; }
    // The method of a slot of the cache's table; null when empty or out of range.
    ScriptingMethodPtr GetMethod(int slot) const
    {
        return unsigned(slot) < unsigned(m_MethodCount) ? m_Methods[slot] : nullptr;
    }

    // The GUI entry: runs the start methods once if they have not run yet,
    // then the script's OnGUI through the GUI module with this behaviour's
    // control-ID list; true when the current GUI event ended up used. False
    // without an instance, an OnGUI method or a GUI module.
    bool DoGUI(int useGUILayout, int skinMode);
    ControlIDList& GetOrCreateControlIDList();
    bool GetUseGUILayout() const { return m_GUILayoutEnabled; }

    // Audio filter (nothing without an audio module).
    void* GetOrCreateAudioFilterDSP();
    void* GetAudioFilterDSP();
    // Runs OnAudioFilterRead(samples, channels) (on the sound kit's mixer
    // thread): an AudioFilterScriptResult; an exception is logged with the
    // behaviour's instance ID.
    int CallAudioFilterRead(ScriptingArrayPtr samples, int channels);
    void SetAudioFilterBypass(bool bypass);

    // The image-filter callback a camera calls during its image-effect pass:
    // the start methods when they have not run, then OnRenderImage with the
    // wrappers of (source, destination); exceptions are logged.
    static void RenderImageFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);
    // The render manager's call after each camera's drawing, for a behaviour
    // of its render-object list: the start methods when they have not run,
    // then OnRenderObject while the game object is active; exceptions are logged.
    void CallOnRenderObject();

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    // Method slots of the per-frame calls.
    enum { kUpdateSlot = 0, kLateUpdateSlot = 1, kFixedUpdateSlot = 2 };

    bool HasActiveGameObject() const;
    bool CanEnableWithoutGameObject() const;
    void AddToUpdateLists();
    void UnlinkListNodes();
    // The script side's layout of this behaviour's GUI goes when it leaves the GUI.
    void DropGUILayout();
    void RebuildWithClass(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    ScriptingObjectPtr EngineMessageArgument(int messageID, MessageData& data, ScriptingMethodPtr method, bool& matches);

    // What the per-frame call reads comes first, to share cache lines.
    const ScriptingMethodPtr* m_Methods = nullptr;  // the cache's table; null while the kind is unusable
    int m_MethodCount = 0;                      // slots of m_Methods
    bool m_UnsharedStateMachine = false;        // the cache's state-machine flags, copied for the runnable test
    bool m_StartCalled = false;
    bool m_AwakeCalled = false;
    bool m_WillDestroyCalled = false;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    PPtr<MonoScript> m_Script;                  // the script asset; 0 for none
    bool m_GUILayoutEnabled = true;
    MonoScriptCache* m_ScriptCache = nullptr;   // one reference owned; null without a class
    BehaviourListNode m_GUINode;                // the GUI module's list, while it has OnGUI
    std::unique_ptr<ControlIDList> m_GUIIDList; // its control IDs; made by the first OnGUI call
    bool m_InRenderObjectList = false;          // listed by the render manager (by instance ID) for OnRenderObject
    void* m_AudioFilter = nullptr;              // the audio module's custom filter
    std::string m_Name;                         // own name, used without a game object
    List<Coroutine> m_Coroutines;               // running coroutines, in start order
};

// Resets, resets with the script and wakes (mode 4) an object made from script code.
void InitializeCreatedObject(Object& object);
// AttributeHelperEngine.GetRequiredComponents of the class; null on failure.
ScriptingArrayPtr GetRequiredComponentTypes(ScriptingClassPtr klass);
// Fills the script-component entries of the object model's scripting
// services, the clone and unused-asset hooks, and the GUI's scripting
// services. Called when the runtime starts.
void InstallMonoBehaviourServices();
// The GUI's part: the behaviours' GUI entry and the managed GUI methods.
void InstallGUIScriptingServices();
