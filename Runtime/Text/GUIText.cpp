/*
 * Draws a text element's mesh over a camera's picture and works out the screen rectangle it
 * covers. Drawing and measuring share one path: resolve a font and material, fetch the layout from
 * the generator, then place it by its anchored origin, the Transform and the pixel-correct
 * setting. The placement arithmetic exists twice, as a matrix for drawing and as a rectangle for
 * measuring, so a change to rounding, offset or scale in one must be matched in the other. Layout
 * y runs down and screen y runs up, hence the negative y scales.
 */
#include "Runtime/Text/GUIText.h"

#include <cmath>

#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Types/UTF16String.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextOrigin.h"

namespace
{
const float kUnitsPerFontPixel = 0.05f;  // viewport units per font pixel at pixel scale 1 and scale 1
const unsigned kTypeTreeShownFlag = 0x800;
const unsigned kVectorMetaFlag = 0x200000;

// The default font, and whether the one last found was checked for its
// material: a missing material is reported once, when the font first loads.
int gCheckedDefaultFont = 0;

bool HasIndices(const Mesh* mesh)
{
    return mesh && !mesh->GetSharedData().m_IndexBuffer.empty();
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, 0));
    return matrix;
}

Matrix4x4f Scaling(const Vector3f& scale)
{
    Matrix4x4f matrix;
    matrix.SetScale(scale);
    return matrix;
}
}

GUIText::GUIText(MemLabelIdentifier label, int mode) : GUIElement(label, mode) {}

void GUIText::RegisterClass() { RegisterClassAfterBase<GUIText, GUIElement>("GUIText", false); }

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first, then these in a fixed order. The text has a variable
    // length and the two bools at the end are single bytes, so an Align follows each to bring the
    // data back to its boundary.
    GUIElement::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kTypeTreeShownFlag);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kTypeTreeShownFlag);
    transfer.Transfer(m_Alignment, "m_Alignment", kTypeTreeShownFlag);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset", kVectorMetaFlag);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    TransferColorRGBA32(m_Color, "m_Color", transfer);
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(GUIText)

void GUIText::ResetToDefaults()
{
    // Text, font, material, font size, style, colour and rich text are not touched here, so they
    // keep the values they had.
    GUIElement::ResetToDefaults();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelCorrect = true;
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_PixelOffset = Vector2f(0, 0);
}

bool GUIText::GetFontAndMaterial(Font*& font, Kyvex::Material*& material)
{
    font = m_Font;
    material = m_Material;
    // The font's own material is tried before the default font is looked up, so an element with a
    // usable font never reaches the fallback or its log messages.
    if (font && !material)
        material = font->m_DefaultMaterial;
    if (font && material)
        return true;
    Font* fallback = GetBuiltinDefaultFont();
    Kyvex::Material* fallbackMaterial = fallback ? static_cast<Kyvex::Material*>(fallback->m_DefaultMaterial) : nullptr;
    // Compares instance IDs, so the material message can appear again if a different default font
    // is found later. The message for a missing font has no such guard and is logged on each call.
    const bool firstLoad = fallback && fallback->GetInstanceID() != gCheckedDefaultFont;
    if (fallback)
        gCheckedDefaultFont = fallback->GetInstanceID();
    if (!fallback)
        LogString("Couldn't load default font!");
    else if (!fallbackMaterial && firstLoad)
        LogString("Couldn't load default font material!");
    // Font and material are filled in separately: an element with a material but no font draws the
    // default font with its own material.
    if (!font)
        font = fallback;
    if (!material)
        material = fallbackMaterial;
    if (font && material)
        return true;
    // Clears a half-found pair, so a caller that gets false holds neither pointer.
    font = nullptr;
    material = nullptr;
    return false;
}

TextMeshGenerator* GUIText::GetTextGenerator(Font& font)
{
    // Every setting the layout depends on has to be passed here; a new layout field that is left
    // out would have no effect on the text.
    return GetGenerator(UTF16String(m_Text.c_str()), &font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect,
                        m_Color, m_FontSize, m_FontStyle, 0, m_TabSize, m_LineSpacing, 1);
}

Vector3f GUIText::GetWorldPosition() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    // Without a Transform the text sits at viewport (0, 0), the lower left corner.
    return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f GUIText::GetUnitScale(const Font& font) const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    const Vector3f s = transform ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const float k = font.m_PixelScale * kUnitsPerFontPixel;
    // Converts font pixels to viewport fractions. With both scales 1, a text 20 pixels wide gets
    // 20 * 0.05 = 1, the full viewport width. The minus turns layout y, which runs down, into
    // viewport y, which runs up.
    return Vector3f(s.x * k, -s.y * k, 1);
}

Matrix4x4f GUIText::GetTextMatrix(const TextMeshGenerator& generator, const Font& font, const Rectf& cameraRect) const
{
    const Vector2f origin = GetAnchoredTextOrigin(generator);
    const float x = GetAlignedTextX(origin.x, generator.bounds.width, m_Alignment, m_PixelCorrect);
    const Vector3f p = GetWorldPosition();
    if (m_PixelCorrect)
    {
        // Adding 0.5 before floor rounds to the nearest whole pixel, with halves going up: 0.5 *
        // 1025 = 512.5 becomes 513. Only the Transform's position and the pixel offset are rounded
        // here, not x or origin.y.
        const float tx = std::floor(p.x * cameraRect.width + m_PixelOffset.x + 0.5f);
        const float ty = std::floor(p.y * cameraRect.height + m_PixelOffset.y + 0.5f);
        // Reads right to left: shift the text so its anchor point is at 0, flip y, then move it to
        // the pixel position. Layout y 0, the top of the text, ends up at ty + origin.y.
        return Translation(tx, ty) * Scaling(Vector3f(1, -1, 1)) * Translation(x, -origin.y);
    }
    const Vector3f s = GetUnitScale(font);
    // The same placement with the shift already multiplied by the scale, since this translation is
    // applied after scaling.
    return Translation(p.x + x * s.x, p.y - origin.y * s.y) * Scaling(s);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    Font* font = nullptr;
    Kyvex::Material* material = nullptr;
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return;
    TextMeshGenerator* generator = GetTextGenerator(*font);
    Mesh* mesh = generator->mesh;
    // Returns before any device state is touched when the layout produced no triangles.
    if (!HasIndices(mesh))
        return;
    GfxDevice& device = GetGfxDevice();
    // Must precede the first matrix change below, so that what it saves is the camera's state and
    // not this text's.
    SavedDeviceMatrices saved(device);
    if (m_PixelCorrect)
        LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
    else
    {
        Matrix4x4f projection;
        projection.SetOrtho(0, 1, 0, 1, -1, 100);
        device.SetProjectionMatrix(projection);
    }
    device.SetViewMatrix(GetTextMatrix(*generator, *font, cameraRect));
    // The view matrix does all the placing, so the world matrix must add nothing left over from an
    // earlier draw.
    device.SetWorldMatrix(Matrix4x4f());
    Shader* shader = material->GetShader();
    const int subShader = shader ? shader->GetActiveSubShaderIndex() : 0;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const VertexChannelBindings* channels = material->SetPass(pass, GetGlobalShaderState(), subShader))
            for (UInt32 subMesh = 0; subMesh < mesh->GetSubMeshCount(); ++subMesh)
                DrawMeshWithChannels(device, *channels, *mesh, int(subMesh));
}

Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    Font* font = nullptr;
    Kyvex::Material* material = nullptr;
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return Rectf(0, 0, 0, 0);
    const TextMeshGenerator& generator = *GetTextGenerator(*font);
    const Vector2f origin = GetAnchoredTextOrigin(generator);
    const Vector3f p = GetWorldPosition();
    // Position fractions are multiplied by the screen's size here but by the camera rectangle's
    // size when drawing, so the two agree when the camera covers the whole screen.
    const ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen ? float(screen->GetWidth()) : cameraRect.width;
    const float height = screen ? float(screen->GetHeight()) : cameraRect.height;
    const float bw = generator.bounds.width, bh = generator.bounds.height;
    if (m_PixelCorrect)
        return Rectf(origin.x + std::floor(m_PixelOffset.x + width * p.x + 0.5f),
                     origin.y + std::floor(height * p.y + m_PixelOffset.y + 0.5f) - bh, bw, bh);
    const Vector3f s = GetUnitScale(*font);
    Rectf rect((p.x + origin.x * s.x) * width, (p.y - origin.y * s.y) * height, bw * s.x * width, bh * s.y * height);
    // The unit scale's y is negative for an upright text, so the height comes out negative with y
    // at the top edge. For example, y 300 and height -120 become y 180 and height 120.
    if (rect.height < 0)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}
