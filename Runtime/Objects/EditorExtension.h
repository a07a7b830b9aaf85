#pragma once
// EditorExtension: the class between Object and everything that lives in
// scenes or asset files (game objects, components, named assets). In the
// player it adds nothing to Object.

#include "Runtime/Objects/Object.h"

class EditorExtension : public Object
{
public:
    static constexpr int kClassID = kClassID_EditorExtension;

    EditorExtension(MemLabelIdentifier label, int mode) : Object(label) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass();
};
