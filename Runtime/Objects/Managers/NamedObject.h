#pragma once
// NamedObject: the base of every asset class (meshes, textures, materials,
// clips, bundles, ...): an EditorExtension with a stored name. Names that
// the common-string table holds are shared, not copied.
// Threading: main thread, except that a loading thread may read the name.

#include "Runtime/Foundation/Strings/RefCountedString.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectTransfer.h"

class NamedObject : public EditorExtension
{
public:
    static constexpr int kClassID = 130;

    NamedObject(MemLabelIdentifier label, int mode) : EditorExtension(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Stores the name under the object's own label; an equal name changes nothing.
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // The stored string (for tests of sharing).
    const RefCountedString& GetNameString() const { return m_Name; }

    static void RegisterClass();

private:
    RefCountedString m_Name;
};
