#include "Tools/AnimationImport/AnimationAssetWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Runtime/Human.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"

namespace animationassetwriter
{
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};
template<class T>
using ObjectPtr = std::unique_ptr<T, ObjectDeleter>;

// A fresh asset of class T, its classes (bases first) registered on first use.
template<class T, class Base>
ObjectPtr<T> MakeAsset(const std::string& name)
{
    if (FindClassInfo(Base::kClassID) == nullptr)
        Base::RegisterClass();
    if (FindClassInfo(T::kClassID) == nullptr)
        T::RegisterClass();
    ObjectPtr<T> asset(NewObject<T>(kMemDefault, 0));
    asset->SetName(name.c_str());
    return asset;
}

template<class T>
void AddAsset(SInt64 localIdentifier, T& asset, SerializedFileWriter& writer)
{
    ObjectTransferTarget target(asset);
    writer.AddObject(localIdentifier, UInt16(T::kClassID), target);
}

// A curve through the (time, value) points joined by straight lines: each
// key's slopes are those of the segments on either side of it.
AnimationCurve PolylineCurve(const std::vector<std::pair<float, float>>& points)
{
    AnimationCurve curve;
    for (size_t k = 0; k < points.size(); ++k)
    {
        auto slope = [&](size_t a, size_t b) {
            return (points[b].second - points[a].second) / (points[b].first - points[a].first);
        };
        const float in = k > 0 ? slope(k - 1, k) : 0.0f;
        const float out = k + 1 < points.size() ? slope(k, k + 1) : 0.0f;
        curve.AddKey(Keyframe(points[k].first, points[k].second, in, out));
    }
    return curve;
}

GenericBinding TransformBinding(const std::string& path, UInt32 attribute)
{
    GenericBinding binding;
    binding.path = CRC32OfText(path.c_str());
    binding.attribute = attribute;
    binding.classID = Transform::kClassID;
    return binding;
}

// The rotation of a turn of `degrees` about axis 0..2, as x, y, z, w.
void TurnQuaternion(int axis, float degrees, float q[4])
{
    const float half = degrees * float(M_PI) / 360.0f;
    std::fill(q, q + 4, 0.0f);
    q[axis] = std::sin(half);
    q[3] = std::cos(half);
}

// The binding of a renderer material float, through the renderer's own
// material binding; false for a property name that binding does not take.
bool MaterialBinding(const DescribedClipCurve& described, GenericBinding& binding)
{
    binding.path = CRC32OfText(described.path.c_str());
    binding.classID = Renderer::kClassID;
    binding.customType = kRendererMaterialPropertyBinding;
    return RendererMaterialAnimationBinding().GenerateBinding(described.property.c_str(), false, binding.attribute);
}

// One streamed curve of the Animator's attribute (a motion, root, goal or
// muscle channel), which the muscle clip's index array names.
void AddAnimatorCurve(int attribute, const std::vector<std::pair<float, float>>& points,
                      cliptest::MuscleClipSource& source, AnimationClip& clip)
{
    GenericBinding binding;
    binding.attribute = CRC32OfText(torvane::GetAnimatorAttributeName(attribute));
    binding.classID = Animator::kClassID;
    binding.customType = kAnimatorNoSlotCustomType;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    source.muscleCurves.push_back({attribute, int(source.streamed.size())});
    source.streamed.push_back(PolylineCurve(points));
}

// The rotation of a turn curve, sampled at `rate` (and at its last key): a
// polyline per quaternion component x, y, z, w.
std::array<std::vector<std::pair<float, float>>, 4> TurnRotation(const DescribedClipCurve& described, float rate)
{
    const float begin = described.keys.front().time, end = described.keys.back().time;
    const int steps = std::max(1, int(std::ceil((end - begin) * rate - 1e-4f)));
    std::array<std::vector<std::pair<float, float>>, 4> points;
    for (int step = 0; step <= steps; ++step)
    {
        const float time = step == steps ? end : begin + float(step) / rate;
        float angle[3], q[4];
        SampleDescribedCurve(described, time, angle);
        TurnQuaternion(described.axis, angle[0], q);
        for (int c = 0; c < 4; ++c)
            points[size_t(c)].push_back({time, q[c]});
    }
    return points;
}

// One component of a curve's keys as (time, value) points.
std::vector<std::pair<float, float>> KeyPoints(const DescribedClipCurve& described, int component)
{
    std::vector<std::pair<float, float>> points;
    for (const DescribedClipKey& key : described.keys)
        points.push_back({key.time, key.values[component]});
    return points;
}

// The root-motion path's position and turn as the motion curves (MotionT,
// MotionQ): the Animator moves its own object by them when it applies root
// motion, so they drive no transform themselves.
void AddMotionCurves(const DescribedClip& described, cliptest::MuscleClipSource& source, AnimationClip& clip)
{
    for (const DescribedClipCurve& curve : described.curves)
    {
        if (curve.path != described.rootMotionPath)
            continue;
        if (curve.kind == DescribedClipCurve::kPosition)
            for (int axis = 0; axis < 3; ++axis)
                AddAnimatorCurve(torvane::kBindingMotionT + axis, KeyPoints(curve, axis), source, clip);
        else if (curve.kind == DescribedClipCurve::kTurn)
        {
            const auto rotation = TurnRotation(curve, described.rate);
            for (int c = 0; c < 4; ++c)
                AddAnimatorCurve(torvane::kBindingMotionQ + c, rotation[size_t(c)], source, clip);
        }
    }
}

// The clip curves of one described curve, added to source with their binding;
// false with error for a material property no renderer animates.
bool AddCurve(const DescribedClipCurve& described, float rate, cliptest::MuscleClipSource& source,
              AnimationClip& clip, std::string& error)
{
    auto& bindings = clip.m_ClipBindingConstant.genericBindings;
    if (described.kind == DescribedClipCurve::kMuscle)
    {
        AddAnimatorCurve(described.attribute, KeyPoints(described, 0), source, clip);
        return true;
    }
    if (described.kind == DescribedClipCurve::kMaterial)
    {
        GenericBinding binding;
        if (!MaterialBinding(described, binding))
        {
            error = "'" + described.property + "' is no material property a renderer animates";
            return false;
        }
        bindings.push_back(binding);
        source.streamed.push_back(PolylineCurve(KeyPoints(described, 0)));
        return true;
    }
    if (described.kind == DescribedClipCurve::kPosition)
    {
        bindings.push_back(TransformBinding(described.path, kTransformAttributePosition));
        for (int axis = 0; axis < 3; ++axis)
            source.streamed.push_back(PolylineCurve(KeyPoints(described, axis)));
        return true;
    }
    bindings.push_back(TransformBinding(described.path, kTransformAttributeRotation));
    for (const auto& component : TurnRotation(described, rate))
        source.streamed.push_back(PolylineCurve(component));
    return true;
}

// A described event as the clip stores it.
AnimationEvent ClipEvent(const DescribedClipEvent& described)
{
    AnimationEvent event;
    event.time = described.time;
    event.functionName = described.function;
    event.floatParameter = described.floatParameter;
    event.intParameter = described.intParameter;
    event.data = described.stringParameter;
    return event;
}

// A curve of T from the polylines of its N components (keys at the same
// times), each key's value and slopes made of the components' by `make`.
template<class T, size_t N, class Make>
std::vector<KeyframeTpl<T>> CombinedKeys(const std::array<std::vector<std::pair<float, float>>, N>& components, Make make)
{
    std::array<AnimationCurve, N> parts;
    for (size_t c = 0; c < N; ++c)
        parts[c] = PolylineCurve(components[c]);
    std::vector<KeyframeTpl<T>> keys;
    for (int k = 0; k < parts[0].GetKeyCount(); ++k)
    {
        auto of = [&](float Keyframe::*member) {
            std::array<float, N> values;
            for (size_t c = 0; c < N; ++c)
                values[c] = parts[c].GetKey(k).*member;
            return make(values);
        };
        keys.emplace_back(parts[0].GetKey(k).time, of(&Keyframe::value), of(&Keyframe::inSlope),
                          of(&Keyframe::outSlope));
    }
    return keys;
}

// A legacy clip's curves: positions keyed as given and turns sampled at the
// clip's rate, each joined by straight lines.
cliptest::LegacyCurves LegacyCurvesOf(const DescribedClip& described)
{
    cliptest::LegacyCurves curves;
    for (const DescribedClipCurve& curve : described.curves)
    {
        if (curve.kind == DescribedClipCurve::kPosition)
            curves.positions.push_back(
                {curve.path, CombinedKeys<Vector3f>(std::array{KeyPoints(curve, 0), KeyPoints(curve, 1), KeyPoints(curve, 2)},
                                                    [](const auto& v) { return Vector3f(v[0], v[1], v[2]); })});
        else if (curve.kind == DescribedClipCurve::kTurn)
            curves.rotations.push_back({curve.path, CombinedKeys<Quaternionf>(TurnRotation(curve, described.rate), [](const auto& v) {
                                            return Quaternionf(v[0], v[1], v[2], v[3]);
                                        })});
    }
    for (const DescribedClipEvent& event : described.events)
        curves.events.push_back(ClipEvent(event));
    return curves;
}

UInt32 StateIndex(const DescribedLayer& layer, const std::string& name)
{
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name)
            return UInt32(i);
    return torvane::kNoDestination;
}

// The state's motion for the compiler: clips by their index in `clipOrder`
// (local IDs in order of first use), which grows by the clips it meets.
cliptest::MotionSource StateMotion(const DescribedState& state, std::vector<SInt64>& clipOrder)
{
    const auto clipIndex = [&](SInt64 localIdentifier) {
        auto used = std::find(clipOrder.begin(), clipOrder.end(), localIdentifier);
        if (used == clipOrder.end())
            used = clipOrder.insert(clipOrder.end(), localIdentifier);
        return UInt32(used - clipOrder.begin());
    };
    static const cliptest::MotionSource::Kind kKinds[] = {
        cliptest::MotionSource::kClip, cliptest::MotionSource::kBlend1D,
        cliptest::MotionSource::kSimpleDirectional2D, cliptest::MotionSource::kFreeformDirectional2D,
        cliptest::MotionSource::kFreeformCartesian2D, cliptest::MotionSource::kDirect};
    cliptest::MotionSource motion;
    motion.kind = kKinds[state.motion];
    if (state.motion == DescribedState::kClip)
    {
        motion.clip = clipIndex(state.clip);
        return motion;
    }
    motion.parameter = state.parameter;
    motion.parameterY = state.parameterY;
    motion.normalized = state.normalized;
    for (const DescribedBlendChild& child : state.children)
    {
        motion.childClips.push_back(clipIndex(child.clip));
        if (state.motion == DescribedState::kBlend1D)
            motion.thresholds.push_back(child.threshold);
        else if (state.motion == DescribedState::kDirect)
            motion.childParameters.push_back(child.parameter);
        else
            motion.positions.push_back(Vector2f(child.position[0], child.position[1]));
    }
    return motion;
}
// A humanoid clip (one that keys a goal, muscle, finger or translation
// channel) that does not key the body's height (RootT.y) holds it where the
// avatar's reference pose has it: RootT is in units of the avatar's body
// height, so a height of 1 stands the body on the ground, each avatar at its
// own height. Without it the body's centre would sit at the Animator's
// origin, the legs below the ground.
bool HoldsBodyHeight(const DescribedClip& described)
{
    const auto keys = [&](auto test) {
        return std::any_of(described.curves.begin(), described.curves.end(), [&](const DescribedClipCurve& curve) {
            return curve.kind == DescribedClipCurve::kMuscle && test(curve.attribute);
        });
    };
    return keys([](int a) { return a >= torvane::kBindingGoalFirst; }) &&
           !keys([](int a) { return a == torvane::kBindingRootT + 1; });
}
} // namespace animationassetwriter

using namespace animationassetwriter;

void SampleDescribedCurve(const DescribedClipCurve& curve, float time, float values[3])
{
    const std::vector<DescribedClipKey>& keys = curve.keys;
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const DescribedClipKey& key) { return t < key.time; });
    if (after == keys.begin() || after == keys.end())
    {
        const DescribedClipKey& held = after == keys.begin() ? keys.front() : keys.back();
        std::copy(held.values, held.values + 3, values);
        return;
    }
    const DescribedClipKey& a = *(after - 1);
    const DescribedClipKey& b = *after;
    const float f = (time - a.time) / (b.time - a.time);
    for (int i = 0; i < 3; ++i)
        values[i] = a.values[i] + (b.values[i] - a.values[i]) * f;
}


bool WriteAnimationClip(const DescribedClip& described, SerializedFileWriter& writer, std::string& error)
{
    ObjectPtr<AnimationClip> clip = MakeAsset<AnimationClip, Motion>(described.name);
    clip->m_SampleRate = described.rate;
    if (described.legacy)
    {
        cliptest::CompileLegacyClip(*clip, LegacyCurvesOf(described));
        clip->m_WrapMode = described.loop ? kWrapLoop : kWrapDefault;
        AddAsset(described.localIdentifier, *clip, writer);
        return true;
    }
    if (torvane::GetAnimatorAttributeName(0)[0] == '\0')
        torvane::InitializeAnimatorAttributeTable();
    cliptest::MuscleClipSource source;
    // The Animator's channels follow the transform and material curves, so
    // that these keep their curve numbers.
    for (bool animatorChannels : {false, true})
        for (const DescribedClipCurve& curve : described.curves)
        {
            const bool motion = described.rootMotion && curve.path == described.rootMotionPath &&
                                curve.kind != DescribedClipCurve::kMaterial && curve.kind != DescribedClipCurve::kMuscle;
            if (motion || (curve.kind == DescribedClipCurve::kMuscle) != animatorChannels)
                continue;
            if (!AddCurve(curve, described.rate, source, *clip, error))
                return false;
        }
    if (described.rootMotion)
        AddMotionCurves(described, source, *clip);
    if (HoldsBodyHeight(described))
        AddAnimatorCurve(torvane::kBindingRootT + 1, {{0.0f, 1.0f}}, source, *clip);
    for (const DescribedClipEvent& event : described.events)
        clip->m_Events.push_back(ClipEvent(event));
    source.stopTime = described.length;
    source.loopTime = described.loop;
    cliptest::CompileMuscleClip(*clip, source);
    AddAsset(described.localIdentifier, *clip, writer);
    return true;
}

bool WriteAvatar(const DescribedAvatar& described, SerializedFileWriter& writer, std::string& error)
{
    const auto boneName = [](int bone) {
        return std::to_string(bone) + " (" + torvane::human::kHumanBoneNames[bone] + ")";
    };
    for (size_t i = 0; i < described.humanBones.size(); ++i)
    {
        const auto& [bone, node] = described.humanBones[i];
        if (size_t(bone) >= torvane::kHumanBoneCount)
        {
            error = "human bone " + std::to_string(bone) + " is not one of 0.." +
                    std::to_string(torvane::kHumanBoneCount - 1);
            return false;
        }
        // One node a bone and one bone a node: the pose has one place for each.
        for (size_t j = 0; j < i; ++j)
        {
            const auto& [earlierBone, earlierNode] = described.humanBones[j];
            if (earlierBone != bone && earlierNode != node)
                continue;
            error = earlierBone == bone
                        ? "human bone " + boneName(bone) + " is mapped twice, to '" + earlierNode + "' and '" + node + "'"
                        : "node '" + node + "' is mapped to two human bones, " + boneName(earlierBone) + " and " +
                              boneName(bone);
            return false;
        }
    }
    const bool hasHips = std::any_of(described.humanBones.begin(), described.humanBones.end(),
                                     [](const auto& mapped) { return mapped.first == 0; });
    if (!described.humanBones.empty() && !hasHips)
    {
        error = "a humanoid needs its hips: map bone 0 (Hips) to the node its legs and spine hang from";
        return false;
    }
    ObjectPtr<Avatar> avatar = MakeAsset<Avatar, NamedObject>(described.name);
    cliptest::RigSource rig;
    for (const DescribedRigNode& node : described.nodes)
    {
        cliptest::RigNode compiled;
        compiled.name = node.name;
        for (size_t i = 0; i < rig.nodes.size(); ++i)
            if (rig.nodes[i].name == node.parent)
                compiled.parent = int(i);
        compiled.local.t = {node.position[0], node.position[1], node.position[2], 0.0f};
        rig.nodes.push_back(compiled);
    }
    rig.rootMotionNode = described.rootMotionNode;
    rig.humanBones = described.humanBones;
    cliptest::CompileAvatar(*avatar, rig);
    AddAsset(described.localIdentifier, *avatar, writer);
    return true;
}

bool WriteAnimatorController(const DescribedController& described, SerializedFileWriter& writer, std::string&)
{
    ObjectPtr<AnimatorController> controller =
        MakeAsset<AnimatorController, RuntimeAnimatorController>(described.name);
    cliptest::ControllerSource source;
    for (const DescribedControllerParameter& parameter : described.parameters)
        source.parameters.push_back({parameter.name, parameter.type, parameter.defaultValue});
    std::vector<SInt64> clipOrder; // local IDs, in order of first use
    for (const DescribedLayer& layer : described.layers)
    {
        cliptest::StateMachineSource machine{layer.name, {}, {}, {}, 0};
        for (const DescribedState& state : layer.states)
        {
            cliptest::StateSource compiled;
            compiled.name = state.name;
            compiled.motion = StateMotion(state, clipOrder);
            compiled.speed = state.speed;
            machine.states.push_back(compiled);
        }
        for (const DescribedTransition& transition : layer.transitions)
        {
            cliptest::TransitionSource compiled;
            compiled.destination = StateIndex(layer, transition.to);
            for (const DescribedCondition& condition : transition.conditions)
                compiled.conditions.push_back({condition.mode, condition.parameter, condition.threshold});
            // A description gives the blend in seconds, whatever the source state's length.
            compiled.duration = transition.duration;
            compiled.fixedDuration = true;
            compiled.exitTime = transition.exitTime;
            compiled.hasExitTime = transition.hasExitTime;
            machine.states[StateIndex(layer, transition.from)].transitions.push_back(compiled);
        }
        source.layers.push_back({UInt32(source.stateMachines.size()), 0,
                                 layer.additive ? torvane::kLayerBlendingAdditive : torvane::kLayerBlendingOverride,
                                 layer.weight});
        source.stateMachines.push_back(machine);
    }
    cliptest::CompiledController compiled = cliptest::CompileController(source, controller->GetAllocator());
    AnimationClipVector clipList;
    for (SInt64 localIdentifier : clipOrder)
        clipList.push_back(PPtr<AnimationClip>::FromInstanceID(int(localIdentifier)));
    controller->SetController(compiled.constant, compiled.byteSize, compiled.names, clipList);
    AddAsset(described.localIdentifier, *controller, writer);
    return true;
}
