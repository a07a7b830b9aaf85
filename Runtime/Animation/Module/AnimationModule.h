#pragma once
// The animation module's place in the engine's start-up and shutdown: its
// eight classes with their class callbacks, and its module callbacks, which
// install the module-wide objects other subsystems reach through interface
// getters (the IAnimation and the skinned mesh renderer's skin-matrix job)
// and take them down again. The player declares the module before the
// engine starts (RegisterAnimationModule).
//
// Threading: main thread, during start-up and shutdown.

struct ModuleLifecycleCallbacks;

// Animation, AnimationClip, RuntimeAnimatorController, AnimatorController,
// Animator, Avatar, Motion and AnimatorOverrideController, in this order,
// with their register, initialise and clean-up callbacks.
void RegisterAnimationModuleClasses();
// Declares the module's lifecycle callbacks in the record.
void RegisterAnimationModuleCallbacks(ModuleLifecycleCallbacks& record);
// Both, into the process's record: the classes with the registry's other
// modules, the callbacks in the module's fixed place.
void RegisterAnimationModule();

// The module's initialise callback: the skin-matrix job into its slot, a
// new TorvaneAnimation installed as the IAnimation.
void InitializeAnimationModule();
// Its clean-up callback: the slot emptied, the IAnimation destroyed and null.
void CleanupAnimationModule();
