#pragma once
// A component with an object reference, for the cloning tests.

#include "Runtime/Objects/Component.h"

class TestReferrer : public Kyvex::Component
{
public:
    static constexpr int kClassID = 41;  // takes the place of "OcclusionPortal" in the test class table
    TestReferrer(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    PPtr<Object> target;
    int value = 0;
};
