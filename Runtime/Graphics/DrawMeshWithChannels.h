#pragma once
// Draws one sub-mesh of a mesh (with an optional additional-streams mesh)
// with the pass the caller has applied: the mesh's device buffers with the
// vertex declaration of the channels the pass reads, the sub-mesh's range
// (strips as triangles while tessellation stages run, quads always).
//
// Threading: main thread.
class GfxDevice;
class Mesh;
struct VertexChannelBindings;

// The sub-mesh index is clamped to the last sub-mesh; a mesh without
// vertex buffers draws nothing.
void DrawMeshWithChannels(GfxDevice& device, const VertexChannelBindings& channels, Mesh& mesh, int subMesh,
                          Mesh* additionalStreams = nullptr);
