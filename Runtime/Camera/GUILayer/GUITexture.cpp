/*
 * Draws tinted textures into pixel rectangles, either as a scene element placed by its transform
 * or as an immediate call with a source rectangle and an optional material. Both routes round the
 * rectangle's edges, fill a chunk of the device's dynamic buffer, release it, and then draw that
 * chunk once per shader pass that yields vertex bindings. The element keeps its own property sheet
 * and rebuilds it when the texture's data size or mip limit changes, while the immediate draw
 * writes the texture into the material's sheet on each call. LoadGUITextureShader must run before
 * the shared material is read, because it is what creates it.
 */
#include "Runtime/Camera/GUILayer/GUITexture.h"

#include <cstring>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/Effects/EffectsDrawing.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
constexpr const char* kGUITextureShaderName = "Internal-GUITexture.shader";
PPtr<Shader> gShader;
PPtr<Kyvex::Material> gMaterial;

int32_t MainTexName()
{
    static const int32_t name = FastPropertyName::GetOrCreateIndex("_MainTex");
    return name;
}

// The shared shader and material, fetched and made on first use.
Shader* LoadGUITextureShader()
{
    // The reference is resolved on each call, so a shader that no longer resolves is fetched
    // again.
    if (Shader* shader = gShader)
        return shader;
    auto* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, kGUITextureShaderName));
    gShader = shader;
    // The instance ID is tested, not the resolved object, so fetching the shader a second time
    // keeps the material already recorded. CleanupClass sets the ID back to zero, which lets a
    // later call create a new one.
    if (shader != nullptr && gMaterial.GetInstanceID() == 0)
        gMaterial = Kyvex::Material::CreateMaterial(*shader, Kyvex::Material::kSharedMaterialHideFlags);
    return shader;
}

// A power of two has a single set bit: 64 & 63 is 0, but 100 & 99 is 96. Zero and negative sizes
// also pass, so a size not yet cached leads to a scale of 1.
bool IsPowerOfTwo(int value) { return value <= 0 || (value & (value - 1)) == 0; }

// The global mip limit drops top levels only from textures that have mips, so the others use a
// shift of 0.
int MipShift(const Texture& texture) { return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0; }

// (1, 1) unless the device pads this two-dimensional texture to a larger
// power-of-two size.
Vector2f TextureScale(const Texture& texture, int width, int height)
{
    // Padding matters only for a 2D texture with at least one side that is not a power of two, on
    // a device without support for such sizes.
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(width) && IsPowerOfTwo(height)) ||
        texture.IsNPOTSizeSupported())
        return Vector2f(1, 1);
    return ComputeGUITextureScale(width, height, texture.GetGLWidth(), texture.GetGLHeight(), MipShift(texture));
}

// Writes one vertex per call and moves on by the stride, so the order of the calls fixes the
// vertex indices. The position is at byte 0, the colour at 12 and the uv at 16; z is 0.
struct GUIVertexWriter
{
    uint8_t* out;
    uint32_t color;
    void operator()(float x, float y, float u, float v)
    {
        const float position[3] = {x, y, 0.0f}, uv[2] = {u, v};
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, &color, 4);
        std::memcpy(out + 16, uv, 8);
        out += kEffectVertexStride;
    }
};

// A 4 x 4 grid of vertices (index = 4 row + column) and the two triangles
// of each of its nine cells.
void WriteNineSlice(uint8_t* vertices, uint16_t* indices, uint32_t color, const float xs[4], const float us[4],
                    const float ys[4], const float vs[4])
{
    // Rows are written one after another, so the caller's ys and vs decide whether row 0 is the
    // bottom or the top edge.
    GUIVertexWriter write{vertices, color};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            write(xs[column], ys[row], us[column], vs[row]);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // For row 1, column 2, i is 6 and the triangles are 6, 10, 7 and 7, 10, 11. Nine cells
            // of six indices give the 54 that callers must reserve.
            const uint16_t i = uint16_t(4 * row + column);
            const uint16_t cell[6] = {i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4),
                                      uint16_t(i + 5)};
            std::memcpy(indices, cell, sizeof(cell));
            indices += 6;
        }
}
} // namespace

// Both sizes are shifted before the division, so the ratio is that of the largest level the device
// holds. Data 100 padded to 128 gives 0.78125 at shift 0, but 12 / 16 = 0.75 at shift 3, because
// the shift drops fractions.
Vector2f ComputeGUITextureScale(int dataWidth, int dataHeight, int glWidth, int glHeight, int shift)
{
    auto scale = [shift](int data, int gl) {
        const int device = gl >> shift;
        // A device size shifted down to 0 would otherwise be a division by zero.
        return device < 1 ? 1.0f : float(data >> shift) / float(device);
    };
    return Vector2f(scale(dataWidth, glWidth), scale(dataHeight, glHeight));
}

// The cached width and height start at 0 and the sheet at null, so the first render with a texture
// builds the sheet.
GUITexture::GUITexture(MemLabelIdentifier label, int mode)
    : GUIElement(label, mode), m_CachedMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
}

void GUITexture::SetTexture(Texture* texture) { m_Texture = texture; }

Texture* GUITexture::GetTexture() const { return m_Texture; }

void GUITexture::RegisterClass() { RegisterClassAfterBase<GUITexture, GUIElement>("GUITexture", false); }

// The shared material was made here, so it goes here too.
void GUITexture::CleanupClass()
{
    // The material is destroyed through its ID before the reference is cleared, since clearing it
    // first would lose the ID.
    gShader = nullptr;
    if (gMaterial.GetInstanceID() != 0)
        DestroyObjectByInstanceID(gMaterial.GetInstanceID());
    gMaterial = nullptr;
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    StoredColorRGBAf color{m_Color, 0};
    transfer.Transfer(color, "m_Color", 0x800);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(GUITexture)

void GUITexture::AwakeAfterLoad(int mode)
{
    // On a newly made object the cached size is still 0, so the sheet built here has scale (1, 1).
    // The first render sees the real size and rebuilds it.
    GUIElement::AwakeAfterLoad(mode);
    BuildPropertySheet();
}

// Restores tint, borders and inset only; the texture and the property sheet stay as they are.
void GUITexture::ResetToDefaults()
{
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    SetBorders(0, 0, 0, 0);
    m_PixelInset = Rectf();
}

// The transform's position and scale are fractions of the camera rectangle, and the inset is added
// in pixels. With width 800, position 0.5, scale 0.25 and an inset of x 10, width 20, left is 10 +
// 800 * 0.375 = 310 and right is 800 * 0.625 + 30 = 530. The camera's own x and y are not used.
// Without a game object or transform the result is a default rectangle.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    if (transform == nullptr)
        return Rectf();
    const Vector3f p = transform->GetPosition(), s = transform->GetWorldScaleLossy();
    const float cw = cameraRect.width, ch = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    const float left = inset.x + cw * (p.x - s.x / 2), bottom = inset.y + ch * (p.y - s.y / 2);
    const float right = cw * (p.x + s.x / 2) + inset.x + inset.width;
    const float top = ch * (p.y + s.y / 2) + inset.y + inset.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

// Without a texture or a usable runtime shader this returns early and keeps the previous sheet.
void GUITexture::BuildPropertySheet()
{
    Texture* texture = m_Texture;
    Shader* shader = texture != nullptr ? LoadGUITextureShader() : nullptr;
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    // The element owns one reference, so the old sheet is released before its pointer is
    // overwritten.
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    m_PropertySheet = shader->GetRuntimeShader()->CreatePropertySheet();
    // The scale comes from the cached size, so a caller that found a new size must store it before
    // calling.
    const Vector2f scale = TextureScale(*texture, m_CachedWidth, m_CachedHeight);
    m_PropertySheet->SetTextureWithScaleOffset(MainTexName(), texture, scale.x, scale.y, 0, 0);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight(), limit = MipShift(*texture);
    // The sheet holds a scale derived from these values, so a change in one of them makes it
    // stale. A null sheet is retried on each render.
    if (width != m_CachedWidth || height != m_CachedHeight || limit != m_CachedMipLimit || m_PropertySheet == nullptr)
    {
        m_CachedWidth = width;
        m_CachedHeight = height;
        m_CachedMipLimit = limit;
        BuildPropertySheet();
    }
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved(device);
    // The pixel space starts at 0, 0 whatever the camera's offset, which matches the rectangle
    // from GetScreenRect. The matrices are saved first because this call replaces them.
    LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
    DrawElement(GetScreenRect(cameraRect));
}

void GUITexture::DrawElement(const Rectf& rect)
{
    Shader* shader = LoadGUITextureShader();
    Texture* texture = m_Texture;
    const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    Quillform::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    // Everything needed for drawing is checked before a chunk is requested, so these exits leave
    // no chunk unreleased.
    if (subShader == nullptr || texture == nullptr)
        return;
    const float tw = float(texture->GetDataWidth()), th = float(texture->GetDataHeight());
    // The edges are rounded, not the size, so two rectangles that share an edge value land on the
    // same pixel column.
    const float x0 = float(RoundGUIEdge(rect.x)), x3 = float(RoundGUIEdge(rect.x + rect.width));
    const float y0 = float(RoundGUIEdge(rect.y)), y3 = float(RoundGUIEdge(rect.y + rect.height));
    const float l = float(m_LeftBorder), r = float(m_RightBorder), t = float(m_TopBorder), b = float(m_BottomBorder);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk(kEffectVertexStride, 16, 54, kPrimitiveTriangles, chunk))
        return;
    // Borders keep their pixel size while the middle stretches. With x0 100, x3 300, l 10, r 20
    // and a texture 50 wide, xs is 100, 110, 280, 300 and us is 0, 0.2, 0.6, 1. With zero borders
    // the outer cells have no area and the centre cell covers the whole rectangle.
    const float xs[4] = {x0, x0 + l, x3 - r, x3}, us[4] = {0, l / tw, 1 - r / tw, 1};
    const float ys[4] = {y0, y0 + b, y3 - t, y3}, vs[4] = {0, b / th, 1 - t / th, 1};
    WriteNineSlice(static_cast<uint8_t*>(chunk.vertices), static_cast<uint16_t*>(chunk.indices),
                   m_Color.ToColorRGBA32().GetPacked(), xs, us, ys, vs);
    // The vertices and indices must be complete before the release, and the draws below come after
    // it.
    vbo.ReleaseChunk(chunk, 16, 54);
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        // Counted for each pass, even when Apply returns no bindings and nothing is drawn.
        device.CountSetPassCall();
        if (const VertexChannelBindings* bindings =
                subShader->passes[size_t(i)]->Apply(0, m_PropertySheet, GetGlobalShaderState(), shader))
            DrawEffectChunk(device, chunk, *bindings);
    }
}

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Kyvex::Material* material)
{
    // Called for its side effect: it fills gMaterial, which is read below when the caller passes
    // no material.
    LoadGUITextureShader();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    const float tw = float(texture->GetDataWidth()), th = float(texture->GetDataHeight());
    const float x0 = float(RoundGUIEdge(rect.x)), x3 = float(RoundGUIEdge(rect.x + rect.width));
    const float y0 = float(RoundGUIEdge(rect.y)), y3 = float(RoundGUIEdge(rect.y + rect.height));
    const float uMin = source.x, uMax = source.x + source.width, vMin = source.y, vMax = source.y + source.height;
    // One nonzero border is enough to choose the 16-vertex grid; otherwise a plain quad is drawn.
    const bool bordered = left != 0 || right != 0 || top != 0 || bottom != 0;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // These counts must match what the two branches write, and the same pair is passed to the
    // release.
    const uint32_t vertexCount = bordered ? 16 : 4, indexCount = bordered ? 54 : 6;
    if (!vbo.GetChunk(kEffectVertexStride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    const uint32_t packed = color.GetPacked();
    if (bordered)
    {
        // In this y-down space the rows run from the bottom edge up, so the
        // texture stays upright.
        const float xs[4] = {x0, x0 + left, x3 - right, x3};
        // Borders are pixels of the whole texture, measured inward from the source rectangle's
        // edges. A source from 0.25 to 0.75 with left and right 8 on a texture 64 wide gives 0.25,
        // 0.375, 0.625, 0.75.
        const float us[4] = {uMin, uMin + left / tw, uMax - right / tw, uMax};
        const float ys[4] = {y3, y3 - bottom, y0 + top, y0};
        const float vs[4] = {vMin, vMin + bottom / th, vMax - top / th, vMax};
        WriteNineSlice(static_cast<uint8_t*>(chunk.vertices), static_cast<uint16_t*>(chunk.indices), packed, xs, us,
                       ys, vs);
    }
    else
    {
        // The corners go bottom left, bottom right, top left, top right, and the indices below
        // follow the winding of a grid cell.
        GUIVertexWriter write{static_cast<uint8_t*>(chunk.vertices), packed};
        write(x0, y3, uMin, vMin);
        write(x3, y3, uMax, vMin);
        write(x0, y0, uMin, vMax);
        write(x3, y0, uMax, vMax);
        const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(chunk.indices, indices, sizeof(indices));
    }
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    Kyvex::Material* drawWith = material != nullptr ? material : static_cast<Kyvex::Material*>(gMaterial);
    // This test follows the release, so the chunk is given back even when there is no material to
    // draw with.
    if (drawWith == nullptr)
        return;
    // The texture is written straight into the material's sheet below, so the material is told of
    // the change.
    drawWith->MarkPropertySheetChanged();
    if (Quillform::PropertySheet* sheet = drawWith->GetPropertySheet())
    {
        // There is no size cache on this route, so the scale is worked out afresh. The texture
        // stays in the sheet after the call, also when the material is the caller's.
        const Vector2f scale = TextureScale(*texture, texture->GetDataWidth(), texture->GetDataHeight());
        sheet->SetTextureWithScaleOffset(MainTexName(), texture, scale.x, scale.y, 0, 0);
    }
    Shader* shader = drawWith->GetShader();
    for (int i = 0; i < drawWith->GetPassCount(); ++i)
        if (const VertexChannelBindings* bindings =
                drawWith->SetPass(i, GetGlobalShaderState(), shader->GetActiveSubShaderIndex()))
            DrawEffectChunk(device, chunk, *bindings);
}

// The source covers the full 0 to 1 uv range and the borders are zero, so this takes the
// four-vertex route.
void DrawGUITextureSimple(const Rectf& rect, Texture* texture, ColorRGBA32 color, Kyvex::Material* material)
{
    DrawGUITexture(rect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

// Four zero borders here also end in the plain quad.
void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom,
                               ColorRGBA32 color, Kyvex::Material* material)
{
    DrawGUITexture(rect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}
