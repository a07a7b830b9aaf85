#pragma once
// The renderer's mesh mode: every particle drawn as a copy of one of up to
// four meshes, moved to the particle, turned about its axis of rotation,
// scaled by its size and tinted by its colour. The meshes' vertices are
// copied into the device's dynamic buffer in batches that keep the indices
// within 16 bits, in one vertex layout that covers every mesh used.
//
// Mesh data can come from files and bundles and may change after the
// renderer took its triangle lists, so triangles naming a vertex at or past
// the mesh's vertex count are dropped when drawn.
//
// Threading: main thread.

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTypes.h"

class GfxDevice;
class Mesh;
class ParticleBuffer;
struct ParticleRenderArrays;
struct VertexChannelBindings;

// The renderer's slots, usable meshes first (null after the last).
struct ParticleMeshSlots
{
    Mesh* meshes[4] = {nullptr, nullptr, nullptr, nullptr};
    const dynamic_array<UInt16>* triangles[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Batches of at most this many vertices and about this many indices.
inline constexpr size_t kMaxMeshParticleVertices = 65536;
inline constexpr size_t kMaxMeshParticleIndicesBefore = 31999;

// Draws the particles of `buffer` (their positions in `world`'s space)
// with the sheet frames of `arrays` when it has them.
void DrawMeshParticles(GfxDevice& device, const VertexChannelBindings& channels, const ParticleMeshSlots& slots,
                       const ParticleBuffer& buffer, const ParticleRenderArrays& arrays, const Matrix4x4f& world,
                       int tilesX, int tilesY);
