/*
 * Builds a renderable mesh from a text and keeps it attached to the MeshRenderer beside it.
 * ApplyToMesh does the work: it takes laid-out text from the generator cache, works out a
 * placement matrix and copies the transformed result into the component's own mesh. Waking,
 * SetText and ApplyAllTextMeshes lead there, while SetupMeshRenderer covers the other half,
 * handing over the mesh and a font material. The mesh is held by instance ID and looked up through
 * GetMesh at each use, so no pointer to it is stored.
 */
#include "Runtime/Text/TextMesh.h"

#include <vector>

#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Types/UTF16String.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextOrigin.h"

namespace
{
const unsigned kTypeTreeShownFlag = 0x800;

// The cast relies on InitializeClass registering this callback under TextMesh's own class ID.
void OnComponentAdded(Object* receiver, int, MessageData&) { static_cast<TextMesh*>(receiver)->SetupMeshRenderer(); }

MeshRenderer* RendererOf(const TextMesh& text)
{
    Kyvex::GameObject* gameObject = text.GetGameObject();
    return gameObject ? static_cast<MeshRenderer*>(gameObject->QueryComponentExact(MeshRenderer::kClassID)) : nullptr;
}
}

TextMesh::TextMesh(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}

void TextMesh::RegisterClass() { RegisterClassAfterBase<TextMesh, Kyvex::Component>("TextMesh", false); }

void TextMesh::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnDidAddComponent, OnComponentAdded, Kyvex::Component::kClassID);
}

// Reading and writing share this function, so the order of the calls is the field order on both
// sides. Align follows the text and the bool because their byte sizes can leave the next field
// unaligned.
template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kTypeTreeShownFlag);
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    TransferColorRGBA32(m_Color, "m_Color", transfer);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TextMesh)

void TextMesh::ResetToDefaults()
{
    // The text, the font and the mesh are left as they are; the new values show after the next
    // ApplyToMesh.
    Kyvex::Component::ResetToDefaults();
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_LineSpacing = 1;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4;
    m_FontSize = 0;
    m_FontStyle = 0;
    m_RichText = true;
    m_Color = ColorRGBA32(255, 255, 255, 255);
}

void TextMesh::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    Kyvex::GameObject* gameObject = GetGameObject();
    // On an inactive object nothing is built, so no mesh is made for it here.
    if (gameObject && gameObject->IsActive())
    {
        // Hands over the mesh while it may still be empty; ApplyToMesh then fills that same
        // object.
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::CleanupBeforeDestroy()
{
    if (m_MeshID != 0)
        DestroyObjectByInstanceID(m_MeshID);
    // With the ID cleared, a repeated cleanup deletes nothing and the lookup in GetMesh cannot
    // follow a stale ID.
    m_MeshID = 0;
    Kyvex::Component::CleanupBeforeDestroy();
}

Mesh& TextMesh::GetMesh()
{
    // The ID can outlive its mesh. If it now finds nothing, or an object of another class, a new
    // mesh replaces it.
    Object* existing = m_MeshID != 0 ? InstanceIDToObject(m_MeshID) : nullptr;
    if (existing && existing->GetClassID() == Mesh::kClassID)
        return *static_cast<Mesh*>(existing);
    Mesh* mesh = CreateHiddenMesh();
    m_MeshID = mesh->GetInstanceID();
    return *mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinDefaultFont();
}

void TextMesh::SetText(const std::string& text)
{
    // Only the text is compared. After changing another field, call ApplyToMesh directly, since
    // setting the same text again rebuilds nothing.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetupMeshRenderer()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    MeshRenderer* renderer = gameObject && gameObject->IsActive() ? RendererOf(*this) : nullptr;
    if (!renderer)
        return;
    renderer->SetSharedMeshID(GetMesh().GetInstanceID());
    // Slot 0 must already exist to be filled; a renderer without slots gets the mesh but no
    // material.
    if (renderer->GetMaterialCount() == 0)
        return;
    PPtr<Kyvex::Material> first;
    first.SetInstanceID(renderer->GetMaterial(0));
    // The test is whether the ID resolves to an object, so a slot naming a material that no longer
    // exists is filled too, while a working material is kept.
    if (first.Resolve())
        return;
    if (Font* font = GetFont())
    {
        renderer->SetMaterialUnchecked(font->m_DefaultMaterial.GetInstanceID(), 0);
        renderer->SetDirty();
    }
}

void TextMesh::ApplyToMesh()
{
    Font* font = GetFont();
    // Rebuilds can be frequent, so the flag limits the warning to one per component. The work goes
    // on without a font, with a scale of 0.
    if (font == nullptr && !m_ReportedNoFont)
    {
        m_ReportedNoFont = true;
        WarningStringObject(std::string("The text mesh of '") + GetName() +
                                "' names no font and the built-in default font \"Arial.ttf\" is missing: it draws nothing",
                            GetInstanceID());
    }
    // The fixed arguments turn pixel rounding off, set the wrap width to 0 so lines break only
    // where the text says, and leave the scale at 1 because sizing happens in the matrix below.
    TextMeshGenerator& generator =
        *GetGenerator(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, m_RichText, false, m_Color, m_FontSize,
                      m_FontStyle, 0, m_TabSize, m_LineSpacing, 1);
    const Vector2f origin = GetAnchoredTextOrigin(generator);
    const float x = GetAlignedTextX(origin.x, generator.bounds.width, m_Alignment, false);
    const float e = m_CharacterSize * (font ? font->m_PixelScale : 0.0f);
    Matrix4x4f placement;
    // The origin is in font pixels and is multiplied by e here; m_OffsetZ is already in mesh units
    // and is not. The negative y scale turns the y-down layout upright.
    placement.SetTranslate(Vector3f(x * e, origin.y * e, m_OffsetZ));
    placement.Scale(Vector3f(e, -e, e));

    Mesh& mesh = GetMesh();
    if (generator.mesh)
    {
        mesh.CopyTransformed(*generator.mesh, placement);
        AABB bounds;
        // Bounds come from the cached mesh's box under the same matrix, so they must be set again
        // whenever the placement changes.
        TransformAABBByMatrix(generator.mesh->GetBounds(), placement, bounds);
        mesh.SetBounds(bounds);
    }
    else
        mesh.Clear(false);
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMeshID(mesh.GetInstanceID());
}

void ApplyAllTextMeshes()
{
    std::vector<Object*> texts;
    // The list is gathered before the loop because ApplyToMesh may create mesh objects along the
    // way.
    Object::FindObjectsOfType(TextMesh::kClassID, texts, false);
    for (Object* text : texts)
        static_cast<TextMesh*>(text)->ApplyToMesh();
}
