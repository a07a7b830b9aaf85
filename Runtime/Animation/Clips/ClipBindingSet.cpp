/*
 * Merges the bindings of several clips into one set of value slots and records, per clip, which of
 * its curves feeds which slot. Build gathers the distinct bindings in a sorted map, marks those
 * that stay constant, numbers the slots, fills the clips' curve maps and then the shared value
 * array; BuildForController adds one mask per layer on top. Curve numbers are not stored in
 * bindings: they follow from adding up CurveCountOf in binding order, so each walk over a clip's
 * bindings must count alike. Everything handed out comes from the caller's allocator and goes back
 * through Destroy with that same allocator.
 */
#include "Runtime/Animation/Clips/ClipBindingSet.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Animation/Runtime/Allocators.h"

using namespace torvane;

namespace
{
constexpr UInt16 kTransformClassID = 4;
constexpr UInt16 kAnimatorClassID = 95;
constexpr int kRootMotionValueCount = 7;        // motion T.x .. Q.w lead the muscle values

bool IsTransform(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID && !binding.isPPtrCurve;
}

// How many clip curves the binding takes.
UInt32 CurveCountOf(const GenericBinding& binding)
{
    // The running sum of these counts gives a binding's first curve: position, rotation and a
    // float start at curves 0, 3 and 7 and take 8 in all. A changed count shifts the curves of the
    // bindings after it.
    if (!IsTransform(binding))
        return 1;
    switch (binding.attribute)
    {
    case kTransformAttributePosition:
    case kTransformAttributeScale: return 3;
    case kTransformAttributeRotation: return 4;
    default: return 1;
    }
}

bool HasTransformSlot(const GenericBinding& binding)
{
    // Relies on position, rotation and scale being the consecutive attributes 1, 2 and 3. A
    // transform binding with another attribute is still listed and counted, but gets no value
    // slot.
    return IsTransform(binding) && binding.attribute >= kTransformAttributePosition &&
           binding.attribute <= kTransformAttributeScale;
}

bool IsUnlistedAnimatorCurve(const GenericBinding& binding)
{
    // Such a curve keeps slot -1 and stays out of the float list, yet its curve still counts when
    // later bindings are numbered.
    return binding.classID == kAnimatorClassID && binding.customType == kAnimatorNoSlotCustomType &&
           !binding.isPPtrCurve;
}

struct BindingOrder
{
    // The map treats two bindings as the same when neither sorts before the other, so
    // GenericBindingOrder also decides which bindings of different clips share a slot.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const { return GenericBindingOrder(a, b); }
};

// What the clips say of one distinct binding.
struct BindingState
{
    // Also set when clips hold different constants, since one stored value could then not serve
    // them all.
    bool animated = false;
    float constant[4] = {};  // the values of a constant transform binding
    SInt32 slot = -1;        // index within its kind; -1 without one
};

// A clip that takes part: present, with a muscle clip whose curves its
// bindings fit and whose curve numbers stay below the 16-bit "none".
const ClipMuscleConstant* UsableMuscleClip(const AnimationClip* clip)
{
    const ClipMuscleConstant* muscle = clip ? clip->GetRuntimeMuscleClip() : nullptr;
    if (muscle == nullptr || muscle->m_Clip.IsNull())
        return nullptr;
    // Build narrows curve numbers to 16 bits. Because the bindings must fit within this count, and
    // the count lies below kNoClipCurve, no real curve number can be mistaken for "none".
    const UInt64 curves = muscle->m_Clip->GetCurveCount();
    if (curves >= kNoClipCurve)
        return nullptr;
    // Summed in 64 bits so that a long binding list cannot wrap round and seem to fit. Fewer bound
    // curves than the clip holds is accepted.
    UInt64 needed = 0;
    for (const GenericBinding& binding : clip->m_ClipBindingConstant.genericBindings)
        needed += CurveCountOf(binding);
    return needed <= curves ? muscle : nullptr;
}

template<class T>
T* CopyToAllocator(const std::vector<T>& values, memory::Allocator& allocator)
{
    // Null stands both for an empty list and for a failed allocation; the caller tells them apart
    // by the list's size.
    if (values.empty())
        return nullptr;
    T* copy = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T)));
    if (copy != nullptr)
        std::uninitialized_copy(values.begin(), values.end(), copy);
    return copy;
}

UInt16* NewCurveMap(UInt32 count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    UInt16* map = static_cast<UInt16*>(allocator.Allocate(count * sizeof(UInt16), alignof(UInt16)));
    // Slots start as "none", so one whose binding this clip lacks stays marked as having no curve.
    if (map != nullptr)
        std::fill_n(map, count, kNoClipCurve);
    return map;
}

struct SlotCounts
{
    // Serves as the next free slot of each kind while slots are handed out, and afterwards as the
    // length of the curve maps.
    UInt32 positions = 0, rotations = 0, scales = 0, floats = 0, ints = 0;
};

// The value kind and the per-kind map of a binding that has a slot.
UInt32 ValueKindOf(const GenericBinding& binding)
{
    // A transform attribute other than position or rotation comes out as scale, so callers must
    // first know that the binding has a slot.
    if (IsTransform(binding))
        return binding.attribute == kTransformAttributePosition ? kPositionType
               : binding.attribute == kTransformAttributeRotation ? kQuaternionType
                                                                  : kScaleType;
    return binding.isPPtrCurve ? kInt32Type : kFloatType;
}

UInt16* MapOf(AnimationClipSetEntry& entry, UInt32 kind)
{
    switch (kind)
    {
    case kPositionType: return entry.positionCurves;
    case kQuaternionType: return entry.rotationCurves;
    case kScaleType: return entry.scaleCurves;
    case kInt32Type: return entry.intCurves;
    default: return entry.floatCurves;
    }
}

// One value mask per layer: everything without a skeleton mask; with one,
// every float and the other values whose path some element of weight
// above 0 names (an ID of 0 with any such element).
bool BuildLayerMasks(ClipBindingSet& set, const ControllerConstant& constant, memory::Allocator& allocator)
{
    const ValueArrayConstant& values = *set.clipSet->values;
    for (UInt32 layer = 0; layer < set.clipSet->layerCount; ++layer)
    {
        ValueArrayMask* mask = CreateValueArrayMask(values, allocator);
        if (mask == nullptr)
            return false;
        set.clipSet->layerMasks[layer] = mask;
        const LayerConstant* layerConstant = constant.m_LayerArray[layer].Get();
        const SkeletonMask* skeleton = layerConstant ? layerConstant->m_SkeletonMask.Get() : nullptr;
        if (skeleton == nullptr || skeleton->m_Data.empty())
        {
            // Without a skeleton mask, or with an empty one, the layer affects all values.
            SetValueArrayMask(*mask, true);
            continue;
        }
        std::fill(mask->m_FloatValues.begin(), mask->m_FloatValues.end(), true);
        // Values with ID 0 have no path hash to match, so they are enabled as soon as one element
        // has weight. If all weights are 0, only the floats stay on.
        bool anyWeighted = false;
        for (const SkeletonMaskElement& element : skeleton->m_Data)
            anyWeighted = anyWeighted || element.m_Weight > 0.0f;
        for (const ValueConstant& value : values.m_ValueArray)
        {
            bool enabled = value.m_ID == 0 && anyWeighted;
            for (const SkeletonMaskElement& element : skeleton->m_Data)
                enabled = enabled || (element.m_Weight > 0.0f && element.m_PathHash == value.m_ID);
            // m_Index is the slot within the value's own kind, not its place in the value array,
            // so it indexes the mask array of that kind.
            switch (value.m_Type)
            {
            case kInt32Type: mask->m_IntValues[value.m_Index] = enabled; break;
            case kPositionType: mask->m_PositionValues[value.m_Index] = enabled; break;
            case kQuaternionType: mask->m_QuaternionValues[value.m_Index] = enabled; break;
            case kScaleType: mask->m_ScaleValues[value.m_Index] = enabled; break;
            default: break;
            }
        }
    }
    return true;
}
} // namespace

bool GenericBindingOrder(const GenericBinding& a, const GenericBinding& b)
{
    // Transforms sort by attribute before path: all positions, then rotations, then scales, each
    // by path. Script and custom type play no part between two transforms.
    if (a.classID == kTransformClassID && b.classID == kTransformClassID)
        return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
    // Mapping Transform to -1 puts it before every other class; by its number 4 it would come
    // after class 1. The signed 32-bit type is needed because class IDs are unsigned 16-bit.
    const SInt32 classA = a.classID == kTransformClassID ? -1 : SInt32(a.classID);
    const SInt32 classB = b.classID == kTransformClassID ? -1 : SInt32(b.classID);
    if (classA != classB)
        return classA < classB;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    // The last key. Equal bindings give false both ways, as a sorted map's ordering requires.
    return a.attribute < b.attribute;
}

// Entry j belongs to clips[j], and a null or unusable clip keeps its entry so that indices still
// match. Returns null when an allocation fails, after giving back what was built.
ClipBindingSet* ClipBindingSet::Build(const std::vector<const AnimationClip*>& clips, UInt32 layerCount,
                                      const ValueArrayConstant* parameters, memory::Allocator& allocator)
{
    const UInt32 clipCount = UInt32(clips.size());
    const UInt32 parameterCount = parameters ? parameters->m_ValueArray.size() : 0;
    ClipBindingSet* set = memory::NewRecord<ClipBindingSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->clipSet = CreateAnimationClipSet(clipCount, layerCount, parameterCount, allocator);
    if (set->clipSet == nullptr)
    {
        Destroy(set, allocator);
        return nullptr;
    }
    AnimationClipSet& clipSet = *set->clipSet;
    clipSet.integerConstant = 4;

    // 1-2: the clips that take part and the distinct bindings of them all.
    std::vector<const ClipMuscleConstant*> muscles(clipCount, nullptr);
    std::map<GenericBinding, BindingState, BindingOrder> distinct;
    for (UInt32 j = 0; j < clipCount; ++j)
    {
        clipSet.entries[j].clip = clips[j];
        const ClipMuscleConstant* muscle = UsableMuscleClip(clips[j]);
        muscles[j] = muscle;
        if (muscle == nullptr)
            continue;
        // An index of -1 means the clip has no curve for that value. One clip with one such curve
        // sets the flag for the whole set.
        for (int k = 0; k < kRootMotionValueCount; ++k)
            clipSet.hasRootMotionCurves |= muscle->m_IndexArray[size_t(k)] != -1 ? 1u : 0u;
        // Points into the clip's own array without copying it, so the clip must outlive the set
        // and leave that array in place.
        clipSet.entries[j].objectReferenceMapping = &clips[j]->m_ClipBindingConstant.pptrCurveMapping;
        const Clip& compiled = *muscle->m_Clip;
        // Curves are numbered streamed first, then dense, then constant. With 10 streamed and 5
        // dense curves, constants start at 15, and a rotation starting at curve 18 reads constant
        // data 3 to 6.
        const UInt32 firstConstant = compiled.m_StreamedClip.curveCount + compiled.m_DenseClip.m_CurveCount;
        UInt32 curve = 0;
        for (const GenericBinding& binding : clips[j]->m_ClipBindingConstant.genericBindings)
        {
            const UInt32 count = CurveCountOf(binding);
            // Only transforms can count as constant; a float or object-reference binding is
            // treated as animated even if its curve is stored as a constant.
            const bool constant = IsTransform(binding) && curve >= firstConstant;
            float values[4] = {};
            if (constant)
                std::copy_n(compiled.m_ConstantClip.data.begin() + (curve - firstConstant), count, values);
            auto [it, inserted] = distinct.try_emplace(binding);
            // The first clip sets the state and later ones can only turn it to animated. Two clips
            // holding position (0, 1, 0) leave it constant; a third with (0, 2, 0) makes it
            // animated. The comparison is by bytes, so 0 and -0 differ. A clip without the binding
            // changes nothing.
            BindingState& state = it->second;
            if (inserted)
            {
                state.animated = !constant;
                std::copy_n(values, 4, state.constant);
            }
            else if (!constant || std::memcmp(values, state.constant, count * sizeof(float)) != 0)
                state.animated = true;
            curve += count;
        }
    }

    // 3: slots, animated bindings first, in set order.
    std::vector<GenericBinding> floats, objectReferences;
    std::vector<TransformBinding> transforms;
    std::vector<float> constantValues;
    std::vector<ValueConstant> transformValues;
    SlotCounts counts;
    // Two passes over the same map put animated bindings ahead of constant ones while keeping the
    // map's order within each group.
    for (bool animatedPass : {true, false})
    {
        for (auto& [binding, state] : distinct)
        {
            if (state.animated != animatedPass)
                continue;
            if (IsTransform(binding))
            {
                transforms.push_back({binding.path, binding.attribute});
                // Overwritten at each animated transform, so it ends as the length of the animated
                // front part of the list. The constant transforms follow, with their values packed
                // in the same order, 3 or 4 floats for a position, scale or rotation.
                if (state.animated)
                    set->animatedTransformCount = UInt32(transforms.size());
                else
                    constantValues.insert(constantValues.end(), state.constant, state.constant + CurveCountOf(binding));
                if (!HasTransformSlot(binding))
                    continue;
                const UInt32 kind = ValueKindOf(binding);
                UInt32& next = kind == kPositionType ? counts.positions
                               : kind == kQuaternionType ? counts.rotations
                                                         : counts.scales;
                // Each kind counts from 0. Two animated positions and a constant one get slots 0,
                // 1 and 2, whatever the rotations use.
                state.slot = SInt32(next++);
                transformValues.push_back({binding.path, 0, kind, UInt32(state.slot)});
            }
            else if (binding.isPPtrCurve)
            {
                state.slot = SInt32(counts.ints++);
                objectReferences.push_back(binding);
            }
            else if (!IsUnlistedAnimatorCurve(binding))
            {
                state.slot = SInt32(counts.floats++);
                floats.push_back(binding);
            }
        }
    }

    // 4: per clip, its curve of every slot and the curves to evaluate.
    bool built = true;
    for (UInt32 j = 0; built && j < clipCount; ++j)
    {
        if (muscles[j] == nullptr)
            continue;
        AnimationClipSetEntry& entry = clipSet.entries[j];
        entry.positionCurves = NewCurveMap(counts.positions, allocator);
        entry.rotationCurves = NewCurveMap(counts.rotations, allocator);
        entry.scaleCurves = NewCurveMap(counts.scales, allocator);
        entry.floatCurves = NewCurveMap(counts.floats, allocator);
        entry.intCurves = NewCurveMap(counts.ints, allocator);
        // A null map is a failure only when its kind has slots.
        built = (entry.positionCurves || !counts.positions) && (entry.rotationCurves || !counts.rotations) &&
                (entry.scaleCurves || !counts.scales) && (entry.floatCurves || !counts.floats) &&
                (entry.intCurves || !counts.ints);
        UInt32 curve = 0;
        UInt32 evaluated = 0;
        for (const GenericBinding& binding : clips[j]->m_ClipBindingConstant.genericBindings)
        {
            // Cannot miss: the first walk entered every binding of the clips that take part.
            const BindingState& state = distinct.at(binding);
            if (built && state.slot >= 0)
                MapOf(entry, ValueKindOf(binding))[state.slot] = UInt16(curve);
            curve += CurveCountOf(binding);
            // Ends just past the last binding animated anywhere in the set, which also covers
            // constant curves lying before it. With a position on curves 0 to 2 and a rotation on
            // 3 to 6, the count is 3 if the rotation is constant throughout, and 7 if another clip
            // animates it.
            if (state.animated)
                evaluated = curve;
        }
        // Curves the muscle index array uses must be evaluated too: index 9 raises the count to at
        // least 10, while -1 gives 0 and changes nothing. Signed 64-bit arithmetic keeps -1 from
        // becoming a huge number.
        for (SInt32 index : muscles[j]->m_IndexArray.m_Data)
            evaluated = std::max<SInt64>(evaluated, SInt64(index) + 1);
        entry.curveCount = evaluated;
    }

    // 5: the value slots: floats, object references, then transforms.
    const UInt32 valueCount = UInt32(floats.size() + objectReferences.size() + transformValues.size());
    clipSet.values = built ? CreateValueArrayConstant(kFloatType, valueCount, allocator) : nullptr;
    built = built && clipSet.values != nullptr;
    if (built)
    {
        UInt32 v = 0;
        // Floats and object references are named by attribute, transforms by path. Index i equals
        // the slot because each list was filled in slot order.
        for (UInt32 i = 0; i < floats.size(); ++i)
            clipSet.values->m_ValueArray[v++] = {floats[i].attribute, 0, kFloatType, i};
        for (UInt32 i = 0; i < objectReferences.size(); ++i)
            clipSet.values->m_ValueArray[v++] = {objectReferences[i].attribute, 0, kInt32Type, i};
        for (const ValueConstant& value : transformValues)
            clipSet.values->m_ValueArray[v++] = value;

        // 6-7: parameters driven by Animator curves, and the gravity weight.
        for (UInt32 p = 0; p < parameterCount; ++p)
            for (UInt32 i = 0; i < floats.size(); ++i)
                if (floats[i].classID == kAnimatorClassID && floats[i].attribute == parameters->m_ValueArray[p].m_ID)
                    clipSet.parameterToFloatBinding[p] = SInt32(i);
        // The search returns a place in the whole value array; what is stored is that value's slot
        // within its kind, or -1 when no clip has it.
        const SInt32 gravity = FindValueIndex(clipSet.values, GetValueNameID(kValueNameGravityWeight));
        clipSet.gravityWeightIndex = gravity < 0 ? -1 : SInt32(clipSet.values->m_ValueArray[UInt32(gravity)].m_Index);
    }

    // 8: the lists.
    set->floatBindingCount = UInt32(floats.size());
    set->floatBindings = CopyToAllocator(floats, allocator);
    set->objectReferenceBindingCount = UInt32(objectReferences.size());
    set->objectReferenceBindings = CopyToAllocator(objectReferences, allocator);
    set->transformBindingCount = UInt32(transforms.size());
    set->transformBindings = CopyToAllocator(transforms, allocator);
    set->constantValueCount = UInt32(constantValues.size());
    set->constantValues = CopyToAllocator(constantValues, allocator);
    // Checked together at the end, so a failure in an earlier step still passes through the copies
    // above and is cleaned up in one place.
    built = built && (floats.empty() || set->floatBindings) && (objectReferences.empty() || set->objectReferenceBindings) &&
            (transforms.empty() || set->transformBindings) && (constantValues.empty() || set->constantValues);
    if (!built)
    {
        Destroy(set, allocator);
        return nullptr;
    }
    return set;
}

ClipBindingSet* ClipBindingSet::BuildForClips(const std::vector<const AnimationClip*>& clips,
                                              memory::Allocator& allocator)
{
    // One layer and no parameters; layer masks are not built on this path.
    return Build(clips, 1, nullptr, allocator);
}

ClipBindingSet* ClipBindingSet::BuildForController(const ControllerConstant* constant,
                                                   const dynamic_array<PPtr<AnimationClip>>& clips,
                                                   memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    std::vector<const AnimationClip*> resolved;
    resolved.reserve(clips.size());
    // An unresolved clip is kept as null rather than dropped, so entry numbers still match the
    // controller's clip list.
    for (const PPtr<AnimationClip>& clip : clips)
        resolved.push_back(clip.Resolve());
    // The layer count comes from the same array that BuildLayerMasks indexes by layer, so the two
    // must stay tied.
    ClipBindingSet* set = Build(resolved, constant->m_LayerArray.size(), constant->m_Values.Get(), allocator);
    if (set != nullptr && !BuildLayerMasks(*set, *constant, allocator))
    {
        Destroy(set, allocator);
        return nullptr;
    }
    return set;
}

void ClipBindingSet::Destroy(ClipBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    allocator.Deallocate(set->floatBindings);
    allocator.Deallocate(set->objectReferenceBindings);
    allocator.Deallocate(set->transformBindings);
    allocator.Deallocate(set->constantValues);
    DestroyAnimationClipSet(set->clipSet, allocator);
    // The record goes last because the pointers to everything else are read from it.
    allocator.Deallocate(set);
}
