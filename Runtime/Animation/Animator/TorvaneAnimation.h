#pragma once
// TorvaneAnimation: the animation module's IAnimation, through which other
// modules register property bindings for animation curves and skinned mesh
// renderers reach an Animator's skeleton and evaluation fence; and the
// skin-matrix job the module puts in the skinned mesh renderer's slot.
//
// Threading: bindings are registered on the main thread at start-up and
// read afterwards; the skin-matrix job runs on a worker or the main thread
// after the Animator's evaluation fence.
#include "Runtime/Player/ModuleInterfaces.h"

namespace torvane
{
struct SkeletonPose;
}

class TorvaneAnimation : public IAnimation
{
public:
    // Bones of an optimized Animator: each hash looked up among the avatar
    // skeleton's node IDs. A missing skeleton or bone logs "The input bones
    // do not match the skeleton of the Avatar(<name>)..." under the avatar.
    bool BindBonesToSkeleton(Kyvex::Component& animator, const uint32_t* hashes, size_t count,
                             uint16_t* indices) override;
    // Into the property binding cache: custom binding types 0 to 24; a
    // binding of any other type is not kept.
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override;
    // The Animator's evaluation fence; null for any other component.
    JobFence* GetEvaluationFence(Kyvex::Component& animator) override;

    // The binding registered for a custom type, or null.
    IAnimationBinding* GetCustomBinding(int bindingType) const;
    int GetCustomBindingClassID(int bindingType) const;
};

struct BoneMatrixJobData;

// The record's output from a global skeleton pose (one translation,
// rotation, scale per node): output[i] = R x B(index[i]) x bind pose i
// (without mesh data R x B), R the inverse of the root node's rotation and
// translation (its scale stays in). An index past the pose (a skeleton that
// shrank since the bones were bound) gives identity; so does a null pose,
// after the error "no animated pose. thread failure.". Touches only the
// record's output.
void ComputeSkinMatrices(const torvane::SkeletonPose* globalPose, const BoneMatrixJobData& record);

// The skin-matrix job (BoneMatrixJob.h): ComputeSkinMatrices from the
// record's Animator's global pose (the evaluated one once its write job made
// it, else its default pose; no Animator or no pose: identities and the
// error), then releases the record's mesh data and frees the record.
void ComputeSkinMatricesFromPose(void* boneMatrixJobData);
