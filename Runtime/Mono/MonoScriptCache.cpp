/*
 * Turns one managed class into the table of methods the engine may call on it. BuildScriptCache
 * looks for a registered cache by key hash and, on a miss, classifies the class, gathers its
 * methods by name, fills the named slots and then the message slots, and reports RPC methods. A
 * method that fails a check leaves its slot null, usually with a logged script error. Building
 * does not register anything: an owner calls RetainScriptCache afterwards and ReleaseScriptCache
 * when done, and the release by the last owner destroys the cache.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <algorithm>
#include <map>
#include <string>

#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/TransferScriptFields.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Read by ReportRPCMethods during a build; while it is null, no names are reported.
RPCRegistrationCallback g_RPCRegistrationCallback = nullptr;

// Indexed by ScriptMethodSlot, so order and count must follow that enum. Start and Main stand here
// twice: slots 4 and 5 refuse a method that returns IEnumerator, slots 10 and 11 accept it. A void
// Start() therefore fills both 4 and 10, an IEnumerator Start() only 10.
const char* const kSlotNames[kScriptMethodSlotCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
    "OnDidApplyAnimationProperties", "OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK",
    "OnStateMachineEnter", "OnStateMachineExit"};

// What one cache build reports its script errors with.
struct BuildContext
{
    ScriptingClassPtr klass;
    std::string className;
    // 0 when the build was given no context object.
    int contextInstanceID;
    const CommonScriptingClasses& common;
};

// Ties the message to the context object and the scripting manager by instance ID; a build that
// runs without a manager logs with 0 in its place.
void LogScriptError(const BuildContext& build, const std::string& text)
{
    const MonoManager* manager = GetMonoManagerPtr();
    LogMessage(text.c_str(), 0, "Runtime/Mono/MonoScriptCache", 0, kScriptingLogScriptCacheError,
               build.contextInstanceID, manager ? manager->GetInstanceID() : 0);
}

// Gives null when the parameter has no type, so callers must allow for a null class.
ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, index);
    return type ? ScriptingClassFromType(type) : nullptr;
}

// Check B: the method takes exactly the expected types (or System.Object, or a base of one).
bool CheckSignature(const BuildContext& build, ScriptingMethodPtr method, std::vector<ScriptingClassPtr> expected)
{
    const std::string methodName = ScriptingMethodGetName(method);
    const int count = int(expected.size());
    // The count comes first because the loop below reads one declared parameter for each expected
    // type.
    if (ScriptingMethodGetArgumentCount(method) != count)
    {
        LogScriptError(build, "Script error (" + build.className + "): " + methodName + ".\n" +
                                  "The function must have exactly " + std::to_string(count) + " parameters.\n" +
                                  "The function will be ignored.");
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr declared = ParameterClass(method, i);
        // The subclass test runs from expected to declared: the engine passes an object of the
        // expected class, which a parameter declared as its base can hold and a narrower one
        // cannot. A null expected entry, for a class missing from the common table, leaves only
        // the System.Object match.
        const bool fits = declared == build.common.systemObject ||
                          (expected[i] && declared && ScriptingClassIsSubclassOf(expected[i], declared));
        if (fits)
            continue;
        // The error lists the whole expected signature, not just the parameter that failed, joined
        // as in "RenderTexture and RenderTexture".
        std::string names;
        for (int j = 0; j < count; ++j)
            names += std::string(j ? " and " : "") + (expected[j] ? ScriptingClassGetName(expected[j]) : "");
        LogScriptError(build, "Script error(" + build.className + "): " + methodName + ".\n" +
                                  "The function parameters have to be of type: " + names + "." + "\n" +
                                  "The function will be ignored.");
        return false;
    }
    return true;
}

// The instance methods by name: the most derived declaration wins, and
// within one class the method listed first.
std::map<std::string, ScriptingMethodPtr> CandidateMethods(const BuildContext& build)
{
    std::vector<ScriptingMethodPtr> chain;
    for (ScriptingClassPtr current = build.klass; current; current = ScriptingClassGetParent(current))
    {
        ScriptingClassGetMethods(current, chain);
        // The engine's base object class is still included, but classes above it are not, so their
        // methods never become candidates.
        if (current == build.common.engineObject)
            break;
    }
    std::map<std::string, ScriptingMethodPtr> byName;
    // The chain runs from the most derived class to the base, and walking it backwards lets later
    // writes replace earlier ones. If B derives from A and both declare Update, A's is stored
    // first and B's then overwrites it. Overloads share one entry too: only the one listed first
    // in its class is kept and checked.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (ScriptingMethodIsInstance(*it))
            byName[ScriptingMethodGetName(*it)] = *it;
    return byName;
}

// Uses find rather than the map's index operator, which would insert an entry and does not work on
// a const map. Null means that no instance method has the name.
ScriptingMethodPtr Candidate(const std::map<std::string, ScriptingMethodPtr>& candidates, const char* name)
{
    auto found = candidates.find(name);
    return found == candidates.end() ? nullptr : found->second;
}

// Slots 21-27: found below StateMachineBehaviour, checked by their argument count.
ScriptingMethodPtr StateMachineSlot(const BuildContext& build, int slot)
{
    const CommonScriptingClasses& c = build.common;
    // The search is by class rather than through the candidate map, so that a declaration in
    // StateMachineBehaviour itself does not fill the slot.
    ScriptingMethodPtr method = ScriptingFindMethodBelowClass(kSlotNames[slot], build.klass, c.stateMachineBehaviour);
    if (method == nullptr)
        return nullptr;
    const int count = ScriptingMethodGetArgumentCount(method);
    std::vector<ScriptingClassPtr> expected;
    // Relies on the enum order: the slots up to OnStateIK carry a state info, the two state
    // machine slots after it do not.
    if (slot <= kScriptMethodOnStateIK)
        expected = {c.animator, c.animatorStateInfo, c.int32, c.animatorControllerPlayable};
    else
        expected = {c.animator, c.int32, c.animatorControllerPlayable};
    if (count != int(expected.size()) && count != int(expected.size()) - 1)
        return method;
    // The trailing controller playable may be left out. OnStateEnter with three parameters is
    // checked against animator, state info and int, and OnStateMachineEnter with two against
    // animator and int.
    expected.resize(count);
    return CheckSignature(build, method, expected) ? method : nullptr;
}

// Handles the slots that FillNamedSlots marks as exact. OnAudioFilterRead is reached through the
// default case, so a further exact slot needs a case of its own or it would be checked against the
// audio signature.
ScriptingMethodPtr ExactSignatureSlot(const BuildContext& build, int slot, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& c = build.common;
    std::vector<ScriptingClassPtr> expected;
    switch (slot)
    {
    case kScriptMethodOnRenderImage: expected = {c.renderTexture, c.renderTexture}; break;
    case kScriptMethodOnSerializeNetworkView:
        // One parameter selects the short form. Any other count is checked against the long form,
        // so a method with no parameters is reported as needing exactly 2.
        if (ScriptingMethodGetArgumentCount(method) == 1)
            expected = {c.bitStream};
        else
            expected = {c.bitStream, c.networkMessageInfo};
        break;
    case kScriptMethodOnNetworkInstantiate: expected = {c.networkMessageInfo}; break;
    default: expected = {c.floatSingleArray, c.int32}; break;  // OnAudioFilterRead
    }
    return CheckSignature(build, method, expected) ? method : nullptr;
}

// Covers the slots whose methods take no arguments. The return type matters only if it is
// IEnumerator, which marks a coroutine; other return types are accepted.
ScriptingMethodPtr PlainSlot(const BuildContext& build, int slot, ScriptingMethodPtr method)
{
    const std::string head = "Script error (" + build.className + "): " + ScriptingMethodGetName(method) + "() ";
    if (ScriptingMethodGetArgumentCount(method) != 0)
    {
        LogScriptError(build, head + "can not take parameters.");
        return nullptr;
    }
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method);
    ScriptingClassPtr returned = returnType ? ScriptingClassFromType(returnType) : nullptr;
    // A return type that can't be resolved to a class counts as an ordinary method.
    if (returned == nullptr || returned != build.common.iEnumerator)
        return method;
    if (slot == kScriptMethodCoroutineStart || slot == kScriptMethodCoroutineMain)
        return method;
    // Start and Main are refused without an error here, because the same method is accepted when
    // the loop reaches slot 10 or 11. For the other plain slots a coroutine is a script error.
    if (slot != kScriptMethodStart && slot != kScriptMethodMain)
        LogScriptError(build, head + "can not be a coroutine.");
    return nullptr;
}

// Expects cache.methods to be sized already and filled with null, since a name without a candidate
// is skipped and its slot left as it is.
void FillNamedSlots(const BuildContext& build, const std::map<std::string, ScriptingMethodPtr>& candidates,
                    MonoScriptCache& cache)
{
    for (int slot = 0; slot < kScriptMethodSlotCount; ++slot)
    {
        // The state slots are the last ones in the enum, so this single comparison separates them.
        // They do their own lookup and ignore the candidate map.
        if (slot >= kScriptMethodOnStateEnter)
        {
            cache.methods[slot] = StateMachineSlot(build, slot);
            continue;
        }
        ScriptingMethodPtr method = Candidate(candidates, kSlotNames[slot]);
        if (method == nullptr)
            continue;
        const bool exact = slot == kScriptMethodOnRenderImage || slot == kScriptMethodOnSerializeNetworkView ||
                           slot == kScriptMethodOnNetworkInstantiate || slot == kScriptMethodOnAudioFilterRead;
        cache.methods[slot] = exact ? ExactSignatureSlot(build, slot, method) : PlainSlot(build, slot, method);
    }
}

// The script-side name of a plain parameter type; empty for the others.
const char* PlainParameterTypeName(int code)
{
    switch (code)
    {
        case kMessageParameterInt: return "int";
        case kMessageParameterBool: return "bool";
        case kMessageParameterFloat: return "float";
        default: return "";
    }
}

// Whether a method of one parameter of class `declared` may receive the message.
bool MessageParameterFits(const BuildContext& build, const MessageIdentifier& message, ScriptingClassPtr declared,
                          std::string& expectedName)
{
    const CommonScriptingClasses& c = build.common;
    const int code = message.parameterType;
    // A mismatch with the named class is not final, as the tests below may still accept the
    // parameter. The name is kept for the error text, and a later branch may replace it with a
    // more specific one.
    if (message.parameterClassName)
    {
        ScriptingClassPtr named = ScriptingClassFromName(c.engineImage, "KyvexEngine", message.parameterClassName);
        if (named && named == declared)
            return true;
        expectedName = message.parameterClassName;
    }
    if (declared == c.systemObject)
        return true;
    if (code == kMessageParameterCollision2D)
    {
        if (declared == c.collision2D)
            return true;
        expectedName = "Collision2D";
    }
    else if (code == kMessageParameterCollision)
    {
        if (declared == c.collision)
            return true;
        expectedName = "Collision";
    }
    else if (code > 0 && FindClassInfo(code))
    {
        // The test goes from the class sent to the class declared, so a parameter declared as an
        // engine base class of the sent one is accepted. A null declared class becomes -1 and
        // can't match.
        const int declaredID = declared ? GetScriptingClassIDTable().ScriptingClassToClassID(declared) : -1;
        if (declaredID > 0 && IsDerivedFrom(code, declaredID))
            return true;
        expectedName = ClassIDToName(code);
    }
    // For a message that carries a managed object, the declared class is not checked at all.
    if (code == kMessageParameterManagedObject)
        return true;
    if ((declared == c.boolean && code == kMessageParameterBool) ||
        (declared == c.int32 && code == kMessageParameterInt) ||
        (declared == c.floatSingle && code == kMessageParameterFloat))
        return true;
    // A message of a plain value names the script type it takes, so the
    // error tells what to write (OnLevelWasLoaded(int), OnApplicationPause(bool)).
    if (expectedName.empty())
        expectedName = PlainParameterTypeName(code);
    return false;
}

// Fills the slots after the named ones, using the same candidate map, so a message method is also
// the most derived one of its name. Each rejected method is logged and its slot stays null.
void FillMessageSlots(const BuildContext& build, const std::map<std::string, ScriptingMethodPtr>& candidates,
                      MonoScriptCache& cache)
{
    int count = 0;
    MessageIdentifier* const* messages = GetAllMessageIdentifiers(count);
    for (int i = 0; i < count; ++i)
    {
        const MessageIdentifier& message = *messages[i];
        // A negative ID has no place in the table, and messages not open to scripts must not bind
        // to a method that merely shares their name.
        if (message.messageID < 0 || (message.options & kScriptsMayReceive) == 0)
            continue;
        ScriptingMethodPtr method = Candidate(candidates, message.name);
        if (method == nullptr)
            continue;
        const std::string head = std::string("Script error: ") + message.name + "\n";
        const int parameters = ScriptingMethodGetArgumentCount(method);
        std::string expectedName;
        // A method without parameters is accepted for every message, even one that carries a
        // value. The slot is the message ID plus 28, so ID 3 lands in slot 31.
        if (parameters >= 2)
            LogScriptError(build, head + "The message must have 0 or 1 parameters.\n" + "The message will be ignored.");
        else if (parameters == 0)
            cache.methods[kScriptMethodSlotCount + message.messageID] = method;
        else if (message.parameterType == kMessageParameterNone)
            LogScriptError(build, head + "The message may not have any parameters.\n" + "The message will be ignored.");
        else if (MessageParameterFits(build, message, ParameterClass(method, 0), expectedName))
            cache.methods[kScriptMethodSlotCount + message.messageID] = method;
        else
            LogScriptError(build, head + "This message parameter has to be of type: " + expectedName + "\n" +
                                      "The message will be ignored.");
    }
}

// Takes the highest ID plus one rather than the number of messages, because the slots are indexed
// by ID. IDs 0, 2 and 5 need 6 slots, with 1, 3 and 4 staying null. A message with ID -1 adds
// nothing.
int EngineMessageCount()
{
    int count = 0;
    MessageIdentifier* const* messages = GetAllMessageIdentifiers(count);
    int slots = 0;
    for (int i = 0; i < count; ++i)
        slots = std::max(slots, messages[i]->messageID + 1);
    return slots;
}

// Runs only for a newly built cache, not when a registered one is reused. The callback is called
// with the script cache mutex held.
void ReportRPCMethods(const BuildContext& build)
{
    if (g_RPCRegistrationCallback == nullptr || build.common.rpc == nullptr)
        return;
    std::vector<ScriptingMethodPtr> chain;
    for (ScriptingClassPtr current = build.klass; current; current = ScriptingClassGetParent(current))
    {
        ScriptingClassGetMethods(current, chain);
        if (current == build.common.engineObject)
            break;
    }
    // Walks the full method list instead of the candidate map, so overloads and overridden base
    // methods are reported too, and a name may be passed more than once.
    for (ScriptingMethodPtr method : chain)
        if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, build.common.rpc))
            g_RPCRegistrationCallback(ScriptingMethodGetName(method));
}

// The first matching test decides: an abstract class is reported as abstract even if it is also
// generic, and both are turned away before their base class is looked at. The kind decides whether
// BuildScriptCache creates a method table.
int Classify(ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    if (klass == nullptr)
        return kScriptTypeClassMissing;
    if (ScriptingClassIsAbstract(klass))
        return kScriptTypeClassIsAbstract;
    if (ScriptingClassIsGeneric(klass))
        return kScriptTypeClassIsGeneric;
    if (common.monoBehaviour && ScriptingClassIsSubclassOf(klass, common.monoBehaviour))
        return kScriptTypeMonoBehaviour;
    if (common.scriptableObject && ScriptingClassIsSubclassOf(klass, common.scriptableObject))
        return kScriptTypeScriptableObject;
    return kScriptTypeNotInherited;
}

// The command table is stored as a void pointer, so deleting the cache does not free it; it has to
// be destroyed through its real type first. Callers must have removed the cache from the registry
// by now.
void DestroyScriptCache(MonoScriptCache* cache)
{
    DestroySerializationCommandTable(static_cast<SerializationCommandTable*>(cache->serializationCommands.load()));
    delete cache;
}
}

// Recursive because owners hold it around building and retaining, while both functions lock it
// again. The static local is created on first use, which C++ makes thread-safe.
std::recursive_mutex& GetScriptCacheMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::string ScriptCacheKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    std::string classPart = ScriptingClassGetName(klass);
    ScriptingClassPtr outermost = klass;
    // Climbs outwards and puts each outer name in front. For Inner inside Outer in namespace Game
    // of assembly Lib, the key becomes "Lib:Game:Outer+Inner".
    for (ScriptingClassPtr outer = ScriptingClassGetNestingClass(klass); outer; outer = ScriptingClassGetNestingClass(outer))
    {
        classPart = std::string(ScriptingClassGetName(outer)) + "+" + classPart;
        outermost = outer;
    }
    return std::string(ScriptingClassGetAssemblyName(klass)) + ":" + ScriptingClassGetNamespace(outermost) + ":" +
           classPart;
}

// The hash alone is the registry key, so two classes may collide; BuildScriptCache compares the
// class itself before it reuses a cache. All missing classes share one key.
uint32_t ScriptCacheKeyHash(ScriptingClassPtr klass)
{
    const std::string key = ScriptCacheKey(klass);
    return MurmurHash2A(key.data(), key.size(), kScriptMethodCacheHashSeed);
}

MonoScriptCache* BuildScriptCache(ScriptingClassPtr klass, const Object* context)
{
    // Held over both the lookup and the build. The caller must hold it as well until it has
    // retained the result, since this lock ends on return.
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    const uint32_t hash = ScriptCacheKeyHash(klass);
    MonoManager* manager = GetMonoManagerPtr();
    if (MonoScriptCache* registered = manager ? manager->FindScriptCache(hash) : nullptr)
    {
        // A registered cache of another class under the same hash is not reused.
        if (registered->scriptClass == klass)
            return registered;
    }

    auto* cache = new MonoScriptCache;
    cache->scriptClass = klass;
    cache->classNameHash = hash;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    cache->scriptType = Classify(klass, common);
    // An unusable class still gets a cache that records its kind, but its method table stays
    // empty. Code that indexes the table must check the kind or the size first.
    if (!IsValidScriptType(cache->scriptType))
        return cache;

    // The class can't be null from here on, because a null class was classified as missing and has
    // already returned.
    BuildContext build{klass, ScriptingClassGetName(klass), context ? context->GetInstanceID() : 0, common};
    // The whole table is sized and set to null before filling, as the fill functions write by
    // index and skip what they don't find.
    cache->methods.assign(kScriptMethodSlotCount + EngineMessageCount(), nullptr);
    const std::map<std::string, ScriptingMethodPtr> candidates = CandidateMethods(build);
    FillNamedSlots(build, candidates, *cache);
    // Must follow FillNamedSlots, because the thunks are made from the methods stored in slots 0
    // to 2.
    for (int slot = kScriptMethodUpdate; slot <= kScriptMethodFixedUpdate; ++slot)
        cache->frameThunks[slot] = ScriptingMethodThunkFor(cache->methods[slot]);
    FillMessageSlots(build, candidates, *cache);
    ReportRPCMethods(build);
    cache->isStateMachineBehaviour =
        common.stateMachineBehaviour && ScriptingClassIsSubclassOf(klass, common.stateMachineBehaviour);
    cache->isSharedBetweenAnimators = common.sharedBetweenAnimatorsAttribute &&
                                      ScriptingClassHasAttribute(klass, common.sharedBetweenAnimatorsAttribute);
    return cache;
}

// A new cache starts at 1 for its owner and goes to 2 here, the second being the registry's. When
// another owner builds and retains the same class, the count becomes 3. A null cache is ignored.
void RetainScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    cache->refCount.fetch_add(1);
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->RegisterScriptCache(cache);
}

// With two owners the count is 3: the first release leaves 2 and returns, the second leaves 1,
// which is the registry's, and the cache is destroyed. A cache that was built but never retained
// drops from 1 to 0 and is destroyed without touching the registry.
void ReleaseScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    // Keeps the decrement and the removal from the registry in one step, so that no build can find
    // the cache in between.
    std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
    // fetch_sub returns the value before the subtraction, hence the extra -1.
    const int left = cache->refCount.fetch_sub(1) - 1;
    if (left > 1)
        return;
    if (left == 1)
    {
        // No owner is left, only the reference retaining took for the registry.
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->UnregisterScriptCache(cache);
        cache->refCount.fetch_sub(1);
    }
    DestroyScriptCache(cache);
}

// Exactly these two kinds get a method table in BuildScriptCache; the others are negative codes
// that GetScriptTypeWarning can explain.
bool IsValidScriptType(int scriptType)
{
    return scriptType == kScriptTypeMonoBehaviour || scriptType == kScriptTypeScriptableObject;
}

// The text for a missing class does not use the name. The unclassified kind, like the two usable
// ones, gives an empty string, so an empty result alone does not prove that a class is usable.
std::string GetScriptTypeWarning(int scriptType, const std::string& className)
{
    const std::string name = className.empty() ? "Unknown" : className;
    switch (scriptType)
    {
    case kScriptTypeClassMissing: return "The referenced script on this Behaviour is missing!";
    case kScriptTypeClassIsGeneric:
        return "The class named '" + name + "' is generic. Generic MonoBehaviours are not supported!";
    case kScriptTypeClassIsAbstract: return "The class named '" + name + "' is abstract. The script class can't be abstract!";
    case kScriptTypeNotInherited:
        return "The class named '" + name + "' is not derived from MonoBehaviour or ScriptableObject!";
    default: return std::string();
    }
}

// Affects only caches built afterwards; classes whose cache already exists are not reported again.
// Passing null turns reporting off.
void SetRPCRegistrationCallback(RPCRegistrationCallback callback)
{
    g_RPCRegistrationCallback = callback;
}
