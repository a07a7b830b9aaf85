/*
 * Keeps a list of halo records and turns it into one triangle strip per camera render. A Halo
 * component takes a handle in AddToManager and writes its world position, colour, size and layer
 * bit through PushRecord when it registers, reloads or moves. RenderRenderable picks the current
 * camera and hands over to Draw, which has WriteHaloVertices build view-space vertices straight
 * into a dynamic buffer chunk and then draws them with the shared halo material. Components reach
 * the manager through the global pointer, so CreateHaloManager has to run before they register.
 */
#include "Runtime/Camera/Effects/Halos.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Effects/EffectsDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/Material.h"

namespace
{
HaloManager* gHaloManager = nullptr;
PPtr<Kyvex::Material> gHaloMaterial;

// The faded colour of a halo at view depth z: full from two sizes away,
// scaled by 1..256 / 256 nearer.
ColorRGBA32 FadedColor(ColorRGBA32 color, float z, float size)
{
    // This return also covers size 0, so the division below is not reached with it: the caller
    // passes z < -size, hence z < 0.
    if (z <= -2.0f * size)
        return color;
    // At z = -1.5 * size the factor is floor(382.5 - 255 + 0.5) + 1 = 129, so a channel of 200
    // becomes 200 * 129 >> 8 = 100. Just beyond one size it is 1, and near two sizes it reaches
    // 256, which leaves the channel unchanged and so meets the full colour without a step.
    const int factor = int(std::floor(-255.0f * z / size - 255.0f + 0.5f)) + 1;
    auto scale = [factor](uint8_t channel) { return uint8_t((int(channel) * factor) >> 8); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

// Writes 12 bytes of position, 4 of colour and 8 of uv, which together must equal kVertexStride,
// and moves `out` on to the next vertex.
void WriteVertex(uint8_t*& out, float x, float y, float z, uint32_t color, float u, float v)
{
    const float position[3] = {x, y, z}, uv[2] = {u, v};
    std::memcpy(out, position, 12);
    std::memcpy(out + 12, &color, 4);
    std::memcpy(out + 16, uv, 8);
    out += HaloManager::kVertexStride;
}
} // namespace

int HaloManager::AddHalo()
{
    // Records are appended and erased in place, so handles rise along the list and the last one is
    // the largest. With 1, 2, 3 registered, removing 2 makes the next handle 4, but removing 3
    // hands out 3 again: a handle must not be used after its removal. 0 is not handed out, which
    // lets components use it for "unregistered".
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    HaloEntry entry;
    entry.color = ColorRGBA32(0, 0, 0, 255);
    entry.handle = handle;
    m_Halos.push_back(entry);
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloEntry& e) { return e.handle == handle; });
    if (found == m_Halos.end())
        return;
    found->position = position;
    found->color = color;
    found->size = size;
    found->layerMask = layerMask;
}

void HaloManager::RemoveHalo(int handle)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloEntry& e) { return e.handle == handle; });
    if (found != m_Halos.end())
        m_Halos.erase(found);
}

size_t WriteHaloVertices(const HaloEntry* halos, size_t count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                         bool linear, uint8_t* out)
{
    size_t written = 0;
    // The cap counts records, not drawn halos: a record past kMaxHalos is left out even when
    // earlier ones are skipped.
    for (size_t i = 0; i < std::min(count, HaloManager::kMaxHalos); ++i)
    {
        const HaloEntry& halo = halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // A halo that reaches the camera plane is not drawn (at exactly one
        // size away it would be fully faded anyway).
        if (p.z >= -s || (halo.layerMask & cullingMask) == 0)
            continue;
        // The fade is applied to the stored colour before the conversion to linear, so the fade
        // factor passes through the conversion too.
        ColorRGBA32 color = FadedColor(halo.color, p.z, s);
        if (linear)
            color = LinearizeColor(color);
        const uint32_t packed = color.GetPacked();
        // The centre is lifted a third of the size towards the camera, which makes the fan a
        // shallow cone. With p.z = -10 and s = 3 it lies at -9.001; since p.z < -s, it stays in
        // front of the camera plane.
        const float cz = p.z + 0.333f * s;
        struct Rim
        {
            float dx, dy, u, v;
        };
        // Offsets in halo sizes with their uv, once around a square. The left point appears at
        // both ends to close the fan, and the vertex count is 2 + 9 * 2 + 1 = 21, which
        // kVerticesPerHalo must match.
        static constexpr Rim kRim[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0},
                                        {1, 0, 1, 0.5f},  {1, 1, 1, 1},   {0, 1, 0.5f, 1},  {-1, 1, 0, 1},
                                        {-1, 0, 0, 0.5f}};
        // C, C, then (rim, C) around and back to L, then a closing C: the
        // doubled centres join consecutive halos with degenerate triangles.
        WriteVertex(out, p.x, p.y, cz, packed, 0.5f, 0.5f);
        WriteVertex(out, p.x, p.y, cz, packed, 0.5f, 0.5f);
        for (const Rim& rim : kRim)
        {
            WriteVertex(out, p.x + rim.dx * s, p.y + rim.dy * s, p.z, packed, rim.u, rim.v);
            WriteVertex(out, p.x, p.y, cz, packed, 0.5f, 0.5f);
        }
        WriteVertex(out, p.x, p.y, cz, packed, 0.5f, 0.5f);
        ++written;
    }
    return written;
}

void HaloManager::Draw(GfxDevice& device, Kyvex::Material& material, GlobalShaderState& passContext,
                       const Matrix4x4f& worldToCamera, uint32_t cullingMask) const
{
    if (m_Halos.empty())
        return;
    const size_t n = std::min(m_Halos.size(), kMaxHalos);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // Space is reserved for the worst case, where no record is skipped; the release below passes
    // the count really written. The chunk is released even when nothing was drawn.
    if (!vbo.GetChunk(kVertexStride, uint32_t(n * kVerticesPerHalo), 0, kPrimitiveTriangleStrip, chunk))
        return;
    const size_t drawn = WriteHaloVertices(m_Halos.data(), n, worldToCamera, cullingMask, IsLinearColorSpace(),
                                           static_cast<uint8_t*>(chunk.vertices));
    vbo.ReleaseChunk(chunk, uint32_t(drawn * kVerticesPerHalo), 0);
    if (drawn == 0)
        return;
    // The vertices are already in view space, so the device's own view and world matrices must not
    // apply to them. Both are put back whether or not the pass could be set.
    const Matrix4x4f savedView = device.GetViewMatrix(), savedWorld = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    if (const VertexChannelBindings* bindings = SetEffectPass(material, 0, passContext))
        DrawEffectChunk(device, chunk, *bindings);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void HaloManager::RenderRenderable(const CullResults& cullResults, GlobalShaderState& passContext)
{
    if (m_Halos.empty() || cullResults.replacementShader != nullptr)
        return;
    Kyvex::Material* material = GetHaloMaterial();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (material == nullptr || camera == nullptr)
        return;
    Draw(GetGfxDevice(), *material, passContext, camera->GetWorldToCameraMatrix(), camera->GetCullingMask());
}

void CreateHaloManager()
{
    if (gHaloManager != nullptr)
        return;
    gHaloManager = new HaloManager;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddRenderable(*gHaloManager, HaloManager::kRenderQueue);
}

void DestroyHaloManager()
{
    if (gHaloManager == nullptr)
        return;
    // Unregistered before the delete, so that the render manager does not keep a reference to a
    // destroyed renderable.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(*gHaloManager);
    delete gHaloManager;
    gHaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr() { return gHaloManager; }

Kyvex::Material* GetHaloMaterial()
{
    if (Kyvex::Material* material = gHaloMaterial)
        return material;
    Kyvex::Material* material = CreateEffectMaterial("Hidden/Internal-Halo");
    // When the shader is missing this stores null, and the next call tries again.
    gHaloMaterial = material;
    return material;
}

// --- Halo component ---------------------------------------------------------

void Halo::RegisterClass() { RegisterClassAfterBase<Halo, Behaviour>("Halo", false); }

void Halo::InitializeClass()
{
    // The cast in the callback relies on its registration under this class ID.
    RegisterMessageCallback(
        kClassID, kOnTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<Halo*>(receiver)->TransformChanged(); },
        kOnTransformChanged.parameterType);
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    // m_Handle is left out of the transfer: it belongs to the running manager, not to the stored
    // component.
    Behaviour::Transfer(transfer);
    TransferColorRGBA32(m_Color, "m_Color", transfer);
    transfer.Transfer(m_Size, "m_Size");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Halo)

void Halo::ResetToDefaults()
{
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Loading and the setters change only the component's fields; a registered halo has to push
    // them before the manager draws the new values.
    if ((mode & 1) == 0 && m_Handle != 0)
        PushRecord();
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    if (gHaloManager == nullptr)
        return;
    m_Handle = gHaloManager->AddHalo();
    PushRecord();
}

void Halo::RemoveFromManager()
{
    if (gHaloManager != nullptr)
        gHaloManager->RemoveHalo(m_Handle);
    // Cleared even without a manager. As handles can be handed out again, a stale one could
    // overwrite another halo's record on the next transform change.
    m_Handle = 0;
}

void Halo::TransformChanged()
{
    if (m_Handle != 0)
        PushRecord();
}

void Halo::PushRecord()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    if (gHaloManager == nullptr || transform == nullptr)
        return;
    // The mask keeps the shift within 32 bits; layer 5 gives 32, which WriteHaloVertices tests
    // against the camera's culling mask.
    gHaloManager->UpdateHalo(m_Handle, transform->GetPosition(), m_Color, m_Size, 1u << (gameObject->GetLayer() & 31));
}

void HaloLayer::RegisterClass() { RegisterClassAfterBase<HaloLayer, Behaviour>("HaloLayer", false); }
