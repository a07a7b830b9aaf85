#pragma once
// Avatar: the rig description asset of an Animator (class 90, base
// NamedObject). Here the class as the module registers it; its constant,
// name table and users belong to the avatar's own code.
//
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"

class Avatar : public NamedObject
{
public:
    static constexpr int kClassID = 90;

    Avatar(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
};
