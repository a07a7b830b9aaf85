/*
 * Draws lens flares as textured quads in camera space and fades them as they become visible or
 * hidden. LensFlare components copy their settings into a slot of the shared manager, and
 * FlareLayer components register the camera they sit on. When a registered camera renders flares,
 * the manager first moves that camera's fade value of each used slot by a screen test and a ray
 * cast, then has the Flare asset of each visible slot write and draw its elements. A handle
 * indexes both the slot list and the fade array of each camera, so these must keep the same
 * length.
 */
#include "Runtime/Camera/Effects/Flares.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/EffectsDrawing.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Created by the first GetFlareManager call. Removal code tests this pointer directly, so taking a
// component out never creates a manager just to remove something from it.
FlareManager* gFlareManager = nullptr;
constexpr int kQueryTriggersIgnore = 1;
int32_t FlareTextureName()
{
    static const int32_t name = FastPropertyName::GetOrCreateIndex("_FlareTexture");
    return name;
}

Transform* TransformOf(const Kyvex::Component& component)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

// Whether anything on the layers of `mask` lies on the ray; nothing does
// without a physics module.
bool Occluded(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t mask)
{
    IRaycast* raycast = GetIRaycast();
    RaycastHit hit;
    return raycast != nullptr && raycast->Raycast(Ray(origin, direction), mask, kQueryTriggersIgnore, hit, distance);
}
} // namespace

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    StoredColorRGBAf color{m_Color, 0};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

// The bounds are strict, so a point exactly on the screen edge counts as off. Depth is not looked
// at here.
bool IsFlareOnScreen(const Vector3f& v) { return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1; }

// Returns the image's rectangle in the flare texture, with v counted from the top; WriteVertices
// flips it. hx and hy pull edges in by half a texel so that filtering doesn't pick up the
// neighbouring image.
FlareCell GetFlareCell(int layout, uint32_t image, float hx, float hy)
{
    const int i = int(image);
    const bool even = i % 2 == 0;
    if (layout == 0)
    {
        if (i == 0)
            return {hx, hy, 1 - hx, 0.5f - hy};
        // Below the large image 0 lie two columns of quarter-height cells, odd images on the left.
        // Image 3 gives r = 1: u from 0 to 0.5 and v from 0.75 to 1, before the inset.
        const int r = (i - 1) / 2;
        return {hx + (even ? 0.5f : 0.0f), hy + 0.5f + 0.25f * r, (even ? 1.0f : 0.5f) - hx,
                0.5f + 0.25f * (r + 1) - hy};
    }
    if (layout == 1)
    {
        if (i == 0)
            return {0, 0, 1 - hx, 0.5f - hy};
        if (i == 1)
            return {0, 0.5f, 0.5f - hx, 0.75f - hy};
        if (i == 2)
            return {0, 0.75f, 0.5f - hx, 1 - hy};
        // Images from 3 on fill the lower right quarter in two columns, an eighth high each. Image
        // 4 gives r = 0 and the right column: u from 0.75 to 1, v from 0.5 to 0.625.
        const int r = (i - 3) / 2;
        return {0.5f + hx + (even ? 0.25f : 0.0f), 0.5f + 0.125f * r + hy, 0.5f + (even ? 0.5f : 0.25f) - hx,
                0.5f + 0.125f * (r + 1) - hy};
    }
    // Other layouts are a square grid with layout - 1 cells a side, and at least one, so the
    // division is defined. Layout 4 is 3 by 3; its image 5 sits in column 2, row 1.
    const int k = std::max(layout - 1, 1);
    const float w = 1.0f / float(k);
    const int column = i % k, row = i / k;
    return {column * w + hx, row * w + hy, (column + 1) * w - hx, (row + 1) * w - hy};
}

// --- Flare asset -------------------------------------------------------------

void Flare::RegisterClass() { RegisterClassAfterBase<Flare, NamedObject>("Flare", false); }

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Flare)

void Flare::ResetToDefaults()
{
    FlareElement element;
    element.m_Size = 0.5f;
    element.m_Color = ColorRGBAf(1, 1, 1, 0);
    element.m_UseLightColor = true;
    element.m_Zoom = true;
    // Replaces the whole list, leaving a single white element that takes the light's colour.
    m_Elements.assign(1, element);
    m_UseFog = true;
    m_TextureLayout = 0;
}

Texture* Flare::GetTexture() const { return m_FlareTexture; }

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    // -1 marks the half texel as unknown; the next WriteVertices measures the new texture.
    m_HalfTexel[0] = m_HalfTexel[1] = -1.0f;
}

void Flare::EnsureHalfTexel()
{
    if (m_HalfTexel[0] != -1.0f || m_HalfTexel[1] != -1.0f)
        return;
    const Texture* texture = GetTexture();
    // Without a texture the inset is stored as 0, which also counts as known.
    m_HalfTexel[0] = texture != nullptr ? texture->GetTexelSizeX() * 0.5f : 0.0f;
    m_HalfTexel[1] = texture != nullptr ? texture->GetTexelSizeY() * 0.5f : 0.0f;
}

// Writes four vertices per element, so `out` needs room for 96 bytes times the element count. `p`
// is the flare in camera space, where points ahead have negative z.
void Flare::WriteVertices(const Vector3f& p, const ColorRGBAf& sourceColor, float brightness, float fog, bool linear,
                          uint8_t* out)
{
    EnsureHalfTexel();
    // Cosine and sine of the flare's direction from the screen centre. Close to the centre the
    // direction is undefined, so the angle stays 0 and nothing is divided by a tiny length.
    float c = 1.0f, s = 0.0f;
    if (p.x * p.x + p.y * p.y > 1e-5f)
    {
        const float length = std::sqrt(p.x * p.x + p.y * p.y);
        c = p.x / length;
        s = p.y / length;
    }
    if (m_UseFog)
        brightness *= 1.0f - fog;
    const float gamma = LinearToGamma(brightness);
    for (const FlareElement& element : m_Elements)
    {
        const FlareCell cell = GetFlareCell(m_TextureLayout, element.m_ImageIndex, m_HalfTexel[0], m_HalfTexel[1]);
        // Scaling by p.z cancels perspective, so the size on screen doesn't depend on distance.
        // Ahead of the camera e is negative: size 0.5 at z = -10 without zoom gives -0.05.
        const float e = element.m_Size * p.z * (element.m_Zoom ? brightness * 0.01f : 0.01f);
        // 1.4 is about the square root of 2, the ratio of a square's half diagonal to its half
        // side. At 45 degrees a and b are both about 0.99e, an upright square; at 0 degrees b is 0
        // and the square stands on a corner.
        const float a = element.m_Rotate ? 1.4f * e * c : e;
        const float b = element.m_Rotate ? 1.4f * e * s : e;
        // Places the element on the line through the screen centre: 0 is on the light, 1 at the
        // centre and 2 mirrored on the opposite side.
        const float x = (1.0f - element.m_Position) * p.x, y = (1.0f - element.m_Position) * p.y;
        ColorRGBAf color = element.m_Color;
        // An element using the light's colour without fading keeps full colour whatever the
        // brightness; the others are dimmed by the gamma-encoded brightness. The loop below scales
        // alpha as well.
        const float scale = element.m_UseLightColor && !element.m_Fade ? 1.0f : gamma;
        for (int k = 0; k < 4; ++k)
            color[k] *= (element.m_UseLightColor ? sourceColor[k] : 1.0f) * scale;
        ColorRGBA32 bytes = color.ToColorRGBA32();
        if (linear)
            bytes = LinearizeColor(bytes);
        const uint32_t packed = bytes.GetPacked();
        // Four corners, each a quarter turn from the last. Since a and b are negative for an
        // unrotated flare ahead, x - a is the right edge and takes uMax.
        const float corners[4][4] = {{x - a, y - b, cell.uMax, 1 - cell.vMin},
                                     {x + b, y - a, cell.uMin, 1 - cell.vMin},
                                     {x + a, y + b, cell.uMin, 1 - cell.vMax},
                                     {x - b, y + a, cell.uMax, 1 - cell.vMax}};
        for (const auto& corner : corners)
        {
            const float position[3] = {corner[0], corner[1], p.z};
            // Position 12 bytes, colour 4 and uv 8 make the 24-byte vertex; the stride and the
            // declaration used by DrawEffectChunk must match this layout.
            std::memcpy(out, position, 12);
            std::memcpy(out + 12, &packed, 4);
            std::memcpy(out + 16, &corner[2], 8);
            out += kVertexStride;
        }
    }
}

void Flare::Render(GfxDevice& device, const Vector3f& p, const ColorRGBAf& sourceColor,
                   const VertexChannelBindings& bindings, float brightness)
{
    const uint32_t vertices = uint32_t(m_Elements.size() * 4);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // A flare without elements, or a failed chunk request, draws nothing.
    if (vertices == 0 || !vbo.GetChunk(kVertexStride, vertices, 0, kPrimitiveQuads, chunk))
        return;
    const RenderSettings* settings = GetRenderSettings();
    const float fog = settings != nullptr ? settings->CalculateFogFactor(p.z) : 0.0f;
    WriteVertices(p, sourceColor, brightness, fog, IsLinearColorSpace(), static_cast<uint8_t*>(chunk.vertices));
    // The chunk has to be released after the last write and before the draw that reads it.
    vbo.ReleaseChunk(chunk, vertices, 0);
    DrawEffectChunk(device, chunk, bindings);
}

// --- Flare manager -----------------------------------------------------------

FlareManager::FlareManager() { m_Material = CreateEffectMaterial("Hidden/Internal-Flare"); }

FlareManager::~FlareManager() = default;

int FlareManager::AddFlare()
{
    // Reuses a free slot before growing, so existing handles stay valid. With slots 0 to 2 and
    // slot 1 free it returns 1; with none free it returns 3.
    for (size_t i = 0; i < m_Flares.size(); ++i)
        if (!m_Flares[i].inUse)
        {
            m_Flares[i].inUse = true;
            // Clears the fade left by the slot's former owner, so the new flare starts hidden for
            // all cameras.
            for (auto& [camera, brightness] : m_Brightness)
                brightness[i] = 0.0f;
            return int(i);
        }
    m_Flares.emplace_back();
    // The arrays grow together with m_Flares, as UpdateVisibility and RenderFlares index them
    // without a check.
    for (auto& [camera, brightness] : m_Brightness)
        brightness.push_back(0.0f);
    return int(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t ignoreLayers, float brightness, float fadeSpeed)
{
    if (handle < 0 || size_t(handle) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[size_t(handle)];
    // Keeps the asset's instance ID rather than a pointer; RenderFlares resolves it at each draw
    // and skips the slot when no object is found.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.position = position;
    entry.directional = directional;
    entry.color = color;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

// The slot is only marked free: erasing it would shift the later ones and break their handles.
void FlareManager::RemoveFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Flares.size())
        m_Flares[size_t(handle)].inUse = false;
}

// All existing flares start at 0 and fade in for this camera; adding it a second time restarts the
// fades. The key is the camera's address, so the entry must be removed before the camera goes
// away.
void FlareManager::AddCamera(const Camera& camera) { m_Brightness[&camera].assign(m_Flares.size(), 0.0f); }

void FlareManager::RemoveCamera(const Camera& camera) { m_Brightness.erase(&camera); }

float FlareManager::GetBrightness(const Camera& camera, int handle) const
{
    auto found = m_Brightness.find(&camera);
    // -1 means unknown camera or handle, which a caller can tell from 0, a flare fully faded out.
    if (found == m_Brightness.end() || handle < 0 || size_t(handle) >= found->second.size())
        return -1.0f;
    return found->second[size_t(handle)];
}

void FlareManager::UpdateVisibility(Camera& camera, float deltaTime)
{
    auto found = m_Brightness.find(&camera);
    Transform* cameraTransform = TransformOf(camera);
    if (found == m_Brightness.end() || cameraTransform == nullptr)
        return;
    const Vector3f origin = cameraTransform->GetPosition();
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (!entry.inUse)
            continue;
        bool inside;
        Vector3f direction;
        float distance;
        if (entry.directional)
        {
            // entry.position is the direction the light shines in, so the flare itself lies the
            // opposite way. Under a perspective projection, a point and its mirror image through
            // the camera share x and y, so this point can stand in for it.
            const Vector3f v = camera.WorldToViewportPoint(origin + entry.position);
            inside = IsFlareOnScreen(v);
            direction = NormalizeSafe(-entry.position);
            // A directional light has no position, so the ray towards it gets a fixed length.
            distance = 10000.0f;
        }
        else
        {
            const Vector3f v = camera.WorldToViewportPoint(entry.position);
            inside = v.z < camera.GetFar() && IsFlareOnScreen(v);
            distance = Magnitude(entry.position - origin);
            // With the camera exactly at the flare there is no direction to normalise; a fixed one
            // avoids dividing by zero.
            direction = distance > 0 ? (entry.position - origin) / distance : Vector3f(0, 0, 1);
        }
        // The ray is cast only for flares on screen. The mask is inverted because the stored bits
        // name the layers that do not block the flare.
        const float target = inside && !Occluded(origin, direction, distance, ~entry.ignoreLayers) ? 1.0f : 0.0f;
        float& b = found->second[i];
        const float step = entry.fadeSpeed * deltaTime;
        // Fades in at fadeSpeed per second and out at half that. With speed 3 and a step of 0.1 s,
        // 0 rises to 0.3 while 1 falls to 0.85; the clamps keep the value within 0 to 1.
        if (target > b)
            b = std::min(b + step, 1.0f);
        else if (target < b)
            b = std::max(b - step * 0.5f, 0.0f);
    }
}

void FlareManager::RenderFlares(Camera& camera, GfxDevice& device, GlobalShaderState& passContext)
{
    if (m_Material == nullptr || m_Material->GetShaderInstanceID() == 0)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Fades advance here, once per call, so rendering a camera's flares twice in a frame also
    // fades them twice. Without a time manager a full second is assumed.
    UpdateVisibility(camera, time != nullptr ? time->GetDeltaTime() : 1.0f);
    auto found = m_Brightness.find(&camera);
    if (found == m_Brightness.end())
        return;
    const Matrix4x4f savedView = device.GetViewMatrix(), savedWorld = device.GetWorldMatrix();
    // Vertices are written in camera space already, so the view and world transforms must not move
    // them again.
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    const float nearPlane = camera.GetNear();
    const Texture* previous = nullptr;
    const VertexChannelBindings* bindings = nullptr;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        Flare* flare = entry.inUse && found->second[i] > 0 ? InstanceIDToObjectOfClass<Flare>(entry.flare) : nullptr;
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        // A directional flare is put at twice the near distance, just inside the visible range.
        // With near = 0.3 and a camera-space light direction of (0, 0, 1), p is (0, 0, -0.6); the
        // sign turns it towards the light.
        const Vector3f p = entry.directional ? worldToCamera.MultiplyVector3(entry.position) * (-2.0f * nearPlane)
                                             : worldToCamera.MultiplyPoint3(entry.position);
        if (texture != previous)
        {
            // The texture must be in the property sheet before the pass is applied. Consecutive
            // flares with the same texture share one pass and its bindings.
            if (passContext.properties != nullptr)
                passContext.properties->SetTexture(FlareTextureName(), texture);
            bindings = SetEffectPass(*m_Material, 0, passContext);
            previous = texture;
        }
        // Fade and configured brightness multiply, so a half-faded flare of brightness 2 is drawn
        // at 1.
        if (bindings != nullptr)
            flare->Render(device, p, entry.color, *bindings, found->second[i] * entry.brightness);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

FlareManager& GetFlareManager()
{
    if (gFlareManager == nullptr)
        gFlareManager = new FlareManager;
    return *gFlareManager;
}

FlareManager* GetFlareManagerPtr() { return gFlareManager; }

void DestroyFlareManager()
{
    delete gFlareManager;
    // Cleared so that a later GetFlareManager builds a new, empty manager instead of returning a
    // freed one.
    gFlareManager = nullptr;
}

void RenderCameraFlares(Camera& camera)
{
    Kyvex::GameObject* gameObject = camera.GetGameObject();
    auto* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    // Tested before GetFlareManager, so cameras without an active layer don't bring the manager
    // into being.
    if (layer == nullptr || !layer->IsAddedToManager())
        return;
    GetFlareManager().RenderFlares(camera, GetGfxDevice(), GetGlobalShaderState());
}

// --- Components --------------------------------------------------------------

void LensFlare::RegisterClass() { RegisterClassAfterBase<LensFlare, Behaviour>("LensFlare", false); }

void LensFlare::InitializeClass()
{
    // The manager holds a copy of the position, so a moved transform has to be pushed again.
    RegisterMessageCallback(
        kClassID, kOnTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<LensFlare*>(receiver)->TransformChanged(); },
        kOnTransformChanged.parameterType);
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare");
    StoredColorRGBAf color{m_Color, 0};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    StoredBitField ignore{m_IgnoreLayers};
    transfer.Transfer(ignore, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LensFlare)

void LensFlare::ResetToDefaults()
{
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // Bits 1 and 2 are set, so layers 1 and 2 don't hide the flare by default.
    m_IgnoreLayers = 6;
    m_Directional = false;
}

void LensFlare::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Refreshes the slot after a load, but only for a flare already in the manager and when bit 0
    // of the mode is clear.
    if (m_Handle != -1 && (mode & 1) == 0)
        PushSettings();
}

void LensFlare::AddToManager()
{
    // The handle must be stored first, because PushSettings writes to the slot it names.
    m_Handle = GetFlareManager().AddFlare();
    PushSettings();
}

void LensFlare::RemoveFromManager()
{
    if (gFlareManager != nullptr)
        gFlareManager->RemoveFlare(m_Handle);
    // The freed slot may go to another flare; -1 stops later transform or load callbacks from
    // overwriting it.
    m_Handle = -1;
}

void LensFlare::TransformChanged()
{
    if (m_Handle != -1)
        PushSettings();
}

void LensFlare::PushSettings()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    // For a directional flare this field carries the world-space forward direction instead of a
    // point, and the manager reads it according to the flag.
    const Vector3f position =
        m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    GetFlareManager().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Color, m_IgnoreLayers, m_Brightness,
                                  m_FadeSpeed);
}

void FlareLayer::RegisterClass() { RegisterClassAfterBase<FlareLayer, Behaviour>("FlareLayer", false); }

void FlareLayer::AddToManager()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // The camera is looked up on the same game object. Without one nothing is registered, and
    // RenderFlares would then find no fade array and return.
    if (auto* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr)
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    // Erases the camera's fade values, so adding the layer again starts its flares from 0.
    if (camera != nullptr && gFlareManager != nullptr)
        gFlareManager->RemoveCamera(*camera);
}
