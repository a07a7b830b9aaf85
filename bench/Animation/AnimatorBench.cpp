// The Animator's frame update over a crowd beside the plain loop a caller
// would write for the same result, so one run gives the ratio: 1,000
// generic Animators, each with 30 bones under its root, played by a
// two-layer controller (a base layer and an override layer at weight 0.5,
// each a looping dense clip of the bones' local positions and rotations).
// The engine side runs the director's frame (the controller pass, then the
// pose pass, each one job group over every Animator) with 0 or 7 workers;
// the plain loop samples the same dense frames, blends the two layers and
// writes the same transforms on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"

namespace animatorbench
{
using namespace torvane;

constexpr int kAnimators = 1000;
constexpr int kBones = 30;
constexpr int kCurvesPerBone = 7;            // position x, y, z; rotation x, y, z, w
constexpr int kCurves = kBones * kCurvesPerBone;
constexpr int kFrames = 61;                  // two seconds at 30 frames a second, both ends
constexpr float kRate = 30.0f;
constexpr float kClipSeconds = 2.0f;
constexpr float kUpperWeight = 0.5f;         // the override layer's weight
constexpr double kFrameSeconds = 1.0 / 60.0;

// One clip's dense samples, frame-major: samples[frame * kCurves + curve],
// each bone's position then its unit rotation, the rotations of
// neighbouring frames in one hemisphere.
std::vector<float> MakeSamples(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(size_t(kFrames) * kCurves);
    for (int bone = 0; bone < kBones; ++bone)
    {
        const float axis[3] = {value(random), value(random), value(random)};
        const float axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) + 1e-3f;
        const float offset[3] = {value(random), value(random), value(random)};
        for (int frame = 0; frame < kFrames; ++frame)
        {
            float* s = &samples[size_t(frame) * kCurves + bone * kCurvesPerBone];
            const float phase = 6.2831853f * float(frame) / float(kFrames - 1);
            for (int i = 0; i < 3; ++i)
                s[i] = offset[i] + 0.2f * std::sin(phase + float(i));
            const float half = 0.5f * std::sin(phase);  // up to about 57 degrees
            for (int i = 0; i < 3; ++i)
                s[3 + i] = std::sin(half) * axis[i] / axisLength;
            s[6] = std::cos(half);
        }
    }
    return samples;
}

std::string BoneName(int bone)
{
    return "Bone" + std::to_string(bone);
}

playabletest::ClipPtr MakeBoneClip(const std::vector<float>& samples)
{
    playabletest::ClipPtr clip = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource source;
    source.dense.assign(kCurves, std::vector<float>(kFrames));
    for (int frame = 0; frame < kFrames; ++frame)
        for (int curve = 0; curve < kCurves; ++curve)
            source.dense[curve][frame] = samples[size_t(frame) * kCurves + curve];
    auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    for (int bone = 0; bone < kBones; ++bone)
        for (UInt32 attribute : {UInt32(kTransformAttributePosition), UInt32(kTransformAttributeRotation)})
        {
            GenericBinding binding;
            binding.path = CRC32OfText(BoneName(bone).c_str());
            binding.attribute = attribute;
            binding.classID = Transform::kClassID;
            bindings.push_back(binding);
        }
    source.denseSampleRate = kRate;
    source.stopTime = kClipSeconds;
    source.loopTime = true;
    cliptest::CompileMuscleClip(*clip, source);
    return clip;
}

void RegisterClassesOnce()
{
    static const bool registered = [] {
        RegisterObjectModelClasses();
        RegisterAnimationModuleClasses();
        RegisterTransformClasses();
        RegisterRendererClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        Animator::InitializeClass();
        InitializeMessageForwarders();
        return true;
    }();
    (void)registered;
}

// The crowd, built once for the whole run and shared by both sides (so both
// write the very same transforms); it lives until the process ends.
struct Crowd
{
    ManualClock clock;
    std::vector<float> base = MakeSamples(3);
    std::vector<float> upper = MakeSamples(5);
    playabletest::ClipPtr baseClip = MakeBoneClip(base);
    playabletest::ClipPtr upperClip = MakeBoneClip(upper);
    TestObjectPtr<AnimatorController> controller;
    std::vector<Transform*> roots;
    std::vector<Transform*> bones;  // kBones per Animator, in curve order
    float difference = 0.0f;        // between the two sides' poses at 0.1 s

    Crowd()
    {
        cliptest::ControllerSource source;
        cliptest::StateSource walk{"Walk", {}, {}};
        walk.motion.clip = 0;
        cliptest::StateSource wave{"Wave", {}, {}};
        wave.motion.clip = 1;
        source.stateMachines.push_back({"Base", {walk}, {}, {}, 0});
        source.stateMachines.push_back({"Upper", {wave}, {}, {}, 0});
        source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}, {1, 0, kLayerBlendingOverride, kUpperWeight}};
        controller = playabletest::MakeController(source, {baseClip.get(), upperClip.get()});
        for (int a = 0; a < kAnimators; ++a)
        {
            Kyvex::GameObject& root = CreateGameObject("Root", "Transform", "Animator", nullptr);
            Transform* rootTransform = root.QueryComponent<Transform>();
            roots.push_back(rootTransform);
            for (int bone = 0; bone < kBones; ++bone)
            {
                Transform* transform = CreateGameObject(BoneName(bone).c_str(), "Transform", nullptr).QueryComponent<Transform>();
                transform->SetParent(rootTransform);
                bones.push_back(transform);
            }
            Animator* animator = root.QueryComponent<Animator>();
            animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
            animator->SetControllerReference(controller.get());
            animator->Rebind();
        }
    }

    bool SamePose(benchmark::State& state) const
    {
        if (difference <= 1e-4f)
            return true;
        state.SkipWithError(("the plain loop's pose differs from the engine's by " + std::to_string(difference)).c_str());
        return false;
    }

    // One player-loop frame of `seconds` as the director runs it.
    void EngineFrame(double seconds)
    {
        RunDirectorFrame(clock, seconds);
    }

    // The plain loop at clip time `t` (seconds, looping): for every
    // Animator, each bone's two layers read from the dense frames around t
    // and interpolated, the upper layer blended over the base at its weight
    // (rotations by a normalized blend in the base's hemisphere), the
    // results written as the pose pass writes them. It does less than the
    // engine: no state machines, bindings, value masks or root motion.
    void PlainFrame(float t)
    {
        const float x = std::fmod(t, kClipSeconds) * kRate;
        const int frame = std::min(int(x), kFrames - 2);
        const float w = x - float(frame);
        const float* b0 = &base[size_t(frame) * kCurves];
        const float* b1 = b0 + kCurves;
        const float* u0 = &upper[size_t(frame) * kCurves];
        const float* u1 = u0 + kCurves;
        for (int a = 0; a < kAnimators; ++a)
        {
            Transform* const* own = &bones[size_t(a) * kBones];
            for (int bone = 0; bone < kBones; ++bone)
            {
                const int first = bone * kCurvesPerBone;
                float lower[kCurvesPerBone], over[kCurvesPerBone];
                for (int i = 0; i < kCurvesPerBone; ++i)
                {
                    lower[i] = b0[first + i] + w * (b1[first + i] - b0[first + i]);
                    over[i] = u0[first + i] + w * (u1[first + i] - u0[first + i]);
                }
                const float dot = lower[3] * over[3] + lower[4] * over[4] + lower[5] * over[5] + lower[6] * over[6];
                const float sign = dot < 0.0f ? -1.0f : 1.0f;
                float v[kCurvesPerBone];
                for (int i = 0; i < kCurvesPerBone; ++i)
                    v[i] = lower[i] + kUpperWeight * ((i < 3 ? over[i] : sign * over[i]) - lower[i]);
                float* q = v + 3;
                const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                own[bone]->SetLocalPositionPending(Vector3f(v[0], v[1], v[2]));
                own[bone]->SetLocalRotationPending(Quaternionf(q[0] / length, q[1] / length, q[2] / length, q[3] / length));
            }
            roots[a]->FlushPendingChanges();
        }
    }

    // The largest difference between the bones' local positions and
    // rotations and what `write` leaves there.
    template<class Write>
    float Difference(Write write)
    {
        std::vector<float> engine;
        for (Transform* bone : bones)
        {
            const Vector3f p = bone->GetLocalPosition();
            const Quaternionf q = bone->GetLocalRotation();
            engine.insert(engine.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        write();
        float largest = 0.0f;
        size_t i = 0;
        for (Transform* bone : bones)
        {
            const Vector3f p = bone->GetLocalPosition();
            const Quaternionf q = bone->GetLocalRotation();
            for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
                largest = std::max(largest, std::fabs(value - engine[i++]));
        }
        return largest;
    }
};

Crowd& TheCrowd()
{
    static Crowd* crowd = [] {
        RegisterClassesOnce();
        WorkerScope workers(7);
        auto* made = new Crowd;
        // Both sides at clip time 0.1 s write the same pose; when they do not,
        // neither side is timed.
        made->EngineFrame(0.0);
        made->EngineFrame(0.1);
        made->difference = made->Difference([&] { made->PlainFrame(0.1f); });
        return made;
    }();
    return *crowd;
}

void BM_AnimatorFrame(benchmark::State& state)
{
    Crowd& crowd = TheCrowd();
    if (!crowd.SamePose(state))
        return;
    WorkerScope workers(int(state.range(0)));
    for (auto _ : state)
    {
        crowd.EngineFrame(kFrameSeconds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}

void BM_PlainAnimatorLoop(benchmark::State& state)
{
    Crowd& crowd = TheCrowd();
    if (!crowd.SamePose(state))
        return;
    float t = 0.0f;
    for (auto _ : state)
    {
        crowd.PlainFrame(t);
        t = std::fmod(t + float(kFrameSeconds), kClipSeconds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
} // namespace animatorbench

BENCHMARK(animatorbench::BM_AnimatorFrame)->Name("Animator/Crowd1000x30/Workers")->Arg(0)->Arg(7)->UseRealTime();
BENCHMARK(animatorbench::BM_PlainAnimatorLoop)->Name("Animator/Crowd1000x30/PlainLoop")->UseRealTime();
