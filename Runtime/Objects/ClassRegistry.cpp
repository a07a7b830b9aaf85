/*
 * Keeps class records in a map by ID, mirrored by an array for IDs inside the class-ID space and
 * by a map from name to ID. InitializeClassRegistry runs the register callbacks, then turns the
 * base chains into the bit table behind IsDerivedFrom. The other callback kinds run as separate
 * passes over the same callbacks table. CleanupClassRegistry deletes the records and empties the
 * lookups, so no ClassInfo pointer may be used after it.
 */
#include "Runtime/Objects/ClassRegistry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "Runtime/Objects/ObjectLog.h"

const uint32_t* gDerivedClassWords = nullptr;

namespace
{
// Orders names by their text; the default comparison would order pointer addresses and miss an
// equal name stored elsewhere.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct ClassCallbacks
{
    ClassCallback registerClass = nullptr;
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
};

struct Registry
{
    std::map<int, ClassInfo*> classes;
    std::map<const char*, int, CStringLess> names;
    std::vector<ClassCallbacks>* callbacks = nullptr;  // created on first use
    std::vector<uint32_t> registered;                  // kClassIDCount bits
    std::vector<uint32_t> derived;                     // kClassIDCount^2 bits
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// The registered classes inside the class-ID space by ID, read by every
// object creation; IDs outside it are found in the registry's map only.
const ClassInfo* gClassesByID[kClassIDCount] = {};


void SetBit(std::vector<uint32_t>& bits, size_t index)
{
    // Index 70 lands in word 2 (70 >> 5), bit 6 (70 & 31), the same layout IsDerivedFrom reads.
    bits[index >> 5] |= 1u << (index & 31);
}

bool IsValidClassID(int classID)
{
    return classID >= 0 && classID < kClassIDCount;
}

// Runs one kind of callback in ascending ID order, skipping empty slots. A class entered during
// the pass is still reached if its ID lies above the current one, but not if it lies below.
template<class Select>
void CallEachCallback(Select select)
{
    std::vector<ClassCallbacks>* table = GetRegistry().callbacks;
    if (!table)
        return;
    // A callback may register more classes and grow the table: re-read size.
    for (size_t i = 0; i < table->size(); ++i)
    {
        // Copied out before the call, because a callback that grows the table can move its
        // entries.
        ClassCallback callback = select((*table)[i]);
        if (callback)
            callback();
    }
}
}

const ClassInfo* RegisterClassInfo(int classID, int baseClassID, const char* name, int size,
                                   ObjectFactory factory, bool isAbstract)
{
    Registry& registry = GetRegistry();
    auto found = registry.classes.find(classID);
    // The first registration wins: a repeat returns the existing record and ignores the new
    // arguments.
    if (found != registry.classes.end())
        return found->second;

    // The base is looked up once, here, so it has to be registered already; otherwise `base` stays
    // null and ancestor walks end at this class.
    ClassInfo* info = new ClassInfo{FindClassInfo(baseClassID), factory, classID, name, size, isAbstract};
    registry.classes[classID] = info;
    registry.names[name] = classID;
    if (IsValidClassID(classID))
        gClassesByID[classID] = info;
    return info;
}

const ClassInfo* FindClassInfo(int classID)
{
    // Inside the space the array alone decides, and a null slot means unregistered.
    if (IsValidClassID(classID))
        return gClassesByID[classID];
    const auto& classes = GetRegistry().classes;
    auto found = classes.find(classID);
    return found == classes.end() ? nullptr : found->second;
}

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup)
{
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        registry.callbacks = new std::vector<ClassCallbacks>();
    std::vector<ClassCallbacks>& table = *registry.callbacks;
    // Entries are indexed by class ID: entering ID 5 in an empty table makes six slots, with 0 to
    // 4 left without callbacks.
    if (table.size() < size_t(classID) + 1)
        table.resize(size_t(classID) + 1);

    ClassCallbacks& entry = table[classID];
    if (entry.registerClass || entry.initialize || entry.postInitialize || entry.cleanup)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ObjectLogError(buffer);
    }
    entry = ClassCallbacks{registerClass, initialize, postInitialize, cleanup};
}

const char* ClassIDToName(int classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    return info ? info->name : "";
}

int ClassNameToID(const char* name)
{
    const auto& names = GetRegistry().names;
    auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
}

int GetBaseClassID(int classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    return info && info->base ? info->base->classID : 0;
}

// Adds to `out` without clearing it. Matching goes through the derivation table, so nothing is
// found before InitializeClassRegistry has built it.
void FindAllDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyConcrete)
{
    for (const auto& [classID, info] : GetRegistry().classes)
    {
        if (IsDerivedFrom(classID, baseClassID) && !(onlyConcrete && info->isAbstract))
            out.push_back(classID);
    }
}

void InitializeClassRegistry()
{
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        return;
    // Has to come first: these callbacks can still add to the class map that the loop below reads.
    CallEachCallback([](const ClassCallbacks& c) { return c.registerClass; });

    const size_t bitCount = size_t(kClassIDCount) * kClassIDCount;
    // Rounds up to whole words: 33 bits would need (33 + 31) / 32 = 2.
    registry.derived.assign((bitCount + 31) / 32, 0u);
    registry.registered.assign((kClassIDCount + 31) / 32, 0u);

    for (const auto& [classID, info] : registry.classes)
    {
        if (!IsValidClassID(classID))
        {
            ObjectLogError(ObjectFormat("ClassID: %d is outside the class-ID space.", classID));
            continue;
        }
        SetBit(registry.registered, classID);
        // Starts at the class itself, so a class counts as derived from itself. With C based on B
        // and B on A, row C gets the bits for C, B and A.
        for (const ClassInfo* ancestor = info; ancestor; ancestor = ancestor->base)
        {
            if (IsValidClassID(ancestor->classID))
                SetBit(registry.derived, size_t(classID) * kClassIDCount + ancestor->classID);
        }
    }
    // Published once the bits are set; the vector must not be resized while this pointer is in
    // use.
    gDerivedClassWords = registry.derived.data();
}

void CallClassInitCallbacks()
{
    CallEachCallback([](const ClassCallbacks& c) { return c.initialize; });
}

void CallClassPostInitCallbacks()
{
    CallEachCallback([](const ClassCallbacks& c) { return c.postInitialize; });
}

void CallClassCleanupCallbacks()
{
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        return;
    CallEachCallback([](const ClassCallbacks& c) { return c.cleanup; });
    delete registry.callbacks;
    // Null again, so a second cleanup returns at once and a later RegisterClassCallbacks starts a
    // new table.
    registry.callbacks = nullptr;
}

void CleanupClassRegistry()
{
    Registry& registry = GetRegistry();
    // Reset before the vector it points into is cleared; from here on IsDerivedFrom answers false.
    gDerivedClassWords = nullptr;
    for (auto& entry : registry.classes)
        delete entry.second;
    registry.classes.clear();
    // The array holds the same pointers that were just deleted; left in place, FindClassInfo would
    // return freed records.
    std::fill(std::begin(gClassesByID), std::end(gClassesByID), nullptr);
    registry.names.clear();
    registry.derived.clear();
    registry.registered.clear();
}
