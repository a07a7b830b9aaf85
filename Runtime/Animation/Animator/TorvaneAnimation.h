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

class TorvaneAnimation : public IAnimation
{
public:
    // Into the property binding cache: custom binding types 0 to 24; a
    // binding of any other type is not kept.
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override;
    // The Animator's evaluation fence; null for any other component.
    JobFence* GetEvaluationFence(Kyvex::Component& animator) override;

    // The binding registered for a custom type, or null.
    IAnimationBinding* GetCustomBinding(int bindingType) const;
    int GetCustomBindingClassID(int bindingType) const;
};

// The skin-matrix job (BoneMatrixJob.h): the record's output from the
// Animator's animated pose. An Animator without an evaluated pose logs "no
// animated pose. thread failure." and writes identity matrices. Releases the
// record's mesh data and frees the record.
void ComputeSkinMatricesFromPose(void* boneMatrixJobData);
