#pragma once
// Material: the asset that pairs a shader with property values (class 21,
// "Material"). So far only the object class itself, so that renderers can
// hold and store references to materials; the shader, the saved properties
// and pass application are added on top of it.
//
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"

namespace Kyvex
{
class Material : public NamedObject
{
public:
    static constexpr int kClassID = 21;
    Material(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // Set when a texture's scale changes through its property sheet; the
    // material rebuilds what depends on its values.
    void MarkPropertySheetChanged() { m_PropertySheetChanged = true; }
    bool IsPropertySheetChanged() const { return m_PropertySheetChanged; }

private:
    bool m_PropertySheetChanged = false;
};
} // namespace Kyvex
