#pragma once
// AnimatorController: the controller asset loaded from files (class 91,
// base RuntimeAnimatorController). Here the class as the module registers
// it, with its class set-up: a change or deletion of a clip it uses is
// passed on to its users as a changed controller. Its compiled state
// machines and clip list belong to the controller's own code.
//
// Threading: main thread.
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"

class AnimatorController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 91;

    AnimatorController(MemLabelIdentifier label, int mode) : RuntimeAnimatorController(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // "OnDidModifyMotion" and "OnDidDeleteMotion" send "OnDidModifyAnimatorController" to the users.
    static void InitializeClass();
    static void CleanupClass() {}
};
