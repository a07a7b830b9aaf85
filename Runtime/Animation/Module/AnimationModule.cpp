/*
 * Hooks the animation code into the engine in two stages. RegisterAnimationModule runs first and
 * only hands over functions: the class registration goes to the shared registerClasses callback,
 * and the initialise and clean-up pair goes into the module's record. InitializeAnimationModule
 * later fills two process-wide slots, the bone matrix callback and the IAnimation pointer, and
 * CleanupAnimationModule empties both again.
 */
#include "Runtime/Animation/Module/AnimationModule.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBindings.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/AnimatorOverrideController.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/TorvaneAnimation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Renderers/BoneMatrixJob.h"

void RegisterAnimationModuleClasses()
{
    RegisterClassCallbacks(Animation::kClassID, Animation::RegisterClass, Animation::InitializeClass, nullptr,
                           Animation::CleanupClass);
    RegisterClassCallbacks(AnimationClip::kClassID, AnimationClip::RegisterClass, AnimationClip::InitializeClass,
                           nullptr, AnimationClip::CleanupClass);
    // This class passes null for its initialise and clean-up callbacks, so registration is all
    // that it asks of the registry.
    RegisterClassCallbacks(RuntimeAnimatorController::kClassID, RuntimeAnimatorController::RegisterClass, nullptr,
                           nullptr, nullptr);
    RegisterClassCallbacks(AnimatorController::kClassID, AnimatorController::RegisterClass,
                           AnimatorController::InitializeClass, nullptr, AnimatorController::CleanupClass);
    RegisterClassCallbacks(Animator::kClassID, Animator::RegisterClass, Animator::InitializeClass, nullptr,
                           Animator::CleanupClass);
    RegisterClassCallbacks(Avatar::kClassID, Avatar::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Motion::kClassID, Motion::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AnimatorOverrideController::kClassID, AnimatorOverrideController::RegisterClass,
                           AnimatorOverrideController::InitializeClass, nullptr, nullptr);
}

void InitializeAnimationModule()
{
    SetBoneMatrixCallback(ComputeSkinMatricesFromPose);
    SetIAnimation(KYVEX_NEW(TorvaneAnimation, kMemAnimation)());
    // The bindings are tied to a running scripting runtime; a start without one still gets the
    // callback and the IAnimation.
    if (ScriptingIsRuntimeRunning())
        RegisterAnimatorBindings();
}

void CleanupAnimationModule()
{
    SetBoneMatrixCallback(nullptr);
    // The slot may be empty, so the pointer is tested first. It is deleted under kMemAnimation,
    // the label it was allocated with.
    if (IAnimation* animation = GetIAnimation())
        KYVEX_DELETE(animation, kMemAnimation);
    // Clearing the slot keeps GetIAnimation from handing out the object deleted just above.
    SetIAnimation(nullptr);
}

void RegisterAnimationModuleCallbacks(ModuleLifecycleCallbacks& record)
{
    DeclareEngineModule(record, kModuleAnimation, InitializeAnimationModule, CleanupAnimationModule);
}

void RegisterAnimationModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterAnimationModuleClasses);
    RegisterAnimationModuleCallbacks(GetModuleLifecycleCallbacks());
}
