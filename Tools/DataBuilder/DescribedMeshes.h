#pragma once
// The meshes family: `mesh <local ID> <shape> [compression 0..3] [name "<text>"]
// [collision convex|triangles|both]` lines, each a mesh of one of the
// built-in shapes (Tools/DataBuilder/Meshes/ProceduralMeshes.h), written
// after the file's objects. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

bool ParseMeshStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedMeshes(FileBuild& build, std::string& error);
