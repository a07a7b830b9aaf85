#pragma once
// MeshParticleEmitter (class 87): a legacy emitter whose particles are born
// on a mesh: at its vertices in order (m_Systematic), at random points of
// sub-mesh 0's triangles (m_InterpolateTriangles), or at random vertices;
// they start with a speed along the surface normal. Vertices are taken
// through the transform's scale. Without a usable mesh every particle
// starts as from one vertex at the origin. All mesh emitters draw from one
// process-wide generator (seed 4).
//
// Mesh data may come from any file: triangles with an index past the
// vertex count are never used, a sub-mesh that offers no triangle sets up
// nothing (the particles keep their empty record and the animator removes
// them), and a mesh without positions emits nothing.
//
// Threading: main thread. Ownership: see ParticleEmitter; the mesh is
// referenced.
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class Mesh;

class MeshParticleEmitter : public ParticleEmitter
{
public:
    static constexpr int kClassID = 87;
    // Picks of a strip triangle before the first usable one is taken.
    static constexpr int kMaxStripPicks = 32;

    using ParticleEmitter::ParticleEmitter;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    void ResetToDefaults() override;
    void SetupParticles(std::vector<LegacyParticle>& particles, const Vector3f& velocity,
                        const Matrix3x3f& spawnRotation, size_t first) override;

    void SetMesh(int instanceID) { m_Mesh.SetInstanceID(instanceID); }
    int GetMesh() const { return m_Mesh.GetInstanceID(); }
    int GetSystematicVertexIndex() const { return m_SystematicVertexIndex; }

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;

private:
    struct Frame;
    // A particle starting at `point` with surface normal `normal` (already
    // through the normal matrix, not normalised).
    void SetupParticleAt(const Frame& frame, LegacyParticle& particle, const Vector3f& point, const Vector3f& normal);
    void SetupParticleAtVertex(const Frame& frame, LegacyParticle& particle, uint32_t vertex);
    void SetupParticleOnTriangleList(const Frame& frame, LegacyParticle& particle);
    void SetupParticleOnTriangleStrip(const Frame& frame, LegacyParticle& particle);
    void SetupParticleInTriangle(const Frame& frame, LegacyParticle& particle, const uint16_t* corners);

    int32_t m_SystematicVertexIndex = 0; // next vertex of systematic emission
    PPtr<Mesh> m_Mesh;
};
