#pragma once
// Material: the asset that pairs a shader with property values (class 21,
// "Material"). So far the object class and its shader, so that renderers
// can hold and store references to materials and engine code can make
// materials for its own shaders; the saved properties and pass application
// are added on top of it.
//
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class Shader;

namespace Kyvex
{
class Material : public NamedObject
{
public:
    static constexpr int kClassID = 21;
    Material(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // A new material of `shader` with the given hide flags, owned by the caller.
    static Material* CreateMaterial(Shader& shader, unsigned hideFlags);
    Shader* GetShader() const;
    void SetShader(Shader* shader);

    // Set when a texture's scale changes through its property sheet; the
    // material rebuilds what depends on its values.
    void MarkPropertySheetChanged() { m_PropertySheetChanged = true; }
    bool IsPropertySheetChanged() const { return m_PropertySheetChanged; }

private:
    PPtr<Shader> m_Shader;
    bool m_PropertySheetChanged = false;
};
} // namespace Kyvex
