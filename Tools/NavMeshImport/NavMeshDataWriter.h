#pragma once
// The data builder's `navmesh` line: a NavMeshData of flat grid tiles
// (NavTileBuilder.h) with holes, written through the NavMeshData's own
// transfer. In a big-endian file the blobs are stored in that byte order,
// as a mesh baked on such a machine would be.
//
// Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

class NavMeshData;

// Fills `data` as the description says, blobs in native order.
void FillDescribedNavMesh(const DescribedNavMesh& navMesh, NavMeshData& data);
// A DescribedNavMeshWriter.
bool WriteNavMeshData(const DescribedNavMesh& navMesh, SerializedFileWriter& writer, std::string& error);
