/*
 * Turns the emitter's live particles into quads for the camera being rendered. UpdateRenderer sets
 * visibility from the particle count, and UpdateTransformInfo derives the bounds from the
 * emitter's update record. Render packs camera, transform and component values into a
 * LegacyQuadSettings, sorts if the mode asks for it, and lets BuildLegacyParticleQuads write
 * straight into a dynamic vertex chunk. The corner and texture helpers read only those settings
 * and one particle, so they need neither component nor device. The tile table they index comes
 * from RebuildUVFrames, which AwakeAfterLoad runs once the stored fields are in.
 */
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/LineBuilder.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace legacyrenderer
{
constexpr UInt32 kHidden = 0x800;
// Half the diagonal of a unit square: a square of side 2 reaches at most 1.4142 from its centre,
// however it is turned.
constexpr float kHalfDiagonal = 0.70710677f;
// Compared with squared lengths, so it stands for a length of about 0.0032. Below it a direction
// is too short to normalise.
constexpr float kMinSpeed2 = 0.00001f;
// Position, normal, colour and uv 0.
const DefaultVertexFormatRef kVertexFormat{15};

// The stored texture tiles: "UVAnimation" of "x Tile", "y Tile", "cycles".
struct StoredUVAnimation
{
    // References, so a transfer reads into and writes from the component's own fields and nothing
    // has to be copied back.
    int32_t& x;
    int32_t& y;
    float& cycles;
    static const char* GetTypeString() { return "UVAnimation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x Tile", kHidden);
        transfer.Transfer(y, "y Tile", kHidden);
        transfer.Transfer(cycles, "cycles", kHidden);
    }
};

// The translation is left out because it would add the same amount to every key and could not
// change the order. Points in front of the camera have negative z, so the smallest key is the
// farthest.
float DepthKey(const Matrix4x4f& m, const Vector3f& p)
{
    return m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z;
}

// Half the side of a quad after the size limit. With k1 = -0.5 and k0 = 0, a particle of size 8 at
// depth -10 is limited to 5 and gets 2.5, while one of size 3 keeps its size and gets 1.5.
float Limit(const LegacyQuadSettings& settings, float depth, float size)
{
    return std::min(settings.k1 * depth + settings.k0, size) * 0.5f;
}

// Corner i takes texture pair i, so every corner function has to fill its array in the order
// TileCoordinates uses: (left, top), (right, top), (right, bottom), (left, bottom).
void WriteCorners(LegacyParticleVertex* out, const Vector3f (&corners)[4], const ColorRGBA32& color,
                  const float (&uv)[4][2])
{
    for (int i = 0; i < 4; ++i)
        out[i] = {corners[i], Vector3f(0, 0, 1), color, uv[i][0], uv[i][1]};
}

void FacingCorners(const LegacyQuadSettings& settings, const LegacyParticle& p, Vector3f (&k)[4])
{
    const Vector3f c = settings.particleToCamera.MultiplyPoint3(p.position);
    const float h = Limit(settings, c.z, p.size);
    // Both terms already include the half side. At rotation 0 the corners are (-h, h), (h, h), (h,
    // -h) and (-h, -h) around the centre; at a quarter turn the first one has moved to (h, h), so
    // positive angles turn clockwise on screen.
    const float s = h * std::sin(p.rotation), co = h * std::cos(p.rotation);
    k[0] = Vector3f(c.x - co + s, c.y + s + co, c.z);
    k[1] = Vector3f(c.x + co + s, c.y + co - s, c.z);
    k[2] = Vector3f(c.x + co - s, c.y - co - s, c.z);
    k[3] = Vector3f(c.x - co - s, c.y - co + s, c.z);
}

void PlaneCorners(const LegacyQuadSettings& settings, const LegacyParticle& p, Vector3f (&k)[4])
{
    const Matrix4x4f& m = settings.particleToCamera;
    const float depth = m.MultiplyPoint3(p.position).z;
    // The limit is taken at the depth the farthest corner could have, half a diagonal behind the
    // centre, since a tilted square spans a range of depths. In perspective this allows a slightly
    // larger quad than the centre's depth would.
    const float h = Limit(settings, depth - kHalfDiagonal * p.size, p.size);
    const float s = h * std::sin(p.rotation), c = h * std::cos(p.rotation);
    const Vector3f& a = settings.axisA;
    const Vector3f& b = settings.axisB;
    // The same corner pattern as in FacingCorners, but laid out along axisA and axisB in particle
    // space before the transform, so the square keeps its plane whatever the camera does. At
    // rotation 0 the first corner is -a + b, scaled by h.
    k[0] = m.MultiplyPoint3(p.position + a * (s - c) + b * (s + c));
    k[1] = m.MultiplyPoint3(p.position + a * (c + s) + b * (c - s));
    k[2] = m.MultiplyPoint3(p.position - a * (s - c) - b * (s + c));
    k[3] = m.MultiplyPoint3(p.position - a * (c + s) - b * (c - s));
}

// The stretch of a particle: u·k, zero without speed.
Vector3f Stretch(const LegacyQuadSettings& settings, const LegacyParticle& p)
{
    const Vector3f u = p.velocity - settings.cameraVelocity * settings.cameraVelocityScale;
    const float speed2 = SqrMagnitude(u);
    // Written as a negated comparison so that a NaN speed also ends here, before the division by
    // the speed below.
    if (!(speed2 > kMinSpeed2))
        return Vector3f(0, 0, 0);
    // The resulting length is speed * velocityScale + lengthScale * size. At speed 4 with scales
    // 0.5 and 2 and size 0.1 that is 2 + 0.2 = 2.2.
    return u * (settings.velocityScale + settings.lengthScale * p.size / std::sqrt(speed2));
}

// Corners 0 and 3 sit at the particle and corners 1 and 2 at the far end of the stretch, so u runs
// from the particle to that end. The particle's rotation plays no part. Without a stretch both
// ends coincide and the quad has no area.
void StretchedCorners(const LegacyQuadSettings& settings, const LegacyParticle& p, bool ahead, Vector3f (&k)[4])
{
    const Matrix4x4f& m = settings.particleToCamera;
    const Vector3f stretch = Stretch(settings, p);
    const Vector3f head = m.MultiplyPoint3(p.position);
    const Vector3f tail = m.MultiplyPoint3(ahead ? p.position + stretch : p.position - stretch);
    const float h = Limit(settings, tail.z, p.size);
    Vector3f offset;
    if (ahead)
    {
        // The width runs at right angles to the stretch as seen on the camera's xy plane. A
        // stretch pointing almost straight along the view has no usable direction there, so the x
        // axis stands in and the division stays finite.
        float dx = tail.x - head.x, dy = tail.y - head.y;
        if (dx * dx + dy * dy < kMinSpeed2)
            dx = 1.0f, dy = 0.0f;
        const float scale = h / std::sqrt(dx * dx + dy * dy);
        offset = Vector3f(-dy * scale, dx * scale, 0.0f);
    }
    else
    {
        // The camera sits at the origin, so this product is the normal of the plane through the
        // eye, the head and the tail. Offsetting along its xy part widens the quad across the line
        // of sight. A stretch that lies on the view ray gives zero length, and the quad then
        // collapses to a line.
        const Vector3f q = Cross(head, head - tail);
        const float length = std::sqrt(q.x * q.x + q.y * q.y);
        offset = length > 0.0f ? Vector3f(q.x / length * h, q.y / length * h, 0.0f) : Vector3f(0, 0, 0);
    }
    k[0] = head + offset;
    k[1] = tail + offset;
    k[2] = tail - offset;
    k[3] = head - offset;
}

void TileCoordinates(const LegacyQuadSettings& settings, const LegacyParticle& p, float (&uv)[4][2])
{
    if (settings.frames == nullptr || settings.frameCount == 0)
    {
        const float whole[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        std::copy(&whole[0][0], &whole[0][0] + 8, &uv[0][0]);
        return;
    }
    // The share of life left: 1 at birth, 0 at death. The frame value therefore climbs from 0 to
    // totalFrames as the particle ages.
    float t = p.energy / p.startEnergy;
    t = t >= 0.0f ? std::min(t, 1.0f) : (t < 0.0f ? 0.0f : 1.0f); // NaN: as at birth
    // Huge cycle counts from a file stay within the integer range.
    const float frameValue = std::min(settings.totalFrames * (1.0f - t), 4.0e9f);
    // The remainder repeats the sheet once per cycle. With 4 tiles and 2 cycles totalFrames is 8:
    // a quarter of life left gives 8 * 0.75 = 6, hence tile 2. At exactly zero energy the value 8
    // wraps to tile 0.
    const uint32_t frame = uint32_t(frameValue) % settings.frameCount;
    const LegacyUVFrame& f = settings.frames[frame];
    const float tile[4][2] = {{f.uOffset, f.vOffset + f.vSize},
                              {f.uOffset + f.uSize, f.vOffset + f.vSize},
                              {f.uOffset + f.uSize, f.vOffset},
                              {f.uOffset, f.vOffset}};
    std::copy(&tile[0][0], &tile[0][0] + 8, &uv[0][0]);
}
} // namespace legacyrenderer

void ComputeLegacySizeLimit(float viewportWidthAtFar, float farPlane, bool orthographic, float maxParticleSize,
                            float& k0, float& k1)
{
    if (orthographic)
    {
        // Size on screen does not depend on depth here, so the limit is a constant share of the
        // viewport width.
        k0 = viewportWidthAtFar * maxParticleSize;
        k1 = 0.0f;
    }
    else
    {
        k0 = 0.0f;
        // The visible width shrinks linearly towards the eye, and the minus sign turns negative
        // depths into positive limits. For a width of 200 at far plane 100 and a maximum of 0.25,
        // k1 is -0.5: the limit is 50 at depth -100 and 5 at depth -10.
        k1 = -(viewportWidthAtFar * maxParticleSize) / farPlane;
    }
}

void SortLegacyParticlesByDepth(LegacyParticle* particles, size_t count, const Matrix4x4f& particleToCamera)
{
    // Sorting small key and index pairs keeps whole particles from being moved at each step; they
    // are copied once into order and once back.
    std::vector<std::pair<float, uint32_t>> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = {legacyrenderer::DepthKey(particleToCamera, particles[i].position), uint32_t(i)};
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LegacyParticle> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = particles[keys[i].second];
    std::copy(sorted.begin(), sorted.end(), particles);
}

void ExchangeSortLegacyParticlesByDepth(LegacyParticle* particles, size_t count, const Matrix4x4f& particleToCamera)
{
    std::vector<float> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = legacyrenderer::DepthKey(particleToCamera, particles[i].position);
    size_t i = 0;
    // Testing i + 1 rather than count - 1 keeps the unsigned arithmetic from wrapping when there
    // are no particles.
    while (i + 1 < count)
    {
        if (keys[i] > keys[i + 1])
        {
            std::swap(keys[i], keys[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            // Everything before i is in order, so after a swap only the pair just before it can be
            // wrong. At the front there is no such pair and the walk goes on to 1. Keys 3, 1, 2
            // become 1, 3, 2 and then 1, 2, 3.
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }
}

Vector3f LegacyVerticalQuadAxis(const Vector3f& forward)
{
    // This is the forward direction turned a quarter about the vertical with its height dropped.
    // Looking along (0, 0, 1) gives (1, 0, 0), and looking along (1, 0, 0) gives (0, 0, -1).
    const Vector3f a(forward.z, 0.0f, -forward.x);
    const float length = Magnitude(a);
    return length > 0.00001f ? a / length : Vector3f(0, 0, 0);
}

// The caller provides room for 4 * count vertices in out. Both facing modes share one path because
// any sorting has been done on the array beforehand.
void BuildLegacyParticleQuads(const LegacyQuadSettings& settings, const LegacyParticle* particles, size_t count,
                              LegacyParticleVertex* out)
{
    using namespace legacyrenderer;
    for (size_t i = 0; i < count; ++i, out += 4)
    {
        const LegacyParticle& p = particles[i];
        Vector3f corners[4];
        switch (settings.mode)
        {
        case kLegacyFacingCamera:
        case kLegacySortedFacingCamera:
            FacingCorners(settings, p, corners);
            break;
        case kLegacyStretchedAhead:
            StretchedCorners(settings, p, true, corners);
            break;
        case kLegacyStretchedBehind:
            StretchedCorners(settings, p, false, corners);
            break;
        case kLegacyHorizontalQuad:
        case kLegacyVerticalQuad:
            PlaneCorners(settings, p, corners);
            break;
        default:
        {
            // Unknown modes draw nothing visible: a point quad.
            const Vector3f c = settings.particleToCamera.MultiplyPoint3(p.position);
            std::fill(corners, corners + 4, c);
        }
        }
        float uv[4][2];
        TileCoordinates(settings, p, uv);
        WriteCorners(out, corners, p.color, uv);
    }
}

ParticleRenderer::ParticleRenderer(MemLabelIdentifier label, int mode) : Renderer(kRendererLegacyParticle, label, mode)
{
    // Starts hidden; UpdateRenderer shows the renderer once it finds particles.
    m_Visible = false;
}

void ParticleRenderer::RegisterClass()
{
    RegisterClassAfterBase<ParticleRenderer, Renderer>("ParticleRenderer", false);
}

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    using legacyrenderer::kHidden;
    Renderer::Transfer(transfer);
    // The fields below hold plain numbers and no object references, so a pass that only remaps
    // references is finished after the base class.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kHidden);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kHidden);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (!transfer.IsCurrentVersion())
        {
            // Data of another version has a single tile count instead of the tile record. It
            // becomes a sheet of one row or leaves xTile as it was, and the return keeps the
            // record below from being looked up.
            transfer.Transfer(xTile, "m_AnimatedTextureCount");
            return;
        }
    }
    legacyrenderer::StoredUVAnimation tiles{xTile, yTile, cycles};
    transfer.Transfer(tiles, "UV Animation");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleRenderer)

void ParticleRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_StretchParticles = kLegacyFacingCamera;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    xTile = yTile = 1;
    cycles = 1.0f;
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    RebuildUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // The negated comparison also turns NaN into 0, as the one for cycles does.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    if (xTile < 2)
        xTile = 1;
    if (yTile < 2)
        yTile = 1;
    if (!(cycles > 0.0f))
        cycles = 0.0f;
}

// Rebuilds the table from xTile and yTile. It is not refreshed on its own, so code that changes
// either count has to call this before the change shows.
void ParticleRenderer::RebuildUVFrames()
{
    if (xTile <= 0)
        xTile = 1;
    if (yTile <= 0)
        yTile = 1;
    // Multiplied in 64 bits because two large counts from a file, such as 65536 by 65536, do not
    // fit in 32.
    const int64_t product = int64_t(xTile) * int64_t(yTile);
    // A single tile leaves the table empty, which TileCoordinates takes as the whole texture.
    // Above kMaxTiles only the first tiles, row by row, are kept.
    const size_t count = product == 1 ? 0 : size_t(std::min<int64_t>(product, kMaxTiles));
    m_UVFrames.assign(count, LegacyUVFrame{});
    const float x = float(xTile), y = float(yTile);
    for (size_t i = 0; i < count; ++i)
    {
        const int64_t column = int64_t(i) % xTile, row = int64_t(i) / xTile;
        // Rows count down from the top of the texture while v grows upwards. In a sheet of 4 by 2,
        // tile 5 is column 1 of row 1: offset (0.25, 0) and size (0.25, 0.5).
        m_UVFrames[i] = {float(column) / x, 1.0f - 1.0f / y - float(row) / y, 1.0f / x, 1.0f / y};
    }
}

// Looked up on each call and not kept, so callers have to handle null when the game object or its
// emitter is absent.
ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    return GetGameObject() != nullptr
               ? static_cast<ParticleEmitter*>(GetGameObject()->QueryComponentOfClass(ParticleEmitter::kClassID))
               : nullptr;
}

void ParticleRenderer::UpdateRenderer()
{
    if (ParticleEmitter* emitter = GetEmitter())
    {
        const bool any = !emitter->GetParticles().empty();
        SetVisible(any);
        // Particles move even while the transform stands still, so every update that has particles
        // reports a change to get the bounds renewed.
        if (any)
            TransformChanged();
    }
    else
        SetQueuedForUpdate(false);
    Renderer::UpdateRenderer();
}

void ParticleRenderer::UpdateTransformInfo()
{
    using namespace legacyrenderer;
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty && transform != nullptr)
        m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr)
    {
        m_TransformInfo.worldAABB = m_TransformInfo.localAABB = AABB::zero;
        return;
    }
    const LegacyParticleUpdateInfo& info = emitter->GetUpdateInfo();
    // A copy, since the steps below enlarge it and the emitter's record must stay as it is.
    MinMaxAABB box = info.bounds;
    // Tails trail outside the box of particle positions, so each end point is added. A particle
    // too slow to have a direction adds nothing.
    if (m_StretchParticles == kLegacyStretchedBehind)
        for (const LegacyParticle& p : emitter->GetParticles())
        {
            const float speed2 = SqrMagnitude(p.velocity);
            if (speed2 > kMinSpeed2)
                box.Encapsulate(p.position - p.velocity * (m_VelocityScale + m_LengthScale * p.size / std::sqrt(speed2)));
        }
    // The box so far covers centres only. Half a diagonal of the largest particle covers a square
    // at any rotation.
    const float pad = info.maxParticleSize * kHalfDiagonal;
    box.m_Min = box.m_Min - Vector3f(pad, pad, pad);
    box.m_Max = box.m_Max + Vector3f(pad, pad, pad);
    const AABB centred = box.ToAABB();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    // The box is in the space the particles are simulated in; the other one is derived from it by
    // position and rotation alone, without scale.
    if (info.useWorldSpace)
    {
        m_TransformInfo.worldAABB = centred;
        InverseTransformAABB(centred, position, rotation, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = centred;
        TransformAABB(centred, position, rotation, m_TransformInfo.worldAABB);
    }
}

void ParticleRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (emitter == nullptr || emitter->GetParticles().empty() || camera == nullptr)
        return;
    std::vector<LegacyParticle>& particles = emitter->GetParticles();
    const LegacyParticleUpdateInfo& info = emitter->GetUpdateInfo();
    Transform* cameraTransform = camera->GetGameObject() != nullptr
                                     ? static_cast<Transform*>(camera->GetGameObject()->QueryTransform())
                                     : nullptr;
    Transform* transform = GetTransformForRendering();

    LegacyQuadSettings settings;
    settings.mode = m_StretchParticles;
    if (m_StretchParticles == kLegacyVerticalQuad && cameraTransform != nullptr)
    {
        settings.axisA = LegacyVerticalQuadAxis(RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0, 0, 1)));
        settings.axisB = Vector3f(0, 1, 0);
    }
    // Kept as a value because the device's view is replaced for the draw and restored from it at
    // the end.
    const Matrix4x4f view = device.GetViewMatrix();
    settings.particleToCamera = view;
    settings.cameraVelocity = camera->GetVelocity();
    if (!info.useWorldSpace && transform != nullptr)
    {
        // Local particles need the emitter's transform in front of the view, and the camera
        // velocity has to be turned into the same space before it can be subtracted from theirs.
        settings.particleToCamera = view * transform->GetLocalToWorldMatrixNoScale();
        settings.cameraVelocity = transform->InverseTransformDirection(camera->GetVelocity());
    }
    const Rectf rect = camera->GetPixelRect();
    const float farPlane = camera->GetFar();
    // The two lower corners of the viewport, projected onto the far plane, give its width in world
    // units for the size limit.
    const Vector3f left = camera->ScreenToWorldPoint(Vector3f(rect.x, rect.y, farPlane));
    const Vector3f right = camera->ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, farPlane));
    ComputeLegacySizeLimit(Magnitude(right - left), farPlane, camera->GetOrthographic(), m_MaxParticleSize,
                           settings.k0, settings.k1);
    settings.lengthScale = m_LengthScale;
    settings.velocityScale = m_VelocityScale;
    settings.cameraVelocityScale = m_CameraVelocityScale;
    settings.frames = m_UVFrames.empty() ? nullptr : m_UVFrames.data();
    settings.frameCount = uint32_t(m_UVFrames.size());
    // Rounded down to whole tiles: 6 tiles at 1.5 cycles give 9 steps over a life.
    settings.totalFrames = std::floor(std::min(float(m_UVFrames.size()) * cycles, 4.0e9f));

    // Has to come after particleToCamera is settled, which supplies the depth keys, and before the
    // quads are built, which follow array order.
    if (m_StretchParticles == kLegacySortedFacingCamera)
        SortLegacyParticlesByDepth(particles.data(), particles.size(), settings.particleToCamera);

    const uint32_t vertexCount = uint32_t(particles.size() * 4);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // Quads are drawn from vertices alone, so no indices are requested. If no chunk is available
    // the draw is skipped before any device state has changed.
    if (!vbo.GetChunk(sizeof(LegacyParticleVertex), vertexCount, 0, kPrimitiveQuads, chunk))
        return;
    BuildLegacyParticleQuads(settings, particles.data(), particles.size(),
                             static_cast<LegacyParticleVertex*>(chunk.vertices));
    // The chunk is handed back with the count actually written before it is drawn.
    vbo.ReleaseChunk(chunk, vertexCount, 0);
    // The vertices are in camera space; the view (and with it the world
    // matrix) is the identity for the draw.
    device.SetViewMatrix(Matrix4x4f());
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    vbo.DrawChunk(chunk, channels, legacyrenderer::kVertexFormat.Get().GetVertexDeclaration(device, channels.sourceMask),
                  0, 0, 0, 0, 0);
    // Later draws for this camera rely on the real view matrix.
    device.SetViewMatrix(view);
}
