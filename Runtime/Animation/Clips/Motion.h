#pragma once
// Motion: the abstract asset class of anything an animator state can play;
// AnimationClip is its only concrete class. Its stored form is the named
// object's. Class 207, base NamedObject (130), registered as abstract.
//
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"

class Motion : public NamedObject
{
public:
    static constexpr int kClassID = 207;

    Motion(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
};
