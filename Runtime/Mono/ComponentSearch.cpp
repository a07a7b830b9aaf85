/*
 * Finds components by managed type and returns them as managed wrappers. A request's type is first
 * resolved, through a small cache on each thread, to a class ID and a class handle; a Walk then
 * visits game objects and collects native pointers, and wrappers are made only once the walk is
 * over. The result leaves as a single wrapper, a filled list or a new array.
 * GetComponentByTypeFastPath skips the walk for engine classes and otherwise builds a request for
 * the same search.
 */
#include "Runtime/Mono/ComponentSearch.h"

#include <cstdint>
#include <vector>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// What a search matches: an engine class (classID >= 0) or a script class.
struct SearchType
{
    int classID = -1;
    // Set for engine classes as well, because a typed result array takes its element class from
    // here.
    ScriptingClassPtr scriptClass = nullptr;
};

SearchType ResolveUncached(ScriptingClassPtr klass)
{
    SearchType resolved;
    resolved.scriptClass = klass;
    resolved.classID = GetScriptingClassIDTable().ScriptingClassToClassID(klass);
    return resolved;
}

// Types already resolved, by runtime type, one small table per thread: a
// script asks for the same few types every frame, and asking the runtime
// for the class costs more than the search itself. A rebuilt class-ID table
// (new generation) makes every entry stale.
struct CachedSearchType
{
    ScriptingTypePtr type = nullptr;
    unsigned generation = 0;
    SearchType resolved;
};
// The slot is picked by masking with size - 1, which reaches every slot only when the size is a
// power of two.
constexpr size_t kSearchTypeCacheSize = 64;  // entries; a power of two
thread_local CachedSearchType t_SearchTypes[kSearchTypeCacheSize];

// The cache's miss path, out of line so that a hit (every call of a frame
// but the first) saves no registers for it.
__attribute__((noinline)) SearchType ResolveAndCache(ScriptingObjectPtr type, ScriptingTypePtr handle,
                                                      CachedSearchType& entry, unsigned generation)
{
    // A null handle is never stored: an unused entry also has a null type, so the two could not be
    // told apart.
    if (handle == nullptr)
        return ResolveUncached(ScriptingClassFromSystemType(type));
    entry = {handle, generation, ResolveUncached(ScriptingClassFromType(handle))};
    return entry.resolved;
}

inline SearchType ResolveComponentSearchType(ScriptingObjectPtr type)
{
    ScriptingTypePtr handle = ScriptingSystemTypeHandle(type);
    const unsigned generation = GetScriptingClassIDTable().GetGeneration();
    // The shift drops the low four bits, which aligned pointers tend to share. Handle 0x1230 gives
    // 0x123, and masking with 63 leaves slot 35. Handle 0x1630 lands in slot 35 too, so the two
    // replace each other; that costs a new lookup but never gives a wrong result, as the full
    // handle is compared next.
    CachedSearchType& entry = t_SearchTypes[(reinterpret_cast<uintptr_t>(handle) >> 4) & (kSearchTypeCacheSize - 1)];
    if (handle == nullptr || entry.type != handle || entry.generation != generation)
        return ResolveAndCache(type, handle, entry, generation);
    return entry.resolved;
}

bool Matches(Kyvex::GameObject& gameObject, int index, const SearchType& type)
{
    const int classID = gameObject.GetComponentClassIDAtIndex(index);
    if (type.classID >= 0)
        return IsDerivedFrom(classID, type.classID);
    // This test also guards the cast below, which is valid only for script components.
    if (classID != kClassID_MonoBehaviour)
        return false;
    ScriptingClassPtr klass = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(index)).GetClass();
    // A script component without a class matches nothing.
    return klass != nullptr && ScriptingClassIsSubclassOf(klass, type.scriptClass);
}

// The walk: appends matches of one game object; true when the search is over.
struct Walk
{
    // Held by reference, so the resolved type must outlive the walk.
    const SearchType& type;
    bool includeInactive;
    bool firstOnly;
    std::vector<Kyvex::Component*> found;

    // False means "keep going", also for an inactive game object that was skipped. Its children
    // are therefore still visited, and each is judged by its own active state.
    bool Visit(Kyvex::GameObject& gameObject)
    {
        if (!includeInactive && !gameObject.IsActive())
            return false;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!Matches(gameObject, i, type))
                continue;
            // Reserving at the first match keeps a search that finds nothing free of allocations.
            if (found.empty())
                found.reserve(10);
            found.push_back(&gameObject.GetComponentAtIndex(i));
            if (firstOnly)
                return true;
        }
        return false;
    }

    bool VisitChildren(Transform& transform)
    {
        if (Visit(*transform.GetGameObject()))
            return true;
        for (Transform* child : transform.GetChildren())
            if (VisitChildren(*child))
                return true;
        return false;
    }

    void VisitParents(Transform& transform)
    {
        for (Transform* t = &transform; t != nullptr; t = t->GetParent())
            if (Visit(*t->GetGameObject()))
                return;
    }
};

Transform* TransformOf(Kyvex::GameObject& gameObject)
{
    // A game object without components has no transform, and the caller then searches that object
    // alone.
    return gameObject.GetComponentCount() > 0 ? gameObject.QueryComponent<Transform>() : nullptr;
}

// The list's _items/_size/_version fields, looked up by name once per list class.
struct ListFields
{
    ScriptingClassPtr listClass = nullptr;
    int items = 0, size = 0, version = 0;
};

const ListFields& ListFieldsOf(ScriptingClassPtr listClass)
{
    // One set of offsets serves the whole process and is overwritten when another list class comes
    // along, so use the returned reference before the next call. Being shared without a lock, it
    // relies on the main-thread rule.
    static ListFields fields;
    if (fields.listClass != listClass)
    {
        fields.listClass = listClass;
        fields.items = ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(listClass, "_items"));
        fields.size = ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(listClass, "_size"));
        fields.version = ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(listClass, "_version"));
    }
    return fields;
}

// Writes the wrappers into the list. A grown items array takes the element
// class of the list's own items array, so that a List<IFoo> keeps accepting
// every IFoo afterwards.
void FillList(ScriptingObjectPtr list, const std::vector<ScriptingObjectPtr>& wrappers)
{
    const ListFields& fields = ListFieldsOf(ScriptingObjectGetClass(list));
    char* base = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items = *reinterpret_cast<ScriptingArrayPtr*>(base + fields.items);
    const uint32_t count = uint32_t(wrappers.size());
    // An array that is long enough is reused, and the list keeps its capacity.
    if (ScriptingArrayLength(items) < count)
    {
        ScriptingClassPtr element = ScriptingClassGetElementClass(ScriptingObjectGetClass(items));
        items = ScriptingArrayNew(element, sizeof(void*), int(count));
        ScriptingObjectSetFieldObject(list, fields.items, items);
    }
    const uint32_t length = ScriptingArrayLength(items);
    // Runs over the full length, not just the count, so that old references are not kept alive.
    // With 3 results in an array of 8, slots 0 to 2 are written, 3 to 7 become null and the size
    // becomes 3. The version step that follows makes enumerators already running over the list
    // throw on their next move.
    for (uint32_t i = 0; i < length; ++i)
        ScriptingArraySetObject(items, i, i < count ? wrappers[i] : nullptr);
    *reinterpret_cast<int32_t*>(base + fields.size) = int32_t(count);
    *reinterpret_cast<int32_t*>(base + fields.version) += 1;
}
}

ScriptingObjectPtr FindComponentsOfManagedType(const ComponentSearchRequest& request)
{
    if (request.type == nullptr)
        ScriptingRaiseArgumentException("Type cannot be null.");
    const SearchType type = ResolveComponentSearchType(request.type);
    Walk walk{type, request.includeInactive, request.firstOnly, {}};
    if (request.gameObject != nullptr)
    {
        Transform* transform = TransformOf(*request.gameObject);
        if (!request.recursive || transform == nullptr)
            walk.Visit(*request.gameObject);
        else if (request.direction == kSearchParents)
            walk.VisitParents(*transform);
        else if (request.direction == kSearchChildren)
            walk.VisitChildren(*transform);
    }
    // Tested before the list, so a first-only request leaves resultList untouched.
    if (request.firstOnly)
        return walk.found.empty() ? nullptr : ScriptingWrapperFor(walk.found.front());

    std::vector<ScriptingObjectPtr> wrappers;
    wrappers.reserve(walk.found.size());
    for (Kyvex::Component* component : walk.found)
        wrappers.push_back(ScriptingWrapperFor(component));
    if (request.resultList != nullptr)
    {
        FillList(request.resultList, wrappers);
        return nullptr;
    }
    ScriptingClassPtr element = request.arrayOfSearchType ? type.scriptClass : GetCommonScriptingClasses().component;
    return ScriptingArrayFromObjects(wrappers.data(), wrappers.size(), element);
}

ScriptingObjectPtr GetComponentByTypeFastPath(Kyvex::GameObject& gameObject, ScriptingObjectPtr type)
{
    // A null type falls through to the search, which raises the exception for it.
    if (type != nullptr)
    {
        const SearchType resolved = ResolveComponentSearchType(type);
        if (resolved.classID >= 0)
            return ScriptingWrapperFor(gameObject.QueryComponentOfClass(resolved.classID));
    }
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.firstOnly = true;
    // The query looks at this one game object whether it is active or not.
    request.includeInactive = true;
    request.arrayOfSearchType = true;
    return FindComponentsOfManagedType(request);
}
