/*
 * Draws the renderers inside a projection frustum a second time with the projector's material, fed
 * by matrices that turn their vertices into texture and depth coordinates. AddToManager and
 * RemoveFromManager keep the projector in the render manager's list, at a queue derived from the
 * material, and RenderRenderable does the drawing from a camera's cull results. CheckConsistency
 * keeps the clip planes apart and the lens values off zero, which the projection and the depth
 * scales depend on.
 */
#include "Runtime/Camera/Effects/Projector.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr UInt32 kHiddenInInspectorFlag = 0x800;
constexpr int kOpaqueGeometryQueue = 2000;

// Keeps |value| >= 1e-8, with its sign.
float AwayFromZero(float value)
{
    return std::fabs(value) < 1e-8f ? (value < 0.0f ? -1e-8f : 1e-8f) : value;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The identity with (0, 0, 1, 0) as its first row: x becomes the depth.
Matrix4x4f DepthToX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

int MatrixIndex(const char* name)
{
    int index = -1;
    FindBuiltinMatrix(name, index);
    return index;
}
} // namespace

void Projector::RegisterClass() { RegisterClassAfterBase<Projector, Behaviour>("Projector", false); }

void Projector::InitializeClass()
{
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kHiddenInInspectorFlag);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kHiddenInInspectorFlag);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kHiddenInInspectorFlag);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // The bool takes less room than the float that follows, so the stream is aligned again here.
    // The order of these calls is the stored layout, so moving one changes how saved data is read.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", kHiddenInInspectorFlag);
    StoredBitField ignore{m_IgnoreLayers};
    transfer.Transfer(ignore, "m_IgnoreLayers");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Projector)

Projector::~Projector()
{
    if (m_InManager)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveRenderable(*this);
}

void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic near plane may be negative or lie beyond the far one, so only the gap is
        // enforced, on the side where the far plane already is: near 5 and far 4.995 give far
        // 4.99, and two planes at 5 give far 5.01.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // A perspective frustum needs a positive near plane. It is settled first because the far
        // limit is built on it: near -1 and far 0 become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01f);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01f);
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

void Projector::ResetToDefaults()
{
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

Kyvex::Material* Projector::GetMaterial() const { return m_Material.Resolve(); }

void Projector::SetMaterial(Kyvex::Material* material)
{
    m_Material.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}

int Projector::GetRenderQueue() const
{
    const Kyvex::Material* material = GetMaterial();
    if (material == nullptr)
        return kDefaultQueue;
    const int queue = material->GetEffectiveRenderQueue();
    // Only 2000 itself is moved: 2001 or 3000 comes back as it is.
    return queue == kOpaqueGeometryQueue ? kDefaultQueue : queue;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Removing first keeps a repeated call from listing the projector twice, and lets it re-enter
    // at the material's present queue.
    manager->RemoveRenderable(*this);
    manager->AddRenderable(*this, GetRenderQueue());
    m_InManager = true;
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(*this);
    m_InManager = false;
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    // The size is half the height and the aspect ratio scales the width: size 10 with aspect 2
    // spans -20 to 20 in x and -10 to 10 in y.
    if (m_Orthographic)
        projection.SetOrtho(-m_AspectRatio * m_OrthographicSize, m_AspectRatio * m_OrthographicSize,
                            -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return projection;
}

void Projector::RenderRenderable(const CullResults& cullResults, GlobalShaderState& passContext)
{
    Kyvex::Material* material = GetMaterial();
    Kyvex::GameObject* gameObject = GetGameObject();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (material == nullptr || cullResults.replacementShader != nullptr || gameObject == nullptr || camera == nullptr)
        return;
    // This is the layer of the projector's own object, not of a receiver. Masking with 31 keeps
    // the shift within the 32 bits.
    if ((camera->GetCullingMask() & (1u << (gameObject->GetLayer() & 31u))) == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix(), savedWorld = device.GetWorldMatrix();

    // W: the world-to-local matrix of the projector's position and rotation.
    Vector3f position;
    Quaternionf rotation;
    static_cast<Transform*>(gameObject->QueryTransform())->GetPositionAndRotation(position, rotation);
    Matrix4x4f worldToLocal;
    worldToLocal.SetTRInverse(position, rotation);
    // The z flip is there because the projector looks along its local +z while the projection
    // matrix expects the view along -z. The product takes world positions, so the planes cut from
    // it can be tested against world bounds.
    const Matrix4x4f frustum = GetProjectionMatrix() * Scale(1, 1, -1) * worldToLocal;
    // Halving x and y and then adding 0.5 times w maps the projected range -1..1 to 0..1 after the
    // divide: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    const Matrix4x4f projector = Translate(0.5f, 0.5f, 0) * GetProjectionMatrix() * Scale(1, 1, -1) *
                                 Scale(0.5f, 0.5f, 1) * worldToLocal;
    // The depth along the projector's axis (local z): over far, and from the
    // near plane over the range between the planes (0..1 between them).
    const float toDistance = 1.0f / m_FarClipPlane, toClip = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    const Matrix4x4f distance = DepthToX() * Scale(toDistance, toDistance, toDistance) * worldToLocal;
    // With near 0.1 and far 100, a point 50.05 along the axis gives 0.5005 in the distance matrix
    // and 49.95 / 99.9 = 0.5 here. The near plane is subtracted before the scaling, so it lands on
    // 0.
    const Matrix4x4f clip = DepthToX() * Scale(toClip, toClip, toClip) * Translate(0, 0, -m_NearClipPlane) * worldToLocal;
    Plane planes[6];
    ExtractProjectionPlanes(frustum, planes);

    static const int projectorIndex = MatrixIndex("_Projector");
    static const int distanceIndex = MatrixIndex("_ProjectorDistance");
    static const int clipIndex = MatrixIndex("_ProjectorClip");
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const int passCount = material->GetPassCount();
    for (const VisibleNode& node : cullResults.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustum(node.transformInfo.worldAABB, planes))
            continue;
        const int layer = renderer->GetLayer();
        // The range test guards the shift, and a layer outside 0..31 is never ignored. A mask of 5
        // leaves out layers 0 and 2.
        if (layer >= 0 && layer < 32 && (m_IgnoreLayers & (1u << layer)) != 0)
            continue;
        const Matrix4x4f& localToWorld = node.transformInfo.worldMatrix;
        // The matrices include this renderer's world matrix, so they take object-space vertices
        // and have to be written again for each renderer before its draws.
        builtins.Matrix(projectorIndex) = projector * localToWorld;
        builtins.Matrix(distanceIndex) = distance * localToWorld;
        builtins.Matrix(clipIndex) = clip * localToWorld;
        device.SetWorldMatrixAndType(localToWorld, node.transformInfo.transformType);
        for (int pass = 0; pass < passCount; ++pass)
        {
            const VertexChannelBindings* channels = material->SetPass(pass, passContext, 0);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                // The tag is read from the renderer's own slot material, not from the projector's.
                // A slot whose material does not resolve, or has no such tag, is still drawn.
                const auto* slotMaterial = InstanceIDToObjectOfClass<Kyvex::Material>(renderer->GetMaterial(slot));
                if (slotMaterial != nullptr && slotMaterial->GetTag("IGNOREPROJECTOR", false, "") == "true")
                    continue;
                renderer->Render(device, renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrixAndType(savedWorld, 0);
}
