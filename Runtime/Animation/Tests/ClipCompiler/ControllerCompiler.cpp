/*
 * Turns the plain description of a controller into runtime records placed in one allocator, and
 * measures the blob they would make. CompileController drives a Builder, whose methods nest as the
 * data does: machines fill states, states fill transitions and motions, and these fill conditions,
 * blend nodes and 2D data. Layers are read before machines because they decide how many motion
 * sets a machine gets. Names are hashed through one method, which also lists them in the result.
 * The records live in the caller's allocator, so the returned pointer is good for as long as that
 * memory is.
 */
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace cliptest
{
namespace
{
using namespace torvane;

// Holds references to the allocator and the result, so it must not outlive either. Its methods
// fill records that the caller has already allocated, or return new ones for the caller to link
// in.
class Builder
{
public:
    Builder(memory::ChainedAllocator& allocator, CompiledController& result) : m_Allocator(allocator), m_Result(result) {}

    template<class T>
    T* New()
    {
        // The record is placed in the allocator's memory and is not deleted here. Fields that the
        // filling methods leave alone keep what T() gives them.
        return new (m_Allocator.Allocate(sizeof(T), alignof(T))) T();
    }
    // Allocates the pointer array and then a separate record for each slot, so callers may
    // dereference records[i] at once. A count of zero gives an empty array.
    template<class T>
    void Fill(OffsetPtrArray<OffsetPtr<T>>& records, size_t count)
    {
        records.Resize(UInt32(count), m_Allocator);
        for (size_t i = 0; i < count; ++i)
            records[i].Set(New<T>());
    }
    // Converts element by element when Source and T differ. The array is sized first because
    // std::copy writes into existing elements.
    template<class T, class Source>
    void Copy(OffsetPtrArray<T>& array, const std::vector<Source>& values)
    {
        array.Resize(UInt32(values.size()), m_Allocator);
        std::copy(values.begin(), values.end(), array.begin());
    }
    // Hashes a name and lists it. emplace keeps an entry that is already there, so using a name
    // again, as a condition does with a parameter's, changes nothing in the table.
    UInt32 ID(const std::string& name)
    {
        const UInt32 id = CRC32OfText(name.c_str());
        m_Result.names.emplace(id, name);
        return id;
    }

    // 0 (none) for an empty name.
    UInt32 OptionalID(const std::string& name) { return name.empty() ? 0 : ID(name); }

    // A condition refers to its parameter by the hash of the name. It equals the ID that
    // Parameters stores only if both spell the name alike.
    void Conditions(OffsetPtrArray<OffsetPtr<ConditionConstant>>& records, const std::vector<ConditionSource>& sources)
    {
        Fill(records, sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
        {
            records[i]->m_ConditionMode = sources[i].mode;
            records[i]->m_EventID = ID(sources[i].parameter);
            records[i]->m_EventThreshold = sources[i].threshold;
        }
    }

    // Serves both a state's own transitions and the any-state ones. The destination is copied as
    // given, so the caller must already have encoded it as a state index or a selector.
    void Transitions(OffsetPtrArray<OffsetPtr<TransitionConstant>>& records, const std::vector<TransitionSource>& sources)
    {
        Fill(records, sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
        {
            TransitionConstant& transition = *records[i];
            Conditions(transition.m_ConditionConstantArray, sources[i].conditions);
            transition.m_DestinationState = sources[i].destination;
            transition.m_TransitionDuration = sources[i].duration;
            transition.m_ExitTime = sources[i].exitTime;
            transition.m_HasExitTime = sources[i].hasExitTime;
            transition.m_HasFixedDuration = sources[i].fixedDuration;
        }
    }

    // A leaf is a node with a clip and a duration. Its blend type and child list are left at their
    // defaults.
    BlendTreeNodeConstant* Leaf(UInt32 clip, float duration)
    {
        BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
        leaf->m_ClipID = clip;
        leaf->m_Duration = duration;
        return leaf;
    }

    // Builds the tree as a flat node array with the root at 0 and the children after it. Three
    // child clips give four nodes and root child indices 1, 2, 3; a single clip gives one leaf at
    // 0. The kind must not be kNone, which would fall into the 2D branch; State checks this before
    // calling.
    BlendTreeConstant* Motion(const MotionSource& source)
    {
        BlendTreeConstant* tree = New<BlendTreeConstant>();
        // A clip motion ignores childClips, so its array has just the one node.
        const size_t children = source.kind == MotionSource::kClip ? 0 : source.childClips.size();
        tree->m_NodeArray.Resize(UInt32(children + 1), m_Allocator);
        if (source.kind == MotionSource::kClip)
        {
            tree->m_NodeArray[0].Set(Leaf(source.clip, source.duration));
            return tree;
        }
        BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>();
        tree->m_NodeArray[0].Set(root);
        std::vector<UInt32> indices;
        for (size_t i = 0; i < children; ++i)
        {
            indices.push_back(UInt32(i + 1));
            // All children share the motion's one duration; there is no duration per child.
            tree->m_NodeArray[i + 1].Set(Leaf(source.childClips[i], source.duration));
        }
        Copy(root->m_ChildIndices, indices);
        if (source.kind == MotionSource::kBlend1D)
        {
            root->m_BlendType = kBlendTreeSimple1D;
            root->m_BlendEventID = ID(source.parameter);
            root->m_Blend1dData.Set(New<Blend1dDataConstant>());
            // Thresholds are matched to children by position, so the caller gives one per child
            // clip, in the same order.
            Copy(root->m_Blend1dData->m_ChildThresholdArray, source.thresholds);
        }
        else if (source.kind != MotionSource::kDirect)
        {
            // The last alternative stands for kFreeformCartesian2D, since the 1D, direct and clip
            // kinds have been handled by now.
            root->m_BlendType = source.kind == MotionSource::kSimpleDirectional2D     ? kBlendTreeSimpleDirectional2D
                                : source.kind == MotionSource::kFreeformDirectional2D ? kBlendTreeFreeformDirectional2D
                                                                                     : kBlendTreeFreeformCartesian2D;
            root->m_BlendEventID = ID(source.parameter);
            root->m_BlendEventYID = ID(source.parameterY);
            root->m_Blend2dData.Set(Plane(source));
        }
        else
        {
            // A direct tree has one parameter per child in place of a shared one, so the root's
            // own blend IDs stay unset.
            root->m_BlendType = kBlendTreeDirect;
            root->m_BlendDirectData.Set(New<BlendDirectDataConstant>());
            std::vector<UInt32> ids;
            for (const std::string& parameter : source.childParameters)
                ids.push_back(ID(parameter));
            Copy(root->m_BlendDirectData->m_ChildBlendEventIDArray, ids);
            root->m_BlendDirectData->m_NormalizedBlendValues = source.normalized;
        }
        return tree;
    }

    // The 2D data of the children's points. A freeform child's weight is
    // the least, over every other child j, of its gradient band toward j:
    // cartesian, the pair vector p[j] - p[i] with the inverse of its squared
    // length; directional, in (angle, magnitude) space, the signed angle
    // from p[i] to p[j] and the magnitude difference, both over the pair's
    // average magnitude (a centre child's angle is the input's, taken at
    // run time). Simple directional reads the points alone.
    Blend2dDataConstant* Plane(const MotionSource& source)
    {
        const std::vector<Vector2f>& p = source.positions;
        // The sizes here come from the points, not from childClips, so the two lists must have the
        // same length.
        const size_t n = p.size();
        Blend2dDataConstant* data = New<Blend2dDataConstant>();
        Copy(data->m_ChildPositionArray, p);
        std::vector<float> magnitudes;
        for (const Vector2f& point : p)
            magnitudes.push_back(std::sqrt(point.x * point.x + point.y * point.y));
        Copy(data->m_ChildMagnitudeArray, magnitudes);
        // The outer list is sized for all 2D kinds. Simple directional returns next, with each
        // neighbour list and both pair arrays left empty.
        data->m_ChildNeighborListArray.Resize(UInt32(n), m_Allocator);
        if (source.kind == MotionSource::kSimpleDirectional2D)
            return data;
        // Square tables with an entry for each ordered pair. The diagonal is skipped below and
        // stays zero.
        std::vector<Vector2f> pairVectors(n * n, Vector2f(0.0f, 0.0f));
        std::vector<float> pairScales(n * n, 0.0f);
        for (size_t i = 0; i < n; ++i)
        {
            std::vector<UInt32> neighbours;
            for (size_t j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                neighbours.push_back(UInt32(j));
                // The child being weighted varies fastest: with n = 3, child i = 1 against j = 2
                // is entry 1 + 2 * 3 = 7. Pair (2, 1) has its own entry, 5, because the vector
                // changes sign.
                const size_t k = i + j * n;
                if (source.kind == MotionSource::kFreeformCartesian2D)
                {
                    const Vector2f d(p[j].x - p[i].x, p[j].y - p[i].y);
                    const float lengthSquared = d.x * d.x + d.y * d.y;
                    pairVectors[k] = d;
                    // For points (0, 0) and (2, 0) the vector is (2, 0) and the scale 0.25, so an
                    // input at (1, 0) projects to 2 * 0.25 = 0.5, halfway. Coincident points get 0
                    // in place of a division by zero.
                    pairScales[k] = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
                    continue;
                }
                const float sum = magnitudes[i] + magnitudes[j];
                // Two over the sum is the inverse of the average. Magnitudes 1 and 3 give 0.5, and
                // the magnitude difference below becomes 2 * 0.5 = 1. Two points at the centre
                // give 0.
                pairScales[k] = sum > 0.0f ? 2.0f / sum : 0.0f;
                const bool centre = magnitudes[i] == 0.0f || magnitudes[j] == 0.0f;
                // The cross and dot products give the signed angle, counter-clockwise positive,
                // without normalizing the points. From (0, 1) to (1, 0) the cross is -1 and the
                // dot 0, so the angle is -pi/2. A point at the centre has no direction, hence the
                // stored 0.
                const float angle = centre ? 0.0f
                                           : std::atan2(p[i].x * p[j].y - p[i].y * p[j].x,
                                                        p[i].x * p[j].x + p[i].y * p[j].y);
                pairVectors[k] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * pairScales[k]);
            }
            Copy(data->m_ChildNeighborListArray[i].m_NeighborArray, neighbours);
        }
        Copy(data->m_ChildPairVectorArray, pairVectors);
        Copy(data->m_ChildPairAvgMagInvArray, pairScales);
        return data;
    }

    void State(StateConstant& state, const StateSource& source, const std::string& machine, UInt32 motionSets)
    {
        Transitions(state.m_TransitionConstantArray, source.transitions);
        state.m_NameID = ID(source.name);
        // State "Idle" of machine "Base" is hashed as "Base.Idle" for both path IDs, while the
        // name ID hashes "Idle" alone.
        state.m_PathID = ID(machine + "." + source.name);
        state.m_FullPathID = state.m_PathID;
        state.m_Speed = source.speed;
        state.m_CycleOffset = source.cycleOffset;
        state.m_SpeedParamID = OptionalID(source.speedParameter);
        state.m_MirrorParamID = OptionalID(source.mirrorParameter);
        state.m_CycleOffsetParamID = OptionalID(source.cycleOffsetParameter);
        state.m_IKOnFeet = source.ikOnFeet;
        // With two motion sets a state that has a motion stores indices {0, 0} and one tree; a
        // state without one stores {-1, -1} and no trees.
        const bool moving = source.motion.kind != MotionSource::kNone;
        // Every motion set plays the state's one motion.
        Copy(state.m_BlendTreeConstantIndexArray, std::vector<SInt32>(motionSets, moving ? 0 : -1));
        state.m_BlendTreeConstantArray.Resize(moving ? 1 : 0, m_Allocator);
        if (moving)
            state.m_BlendTreeConstantArray[0].Set(Motion(source.motion));
    }

    // Expects the final motion set count, because each state writes one tree index per set.
    void Machine(StateMachineConstant& machine, const StateMachineSource& source, UInt32 motionSets)
    {
        machine.m_DefaultState = source.defaultState;
        machine.m_MotionSetCount = motionSets;
        Fill(machine.m_StateConstantArray, source.states.size());
        for (size_t i = 0; i < source.states.size(); ++i)
            State(*machine.m_StateConstantArray[i], source.states[i], source.name, motionSets);
        Transitions(machine.m_AnyStateTransitionConstantArray, source.anyState);
        Fill(machine.m_SelectorStateConstantArray, source.selectors.size());
        for (size_t i = 0; i < source.selectors.size(); ++i)
        {
            SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[i];
            selector.m_IsEntry = source.selectors[i].entry;
            // Unlike a state's path, a selector's path is hashed as given, without the machine's
            // name put in front.
            selector.m_FullPathID = ID(source.selectors[i].fullPath);
            // Selector transitions are a different record type, holding a destination and
            // conditions, so Transitions can't fill them.
            Fill(selector.m_TransitionConstantArray, source.selectors[i].transitions.size());
            for (size_t t = 0; t < source.selectors[i].transitions.size(); ++t)
            {
                selector.m_TransitionConstantArray[t]->m_Destination = source.selectors[i].transitions[t].destination;
                Conditions(selector.m_TransitionConstantArray[t]->m_ConditionConstantArray,
                           source.selectors[i].transitions[t].conditions);
            }
        }
    }

    void Parameters(ControllerConstant& constant, const std::vector<ParameterSource>& sources)
    {
        ValueArrayConstant* values = New<ValueArrayConstant>();
        values->m_ValueArray.Resize(UInt32(sources.size()), m_Allocator);
        // Counts the parameters of each storage type, indexed by the type's value, which must
        // therefore be below 10.
        UInt32 slots[10] = {};
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // Triggers are stored among the bools, so they share that counter, though the record
            // keeps the trigger type. Float, bool, trigger, float get the indices 0, 0, 1, 1.
            const UInt32 kind = sources[i].type == kTriggerType ? UInt32(kBoolType) : sources[i].type;
            values->m_ValueArray[i] = {ID(sources[i].name), 0, sources[i].type, slots[kind]++};
        }
        constant.m_Values.Set(values);
        // The default arrays are created from the value records, so these must be complete by now.
        ValueArray* defaults = CreateValueArray(*values, m_Allocator);
        for (const ValueConstant& value : values->m_ValueArray)
        {
            // The records are contiguous and in source order, so an element's distance from the
            // start is also its index in sources.
            const float stored = sources[&value - values->m_ValueArray.begin()].defaultValue;
            switch (value.m_Type)
            {
            case kFloatType: defaults->m_FloatValues[value.m_Index] = stored; break;
            // The cast drops the fraction: a default of 2.7 is stored as 2.
            case kInt32Type: defaults->m_IntValues[value.m_Index] = SInt32(stored); break;
            case kBoolType:
            case kTriggerType: defaults->m_BoolValues[value.m_Index] = stored != 0.0f; break;
            default: break;
            }
        }
        constant.m_DefaultValues.Set(defaults);
    }

private:
    memory::ChainedAllocator& m_Allocator;
    // The builder adds to the name table alone; CompileController sets the other members.
    CompiledController& m_Result;
};
} // namespace

CompiledController CompileController(const ControllerSource& source, torvane::memory::ChainedAllocator& allocator)
{
    CompiledController result;
    Builder builder(allocator, result);
    ControllerConstant* constant = builder.New<ControllerConstant>();
    builder.Fill(constant->m_LayerArray, source.layers.size());
    // Starts at one, so a machine that no layer plays still gets a motion set.
    std::vector<UInt32> motionSets(source.stateMachines.size(), 1);
    for (size_t i = 0; i < source.layers.size(); ++i)
    {
        const LayerSource& layer = source.layers[i];
        LayerConstant& record = *constant->m_LayerArray[i];
        record.m_StateMachineIndex = layer.stateMachine;
        record.m_StateMachineMotionSetIndex = layer.motionSet;
        record.m_LayerBlendingMode = layer.blendingMode;
        record.m_DefaultWeight = layer.defaultWeight;
        record.m_SyncedLayerAffectsTiming = layer.syncedLayerAffectsTiming;
        record.m_BodyMask = layer.bodyMask;
        record.m_SkeletonMask.Set(builder.New<SkeletonMask>());
        // The count is the highest motion set in use plus one, whatever the order of the layers:
        // sets 0 and 2 on one machine give 3. The test keeps a layer whose machine index is out of
        // range from writing past the vector.
        if (layer.stateMachine < motionSets.size())
            motionSets[layer.stateMachine] = std::max(motionSets[layer.stateMachine], layer.motionSet + 1);
    }
    builder.Fill(constant->m_StateMachineArray, source.stateMachines.size());
    for (size_t i = 0; i < source.stateMachines.size(); ++i)
        builder.Machine(*constant->m_StateMachineArray[i], source.stateMachines[i], motionSets[i]);
    builder.Parameters(*constant, source.parameters);
    result.constant = constant;
    // The image is temporary and serves to measure the size. The returned pointer leads to the
    // records themselves, not into this image.
    dynamic_array<UInt8> image(kMemTempAlloc);
    WriteBlobImage(*constant, image);
    result.byteSize = UInt32(image.size());
    return result;
}
} // namespace cliptest
