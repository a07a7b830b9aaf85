/*
 * Gives newly emitted particles their start state from a mesh. ParticleEmitter::EmitParticles
 * appends blank records and calls SetupParticles, which gathers mesh and transform data once into
 * a Frame, chooses a placement mode and runs it over the new tail of the vector. Every mode ends
 * in SetupParticleAt, which writes position, velocity, rotation, colour and size; energy is set
 * just before that. The random choices share one generator, so the order of the calls that draw
 * from it is part of the result.
 */
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"

#include <cmath>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Player/Transform/Transform.h"

namespace legacymesh
{
void Reseed()
{
    ReseedLegacyRandom(kLegacyMeshRandom);
}

// A mesh filter on the emitter's game object was given a mesh.
void TakeFilterMesh(Kyvex::GameObject& gameObject, int meshInstanceID)
{
    // Does nothing when the game object has no mesh emitter.
    if (auto* emitter = static_cast<MeshParticleEmitter*>(gameObject.QueryComponentOfClass(MeshParticleEmitter::kClassID)))
        emitter->SetMesh(meshInstanceID);
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A zero normal stays zero instead of dividing by zero, so a particle without a usable normal
    // simply gets no speed along it. A NaN length fails the comparison too and also yields zero.
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

// Corners that name vertices of the mesh (a file may hold others).
bool IsWithinVertices(const uint16_t* corners, uint32_t vertexCount)
{
    return corners[0] < vertexCount && corners[1] < vertexCount && corners[2] < vertexCount;
}

// A strip triangle that is one: three different corners, all vertices.
bool IsUsableTriangle(const uint16_t* corners, uint32_t vertexCount)
{
    return corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2] &&
           IsWithinVertices(corners, vertexCount);
}
} // namespace legacymesh

// What one SetupParticles call reads from the mesh and the transform.
struct MeshParticleEmitter::Frame
{
    Vector3f velocity;
    Matrix3x3f spawnRotation;
    Matrix4x4f scale;        // the transform's world scale
    Matrix3x3f normalMatrix; // inverse transpose of spawn rotation x scale
    float deltaTime = 0.0f;
    uint32_t vertexCount = 0;
    StrideIterator<Vector3f> positions;
    StrideIterator<Vector3f> normals;
    // 16-bit indices of sub-mesh 0; when null, indexCount is 0 and the triangle modes find nothing
    // to use.
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    // Triangle lists: the first index of every triangle within the vertices.
    std::vector<uint32_t> listTriangles;
    // Strips: the end index of the first usable triangle, 0 when none.
    uint32_t firstUsableStripEnd = 0;
};

void MeshParticleEmitter::RegisterClass()
{
    RegisterClassAfterBase<MeshParticleEmitter, ParticleEmitter>("MeshParticleEmitter", false);
}

void MeshParticleEmitter::InitializeClass()
{
    // The listener is how a mesh given to a filter reaches the emitter beside it; CleanupClass
    // sets it back to null.
    MeshFilter::SetSharedMeshListener(&legacymesh::TakeFilterMesh);
    AddLegacyReseedAfterSceneLoad(&legacymesh::Reseed);
}

void MeshParticleEmitter::CleanupClass()
{
    MeshFilter::SetSharedMeshListener(nullptr);
    RemoveLegacyReseedAfterSceneLoad(&legacymesh::Reseed);
}

void MeshParticleEmitter::ResetToDefaults()
{
    ParticleEmitter::ResetToDefaults();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    // The base Transfer skips its fields in a remap pass, and these plain values are skipped
    // likewise. m_Mesh stays outside the branch because it is an object reference, which is what
    // such a pass has to visit.
    if (!transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
        transfer.Transfer(m_Systematic, "m_Systematic");
        transfer.Align();
        transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
        transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    }
    transfer.Transfer(m_Mesh, "m_Mesh");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(MeshParticleEmitter)

void MeshParticleEmitter::SetupParticles(std::vector<LegacyParticle>& particles, const Vector3f& velocity,
                                         const Matrix3x3f& spawnRotation, size_t first)
{
    Frame frame;
    frame.velocity = velocity;
    frame.spawnRotation = spawnRotation;
    // Set by UpdateEmitter, so it is the time step of the emitter's latest update.
    frame.deltaTime = m_FrameDeltaTime;
    if (Transform* transform = GetTransform())
        transform->GetWorldScaleMatrix(frame.scale);
    frame.normalMatrix = spawnRotation * Matrix3x3f(frame.scale);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale. With
    // scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the edge
    // (1, -1, 0), which becomes (2, -1, 0).
    frame.normalMatrix.InvertTranspose();

    Mesh* mesh = m_Mesh;
    const bool usable = mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMesh(0).indexCount != 0 &&
                        mesh->GetVertexCount() > 0;
    // Touches only the records from `first` on, so older particles keep their state. The bounds
    // grow around each new position here; an animator that simulates rebuilds them later in the
    // same update.
    auto setUp = [&](auto&& one) {
        for (size_t i = first; i < particles.size(); ++i)
        {
            one(particles[i]);
            m_UpdateInfo.bounds.Encapsulate(particles[i].position);
        }
    };
    if (!usable)
    {
        // One vertex at the origin, without a normal.
        frame.vertexCount = 1;
        setUp([&](LegacyParticle& particle) {
            InitParticleEnergy(GetLegacyRandom(kLegacyMeshRandom), particle, frame.deltaTime);
            SetupParticleAt(frame, particle, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        });
        return;
    }
    frame.vertexCount = mesh->GetVertexCount();
    frame.positions = mesh->GetChannelIterator<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    frame.normals = mesh->GetChannelIterator<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
    if (frame.positions.IsNull())
        return;
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    frame.indices = mesh->GetSubMeshIndices16(0);
    frame.indexCount = frame.indices != nullptr ? subMesh.indexCount : 0;

    XorShiftRandom& random = GetLegacyRandom(kLegacyMeshRandom);
    if (m_Systematic)
    {
        // The index outlives the call, so each batch continues where the last one ended. The mesh
        // may have been exchanged for a smaller one in between, hence the range check before it is
        // used.
        if (m_SystematicVertexIndex >= int32_t(frame.vertexCount) || m_SystematicVertexIndex < 0)
            m_SystematicVertexIndex = 0;
        setUp([&](LegacyParticle& particle) {
            SetupParticleAtVertex(frame, particle, uint32_t(m_SystematicVertexIndex));
            // Wraps at the end: with 4 vertices the indices run 0, 1, 2, 3, 0.
            m_SystematicVertexIndex =
                m_SystematicVertexIndex + 1 < int32_t(frame.vertexCount) ? m_SystematicVertexIndex + 1 : 0;
        });
    }
    else if (m_InterpolateTriangles)
    {
        if (subMesh.topology == kPrimitiveTriangles)
        {
            // Every triangle of the list can be picked, a degenerate one too
            // (its particles start on its edge); only corners past the
            // vertices leave one out.
            for (uint32_t i = 0; i + 2 < frame.indexCount; i += 3)
                if (legacymesh::IsWithinVertices(frame.indices + i, frame.vertexCount))
                    frame.listTriangles.push_back(i);
            if (frame.listTriangles.empty())
                return;
            setUp([&](LegacyParticle& particle) {
                SetupParticleOnTriangleList(frame, particle);
            });
        }
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            // Here k is the last corner of a triangle, so it starts at 2 and the value 0 is free
            // to mean that none was found. A strip of degenerate triangles leaves it at 0, which
            // must end the setup before any particle tries to pick.
            for (uint32_t k = 2; k < frame.indexCount && frame.firstUsableStripEnd == 0; ++k)
                if (legacymesh::IsUsableTriangle(frame.indices + k - 2, frame.vertexCount))
                    frame.firstUsableStripEnd = k;
            if (frame.firstUsableStripEnd == 0)
                return;
            setUp([&](LegacyParticle& particle) {
                SetupParticleOnTriangleStrip(frame, particle);
            });
        }
    }
    else
    {
        setUp([&](LegacyParticle& particle) {
            // The modulo needs a vertex count above zero, which the `usable` test has established.
            SetupParticleAtVertex(frame, particle, random.Get() % frame.vertexCount);
        });
    }
}

// Shared last step of all modes. The caller sets the energy first, since nothing here does.
void MeshParticleEmitter::SetupParticleAt(const Frame& frame, LegacyParticle& particle, const Vector3f& point,
                                          const Vector3f& normal)
{
    XorShiftRandom& random = GetLegacyRandom(kLegacyMeshRandom);
    const Vector3f n = legacymesh::NormalizedOrZero(normal);
    // SpreadAlongPath assigns the position, so it has to run before the mesh point is added. In
    // the same way the velocity is assigned before AddRandomVelocity adds to it.
    SpreadAlongPath(random, particle, frame.velocity, frame.deltaTime);
    particle.position += frame.spawnRotation.MultiplyVector3(frame.scale.MultiplyPoint3(point));
    particle.velocity = frame.velocity + n * LegacyRangedValue(random, m_MinNormalVelocity, m_MaxNormalVelocity);
    AddRandomVelocity(random, particle, frame.spawnRotation);
    SetStartRotation(random, particle);
    SetColorAndSize(random, particle);
}

void MeshParticleEmitter::SetupParticleAtVertex(const Frame& frame, LegacyParticle& particle, uint32_t vertex)
{
    InitParticleEnergy(GetLegacyRandom(kLegacyMeshRandom), particle, frame.deltaTime);
    // A mesh without normals gives a zero normal, so the normal velocity range has no effect on
    // its particles.
    const Vector3f normal =
        frame.normals.IsNull() ? Vector3f(0, 0, 0) : frame.normalMatrix.MultiplyVector3(frame.normals[vertex]);
    SetupParticleAt(frame, particle, frame.positions[vertex], normal);
}

void MeshParticleEmitter::SetupParticleInTriangle(const Frame& frame, LegacyParticle& particle,
                                                  const uint16_t* corners)
{
    XorShiftRandom& random = GetLegacyRandom(kLegacyMeshRandom);
    float a = LegacyRandomUnit(random);
    float b = LegacyRandomUnit(random);
    // Two draws cover a square; folding the half beyond the diagonal back keeps the point inside
    // the triangle and evenly spread. For example a = 0.8 and b = 0.6 become 0.2 and 0.4, leaving
    // c = 0.4, where unfolded values would make c = -0.4.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float c = 1.0f - a - b;
    const Vector3f point =
        frame.positions[corners[0]] * a + frame.positions[corners[1]] * b + frame.positions[corners[2]] * c;
    Vector3f normal(0, 0, 0);
    if (!frame.normals.IsNull())
        normal = frame.normalMatrix.MultiplyVector3(frame.normals[corners[0]] * a + frame.normals[corners[1]] * b +
                                                    frame.normals[corners[2]] * c);
    SetupParticleAt(frame, particle, point, normal);
}

void MeshParticleEmitter::SetupParticleOnTriangleList(const Frame& frame, LegacyParticle& particle)
{
    XorShiftRandom& random = GetLegacyRandom(kLegacyMeshRandom);
    InitParticleEnergy(random, particle, frame.deltaTime);
    // SetupParticles returns early on an empty list, so the divisor is never zero here. Each
    // usable triangle counts equally, whatever its area.
    const uint32_t triangle = random.Get() % uint32_t(frame.listTriangles.size());
    SetupParticleInTriangle(frame, particle, frame.indices + frame.listTriangles[triangle]);
}

// Needs a non-zero firstUsableStripEnd, which also proves that the strip has at least 3 indices
// and keeps the divisor n - 2 in `pick` above zero.
void MeshParticleEmitter::SetupParticleOnTriangleStrip(const Frame& frame, LegacyParticle& particle)
{
    XorShiftRandom& random = GetLegacyRandom(kLegacyMeshRandom);
    InitParticleEnergy(random, particle, frame.deltaTime);
    const uint32_t n = frame.indexCount;
    auto usable = [&](uint32_t k) { return legacymesh::IsUsableTriangle(frame.indices + k - 2, frame.vertexCount); };
    // Yields the end index of a triangle: with n = 6 the result lies in 2 to 5.
    auto pick = [&]() { return random.Get() % (n - 2) + 2; };
    // Pick, pick again, then walk forward from the second pick; the picks
    // are bounded (a strip may have few usable triangles), after which the
    // first usable one is taken.
    uint32_t chosen = 0;
    // A round uses up to two picks, so 32 allowed picks make at most 16 rounds.
    for (int picks = 0; chosen == 0 && picks < kMaxStripPicks; picks += 2)
    {
        uint32_t k = pick();
        if (usable(k))
        {
            chosen = k;
            break;
        }
        k = pick();
        // The walk does not wrap. With n = 8 and only the triangle ending at 3 usable, a second
        // pick of 5 runs off the end and the next round picks afresh.
        for (; k < n; ++k)
            if (usable(k))
            {
                chosen = k;
                break;
            }
    }
    if (chosen == 0)
        chosen = frame.firstUsableStripEnd;
    SetupParticleInTriangle(frame, particle, frame.indices + chosen - 2);
}
