#pragma once
// AnimationClip: the animation clip asset (class 74, base Motion). Here the
// class as the module registers it, with its class set-up: the renames its
// stored form has had. Its curves, events, stored format and compiled
// muscle clip belong to the clip's own code.
//
// Threading: main thread.
#include "Runtime/Animation/Clips/Motion.h"

class AnimationClip : public Motion
{
public:
    static constexpr int kClassID = 74;

    AnimationClip(MemLabelIdentifier label, int mode) : Motion(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // "m_UseCompression" is now "m_Compressed", "m_MuscleClipInfo" is now "m_AnimationClipSettings".
    static void InitializeClass();
    static void CleanupClass() {}
};
