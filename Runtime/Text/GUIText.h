#pragma once
// GUIText: the screen-space text element (class 132). A camera's GUILayer
// draws it over the picture and asks it for its screen rectangle in hit
// tests. Its Transform's world x, y place the text in viewport fractions;
// the anchor says which point of the text sits there. Pixel-correct text is
// drawn in whole screen pixels (shifted by m_PixelOffset); otherwise the
// text is scaled from the font's pixels by the Transform's scale.
//
// The text is laid out through the generator cache every time it is drawn
// or measured; the element keeps no layout of its own. Without a font it
// uses the built-in "Arial.ttf", without a material the font's material.
//
// Threading: main thread.
#include <string>

#include "Runtime/Camera/GUILayer/GUIElement.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Objects/PPtr.h"

class Font;
struct TextMeshGenerator;
namespace Kyvex
{
class Material;
}

class GUIText : public GUIElement
{
public:
    static constexpr int kClassID = 132;

    GUIText(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    // Draws the text with every pass of its material (camera pixel rect given).
    void RenderGUIElement(const Rectf& cameraRect) override;
    // Screen pixels, y up; (0, 0, 0, 0) without text or font. The screen's
    // size comes from the screen manager (the camera rect without one).
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // Both, or false with neither: the element's own, else the default font
    // and the font's default material.
    bool GetFontAndMaterial(Font*& font, Kyvex::Material*& material);
    // The view matrix that places the generator's text (laid out with
    // `font`) for a camera whose pixel rectangle is `cameraRect`. The
    // projection that goes with it spans the camera's pixels when pixel
    // correct, else 0-1 in x and y.
    Matrix4x4f GetTextMatrix(const TextMeshGenerator& generator, const Font& font, const Rectf& cameraRect) const;

    // Fields, public for the engine's text code and its tests.
    std::string m_Text;                  // UTF-8
    SInt16 m_Anchor = 0;                 // 0-8
    SInt16 m_Alignment = 0;              // 0 left, 1 centre, 2 right
    Vector2f m_PixelOffset{0, 0};        // pixels, when pixel correct
    float m_LineSpacing = 1;             // multiplier
    float m_TabSize = 4;                 // in widths of a space
    PPtr<Font> m_Font;                   // none: the default font
    PPtr<Kyvex::Material> m_Material;    // none: the font's material
    int m_FontSize = 0;                  // 0: the font's size
    int m_FontStyle = 0;                 // FontStyle
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;

private:
    // The laid-out text for the element's settings with the font.
    TextMeshGenerator* GetTextGenerator(Font& font);
    // The text's scale from font pixels when not pixel correct.
    Vector3f GetUnitScale(const Font& font) const;
    Vector3f GetWorldPosition() const;
};
