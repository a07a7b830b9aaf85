#pragma once
// The legacy animation binder: turns the text names of a clip's curves (a
// transform path below the Animation component, a class ID, an attribute
// and, for scripts, the script) into bound targets once per rebuild, so
// that a frame's evaluation only blends numbers and writes them through
// addresses and kind words.
//
// - CurvePropertyId: the identity of one animated property and its hash.
// - CurvePropertyIdSet: gives every distinct property of a rebuild one
//   dense index (open addressing, never shrinks).
// - CurveTarget: the bound record of one property, kept between frames.
// - LegacyBinder: binding one property or all of them, and writing a
//   blended float into a target.
// - SortAnimationStates: the order the component keeps its states in.
//
// Clip data comes from downloaded bundles: a path only reaches transforms
// inside the animated subtree (".." and a leading "/" bind nothing), and a
// material index or shader property ID that does not fit its field leaves
// the property unbound. A property that does not bind keeps its index with
// kind 0; nothing is logged.
//
// Threading: main thread.
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTypes.h"

class Object;
class Transform;
class AnimationState;

enum CurveTargetKind : UInt32
{
    kCurveTargetNone = 0,
    kCurveTargetPosition = 1,
    kCurveTargetRotation = 2,
    kCurveTargetScale = 3,
    kCurveTargetFloat = 5,
    kCurveTargetBool = 6,
    kCurveTargetBlendShape = 7,
    kCurveTargetGameObjectActive = 8,
    kCurveTargetMaterialReference = 9,
    kCurveTargetSpriteReference = 10,
    kCurveTargetMaterialFloat = 11,
    kCurveTargetMaterialVectorComponent = 12,
    kCurveTargetMaterialScaleOffsetComponent = 13,
};

// Channel bits of the animated transform channels.
enum AnimatedChannel : SInt32
{
    kAnimatedPosition = 1,
    kAnimatedRotation = 2,
    kAnimatedScale = 8,
};

struct CurvePropertyId
{
    const char* path = "";       // below the animated root; "" for the root itself (not copied)
    SInt32 classID = -1;
    const char* attribute = "";  // not copied
    SInt32 scriptInstanceID = 0; // the MonoScript of class 114, else 0
    UInt32 hash = 0;             // ComputeHash; 0 and 1 mark empty and deleted set entries
    SInt32 index = 0;            // dense index, given on insertion

    // ELF(path) ^ 4 ^ ELF(attribute), never below 2.
    static UInt32 ComputeHash(const char* path, const char* attribute);
    bool operator==(const CurvePropertyId& other) const;
};

// The classic ELF string hash, bytes taken as signed; 0 for "".
UInt32 ElfHash(const char* text);

class CurvePropertyIdSet
{
public:
    explicit CurvePropertyIdSet(size_t reserve = 1024);
    // The index of the stored equal entry, inserting `id` first when new.
    SInt32 Insert(const CurvePropertyId& id);
    // The index of an equal entry, -1 when absent.
    SInt32 Find(const CurvePropertyId& id) const;
    size_t Size() const { return m_Count; }
    // Every entry, in bucket order.
    template<class Visit>
    void ForEach(Visit visit) const
    {
        for (const CurvePropertyId& entry : m_Buckets)
            if (entry.hash >= 2)
                visit(entry);
    }

private:
    size_t Probe(const CurvePropertyId& id) const;
    void Grow(size_t buckets);

    std::vector<CurvePropertyId> m_Buckets;  // a power of two, at least 32
    size_t m_Count = 0;
};

struct CurveTarget
{
    SInt32 targetInstanceID = 0;  // 0 when unbound
    UInt64 target = 0;            // field address; material index for kinds 11-13
    UInt32 kind = kCurveTargetNone;  // bits 0-3 the kind, then the kind's packed values
    UInt32 stateMask = 0;         // bit k: active state k has a curve for this target
    Object* targetObject = nullptr;

    CurveTargetKind Kind() const { return CurveTargetKind(kind & 0xF); }
    // Kind 7: the blend-shape channel.
    UInt32 BlendShapeChannel() const { return kind >> 4; }
    // Kinds 11-13: the shader property and its component (0-3).
    SInt32 PropertyID() const { return SInt32((kind >> 4) & 0xFFFFFF); }
    int Component() const { return int((kind >> 28) & 3); }
};

namespace LegacyBinder
{
// Binds one property on `targetObject` (of `classID`): true with `target`
// and `kindWord` set when bound. Unbound: both 0, except after a material
// index without a following ".", where they are left as they were.
bool BindPropertyId(SInt32 classID, Object& targetObject, const char* attribute, SInt32 scriptInstanceID,
                    UInt64& target, UInt32& kindWord);

// Sizes `targets` to the set and binds each entry against the hierarchy
// below `root`; fills the top-most animated transforms and the channel mask.
void BindAllPropertyIds(const CurvePropertyIdSet& set, Transform& root, std::vector<CurveTarget>& targets,
                        std::vector<Transform*>& animatedRoots, SInt32& channelMask);

// Whether a shader property ID fits the 24 bits a material kind word holds.
bool FitsPropertyID(SInt32 propertyID);

// Writes a blended value into a float-valued target; false when nothing
// was written (material slot out of range, no material, transform kinds).
bool WriteFloat(const CurveTarget& target, float value);
} // namespace LegacyBinder

// Higher layer first; within a layer by name in descending byte order, a
// name before any name that is a prefix of it.
void SortAnimationStates(std::vector<AnimationState*>& states);
