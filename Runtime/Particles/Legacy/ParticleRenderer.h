#pragma once
// ParticleRenderer (class 26, renderer kind 5): draws the particles of the
// legacy emitter on its game object as one batch of camera-space quads, one
// quad per particle, in one of six modes (LegacyParticleRenderMode): camera-
// facing squares (optionally sorted back to front, which reorders the
// emitter's array), quads stretched ahead of or behind the particle along
// its velocity, and squares lying flat or standing upright. Texture tiles
// can animate over each particle's life. It never simulates; it keeps the
// renderer bounds from the emitter's update record and shows itself only
// while the emitter has particles.
//
// Threading: main thread, during camera rendering. Ownership: the object
// model owns the component; it owns its tile table.
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Renderers/Renderer.h"

class ParticleEmitter;

enum LegacyParticleRenderMode : int32_t
{
    kLegacyFacingCamera = 0,
    kLegacyStretchedAhead = 1,
    kLegacySortedFacingCamera = 2,
    kLegacyStretchedBehind = 3,
    kLegacyHorizontalQuad = 4,
    kLegacyVerticalQuad = 5,
};

// One texture tile: lower-left corner and size in texture coordinates.
struct LegacyUVFrame
{
    float uOffset, vOffset, uSize, vSize;
};

// One vertex as drawn: camera-space position, normal (0, 0, 1), colour, uv 0.
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LegacyParticleVertex) == 36, "a legacy particle vertex is 36 bytes");

// Everything the quad builder needs besides the particles.
struct LegacyQuadSettings
{
    Matrix4x4f particleToCamera; // M
    Vector3f cameraVelocity;     // c, in particle space
    Vector3f axisA = Vector3f(1, 0, 0), axisB = Vector3f(0, 0, 1); // flat and upright modes
    float k0 = 0.0f, k1 = 0.0f;  // size limit H = k1 z + k0 at camera depth z
    int32_t mode = kLegacyFacingCamera;
    float lengthScale = 2.0f, velocityScale = 0.0f, cameraVelocityScale = 0.0f;
    const LegacyUVFrame* frames = nullptr; // null: the whole texture
    uint32_t frameCount = 0;
    float totalFrames = 0.0f; // tiles x cycles, whole frames
};

// The size-limit line for a camera: W the viewport width at the far plane.
void ComputeLegacySizeLimit(float viewportWidthAtFar, float farPlane, bool orthographic, float maxParticleSize,
                            float& k0, float& k1);
// Sorts the particles in place by ascending camera depth key (the z row of
// the matrix without translation; farthest first), keeping particles of
// equal keys in their order: a stable n log n sort.
void SortLegacyParticlesByDepth(LegacyParticle* particles, size_t count, const Matrix4x4f& particleToCamera);
// The same order by the exchange sort the stable sort replaces (step back
// after every swap, never swap equal keys; quadratic): the reference that
// tests and the benchmark compare with.
void ExchangeSortLegacyParticlesByDepth(LegacyParticle* particles, size_t count, const Matrix4x4f& particleToCamera);
// The right axis of upright quads for a camera looking along `forward`:
// (f.z, 0, -f.x) normalised, zero when seen from straight above or below.
Vector3f LegacyVerticalQuadAxis(const Vector3f& forward);
// Four vertices per particle, in array order (modes outside 0..5 give
// zero-area quads at the particle).
void BuildLegacyParticleQuads(const LegacyQuadSettings& settings, const LegacyParticle* particles, size_t count,
                              LegacyParticleVertex* out);

class ParticleRenderer : public Renderer
{
public:
    static constexpr int kClassID = 26;
    // The most tiles a texture sheet may have (products above it are capped).
    static constexpr int kMaxTiles = 65536;

    ParticleRenderer(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;

    void RebuildUVFrames();
    const std::vector<LegacyUVFrame>& GetUVFrames() const { return m_UVFrames; }

    int32_t m_StretchParticles = kLegacyFacingCamera;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f; // of the viewport width
    int32_t xTile = 1, yTile = 1;
    float cycles = 1.0f;
    float m_CameraVelocityScale = 0.0f;

private:
    ParticleEmitter* GetEmitter() const;
    std::vector<LegacyUVFrame> m_UVFrames;
};
