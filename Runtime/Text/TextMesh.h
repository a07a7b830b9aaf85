#pragma once
// TextMesh: the 3D text component (class 102). It turns its text into a Mesh
// of its own, which the MeshRenderer of its game object draws: the laid-out
// text of the generator cache, scaled from font pixels to world units by
// m_CharacterSize times the font's pixel scale, y flipped to point up and
// moved so that the anchor's point of the text lies at the origin.
//
// The mesh is rebuilt when the text changes, when the component wakes on an
// active game object, and after any font texture was rebuilt (glyphs moved
// in the texture). A MeshRenderer added later is handed the mesh through
// "OnDidAddComponent"; a renderer without a material gets the font's.
//
// Threading: main thread. Ownership: the component owns its mesh and
// deletes it when it is destroyed.
#include <string>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

class Font;
class Mesh;

class TextMesh : public Kyvex::Component
{
public:
    static constexpr int kClassID = 102;

    TextMesh(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Hands the mesh to renderers added after the text.
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;

    // Stores a text that differs from the current one and rebuilds the mesh.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    // Rebuilds the mesh from the current settings.
    void ApplyToMesh();
    // Gives the mesh (and, to an empty first slot, the font's material) to
    // the game object's MeshRenderer when the game object is active.
    void SetupMeshRenderer();
    // The component's mesh, made on first use.
    Mesh& GetMesh();
    // m_Font, or the default font; null when neither exists.
    Font* GetFont() const;

    // Fields, public for the engine's text code and its tests.
    std::string m_Text;                // UTF-8
    float m_OffsetZ = 0;               // mesh units
    float m_CharacterSize = 1;         // times the font's pixel scale: units per font pixel
    float m_LineSpacing = 1;           // multiplier
    SInt16 m_Anchor = 0;               // 0-8
    SInt16 m_Alignment = 0;            // 0 left, 1 centre, 2 right
    float m_TabSize = 4;               // in widths of a space
    int m_FontSize = 0;                // 0: the font's size
    int m_FontStyle = 0;               // FontStyle
    bool m_RichText = true;
    PPtr<Font> m_Font;                 // none: the default font
    ColorRGBA32 m_Color{255, 255, 255, 255};

private:
    int m_MeshID = 0;  // instance ID of the owned mesh; 0 until first needed
    bool m_ReportedNoFont = false;  // a text without any font is said once
};

// Rebuilds the mesh of every loaded TextMesh (after glyphs moved).
void ApplyAllTextMeshes();
