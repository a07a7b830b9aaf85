#pragma once
// AnimatorOverrideController: a controller that plays another controller
// with some of its clips replaced (class 221, base
// RuntimeAnimatorController). Here the class as the module registers it;
// its clip overrides and the messages it handles belong to its own code.
//
// Threading: main thread.
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 221;

    AnimatorOverrideController(MemLabelIdentifier label, int mode) : RuntimeAnimatorController(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
};
