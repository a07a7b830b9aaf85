#pragma once
// Clips over one float property, a controller of them, and the evaluation
// constant, input and output a graph of animation playables is run with.
#include <initializer_list>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Player/Transform/Transform.h"

namespace playabletest
{
using namespace torvane;
using ClipPtr = TestObjectPtr<AnimationClip>;

// The float property "x" (class 114) every test clip drives, and an
// animator parameter curve.
inline GenericBinding FloatBinding(const char* attribute, UInt16 classID = 114)
{
    GenericBinding binding;
    binding.path = 0;
    binding.attribute = CRC32OfText(attribute);
    binding.classID = classID;
    return binding;
}

// A one-second clip whose "x" is value(t) sampled at 30 frames a second.
template<class Function>
ClipPtr RampClip(Function value, bool loop = true, float seconds = 1.0f,
                 std::vector<GenericBinding> bindings = {FloatBinding("x")})
{
    ClipPtr clip = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource source;
    source.dense.resize(bindings.size());
    for (int frame = 0; frame <= int(seconds * 30.0f + 0.5f); ++frame)
        for (auto& curve : source.dense)
            curve.push_back(value(float(frame) / 30.0f));
    source.stopTime = seconds;
    source.loopTime = loop;
    cliptest::CompileMuscleClip(*clip, source);
    for (const GenericBinding& binding : bindings)
        clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    return clip;
}

// A one-second clip holding the local position of the transform at `path`
// (below the animated root) at (x, 0, 0).
inline ClipPtr HoldPositionClip(const char* path, float x)
{
    ClipPtr clip = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    GenericBinding binding;
    binding.path = CRC32OfText(path);
    binding.attribute = kTransformAttributePosition;
    binding.classID = Transform::kClassID;
    clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    cliptest::MuscleClipSource source;
    source.dense = {std::vector<float>(31, x), std::vector<float>(31, 0.0f), std::vector<float>(31, 0.0f)};
    cliptest::CompileMuscleClip(*clip, source);
    return clip;
}

// A controller asset compiled from `source` that plays `clips` (in the
// order the source's motions number them).
inline TestObjectPtr<AnimatorController> MakeController(const cliptest::ControllerSource& source,
                                                        std::initializer_list<const AnimationClip*> clips)
{
    TestObjectPtr<AnimatorController> controller = MakeTestObject<AnimatorController>(AnimatorController::kClassID);
    cliptest::CompiledController compiled = cliptest::CompileController(source, controller->GetAllocator());
    AnimationClipVector list;
    for (const AnimationClip* clip : clips)
        list.push_back(PPtr<AnimationClip>::FromInstanceID(clip->GetInstanceID()));
    controller->SetController(compiled.constant, compiled.byteSize, compiled.names, list);
    return controller;
}

// The constant, defaults and output of one binding set.
struct Evaluation
{
    memory::TorvaneAllocator heap{kMemAnimation};
    AnimationEvaluationConstant constant;
    AnimationEvaluationInput input;
    ValueArray* defaults = nullptr;
    PlayableEvalOutput* output = nullptr;

    void Bind(const AnimationClipSet& set, bool rootMotion = false, bool humanoid = false)
    {
        Unbind();
        constant.clipSet = &set;
        constant.values = set.values;
        constant.rootMotion = rootMotion;
        constant.humanoid = humanoid;
        defaults = CreateValueArray(*set.values, heap);
        constant.defaultValues = defaults;
        output = CreateAnimationOutput(constant, heap);
    }
    void Unbind()
    {
        DestroyPlayableEvalOutput(output, heap);
        DestroyValueArray(defaults, heap);
        output = nullptr;
        defaults = nullptr;
    }
    ~Evaluation() { Unbind(); }

    void Run(AnimationPlayable& root)
    {
        AllocateAnimationMemoryRecursive(&root, constant);
        ClearAnimationOutput(constant, *output);
        root.ProcessAnimation(constant, input, *output);
        FinishAnimationOutput(constant, input, *output);
    }
    float Float(UInt32 slot = 0) const { return output->values->m_FloatValues[slot]; }
    bool Animated(UInt32 slot = 0) const { return output->mask->m_FloatValues[slot]; }
};

// Playables made for a test and destroyed with it.
struct PlayableArena
{
    memory::TorvaneAllocator heap{kMemAnimation};
    std::vector<AnimationPlayable*> roots;

    template<class T>
    T* Make()
    {
        T* playable = CreateAnimationPlayable<T>(heap);
        roots.push_back(playable);
        return playable;
    }
    ~PlayableArena()
    {
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        {
            ReleaseResourcesRecursive(*it);
            (*it)->DestroyWithAllocator(heap);
        }
    }
};
} // namespace playabletest
