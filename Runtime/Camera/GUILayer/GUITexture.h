#pragma once
// GUITexture: the textured GUI element (class 131), a tinted texture in a
// screen rectangle with optional 9-slice borders; and DrawGUITexture, the
// immediate draw of a texture into a screen rectangle that the scripts'
// Graphics.DrawTexture and the immediate-mode GUI use. Both draw 24-byte
// vertices (position, packed colour, uv) from the device's dynamic buffer
// with the built-in shader "Internal-GUITexture.shader".
//
// Threading: main thread. Ownership: an element owns one reference to its
// property sheet; the shared shader and material are made on first use and
// forgotten by the class clean-up.
#include <cstdint>

#include "Runtime/Camera/GUILayer/GUIElement.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Objects/PPtr.h"

class Texture;
namespace Kyvex
{
class Material;
}
namespace Quillform
{
class PropertySheet;
}

// The "_MainTex" scale of a texture whose data (dataWidth x dataHeight) was
// padded by the device to glWidth x glHeight, at mip shift `shift`; 1 where
// a shifted device size is below 1.
Vector2f ComputeGUITextureScale(int dataWidth, int dataHeight, int glWidth, int glHeight, int shift);

class GUITexture : public GUIElement
{
public:
    static constexpr int kClassID = 131;

    GUITexture(MemLabelIdentifier label, int mode);
    ~GUITexture() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Forgets the shared GUI-texture shader and material.
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;
    // The 16-vertex, 54-index 9-slice draw of `rect` in pixels (y up).
    void DrawElement(const Rectf& rect);

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom)
    {
        m_LeftBorder = left;
        m_RightBorder = right;
        m_TopBorder = top;
        m_BottomBorder = bottom;
    }
    const Quillform::PropertySheet* GetPropertySheet() const { return m_PropertySheet; }

private:
    void BuildPropertySheet();

    int m_LeftBorder = 0, m_RightBorder = 0, m_TopBorder = 0, m_BottomBorder = 0; // pixels
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset; // x, y add to left and bottom; width, height to right and top
    Quillform::PropertySheet* m_PropertySheet = nullptr;
    int m_CachedWidth = 0, m_CachedHeight = 0;
    int m_CachedMipLimit = 0;
};

// Draws `texture` into `rect` (current pixel space, y down) with the source
// rect `source` in uv units, pixel borders and a packed colour, with
// `material` or the shared GUI-texture material.
void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Kyvex::Material* material);
void DrawGUITextureSimple(const Rectf& rect, Texture* texture, ColorRGBA32 color, Kyvex::Material* material);
void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom,
                               ColorRGBA32 color, Kyvex::Material* material);
