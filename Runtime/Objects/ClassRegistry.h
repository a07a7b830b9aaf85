#pragma once
// The class registry: class ID -> name, base class, instance size and
// factory, plus a derivation bit table that answers "does class i derive
// from class j" with one bit read.
//
// Threading: written only during start-up on the main thread
// (RegisterAllClasses, InitializeClassRegistry); read-only and lock-free
// afterwards. The registry owns every ClassInfo until CleanupClassRegistry.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectMemory.h"

class Object;

// Makes a new instance with the given memory label and creation mode;
// abstract classes register a factory that returns null.
typedef Object* (*ObjectFactory)(MemLabelIdentifier label, int mode);
typedef void (*ClassCallback)();

struct ClassInfo
{
    const ClassInfo* base;   // null only for a class whose base is not registered (Object)
    ObjectFactory factory;   // null for Object
    int classID;
    const char* name;        // static text, not copied
    int size;                // instance size in bytes
    bool isAbstract;
};

const ClassInfo* RegisterClassInfo(int classID, int baseClassID, const char* name, int size,
                                   ObjectFactory factory, bool isAbstract);
const ClassInfo* FindClassInfo(int classID);

// Enters the four per-class callbacks; a second entry for one ID is
// reported and overwrites the first.
void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup);

const char* ClassIDToName(int classID);          // "" when unknown
int ClassNameToID(const char* name);             // -1 when unknown; exact, case-sensitive
int GetBaseClassID(int classID);                 // 0 when there is no registered base

// The derivation table: bit classID x kClassIDCount + baseClassID is set
// when classID is baseClassID or derives from it; null until
// InitializeClassRegistry has built it.
extern const uint32_t* gDerivedClassWords;

// True when classID is baseClassID or derives from it. Unregistered or
// out-of-range IDs (stored files may carry any 16-bit number) answer false.
// Inline: loading asks it several times per object.
inline bool IsDerivedFrom(int classID, int baseClassID)
{
    if (!gDerivedClassWords || unsigned(classID) >= unsigned(kClassIDCount) ||
        unsigned(baseClassID) >= unsigned(kClassIDCount))
        return false;
    const size_t bit = size_t(classID) * kClassIDCount + size_t(baseClassID);
    return (gDerivedClassWords[bit >> 5] >> (bit & 31)) & 1u;
}

// Remembers, per class ID, a small answer (-127..127) worked out by
// workOut(classID) on first use, for loops over many objects of few classes.
// IDs outside the class space are worked out at every call. Lives on the
// caller's stack for one loop.
template<class WorkOut>
class PerClassAnswers
{
public:
    explicit PerClassAnswers(WorkOut workOut) : m_WorkOut(workOut)
    {
        std::memset(m_Answers, kNotWorkedOut, sizeof(m_Answers));
    }
    int operator()(int classID)
    {
        if (unsigned(classID) >= unsigned(kClassIDCount))
            return m_WorkOut(classID);
        int8_t& answer = m_Answers[classID];
        if (answer == kNotWorkedOut)
            answer = int8_t(m_WorkOut(classID));
        return answer;
    }

private:
    static constexpr int8_t kNotWorkedOut = INT8_MIN;
    WorkOut m_WorkOut;
    int8_t m_Answers[kClassIDCount];
};

// Appends, in ascending ID order, every registered class that is
// baseClassID or derives from it.
void FindAllDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyConcrete);

// Calls every register callback in class-ID order, then builds the
// registered-class set and the derivation table.
void InitializeClassRegistry();

void CallClassInitCallbacks();
void CallClassPostInitCallbacks();
// Runs the clean-up callbacks, then frees the callbacks table.
void CallClassCleanupCallbacks();

// Frees the class map, name map and tables (engine shutdown).
void CleanupClassRegistry();

// The classes of the object model itself (Object, EditorExtension,
// Component, GameObject, Behaviour); part of RegisterAllClasses.
void RegisterObjectModelClasses();
