#pragma once
// `occlusion <local ID> [static <renderer local ID>...]`: the scene's
// precomputed occlusion culling, a SceneSettings manager (class 29) made from
// the described objects of its file when the file is built:
// - cells: every OcclusionArea (class 192), its box (m_Center, m_Size) placed
//   by its game object's transform, in local ID order;
// - objects: the static renderers (the mesh renderers named, or every mesh
//   renderer of the file when none is named), each with the world box of its
//   mesh filter's mesh (a `mesh` line of the file) and the cells that box
//   meets; user ID = its index in m_PVSObjectsArray;
// - gates: every OcclusionPortal (class 41), its box placed likewise, joining
//   the two cells its box meets; user ID = the object count plus its index in
//   m_PVSPortalsArray.
// The tome's bytes (Kits/Occlusion) become m_PVSData. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

#include <string>

// Parses an occlusion line's tokens after the keyword (the local ID, then
// optionally `static` and renderer local IDs); false with error.
bool ParseOcclusionLine(const std::vector<std::string>& arguments, DescribedOcclusion& occlusion, std::string& error);

// The SceneSettings object of `occlusion` over the objects of `file`; false
// with error (no line number) when the scene cannot make a tome: a renderer
// without a mesh of the file, a portal that does not meet exactly two areas,
// more areas, objects or portals than a tome holds.
bool DescribeSceneSettings(const DescribedFile& file, const DescribedOcclusion& occlusion, DescribedObject& out,
                           std::string& error);

// The statement (the reader's table): at most one a file, its local ID claimed.
bool ParseOcclusionStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
